/*
 * Runs espeak-ng and FFmpeg through the shell to build and check test audio: RunCapture collects a
 * command's standard output, FfmpegDecode and MakeSpokenLp turn raw s16le output into samples, and
 * BestCorrelation compares two sample vectors.
 */
#include "dsstestfiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vx::testing {

namespace {
// Wraps in single quotes for the shell, each embedded quote becoming '\'' so the quoting ends, the
// quote is escaped and quoting reopens: it's gives 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::vector<std::int16_t> ToSamples(const std::string& bytes) {
  // Two bytes per sample copied as they are; an odd trailing byte is dropped.
  std::vector<std::int16_t> pcm(bytes.size() / 2);
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
  return pcm;
}
}  // namespace

bool RunCapture(const std::string& command, std::string* out) {
  std::FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return false;
  out->clear();
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
  // Output stays in out even when the command fails, which FfmpegDecode relies on.
  return ::pclose(p) == 0;
}

bool FfmpegDecode(const std::filesystem::path& path, std::vector<std::int16_t>* pcm) {
  std::string bytes;
  if (!RunCapture("ffmpeg -nostdin -v quiet -i " + Quote(path.string()) + " -f s16le -ac 1 -", &bytes)) {
    // The LP filler at the end makes FFmpeg's demuxer stop with an error after
    // the last frame; what it decoded up to there is still its output.
    if (bytes.empty()) return false;
  }
  *pcm = ToSamples(bytes);
  return true;
}

bool MakeSpokenLp(const std::filesystem::path& folder, const std::string& text, SpokenLp* out) {
  const std::string wav = (folder / "spoken.wav").string();
  const std::string raw = (folder / "spoken.g723").string();
  std::string ignored;
  if (!RunCapture("espeak-ng -w " + Quote(wav) + " " + Quote(text), &ignored)) return false;
  // Encodes to raw G.723.1 at 6300 bit/s, 8000 Hz mono, whose frames ParseLpFrames then splits.
  if (!RunCapture("ffmpeg -nostdin -v error -y -i " + Quote(wav) + " -ar 8000 -ac 1 -c:a g723_1 -b:a 6300 -f g723_1 " +
                      Quote(raw),
                  &ignored))
    return false;
  std::string pcm;
  if (!RunCapture("ffmpeg -nostdin -v error -i " + Quote(wav) + " -ar 8000 -ac 1 -f s16le -", &pcm)) return false;
  out->source8k = ToSamples(pcm);
  std::vector<std::uint8_t> rawBytes;
  if (!ReadFileBytes(raw, &rawBytes)) return false;
  out->frames = ParseLpFrames(rawBytes);
  return !out->frames.frameStarts.empty();
}

double BestCorrelation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, int maxLag) {
  double best = -1;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + lag;
      if (j < 0 || j >= static_cast<std::ptrdiff_t>(b.size())) continue;
      const double x = a[i];
      const double y = b[static_cast<std::size_t>(j)];
      ab += x * y;
      aa += x * x;
      bb += y * y;
    }
    // Only lags where both overlapping parts have energy count; with none, -1 is returned.
    if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
  }
  return best;
}

}  // namespace vx::testing
