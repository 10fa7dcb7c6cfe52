// The converter driven with any sequence of calls: resets with any mode byte,
// blocks of any bytes, flushes, calls without an open stream, records whose
// hold flag or level request the caller changed. Each call writes exactly its
// output count into the caller's RATEBRIDGE_MAX_OUTPUT samples and nothing
// past them, the count is the mode's, every sample is in range, the level is
// stored only when asked for and never above full scale, and the hold flag
// follows the input buffered so far.
//
// Input: commands of one byte, some followed by arguments:
//   0 mode   ask for a reset to the mode byte (any value) with the next call
//   1 block  call with a 512-byte block (zero-filled at the end of the input)
//   2        call with a null block (flush)
//   3        flip the record's hold flag            4   flip the level request
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "fuzzcheck.h"
#include "ratebridge.h"

namespace {

constexpr short kUntouched = 0x5A5A;
constexpr int kDecoded = 1349;
// Interpolation L and decimation M of modes 0, 1 and 2.
constexpr std::array<int, 3> kInterpolation = {83, 43, 103};
constexpr std::array<int, 3> kDecimation = {78, 21, 73};

// What the caller knows of the process-wide stream.
struct Model {
  bool open = false;
  int mode = 0;
  int fill = 0;  // decoded samples buffered and not yet consumed
  int Consumed() const { return kDecoded / kDecimation[mode] * kDecimation[mode]; }
  int Outputs() const { return kDecoded / kDecimation[mode] * kInterpolation[mode]; }
};

Model g_model;
bool g_streamMayBeOpen = true;  // an earlier input may have left a stream open

}  // namespace

VXFUZZ_TARGET(resampling) {
  std::unique_ptr<short[]> pcm(new short[RATEBRIDGE_MAX_OUTPUT]);
  ResamplerState state{};
  // Start from no open stream: a flush ends whatever an earlier input left.
  if (g_streamMayBeOpen) {
    Resampling(nullptr, pcm.get(), &state);
    g_streamMayBeOpen = false;
    g_model = Model{};
  }
  state = ResamplerState{};
  state.level = 1.5;  // above any real level: shows whether a level was stored

  std::size_t at = 0;
  int calls = 0;
  while (at < size && calls < 64) {
    const std::uint8_t command = data[at++] % 5;
    if (command == 3) {
      state.holdInput ^= 1;
      continue;
    }
    if (command == 4) {
      state.wantLevel ^= 1;
      continue;
    }
    if (command == 0) {
      state.reset = 1;
      state.mode = at < size ? data[at++] : 0;
      continue;
    }
    std::unique_ptr<unsigned char[]> block;
    const bool reset = state.reset != 0;
    if (command == 1) {
      block.reset(new unsigned char[RATEBRIDGE_BLOCK_BYTES]());
      const std::size_t n = std::min<std::size_t>(RATEBRIDGE_BLOCK_BYTES, size - at);
      std::copy_n(data + at, n, block.get());
      at += n;
    }
    const bool flush = command == 2;
    std::fill_n(pcm.get(), RATEBRIDGE_MAX_OUTPUT, kUntouched);
    const double levelBefore = state.level;
    const bool holdDue = g_model.open && g_model.fill > g_model.Consumed();

    g_streamMayBeOpen = true;
    const std::int32_t rc = Resampling(block.get(), pcm.get(), &state);
    ++calls;

    const bool validMode = state.mode <= 2;
    const bool expectOk = reset ? validMode : g_model.open;
    VXFUZZ_CHECK((rc == 0) == expectOk, "call " << calls << " returned " << rc << " (reset " << reset << ", mode "
                                                << int{state.mode} << ", stream open " << g_model.open << ")");
    if (rc != 0) {
      VXFUZZ_CHECK(rc == -1, "result " << rc);
      VXFUZZ_CHECK(state.outputCount == 0, "output count " << state.outputCount << " after a failed call");
      VXFUZZ_CHECK(std::all_of(pcm.get(), pcm.get() + RATEBRIDGE_MAX_OUTPUT, [](short s) { return s == kUntouched; }),
                   "a failed call wrote samples");
      if (reset) VXFUZZ_CHECK(state.reset == 1, "a failed reset was cleared");
      if (reset) g_model.open = false;  // a failed reset releases the stream
      continue;
    }
    if (reset) g_model = Model{true, state.mode, 0};
    const bool hold = !reset && holdDue;

    VXFUZZ_CHECK(state.reset == 0, "reset still set after a successful call");
    VXFUZZ_CHECK(state.outputCount == g_model.Outputs(),
                 "mode " << g_model.mode << " call wrote " << state.outputCount << " samples");
    const auto count = static_cast<std::size_t>(state.outputCount);
    VXFUZZ_CHECK(std::all_of(pcm.get(), pcm.get() + count, [](short s) { return s >= -32767; }),
                 "a sample below -32767");
    VXFUZZ_CHECK(std::all_of(pcm.get() + count, pcm.get() + RATEBRIDGE_MAX_OUTPUT,
                             [](short s) { return s == kUntouched; }),
                 "samples written past the output count");

    const bool decoded = !flush && !hold;
    if (decoded && state.wantLevel != 0) {
      VXFUZZ_CHECK(!std::isnan(state.level) && state.level <= 0.0, "level " << state.level << " dB");
    } else {
      VXFUZZ_CHECK(state.level == levelBefore || (std::isnan(levelBefore) && std::isnan(state.level)),
                   "level stored without a decoded block and a request");
    }

    if (flush) {
      VXFUZZ_CHECK(state.endOfStream == 1 && state.holdInput == 0, "flush left end " << state.endOfStream
                                                                                    << ", hold " << state.holdInput);
      g_model.open = false;
      g_streamMayBeOpen = false;
      continue;
    }
    g_model.fill += hold ? -g_model.Consumed() : kDecoded - g_model.Consumed();
    VXFUZZ_CHECK(state.holdInput == (g_model.fill > g_model.Consumed() ? 1 : 0),
                 "hold flag " << state.holdInput << " with " << g_model.fill << " samples buffered");
  }
  return 0;
}
