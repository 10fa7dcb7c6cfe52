// Throughput of Resampling per quality mode, and of the codec's decoder and
// encoder alone. "blocks/s" counts 512-byte input blocks; "realtime" is seconds of
// decoded audio converted per second of wall time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ratebridge.h"
#include "sndcore.h"
#include "speechsignal.h"

namespace {

constexpr int kDecoded = SNDCORE_BLOCK_SAMPLES;
constexpr int kBlocks = 64;
constexpr double kDecodedRate[] = {10360.8, 3907.0, 15627.7};

// Speech-like audio for kBlocks + 1 codec blocks at `rate` Hz, its loudest sample at 12000.
std::vector<short> Speech(double rate) {
  return vx::testing::MakeSpeechLike(static_cast<size_t>(kBlocks + 1) * kDecoded, rate, 17, 12000.0);
}

std::vector<unsigned char> SpeechBlocks(double rate) {
  const std::vector<short> speech = Speech(rate);
  std::vector<unsigned char> blocks(static_cast<size_t>(kBlocks) * SNDCORE_BLOCK_BYTES);
  for (int i = 0; i < kBlocks; ++i)
    encpcm(&speech[static_cast<size_t>(i) * kDecoded], &blocks[static_cast<size_t>(i) * SNDCORE_BLOCK_BYTES]);
  return blocks;
}

void SetRates(benchmark::State& state, double rate, long blocks) {
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate);
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(blocks) * kDecoded / rate, benchmark::Counter::kIsRate);
}

// One iteration converts one block, with the hold call that sometimes follows it.
void BM_Resampling(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const std::vector<unsigned char> blocks = SpeechBlocks(kDecodedRate[mode]);
  std::vector<short> pcm(RATEBRIDGE_MAX_OUTPUT);
  ResamplerState stream;
  std::memset(&stream, 0, sizeof stream);
  stream.reset = 1;
  stream.mode = static_cast<uint8_t>(mode);
  long done = 0;
  for (auto _ : state) {
    const unsigned char* block = &blocks[static_cast<size_t>(done % kBlocks) * SNDCORE_BLOCK_BYTES];
    if (Resampling(block, pcm.data(), &stream) != 0) {
      state.SkipWithError("Resampling failed");
      break;
    }
    while (stream.holdInput != 0) Resampling(block, pcm.data(), &stream);
    benchmark::DoNotOptimize(pcm.data());
    ++done;
  }
  Resampling(nullptr, pcm.data(), &stream);
  SetRates(state, kDecodedRate[mode], done);
}
BENCHMARK(BM_Resampling)->Arg(0)->Arg(1)->Arg(2);

void BM_Decode(benchmark::State& state) {
  const std::vector<unsigned char> blocks = SpeechBlocks(kDecodedRate[0]);
  short pcm[kDecoded + 1];
  long done = 0;
  for (auto _ : state) {
    convpcm(&blocks[static_cast<size_t>(done % kBlocks) * SNDCORE_BLOCK_BYTES], pcm, 16);
    benchmark::DoNotOptimize(pcm);
    ++done;
  }
  SetRates(state, kDecodedRate[0], done);
}
BENCHMARK(BM_Decode);

void BM_Encode(benchmark::State& state) {
  const std::vector<short> speech = Speech(kDecodedRate[0]);
  unsigned char block[SNDCORE_BLOCK_BYTES];
  long done = 0;
  for (auto _ : state) {
    encpcm(&speech[static_cast<size_t>(done % kBlocks) * kDecoded], block);
    benchmark::DoNotOptimize(block);
    ++done;
  }
  SetRates(state, kDecodedRate[0], done);
}
BENCHMARK(BM_Encode);

}  // namespace
