// Polyphase sample-rate conversion of decoded speech blocks (see ratebridge.h).
//
// History buffer layout: positions 0 ... 2T + L - 1 hold past input (the filter's
// memory), unconsumed input follows from position 2T + L. Output sample j of a
// call is
//   y = sum over k = 0 ... 15 of x[pos - k] * h[phase + k * L]
// in double precision, where phase runs through j * M mod L and
// pos = 2T + L + floor(j * M / L). Each call makes N full phase cycles, so a call
// always starts and ends at phase 0 and consumes N * M input samples.
#include "ratebridge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>

#include "coefficients.h"
#include "sampleclamp.h"
#include "sndcore.h"

namespace {

using ratebridge::ClampSample;
using ratebridge::kTapsPerOutput;
using ratebridge::ModeFilter;

constexpr int kDecodedSamples = SNDCORE_BLOCK_SAMPLES;  // 1349 per block
constexpr int kDecodeBuffer = kDecodedSamples + 1;       // the codec wants room for one more
constexpr int kCodecBits = 16;
constexpr int kMemory = kTapsPerOutput;                  // 2T
// 1 / (1349 * 32768): scales a sum of magnitudes to a fraction of full scale.
constexpr double kLevelScale = 2.2622370737583394e-8;
constexpr int kMaxOutputs = RATEBRIDGE_MAX_OUTPUT;

// One output of a call: where its input ends in the history, and where its
// phase's taps begin.
struct OutputStep {
  int input;
  int taps;
};

// The process-wide stream context. The call schedule is worked out once per
// stream, so the output loop needs neither division nor phase bookkeeping.
struct StreamContext {
  const ModeFilter* filter = nullptr;
  int cycles = 0;      // N = floor(1349 / M)
  int consumed = 0;    // N * M input samples per call
  int outputs = 0;     // N * L output samples per call
  int origin = 0;      // 2T + L: first position of unconsumed input
  int fill = 0;        // buffered, unconsumed input samples
  double* history = nullptr;
  std::array<OutputStep, kMaxOutputs> schedule{};
};

StreamContext g_stream;

void Release() {
  std::free(g_stream.history);
  g_stream.history = nullptr;
}

// Opens a stream for `mode`. False when the mode is unknown or the history
// cannot be allocated; the context is idle then.
bool Configure(int mode) {
  Release();
  const ModeFilter* filter = ratebridge::FilterForMode(mode);
  if (filter == nullptr) return false;
  const int interpolation = filter->interpolation;
  const int origin = kMemory + interpolation;
  const size_t size = 2 * kDecodedSamples + static_cast<size_t>(origin);
  auto* history = static_cast<double*>(std::malloc(size * sizeof(double)));
  if (history == nullptr) return false;
  std::fill_n(history, origin, 0.0);

  StreamContext& s = g_stream;
  s.filter = filter;
  s.history = history;
  s.origin = origin;
  s.cycles = kDecodedSamples / filter->decimation;
  s.consumed = s.cycles * filter->decimation;
  s.outputs = s.cycles * interpolation;
  s.fill = 0;
  int phase = 0;
  int pos = origin;
  for (int j = 0; j < s.outputs; ++j) {
    s.schedule[static_cast<size_t>(j)] = {pos, phase * kTapsPerOutput};
    phase += filter->decimation;
    while (phase >= interpolation) {
      phase -= interpolation;
      ++pos;
    }
  }
  return true;
}

// Four doubles. They live in locals only and never cross a call, so the
// warning about how such vectors are passed without AVX does not apply here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
using Vector = double __attribute__((vector_size(32)));

// Writes the call's outputs. The taps of a phase are stored oldest input first,
// so each output is a dot product of 16 contiguous inputs with 16 contiguous
// taps, taken four lanes at a time. Products are never fused with additions.
// The loop is written once and compiled twice: for processors with AVX2 and for
// any x86-64 (where the same vectors run as pairs of SSE2 operations).
__attribute__((always_inline)) inline void FilterLoop(const double* history, const double* taps,
                                                      const OutputStep* schedule, int count, short* out) {
  for (int j = 0; j < count; ++j) {
    const double* x = history + schedule[j].input - (kTapsPerOutput - 1);
    const double* h = taps + schedule[j].taps;
    Vector x0, x1, x2, x3, h0, h1, h2, h3;
    std::memcpy(&x0, x, sizeof x0);
    std::memcpy(&x1, x + 4, sizeof x1);
    std::memcpy(&x2, x + 8, sizeof x2);
    std::memcpy(&x3, x + 12, sizeof x3);
    std::memcpy(&h0, h, sizeof h0);
    std::memcpy(&h1, h + 4, sizeof h1);
    std::memcpy(&h2, h + 8, sizeof h2);
    std::memcpy(&h3, h + 12, sizeof h3);
    const Vector sum = (x0 * h0 + x2 * h2) + (x1 * h1 + x3 * h3);
    out[j] = ClampSample((sum[0] + sum[2]) + (sum[1] + sum[3]));
  }
}
#pragma GCC diagnostic pop

using FilterFunction = void (*)(const double*, const double*, const OutputStep*, int, short*);

// One output's four lane sums, as FilterLoop forms them.
__attribute__((target("avx2"), always_inline)) inline __m256d LaneSums(const double* history, const double* taps,
                                                                     const OutputStep& step) {
  const double* x = history + step.input - (kTapsPerOutput - 1);
  const double* h = taps + step.taps;
  const __m256d p0 = _mm256_mul_pd(_mm256_loadu_pd(x), _mm256_loadu_pd(h));
  const __m256d p1 = _mm256_mul_pd(_mm256_loadu_pd(x + 4), _mm256_loadu_pd(h + 4));
  const __m256d p2 = _mm256_mul_pd(_mm256_loadu_pd(x + 8), _mm256_loadu_pd(h + 8));
  const __m256d p3 = _mm256_mul_pd(_mm256_loadu_pd(x + 12), _mm256_loadu_pd(h + 12));
  return _mm256_add_pd(_mm256_add_pd(p0, p2), _mm256_add_pd(p1, p3));
}

// Four outputs at a time: the lane sums of each are added exactly as in
// FilterLoop ((lane 0 + lane 2) + (lane 1 + lane 3)), but the four results end
// up side by side in one vector, so that the rounding and limiting of
// ClampSample (floor(y + 0.5), kept within -32767 ... 32767) run on four at
// once instead of each output being reduced and rounded on its own.
__attribute__((target("avx2"))) void FilterAvx2(const double* history, const double* taps,
                                                const OutputStep* schedule, int count, short* out) {
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d high = _mm256_set1_pd(32767.0);
  const __m256d low = _mm256_set1_pd(-32767.0);
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    const __m256d s0 = LaneSums(history, taps, schedule[j]);
    const __m256d s1 = LaneSums(history, taps, schedule[j + 1]);
    const __m256d s2 = LaneSums(history, taps, schedule[j + 2]);
    const __m256d s3 = LaneSums(history, taps, schedule[j + 3]);
    // (s0[0] + s0[2], s0[1] + s0[3], s1[0] + s1[2], s1[1] + s1[3]) and the same of s2, s3.
    const __m256d u01 = _mm256_add_pd(_mm256_permute2f128_pd(s0, s1, 0x20), _mm256_permute2f128_pd(s0, s1, 0x31));
    const __m256d u23 = _mm256_add_pd(_mm256_permute2f128_pd(s2, s3, 0x20), _mm256_permute2f128_pd(s2, s3, 0x31));
    // (y0, y2, y1, y3), then in order.
    const __m256d y = _mm256_permute4x64_pd(_mm256_hadd_pd(u01, u23), 0xD8);
    const __m256d rounded = _mm256_floor_pd(_mm256_add_pd(y, half));
    const __m128i samples = _mm256_cvtpd_epi32(_mm256_max_pd(_mm256_min_pd(rounded, high), low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(samples, samples));
  }
  FilterLoop(history, taps, schedule + j, count - j, out + j);
}

void FilterBaseline(const double* history, const double* taps, const OutputStep* schedule, int count,
                    short* out) {
  FilterLoop(history, taps, schedule, count, out);
}

// Chosen once, when the library is loaded: a plain function pointer rather than
// an indirect function, so that it needs nothing from the dynamic loader and
// works the same under every compiler and sanitizer.
FilterFunction ChooseFilter() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? FilterAvx2 : FilterBaseline;
}
const FilterFunction Filter = ChooseFilter();

