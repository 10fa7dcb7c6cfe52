// Three-bit adaptive differential coding of speech blocks (see sndcore.h for the
// block format).
//
// Each sample is predicted from the two before it with the block's pair of
// coefficients (chosen by the encoder to fit the block). Each code carries a sign
// bit and a two-bit magnitude m; the decoder adds or subtracts (2m + 1) * step / 4
// to the prediction, then moves the step index by an amount that depends on m
// alone. The encoder advances its state with the very same decoder step, so its
// prediction never drifts from the decoder's.
#include "sndcore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBlockSamples = SNDCORE_BLOCK_SAMPLES;
constexpr int kBlockBytes = SNDCORE_BLOCK_BYTES;
constexpr int kHeaderBytes = 6;
constexpr int kCodeCount = kBlockSamples - 1;
constexpr int kCodeBits = 3;
constexpr unsigned char kMarker = 0xD5;
static_assert(kHeaderBytes * 8 + kCodeCount * kCodeBits <= kBlockBytes * 8,
              "the codes of one block must fit behind its header");
static_assert(kHeaderBytes + (kCodeCount / 8) * 3 + 2 == kBlockBytes && kCodeCount % 8 <= 5,
              "the codes after the last full group of eight lie in the block's final two bytes");

// Quantiser step sizes. Index 0 is a resting step whose smallest change is 0, so
// that silence decodes as exact zeros; from index 1 on each step is about 10 %
// above the one before (7 * 1.1^(i - 1), rounded, at least one more than the
// previous entry).
constexpr std::array<int16_t, 89> kStepSize = {
    3,                                                       // rest: holds silence
    7,     8,     9,     10,    11,    12,    13,    14,     // finest steps: near silence
    15,    17,    18,    20,    22,    24,    27,    29,     //
    32,    35,    39,    43,    47,    52,    57,    63,     // quiet speech
    69,    76,    83,    92,    101,   111,   122,   134,    //
    148,   163,   179,   197,   216,   238,   262,   288,    //
    317,   348,   383,   422,   464,   510,   561,   617,    // ordinary speech
    679,   747,   822,   904,   994,   1094,  1203,  1323,   //
    1456,  1601,  1761,  1938,  2131,  2345,  2579,  2837,   //
    3121,  3433,  3776,  4153,  4569,  5026,  5528,  6081,   // loud speech
    6689,  7358,  8094,  8903,  9794,  10773, 11850, 13035,  //
    14339, 15773, 17350, 19085, 20993, 23093, 25402, 27942,  // near full scale
};
constexpr int kMaxStepIndex = static_cast<int>(kStepSize.size()) - 1;

// Step index movement after a code, by its magnitude.
constexpr std::array<int8_t, 4> kIndexAdjust = {
    -2,  // magnitude 0: the step was far too coarse, shrink it quickly
    -1,  // magnitude 1: still inside the step, shrink slowly
    3,   // magnitude 2: beyond the step, grow
    6,   // magnitude 3: largest code, the signal is outrunning the step: grow fast
};

constexpr int ClampStepIndex(int index) { return std::clamp(index, 0, kMaxStepIndex); }
constexpr int ClampSample(int value) { return std::clamp(value, -32768, 32767); }

// Prediction coefficients are in units of 1/32.
constexpr int kCoefficientShift = 5;
constexpr int kCoefficientOne = 1 << kCoefficientShift;

// Second-order predictor of a block: coefficient 1 is stored as its difference to
// one, so that zero header bytes mean "predict the previous sample".
struct Predictor {
  int c1 = kCoefficientOne;
  int c2 = 0;
};

struct CoderState {
  int last = 0;      // the previous decoded sample
  int previous = 0;  // the one before it
  int index = 0;
};

// The prediction may leave the 16-bit range (coefficients reach about 5); only the
// decoded sample is clamped, which keeps the decoder's chain from one sample to
// the next short.
constexpr int Predict(const CoderState& state, const Predictor& predictor) {
  return (predictor.c1 * state.last + predictor.c2 * state.previous) >> kCoefficientShift;
}

