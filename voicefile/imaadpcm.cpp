#include "imaadpcm.h"

#include <algorithm>

namespace vx::ima {

namespace {

// The quantiser's next state for every (step index, code magnitude): the next
// step index and its step size side by side, so that the encoder finds both
// with one load. Derived from kStepTable and kIndexAdjust at compile time.
struct Transition {
  std::int32_t step;
  std::int32_t index;
};
constexpr auto kTransitions = [] {
  std::array<Transition, kStepTable.size() * 8> table{};
  for (std::size_t index = 0; index < kStepTable.size(); ++index) {
    for (std::size_t magnitude = 0; magnitude < 8; ++magnitude) {
      const int next = ClampStepIndex(static_cast<int>(index) + kIndexAdjust[magnitude]);
      table[index * 8 + magnitude] = {kStepTable[static_cast<std::size_t>(next)], next};
    }
  }
  return table;
}();

// The encoder's running state within one block.
struct Quantiser {
  int predictor;
  int step;
  int index;

  // Codes one sample and advances exactly as the decoder will. The decisions
  // are made without branches: with speech every one of them is unpredictable.
  unsigned Encode(int sample) {
    int diff = sample - predictor;
    const int negative = -static_cast<int>(diff < 0);  // all ones for a negative difference
    diff = (diff ^ negative) - negative;
    // The magnitude is the largest m whose reconstruction threshold
    // T(m) = (m & 4 ? step) + (m & 2 ? step/2) + (m & 1 ? step/4) diff reaches,
    // which is what the usual bit-by-bit approximation finds. The thresholds
    // rise with m, so m is the number of them reached and T(m) the sum of the
    // rises passed; the seven compares do not wait for each other, which keeps
    // the chain from one sample to the next short.
    const int s = step;
    const int h = s >> 1;
    const int q = s >> 2;
    const int r1 = -static_cast<int>(diff >= q);  // all ones when reached
    const int r2 = -static_cast<int>(diff >= h);
    const int r3 = -static_cast<int>(diff >= h + q);
    const int r4 = -static_cast<int>(diff >= s);
    const int r5 = -static_cast<int>(diff >= s + q);
    const int r6 = -static_cast<int>(diff >= s + h);
    const int r7 = -static_cast<int>(diff >= s + h + q);
    const auto m = static_cast<unsigned>(-(r1 + r2 + r3 + r4 + r5 + r6 + r7));
    // What the decoder adds back: step/8 + T(m), (m + 0.5) * step / 4 in integers.
    const int vpdiff = ((s >> 3) + (q & r1) + ((h - q) & r2)) +
                       (((q & r3) + ((s - h - q) & r4)) + (((q & r5) + ((h - q) & r6)) + (q & r7)));
    predictor += (vpdiff ^ negative) - negative;
    // Clipping is rare, so a branch here is nearly always predicted right and
    // stays off the sample-to-sample chain.
    if (__builtin_expect(predictor > 32767, 0)) predictor = 32767;
    if (__builtin_expect(predictor < -32768, 0)) predictor = -32768;
    const Transition next = kTransitions[static_cast<std::size_t>(index) * 8 + m];
    step = next.step;
    index = next.index;
    return m | (static_cast<unsigned>(negative) & 8u);
  }
};

inline int DecodeSample(unsigned code, int& predictor, int& stepIndex) {
  const int step = kStepTable[static_cast<std::size_t>(stepIndex)];
  int vpdiff = step >> 3;
  if (code & 4) vpdiff += step;
  if (code & 2) vpdiff += step >> 1;
  if (code & 1) vpdiff += step >> 2;
  predictor += (code & 8) ? -vpdiff : vpdiff;
  predictor = std::clamp(predictor, -32768, 32767);
  stepIndex = ClampStepIndex(stepIndex + kIndexAdjust[code & 15]);
  return predictor;
}

}  // namespace

std::size_t EncodeMonoBlock(const std::int16_t* samples, std::size_t count, EncoderState& state,
                            std::uint8_t* out) {
  if (count == 0) return 0;
  const int index = ClampStepIndex(state.stepIndex);
  Quantiser q{samples[0], kStepTable[static_cast<std::size_t>(index)], index};
  const auto first = static_cast<std::uint16_t>(samples[0]);
  out[0] = static_cast<std::uint8_t>(first);
  out[1] = static_cast<std::uint8_t>(first >> 8);
  out[2] = static_cast<std::uint8_t>(index);
  out[3] = 0;

  const std::size_t bytes = MonoBlockBytes(count);
  std::uint8_t* codes = out + 4;
  std::size_t i = 1;
  std::size_t byte = 0;
  for (; i + 1 < count; i += 2, ++byte) {
    const unsigned lo = q.Encode(samples[i]);
    const unsigned hi = q.Encode(samples[i + 1]);
    codes[byte] = static_cast<std::uint8_t>(lo | (hi << 4));
  }
  if (i < count) codes[byte++] = static_cast<std::uint8_t>(q.Encode(samples[i]));
  // A short last block is padded to whole words with zero codes.
  std::fill(codes + byte, out + bytes, std::uint8_t{0});
  state.stepIndex = q.index;
  return bytes;
}

std::size_t DecodeMonoBlock(const std::uint8_t* block, std::size_t bytes, std::int16_t* samples,
                            std::size_t maxSamples) {
  if (bytes < 4 || maxSamples == 0) return 0;
  int predictor = static_cast<std::int16_t>(static_cast<std::uint16_t>(block[0] | (block[1] << 8)));
  int stepIndex = ClampStepIndex(block[2]);
  std::size_t n = 0;
  samples[n++] = static_cast<std::int16_t>(predictor);
  for (std::size_t b = 4; b < bytes && n < maxSamples; ++b) {
    samples[n++] = static_cast<std::int16_t>(DecodeSample(block[b] & 15u, predictor, stepIndex));
    if (n < maxSamples) {
      samples[n++] = static_cast<std::int16_t>(DecodeSample(block[b] >> 4, predictor, stepIndex));
    }
  }
  return n;
}

}  // namespace vx::ima
