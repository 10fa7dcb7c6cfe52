// vxdssmake: writes .dss files for tests and benchmarks.
//   vxdssmake sp OUT.dss --frames N [--seed S] [options]
//   vxdssmake lp OUT.dss --g723 RAW [options]     RAW: raw G.723.1 frames (ffmpeg -f g723_1)
// options: --repeat N (the frames N times), --date YYYY-MM-DDThh:mm:ss,
//          --author TEXT, --comment TEXT, --length SECONDS (header length)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dssmaker.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: vxdssmake sp OUT.dss --frames N [--seed S] [options]\n"
               "       vxdssmake lp OUT.dss --g723 RAW [options]\n"
               "options: --repeat N  --date YYYY-MM-DDThh:mm:ss  --author TEXT  --comment TEXT  --length SECONDS\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  const std::string out = argv[2];
  if (mode != "sp" && mode != "lp") return Usage();
  vx::testing::DssRecipe recipe;
  recipe.longPlay = mode == "lp";
  std::size_t frames = 0;
  std::size_t repeat = 1;
  std::uint32_t seed = 1;
  std::string raw;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* v = argv[++i];
    if (a == "--frames") {
      frames = std::strtoull(v, nullptr, 10);
    } else if (a == "--seed") {
      seed = static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10));
    } else if (a == "--g723") {
      raw = v;
    } else if (a == "--repeat") {
      repeat = std::strtoull(v, nullptr, 10);
    } else if (a == "--author") {
      recipe.author = v;
    } else if (a == "--comment") {
      recipe.comment = v;
    } else if (a == "--length") {
      recipe.lengthSeconds = std::strtoll(v, nullptr, 10);
    } else if (a == "--date") {
      int* s = recipe.start;
      if (std::sscanf(v, "%d-%d-%dT%d:%d:%d", &s[0], &s[1], &s[2], &s[3], &s[4], &s[5]) != 6) return Usage();
    } else {
      return Usage();
    }
  }
  vx::testing::DssStream stream;
  if (recipe.longPlay) {
    std::vector<std::uint8_t> bytes;
    if (raw.empty() || !vx::testing::ReadFileBytes(raw, &bytes)) {
      std::fprintf(stderr, "vxdssmake: cannot read the G.723.1 frames\n");
      return 1;
    }
    stream = vx::testing::ParseLpFrames(bytes);
  } else {
    if (frames == 0) return Usage();
    // Pairs stay whole when the frames are repeated.
    stream = vx::testing::MakeSpFrames(repeat > 1 ? (frames + 1) / 2 * 2 : frames, seed);
  }
  if (stream.frameStarts.empty()) {
    std::fprintf(stderr, "vxdssmake: no frames\n");
    return 1;
  }
  if (repeat > 1) stream = vx::testing::Repeat(stream, repeat);
  if (!vx::testing::WriteFileBytes(out, vx::testing::MakeDss(recipe, stream))) {
    std::fprintf(stderr, "vxdssmake: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %zu frames, %lld ms\n", out.c_str(), stream.frameStarts.size(),
              static_cast<long long>(vx::testing::DssFramesMs(recipe.longPlay, stream.frameStarts.size())));
  return 0;
}