// One decoder step: applies `code` to the state and returns the new sample.
constexpr int DecodeStep(CoderState& state, const Predictor& predictor, unsigned code) {
  const int step = kStepSize[static_cast<size_t>(state.index)];
  const unsigned magnitude = code & 3u;
  const int diff = (static_cast<int>(2 * magnitude + 1) * step) >> 2;
  const int change = (code & 4u) ? -diff : diff;
  const int value = ClampSample(Predict(state, predictor) + change);
  state.previous = state.last;
  state.last = value;
  state.index = ClampStepIndex(state.index + kIndexAdjust[magnitude]);
  return state.last;
}

// Distance from `distance` to the nearest reconstruction level of `step`.
constexpr int NearestLevelError(int distance, int step) {
  int best = distance;
  for (int magnitude = 0; magnitude < 4; ++magnitude)
    best = std::min(best, std::abs(distance - (((2 * magnitude + 1) * step) >> 2)));
  return best;
}

// Chooses the code for `target`, looking one sample ahead: of the four codes on
// the target's side of the prediction, the one that minimises the squared error
// of this sample plus that of the best code for `next` (estimated without the
// clamp at full scale). `state` is advanced by the chosen code exactly as the
// decoder will advance.
unsigned EncodeStep(CoderState& state, const Predictor& predictor, int target, int next) {
  const int prediction = Predict(state, predictor);
  const unsigned sign = target < prediction ? 4u : 0u;
  const int step = kStepSize[static_cast<size_t>(state.index)];
  unsigned best = sign;
  long bestCost = -1;
  for (unsigned magnitude = 0; magnitude < 4; ++magnitude) {
    const int diff = (static_cast<int>(2 * magnitude + 1) * step) >> 2;
    const int value = ClampSample(sign ? prediction - diff : prediction + diff);
    const int nextIndex = ClampStepIndex(state.index + kIndexAdjust[magnitude]);
    const CoderState after{value, state.last, nextIndex};
    const long error = value - target;
    const long nextError =
        NearestLevelError(std::abs(next - Predict(after, predictor)), kStepSize[static_cast<size_t>(nextIndex)]);
    const long cost = error * error + nextError * nextError;
    if (bestCost < 0 || cost < bestCost) {
      best = sign | magnitude;
      bestCost = cost;
    }
  }
  DecodeStep(state, predictor, best);
  return best;
}

void WriteCode(unsigned char* codes, int i, unsigned code) {
  const int bit = i * kCodeBits;
  const int byte = bit / 8;
  const unsigned word = code << (bit % 8);
  codes[byte] = static_cast<unsigned char>(codes[byte] | (word & 0xFFu));
  if (word > 0xFFu) codes[byte + 1] = static_cast<unsigned char>(codes[byte + 1] | (word >> 8));
}

// The second-order predictor that fits the block best in the least-squares sense,
// rounded to the stored precision.
Predictor ChoosePredictor(const short* samples) {
  double r0 = 0.0, r1 = 0.0, r2 = 0.0;
  for (int i = 0; i < kBlockSamples; ++i) {
    const double x = samples[i];
    r0 += x * x;
    if (i >= 1) r1 += x * samples[i - 1];
    if (i >= 2) r2 += x * samples[i - 2];
  }
  Predictor predictor;
  const double det = r0 * r0 - r1 * r1;
  if (r0 <= 0.0 || det <= 1e-9 * r0 * r0) return predictor;
  const double a1 = r1 * (r0 - r2) / det;
  const double a2 = (r0 * r2 - r1 * r1) / det;
  predictor.c1 = std::clamp(static_cast<int>(std::lround(a1 * kCoefficientOne)),
                            kCoefficientOne + INT8_MIN, kCoefficientOne + INT8_MAX);
  predictor.c2 = std::clamp(static_cast<int>(std::lround(a2 * kCoefficientOne)), INT8_MIN, INT8_MAX);
  return predictor;
}

