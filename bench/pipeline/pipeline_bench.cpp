// Converts a long recording the way a transfer does and reports how fast.
//
//   bench_pipeline --mode 0|1|2 --seconds N --out voice.wav
//       speech blocks -> Resampling -> WritePcmBlock -> voice file; prints the
//       real-time factor, the wall time spent in the voice file writer and max RSS.
//   bench_pipeline --mode 0|1|2 --seconds N --writer-only voice.wav
//       the voice file writer alone: the converter's output for the first 64
//       blocks is kept in memory and handed to WritePcmBlock cyclically until N
//       seconds are written (the encoder does the same work whatever the
//       samples). Timed as a whole, without a clock read per call.
//   bench_pipeline --mode 0|1|2 --seconds N --dump-pcm pcm.wav
//       writes the resampled PCM the writer would receive as a 16-bit PCM WAVE
//       file (for timing other encoders on exactly the same samples).
//
// The speech blocks are made once (not timed) from speech-like audio and used
// cyclically, so the run needs the same memory whatever its length.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "benchcommon.h"
#include "ratebridge.h"
#include "riffwriter.h"
#include "sndcore.h"
#include "speechsignal.h"
#include "voicefile.h"
#include "voicefilewriter.h"

namespace {

using Clock = std::chrono::steady_clock;

using vxbench::DecodedRate;
using vxbench::MaxRssKb;
using vxbench::ProcessCpuSeconds;

struct Options {
  int mode = 0;
  double seconds = 3600;
  std::string out;
  std::string dumpPcm;
  std::string writerOnly;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--mode") o.mode = std::atoi(argv[i + 1]);
    else if (key == "--seconds") o.seconds = std::atof(argv[i + 1]);
    else if (key == "--out") o.out = argv[i + 1];
    else if (key == "--dump-pcm") o.dumpPcm = argv[i + 1];
    else if (key == "--writer-only") o.writerOnly = argv[i + 1];
    else return false;
  }
  const int outputs = !o.out.empty() + !o.dumpPcm.empty() + !o.writerOnly.empty();
  return o.mode >= 0 && o.mode <= 2 && o.seconds > 0 && outputs == 1;
}

// Feeds `blocks` speech blocks through the converter, handing every output to `sink`
// (samples, count, final).
template <typename Sink>
bool RunConverter(int mode, std::size_t blockCount, const std::vector<unsigned char>& blockSet, Sink&& sink) {
  const std::size_t setBlocks = blockSet.size() / SNDCORE_BLOCK_BYTES;
  std::vector<short> pcm(RATEBRIDGE_MAX_OUTPUT);
  ResamplerState state{};
  state.reset = 1;
  state.mode = static_cast<std::uint8_t>(mode);
  for (std::size_t b = 0; b < blockCount; ++b) {
    const unsigned char* block = blockSet.data() + (b % setBlocks) * SNDCORE_BLOCK_BYTES;
    if (Resampling(block, pcm.data(), &state) != 0) return false;
    if (!sink(pcm.data(), state.outputCount, false)) return false;
    while (state.holdInput) {
      if (Resampling(block, pcm.data(), &state) != 0) return false;
      if (!sink(pcm.data(), state.outputCount, false)) return false;
    }
  }
  if (Resampling(nullptr, pcm.data(), &state) != 0) return false;
  return sink(pcm.data(), state.outputCount, true);
}

bool DumpPcm(const Options& o, std::size_t blockCount, const std::vector<unsigned char>& blockSet) {
  const vx::QualityParams& params = vx::kQualityTable[static_cast<std::size_t>(o.mode)];
  vx::RiffFile file;
  vx::RiffChunk riff, fmt, data;
  if (!file.Create(o.dumpPcm)) return false;
  std::uint8_t format[16];
  vx::StoreLe16(format, 1);
  vx::StoreLe16(format + 2, 1);
  vx::StoreLe32(format + 4, params.sampleRate);
  vx::StoreLe32(format + 8, params.pcmBytesPerSecond);
  vx::StoreLe16(format + 12, 2);
  vx::StoreLe16(format + 14, 16);
  bool ok = vx::CreateChunk(file, riff, vx::FourCc("RIFF"), vx::FourCc("WAVE")) &&
            vx::CreateChunk(file, fmt, vx::FourCc("fmt ")) && file.Write(format, sizeof format) &&
            vx::AscendChunk(file, fmt) && vx::CreateChunk(file, data, vx::FourCc("data"));
  ok = ok && RunConverter(o.mode, blockCount, blockSet, [&](const short* pcm, int count, bool) {
         return file.Write(pcm, static_cast<std::size_t>(count) * 2);
       });
  ok = ok && vx::AscendChunk(file, data) && vx::AscendChunk(file, riff);
  return file.Close() && ok;
}

