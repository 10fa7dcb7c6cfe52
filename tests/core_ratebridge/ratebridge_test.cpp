// The converter library: stream protocol, output counts, hold and flush calls,
// rounding, level, filter tables, and a sample-exact comparison with a direct
// implementation of the polyphase rule.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "coefficients.h"
#include "ratebridge.h"
#include "sampleclamp.h"
#include "sndcore.h"
#include "speechsignal.h"

namespace {

constexpr int kDecoded = SNDCORE_BLOCK_SAMPLES;
constexpr int kBlockBytes = RATEBRIDGE_BLOCK_BYTES;
constexpr int kOutBuffer = RATEBRIDGE_MAX_OUTPUT;
constexpr short kCanary = 0x3C3C;

using Block = std::vector<unsigned char>;

struct ModeInfo {
  int mode;
  int interpolation;
  int decimation;
  int halfLength;  // T of the prototype
  int outputs;     // N * L
  double decodedRate;
  int firstHoldBlock;  // the block after which the first hold call is due
};

// Mode 0 buffers 23 samples per block and holds after block 58 (58 * 23 = 1334 >
// 1326); mode 1 buffers 5 (269 * 5 = 1345 > 1344); mode 2 buffers 35 (38 * 35 = 1330 > 1314).
constexpr ModeInfo kModes[] = {
    {0, 83, 78, 8, 1411, 10360.8, 58},
    {1, 43, 21, 11, 2752, 3907.0, 269},
    {2, 103, 73, 8, 1854, 15627.7, 38},
};

ResamplerState NewStream(int mode, int wantLevel = 0) {
  ResamplerState state;
  std::memset(&state, 0, sizeof state);
  state.reset = 1;
  state.mode = static_cast<uint8_t>(mode);
  state.wantLevel = wantLevel;
  return state;
}

std::vector<Block> SpeechBlocks(const ModeInfo& m, int count, uint32_t seed, double peak = 12000.0) {
  const std::vector<short> speech =
      vx::testing::MakeSpeechLike(static_cast<size_t>(count + 1) * kDecoded, m.decodedRate, seed, peak);
  std::vector<Block> blocks;
  for (int i = 0; i < count; ++i) {
    Block block(kBlockBytes);
    encpcm(&speech[static_cast<size_t>(i) * kDecoded], block.data());
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// One call's output; checks that nothing beyond outputCount was written.
struct Call {
  int32_t result;
  ResamplerState state;
  std::vector<short> pcm;
};

Call Convert(const unsigned char* block, ResamplerState& state) {
  std::vector<short> out(kOutBuffer + 8, kCanary);
  Call call;
  call.result = Resampling(block, out.data(), &state);
  call.state = state;
  const size_t written = call.result == 0 ? static_cast<size_t>(state.outputCount) : 0;
  for (size_t i = written; i < out.size(); ++i) EXPECT_EQ(out[i], kCanary) << "written beyond the output at " << i;
  out.resize(written);
  call.pcm = std::move(out);
  return call;
}

// ---------------------------------------------------------------------------
// Direct implementation of the conversion, kept as plain as the rule reads, with
// its own prototype filters computed from the Kaiser-windowed sinc formula. It
// adds the 16 products in order k = 0 ... 15; the library adds the same products
// in vector lanes. The two sums can round to different samples only when they lie
// within a few units in the last place of a half-integer, so the comparison is
// made exact (and holds for every stream below).

long double BesselI0(long double x) {
  long double sum = 1.0L, term = 1.0L;
  for (int k = 1; k < 300 && term > sum * 1e-24L; ++k) {
    term *= (x / (2.0L * k)) * (x / (2.0L * k));
    sum += term;
  }
  return sum;
}

// The prototype h[0 ... 2c] of a mode, each value rounded to 9 significant digits.
std::vector<double> Prototype(int interpolation, int halfLength) {
  const int c = halfLength * interpolation;
  const long double beta = 5.0L;
  const long double pi = std::numbers::pi_v<long double>;
  std::vector<double> h(static_cast<size_t>(2 * c + 1));
  for (int n = 0; n <= 2 * c; ++n) {
    const long double x = static_cast<long double>(n - c) / interpolation;
    long double sinc = 1.0L;
    if (n != c) sinc = (n - c) % interpolation == 0 ? 0.0L : std::sin(pi * x) / (pi * x);
    const long double r = static_cast<long double>(n - c) / c;
    const long double value = sinc * BesselI0(beta * std::sqrt(1.0L - r * r)) / BesselI0(beta);
    char text[40];
    std::snprintf(text, sizeof text, "%.8Le", value);
    h[static_cast<size_t>(n)] = std::strtod(text, nullptr);
  }
  return h;
}

class ReferenceConverter {
 public:
  explicit ReferenceConverter(const ModeInfo& m)
      : L_(m.interpolation), M_(m.decimation), N_(kDecoded / m.decimation),
        h_(Prototype(m.interpolation, m.halfLength)),
        x_(static_cast<size_t>(2 * kDecoded + 2 * kT + L_), 0.0) {}

  // Returns the samples of one call; `hold` is the holdInput flag it leaves.
  std::vector<short> Call(const unsigned char* block, bool& hold) {
    const int start = 2 * kT + L_;
    const bool holdOnEntry = hold;
    if (block == nullptr) {
      for (int i = start + fill_; i <= start + N_ * M_ - 1; ++i) x_[static_cast<size_t>(i)] = 0.0;
    } else if (!holdOnEntry) {
      short decoded[kDecoded + 1];
      convpcm(block, decoded, 16);
      for (int i = 0; i < kDecoded; ++i) x_[static_cast<size_t>(start + fill_ + i)] = decoded[i];
    }
    std::vector<short> out;
    int pos = start;
    int cycles = 0;
    while (cycles < N_) {
      double y = 0.0;
      for (int k = 0; k < 2 * kT; ++k) y += x_[static_cast<size_t>(pos - k)] * h_[static_cast<size_t>(phase_ + k * L_)];
      maxSum = std::max(maxSum, y);
      minSum = std::min(minSum, y);
      short s;
      if (y > 32767.5 || y == 32767.5)
        s = 32767;
      else if (y < -32767.5)
        s = -32767;
      else
        s = static_cast<short>(std::floor(y + 0.5));
      out.push_back(s);
      phase_ += M_;
      while (phase_ >= L_) {
        phase_ -= L_;
        pos += 1;
      }
      if (phase_ == 0) ++cycles;
    }
    fill_ += holdOnEntry ? -N_ * M_ : kDecoded - N_ * M_;
    std::vector<double> moved(x_.begin() + N_ * M_, x_.begin() + N_ * M_ + start + fill_);
    std::copy(moved.begin(), moved.end(), x_.begin());
    hold = fill_ > N_ * M_;
    return out;
  }

  // Largest and smallest filter sums seen, to show that a test reached the clamp.
  double maxSum = -1e300, minSum = 1e300;

 private:
  static constexpr int kT = 8;
  int L_, M_, N_;
  std::vector<double> h_;
  std::vector<double> x_;
  int phase_ = 0;
  int fill_ = 0;
};

// ---------------------------------------------------------------------------

TEST(Resampling, OutputCountsAndHoldCallsPerMode) {
  for (const ModeInfo& m : kModes) {
    SCOPED_TRACE(m.mode);
    const int blocks = m.firstHoldBlock + 2;
    const std::vector<Block> input = SpeechBlocks(m, blocks, 21);
    ResamplerState state = NewStream(m.mode);
    for (int b = 1; b <= blocks; ++b) {
      const Call call = Convert(input[static_cast<size_t>(b - 1)].data(), state);
      ASSERT_EQ(call.result, 0);
      EXPECT_EQ(state.reset, 0);
      EXPECT_EQ(state.outputCount, m.outputs);
      ASSERT_EQ(state.holdInput != 0, b == m.firstHoldBlock) << "after block " << b;
      if (state.holdInput != 0) {
        const Call hold = Convert(input[static_cast<size_t>(b - 1)].data(), state);
        ASSERT_EQ(hold.result, 0);
        EXPECT_EQ(state.outputCount, m.outputs);
        EXPECT_EQ(state.holdInput, 0);
      }
    }
    const Call flush = Convert(nullptr, state);
    EXPECT_EQ(flush.result, 0);
    EXPECT_EQ(state.outputCount, m.outputs);
    EXPECT_EQ(state.endOfStream, 1);
  }
}

// The hold call must not read its block: two runs that hand it different garbage
// (a one-byte allocation in one, so the sanitizer build would catch a read) stay
// identical through the hold call and beyond.
TEST(Resampling, HoldCallDoesNotReadItsInput) {
  const ModeInfo& m = kModes[0];
  const std::vector<Block> input = SpeechBlocks(m, 62, 4);
  std::mt19937 random(77);
  Block garbage(kBlockBytes);
  for (auto& byte : garbage) byte = static_cast<unsigned char>(random());
  const std::vector<unsigned char> tiny(1, 0xEE);

  std::vector<short> runs[2];
  for (int run = 0; run < 2; ++run) {
    ResamplerState state = NewStream(m.mode, 1);
    for (const Block& block : input) {
      Call call = Convert(block.data(), state);
      ASSERT_EQ(call.result, 0);
      runs[run].insert(runs[run].end(), call.pcm.begin(), call.pcm.end());
      while (state.holdInput != 0) {
        // A hold call decodes nothing, so it measures no level either.
        state.level = 99.0;
        call = Convert(run == 0 ? garbage.data() : tiny.data(), state);
        EXPECT_EQ(state.level, 99.0);
        ASSERT_EQ(call.result, 0);
        ASSERT_EQ(call.pcm.size(), 1411u);
        runs[run].insert(runs[run].end(), call.pcm.begin(), call.pcm.end());
      }
    }
  }
  EXPECT_EQ(runs[0].size(), (62u + 1u) * 1411u);
  EXPECT_EQ(runs[0], runs[1]);
}

// A caller that flips the flag before every call still gets the same stream: the
// converter decides hold calls by its own buffer count, and the history is never
// overrun (the sanitizer build checks the writes).
TEST(Resampling, HoldCallsFollowTheBufferNotTheCallersFlag) {
  const ModeInfo& m = kModes[2];
  const std::vector<Block> input = SpeechBlocks(m, 80, 6);
  std::vector<short> runs[2];
  for (int run = 0; run < 2; ++run) {
    ResamplerState state = NewStream(m.mode);
    for (const Block& block : input) {
      bool due = true;
      while (due) {
        const bool holdCall = state.holdInput != 0;
        if (run == 1) state.holdInput = !state.holdInput;
        const Call call = Convert(block.data(), state);
        ASSERT_EQ(call.result, 0);
        runs[run].insert(runs[run].end(), call.pcm.begin(), call.pcm.end());
        due = !holdCall && state.holdInput != 0;
      }
    }
  }
  EXPECT_EQ(runs[0].size(), (80u + 2u) * 1854u);
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(Resampling, FlushRightAfterResetWritesSilenceAndCloses) {
  for (const ModeInfo& m : kModes) {
    SCOPED_TRACE(m.mode);
    ResamplerState state = NewStream(m.mode);
    const Call flush = Convert(nullptr, state);
    ASSERT_EQ(flush.result, 0);
    EXPECT_EQ(flush.pcm, std::vector<short>(static_cast<size_t>(m.outputs), 0));
    EXPECT_EQ(state.endOfStream, 1);
    EXPECT_EQ(state.holdInput, 0);
    EXPECT_EQ(state.reset, 0);

    // The context is closed: a call without a new reset converts nothing.
    const Block block = SpeechBlocks(m, 1, 3).front();
    const Call after = Convert(block.data(), state);
    EXPECT_EQ(after.result, -1);
    EXPECT_EQ(state.outputCount, 0);
    EXPECT_TRUE(after.pcm.empty());

    // A new stream opens again.
    state = NewStream(m.mode);
    EXPECT_EQ(Convert(block.data(), state).result, 0);
    EXPECT_EQ(state.outputCount, m.outputs);
    Convert(nullptr, state);
  }
}

TEST(Resampling, UnknownModeIsRefusedAndResetStaysSet) {
  ResamplerState state = NewStream(3);
  state.outputCount = 99;
  const Block block(kBlockBytes, 0);
  const Call call = Convert(block.data(), state);
  EXPECT_EQ(call.result, -1);
  EXPECT_EQ(state.reset, 1);
  EXPECT_EQ(state.outputCount, 0);
}

TEST(Resampling, RoundingAndClampOfFilterSums) {
  struct Case {
    double sum;
    short sample;
  };
  constexpr Case cases[] = {
      {0.0, 0},          {0.49, 0},         {0.5, 1},           {-0.5, 0},         {-0.51, -1},
      {-1.5, -1},        {1234.5, 1235},    {32766.49, 32766},  {32767.0, 32767},  {32767.49, 32767},
      {32767.5, 32767},  {32768.0, 32767},  {1e9, 32767},       {-32767.0, -32767}, {-32767.5, -32767},
      {-32767.51, -32767}, {-32768.0, -32767}, {-1e9, -32767},
  };
  for (const Case& c : cases) EXPECT_EQ(ratebridge::ClampSample(c.sum), c.sample) << c.sum;
}

// Full-scale square waves make the interpolating filter overshoot beyond the
// 16-bit range: those outputs become 32767 and -32767, never wrapped values.
TEST(Resampling, FullScaleOvershootIsClamped) {
  for (const ModeInfo& m : kModes) {
    SCOPED_TRACE(m.mode);
    std::vector<short> square(static_cast<size_t>(kDecoded) * 4);
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 12) % 2 ? -32768 : 32767;
    ResamplerState state = NewStream(m.mode);
    ReferenceConverter reference(m);
    bool hold = false;
    bool sawHigh = false, sawLow = false;
    for (size_t at = 0; at < square.size(); at += kDecoded) {
      Block block(kBlockBytes);
      encpcm(&square[at], block.data());
      const Call call = Convert(block.data(), state);
      const std::vector<short> expected = reference.Call(block.data(), hold);
      ASSERT_EQ(call.pcm, expected);
      sawHigh = sawHigh || std::count(call.pcm.begin(), call.pcm.end(), 32767) > 0;
      sawLow = sawLow || std::count(call.pcm.begin(), call.pcm.end(), -32767) > 0;
      EXPECT_EQ(std::count(call.pcm.begin(), call.pcm.end(), -32768), 0);
    }
    // The filter sums really went beyond the range on both sides.
    EXPECT_GT(reference.maxSum, 32767.5);
    EXPECT_LT(reference.minSum, -32767.5);
    EXPECT_TRUE(sawHigh);
    EXPECT_TRUE(sawLow);
    Convert(nullptr, state);
  }
}

TEST(Resampling, LevelOfDecodedBlocks) {
  const ModeInfo& m = kModes[0];
  const Block silence(kBlockBytes, 0);  // step index 0 and magnitude-0 codes: exact zeros
  Block halfScale(kBlockBytes, 0);      // 16384 held by magnitude-0 codes at the resting step
  halfScale[1] = 0x40;
  const Block speech = SpeechBlocks(m, 1, 8).front();

  ResamplerState state = NewStream(m.mode, 1);
  Convert(silence.data(), state);
  EXPECT_TRUE(std::isinf(state.level) && state.level < 0) << state.level;

  Convert(halfScale.data(), state);
  EXPECT_NEAR(state.level, 20.0 * std::log10(0.5), 1e-12);

  Convert(speech.data(), state);
  short decoded[kDecoded + 1];
  convpcm(speech.data(), decoded, 16);
  double sum = 0.0;
  for (int i = 0; i < kDecoded; ++i) sum += std::abs(decoded[i]);
  EXPECT_DOUBLE_EQ(state.level, 20.0 * std::log10(sum / (1349.0 * 32768.0)));

  // Calls that decode nothing leave the level alone.
  state.level = 42.25;
  Convert(nullptr, state);
  EXPECT_EQ(state.level, 42.25);

  // Without wantLevel the caller's value stays, block after block, hold calls included.
  state = NewStream(m.mode, 0);
  state.level = -7.5;
  for (const Block& block : SpeechBlocks(m, 60, 2)) {
    Convert(block.data(), state);
    while (state.holdInput != 0) Convert(block.data(), state);
  }
  EXPECT_EQ(state.level, -7.5);
  Convert(nullptr, state);
}

TEST(FilterTables, MatchTheKaiserSincPrototype) {
  for (const ModeInfo& m : kModes) {
    SCOPED_TRACE(m.mode);
    const ratebridge::ModeFilter* filter = ratebridge::FilterForMode(m.mode);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->interpolation, m.interpolation);
    EXPECT_EQ(filter->decimation, m.decimation);
    const std::vector<double> h = Prototype(m.interpolation, m.halfLength);
    const size_t c = static_cast<size_t>(m.halfLength * m.interpolation);
    EXPECT_EQ(h.size(), 2 * c + 1);
    EXPECT_EQ(h[c], 1.0);
    EXPECT_EQ(h.front(), 0.0);
    EXPECT_EQ(h.back(), 0.0);
    // Mode 1 uses only the first 16 of the 22 taps of each phase, so its phases
    // sum to 1 less closely than the full-length filters of modes 0 and 2.
    const double sumTolerance = m.halfLength == 8 ? 0.002 : 0.025;
    for (int p = 0; p < m.interpolation; ++p) {
      double sum = 0.0;
      for (int k = 0; k < ratebridge::kTapsPerOutput; ++k) {
        const double tap = filter->taps[ratebridge::TapIndex(p, k)];
        ASSERT_EQ(tap, h[static_cast<size_t>(p + k * m.interpolation)]) << "phase " << p << " tap " << k;
        sum += tap;
      }
      EXPECT_NEAR(sum, 1.0, sumTolerance) << "phase " << p;
    }
  }
  EXPECT_EQ(ratebridge::FilterForMode(3), nullptr);
}

TEST(FilterTables, KnownValues) {
  struct Case {
    int mode;
    int n;  // prototype entry
    double value;
  };
  constexpr Case cases[] = {
      {2, 1, -4.52779947e-05},
      {2, 8 * 103 + 1, 0.999841667},
      {0, 1, -5.64039052e-05},
      {1, 1, 7.97731449e-05},
  };
  for (const Case& c : cases) {
    const ratebridge::ModeFilter* filter = ratebridge::FilterForMode(c.mode);
    const int L = filter->interpolation;
    EXPECT_EQ(filter->taps[ratebridge::TapIndex(c.n % L, c.n / L)], c.value) << c.mode << " " << c.n;
  }
}

// The library against the direct implementation, sample for sample, over long
// streams of speech with loud passages, hold calls and the flush.
TEST(Resampling, MatchesDirectImplementation) {
  for (const ModeInfo& m : kModes) {
    SCOPED_TRACE(m.mode);
    const int count = m.firstHoldBlock + 15;
    std::vector<Block> input = SpeechBlocks(m, count, 40 + static_cast<uint32_t>(m.mode), 30000.0);
    std::mt19937 random(5);
    for (int i = 5; i < count; i += 37)  // a few foreign blocks among them
      for (auto& byte : input[static_cast<size_t>(i)]) byte = static_cast<unsigned char>(random());

    ResamplerState state = NewStream(m.mode);
    ReferenceConverter reference(m);
    bool hold = false;
    int holdCalls = 0;
    for (int b = 0; b < count; ++b) {
      const unsigned char* block = input[static_cast<size_t>(b)].data();
      do {
        const Call call = Convert(block, state);
        ASSERT_EQ(call.result, 0);
        ASSERT_EQ(call.pcm, reference.Call(block, hold)) << "block " << b;
        ASSERT_EQ(state.holdInput != 0, hold);
        if (hold) ++holdCalls;
      } while (hold);
    }
    const Call flush = Convert(nullptr, state);
    ASSERT_EQ(flush.pcm, reference.Call(nullptr, hold));
    EXPECT_EQ(holdCalls, 1);
  }
}

// Allocation failure is provoked for real in a child process: its address space
// is limited and filled, so the history buffer of a new stream cannot be had.
TEST(Resampling, AllocationFailureReturnsMinusOne) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator does not run out under an address-space limit";
#else
  const Block block(kBlockBytes, 0);
  EXPECT_EXIT(
      {
        std::vector<short> out(kOutBuffer, kCanary);
        // Close any stream an earlier test left open, so that no history is
        // released (and so made available again) after the memory is filled.
        ResamplerState closer = NewStream(0);
        if (Resampling(nullptr, out.data(), &closer) != 0) std::_Exit(15);
        std::fill(out.begin(), out.end(), kCanary);
        ResamplerState state = NewStream(0);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
          if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
          std::fclose(statm);
        }
        if (pages == 0) std::_Exit(10);
        limit.rlim_cur = static_cast<rlim_t>(pages) * 4096 + (8 << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(11);
        // Fill what is left, chaining the chunks through their first bytes.
        void* ballast = nullptr;
        for (size_t size = 1 << 20; size >= 64; size /= 2)
          while (void* chunk = std::malloc(size)) {
            *static_cast<void**>(chunk) = ballast;
            ballast = chunk;
          }
        const int32_t failed = Resampling(block.data(), out.data(), &state);
        const bool untouched = std::all_of(out.begin(), out.end(), [](short v) { return v == kCanary; });
        while (ballast != nullptr) {
          void* next = *static_cast<void**>(ballast);
          std::free(ballast);
          ballast = next;
        }
        if (failed != -1) std::_Exit(12);
        if (state.reset != 1 || state.outputCount != 0 || !untouched) std::_Exit(13);
        // Memory is back: the same call now opens the stream.
        if (Resampling(block.data(), out.data(), &state) != 0 || state.outputCount != 1411) std::_Exit(14);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