double BlockLevel(const short* samples) {
  long sum = 0;
  for (int i = 0; i < kDecodedSamples; ++i) sum += std::abs(static_cast<int>(samples[i]));
  return 20.0 * std::log10(static_cast<double>(sum) * kLevelScale);
}

}  // namespace

extern "C" RATEBRIDGE_EXPORT int32_t Resampling(const unsigned char* block, short* pcmOut, ResamplerState* state) {
  StreamContext& s = g_stream;
  if (state->reset != 0) {
    if (!Configure(state->mode)) {
      state->outputCount = 0;
      return -1;
    }
    state->holdInput = 0;
    state->endOfStream = 0;
    state->reset = 0;
  }
  if (s.history == nullptr) {
    // No open stream: the last one was flushed and no reset followed.
    state->outputCount = 0;
    return -1;
  }

  double* const input = s.history + s.origin;
  // A hold call is due exactly when more than one call's worth of input is
  // buffered; that is what `holdInput` tells the caller. The converter goes by its
  // own count, so a record whose flag was changed by the caller cannot drive the
  // buffer arithmetic out of the history.
  const bool holdOnEntry = s.fill > s.consumed;
  const bool flush = block == nullptr;
  if (flush) {
    // Flush: pad the buffered input with silence to one call's worth.
    if (s.fill < s.consumed) std::fill(input + s.fill, input + s.consumed, 0.0);
    state->endOfStream = 1;
  } else if (!holdOnEntry) {
    short decoded[kDecodeBuffer];
    convpcm(block, decoded, kCodecBits);
    std::copy_n(decoded, kDecodedSamples, input + s.fill);
    if (state->wantLevel != 0) state->level = BlockLevel(decoded);
  }

  Filter(s.history, s.filter->taps, s.schedule.data(), s.outputs, pcmOut);
  state->outputCount = s.outputs;

  if (flush) {
    // Nothing more can come from this stream, so no hold call is asked for.
    state->holdInput = 0;
    Release();
    return 0;
  }
  if (holdOnEntry)
    s.fill -= s.consumed;
  else
    s.fill += kDecodedSamples - s.consumed;
  // Keep the filter memory and the unconsumed input for the next call.
  std::memmove(s.history, s.history + s.consumed, static_cast<size_t>(s.origin + s.fill) * sizeof(double));
  state->holdInput = s.fill > s.consumed ? 1 : 0;
  return 0;
}