// The writer alone on PCM already in memory; prints its own result line.
bool RunWriterOnly(const Options& o, const std::vector<unsigned char>& blockSet) {
  const auto mode = static_cast<vx::QualityMode>(o.mode);
  const std::size_t staging = vx::kQualityTable[static_cast<std::size_t>(o.mode)].stagingBytes / 2;
  std::vector<short> pcm;
  const std::size_t setBlocks = blockSet.size() / SNDCORE_BLOCK_BYTES;
  if (!RunConverter(o.mode, setBlocks, blockSet, [&](const short* samples, int count, bool) {
        pcm.insert(pcm.end(), samples, samples + count);
        return true;
      })) {
    return false;
  }
  const std::size_t calls = pcm.size() / staging;
  const auto total = static_cast<std::size_t>(o.seconds * vx::kQualityTable[static_cast<std::size_t>(o.mode)].sampleRate) / staging;

  const auto start = Clock::now();
  const double cpuStart = ProcessCpuSeconds();
  vx::VoiceFileWriter writer;
  vx::VoiceFile file(writer);
  bool ok = file.Open(o.writerOnly, nullptr, mode);
  for (std::size_t i = 0; ok && i < total; ++i) {
    ok = file.WritePcmBlock(static_cast<std::uint32_t>(staging * 2), pcm.data() + (i % calls) * staging,
                            i + 1 == total);
  }
  ok = file.Finish(false) && ok;
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = ProcessCpuSeconds() - cpuStart;
  if (!ok) return false;
  const double audioSeconds = static_cast<double>(writer.EncodedSamples()) / writer.SourceFormat().samplesPerSecond;
  std::printf("mode=%d audio_s=%.1f writer_s=%.3f writer_cpu_s=%.3f writer_realtime_factor=%.1f "
              "encoded_samples=%llu max_rss_kb=%ld\n",
              o.mode, audioSeconds, wall, cpu, audioSeconds / wall,
              static_cast<unsigned long long>(writer.EncodedSamples()), MaxRssKb());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: %s --mode 0|1|2 --seconds N (--out voice.wav | --dump-pcm pcm.wav)\n", argv[0]);
    return 2;
  }
  const double decodedRate = DecodedRate(o.mode);
  const auto blockCount = static_cast<std::size_t>(o.seconds * decodedRate / static_cast<double>(int{SNDCORE_BLOCK_SAMPLES}));

  // The input: 64 speech blocks (about 8 s of audio) reused cyclically.
  constexpr std::size_t kSetBlocks = 64;
  const std::vector<std::int16_t> speech =
      vx::testing::MakeSpeechLike(kSetBlocks * SNDCORE_BLOCK_SAMPLES, decodedRate, 17);
  std::vector<unsigned char> blockSet(kSetBlocks * SNDCORE_BLOCK_BYTES);
  for (std::size_t b = 0; b < kSetBlocks; ++b) {
    encpcm(speech.data() + b * SNDCORE_BLOCK_SAMPLES, blockSet.data() + b * SNDCORE_BLOCK_BYTES);
  }

  if (!o.writerOnly.empty()) {
    if (!RunWriterOnly(o, blockSet)) {
      std::fprintf(stderr, "writing %s failed\n", o.writerOnly.c_str());
      return 1;
    }
    return 0;
  }
  if (!o.dumpPcm.empty()) {
    if (!DumpPcm(o, blockCount, blockSet)) {
      std::fprintf(stderr, "cannot write %s\n", o.dumpPcm.c_str());
      return 1;
    }
    return 0;
  }

  const auto mode = static_cast<vx::QualityMode>(o.mode);
  const auto start = Clock::now();
  const double cpuStart = ProcessCpuSeconds();
  Clock::duration inWriter{};
  vx::VoiceFileWriter writer;
  vx::VoiceFile file(writer);
  auto t0 = Clock::now();
  bool ok = file.Open(o.out, nullptr, mode);
  inWriter += Clock::now() - t0;
  std::uint64_t samples = 0;
  ok = ok && RunConverter(o.mode, blockCount, blockSet, [&](const short* pcm, int count, bool final) {
         samples += static_cast<std::uint64_t>(count);
         const auto t = Clock::now();
         const bool written = file.WritePcmBlock(static_cast<std::uint32_t>(count) * 2, pcm, final);
         inWriter += Clock::now() - t;
         return written;
       });
  // Closing and finalising flush the file's data, its header and its folder
  // entry to the disk (fdatasync, fsync): the price of a durable file.
  t0 = Clock::now();
  ok = file.Finish(false) && ok;
  const auto closing = Clock::now() - t0;
  inWriter += closing;
  const double cpuTotal = ProcessCpuSeconds() - cpuStart;
  const double total = std::chrono::duration<double>(Clock::now() - start).count();
  if (!ok) {
    std::fprintf(stderr, "conversion failed\n");
    return 1;
  }
  const double audioSeconds = static_cast<double>(samples) / writer.SourceFormat().samplesPerSecond;
  const double writerSeconds = std::chrono::duration<double>(inWriter).count();
  std::printf("mode=%d audio_s=%.1f blocks=%zu pipeline_s=%.3f pipeline_cpu_s=%.3f realtime_factor=%.1f "
              "writer_s=%.3f writer_realtime_factor=%.1f encoded_samples=%llu "
              "max_rss_kb=%ld close_sync_s=%.4f\n",
              o.mode, audioSeconds, blockCount, total, cpuTotal, audioSeconds / total, writerSeconds,
              audioSeconds / writerSeconds, static_cast<unsigned long long>(writer.EncodedSamples()),
              MaxRssKb(), std::chrono::duration<double>(closing).count());
  return 0;
}