// Sum of absolute errors when the first `count` samples are coded from `index`.
long TrialError(const short* samples, const Predictor& predictor, int index, int count) {
  CoderState state{samples[0], samples[0], index};
  long error = 0;
  for (int i = 1; i < count; ++i) {
    EncodeStep(state, predictor, samples[i], samples[i + 1]);
    error += std::abs(state.last - samples[i]);
  }
  return error;
}

// The starting step index that codes the opening of the block best. A first guess
// from the average change of the opening samples is refined by trying the
// indices around it, which keeps the search cheap.
int ChooseStartIndex(const short* samples, const Predictor& predictor) {
  constexpr int kOpening = 32;
  long change = 0;
  for (int i = 1; i < kOpening; ++i) change += std::abs(samples[i] - samples[i - 1]);
  const long meanChange = change / (kOpening - 1);
  int guess = 0;
  while (guess < kMaxStepIndex && kStepSize[static_cast<size_t>(guess)] < meanChange) ++guess;

  constexpr int kSpread = 8;
  int best = guess;
  long bestError = TrialError(samples, predictor, guess, kOpening);
  for (int index = ClampStepIndex(guess - kSpread); index <= ClampStepIndex(guess + kSpread); ++index) {
    const long error = TrialError(samples, predictor, index, kOpening);
    if (error < bestError) {
      best = index;
      bestError = error;
    }
  }
  return best;
}

}  // namespace

extern "C" int convpcm(const unsigned char* block, short* samples, int bits) {
  if (block == nullptr || samples == nullptr || bits != 16) return 0;
  const auto first = static_cast<int16_t>(block[0] | (block[1] << 8));
  // A damaged block may carry any index; it still decodes, from the nearest valid one.
  CoderState state{first, first, ClampStepIndex(block[2])};
  const Predictor predictor{kCoefficientOne + static_cast<int8_t>(block[4]), static_cast<int8_t>(block[5])};
  samples[0] = first;
  // Eight codes fill exactly three bytes; the codes are read a group at a time.
  const unsigned char* codes = block + kHeaderBytes;
  short* out = samples + 1;
  int done = 0;
  for (; done + 8 <= kCodeCount; done += 8, codes += 3) {
    uint32_t group = codes[0] | (codes[1] << 8) | (static_cast<uint32_t>(codes[2]) << 16);
    for (int k = 0; k < 8; ++k, group >>= 3) *out++ = static_cast<short>(DecodeStep(state, predictor, group & 7u));
  }
  // The last, partial group lies in the final two bytes of the block.
  uint32_t group = codes[0] | (codes[1] << 8);
  for (; done < kCodeCount; ++done, group >>= 3) *out++ = static_cast<short>(DecodeStep(state, predictor, group & 7u));
  return kBlockSamples;
}

extern "C" int encpcm(const short* samples, unsigned char* block) {
  if (samples == nullptr || block == nullptr) return 0;
  std::memset(block, 0, kBlockBytes);
  const Predictor predictor = ChoosePredictor(samples);
  const int index = ChooseStartIndex(samples, predictor);
  block[0] = static_cast<unsigned char>(static_cast<uint16_t>(samples[0]) & 0xFFu);
  block[1] = static_cast<unsigned char>(static_cast<uint16_t>(samples[0]) >> 8);
  block[2] = static_cast<unsigned char>(index);
  block[3] = kMarker;
  block[4] = static_cast<unsigned char>(static_cast<int8_t>(predictor.c1 - kCoefficientOne));
  block[5] = static_cast<unsigned char>(static_cast<int8_t>(predictor.c2));
  CoderState state{samples[0], samples[0], index};
  unsigned char* codes = block + kHeaderBytes;
  for (int i = 0; i < kCodeCount; ++i) {
    const int next = i + 2 < kBlockSamples ? samples[i + 2] : samples[i + 1];
    WriteCode(codes, i, EncodeStep(state, predictor, samples[i + 1], next));
  }
  return kBlockBytes;
}
