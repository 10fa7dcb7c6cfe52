#include "imaadpcm.h"

#include <algorithm>

namespace vx::ima {

namespace {

// Everything the encoder needs at one step index, in one 96-byte row: the
// seven reconstruction thresholds T(m) = (m & 4 ? step) + (m & 2 ? step/2) +
// (m & 1 ? step/4) for m = 1 ... 7, and for every magnitude m the outcome of
// coding it, packed into one word (PackOutcome). The magnitude of a difference
// is the largest m whose threshold it reaches, which is what the usual
// bit-by-bit approximation finds. Rows are addressed by byte offset so that
// the next row is found without a multiplication.
struct QuantiserRow {
  std::uint64_t outcome[8];  // by magnitude 0 ... 7
  std::uint32_t threshold[7];  // T(1) ... T(7), rising
  std::int32_t stepIndex;
};
static_assert(sizeof(QuantiserRow) == 96, "rows are packed without gaps");

constexpr std::uint64_t RowOffset(int stepIndex) {
  return static_cast<std::uint64_t>(stepIndex) * sizeof(QuantiserRow);
}

// An outcome word: bits 0-15 what the decoder adds to (or takes from) its
// predictor, step/8 + T(m); bits 16-18 the magnitude m; bits 32-63 the byte
// offset of the row of the next step index.
constexpr std::uint64_t PackOutcome(int vpdiff, int magnitude, int nextIndex) {
  return static_cast<std::uint64_t>(vpdiff) | (static_cast<std::uint64_t>(magnitude) << 16) |
         (RowOffset(nextIndex) << 32);
}
constexpr int OutcomeVpdiff(std::uint64_t outcome) { return static_cast<int>(outcome & 0xFFFF); }
constexpr unsigned OutcomeMagnitude(std::uint64_t outcome) { return static_cast<std::uint32_t>(outcome) >> 16; }
constexpr std::uint64_t OutcomeNextRow(std::uint64_t outcome) { return outcome >> 32; }

// Derived from kStepTable and kIndexAdjust at compile time.
constexpr auto kQuantiserRows = [] {
  std::array<QuantiserRow, kStepTable.size()> rows{};
  for (std::size_t index = 0; index < kStepTable.size(); ++index) {
    const int s = kStepTable[index];
    const int h = s >> 1;
    const int q = s >> 2;
    const int thresholds[7] = {q, h, h + q, s, s + q, s + h, s + h + q};
    QuantiserRow& row = rows[index];
    for (int m = 0; m < 8; ++m) {
      const int vpdiff = (s >> 3) + (m > 0 ? thresholds[m - 1] : 0);
      const int next = ClampStepIndex(static_cast<int>(index) + kIndexAdjust[static_cast<std::size_t>(m)]);
      row.outcome[m] = PackOutcome(vpdiff, m, next);
    }
    for (std::size_t k = 0; k < 7; ++k) row.threshold[k] = static_cast<std::uint32_t>(thresholds[k]);
    row.stepIndex = static_cast<int>(index);
  }
  return rows;
}();

constexpr bool RowsAreConsistent() {
  for (const QuantiserRow& row : kQuantiserRows) {
    for (std::size_t k = 1; k < 7; ++k) {
      if (row.threshold[k] <= row.threshold[k - 1]) return false;
    }
    // The largest vpdiff must fit its 16 bits.
    if (OutcomeVpdiff(row.outcome[7]) != (kStepTable[static_cast<std::size_t>(row.stepIndex)] >> 3) +
                                              static_cast<int>(row.threshold[6]))
      return false;
  }
  return true;
}
static_assert(RowsAreConsistent(), "thresholds must rise and every vpdiff fit its field");

// `yes` when a >= t, else `no`. The choice depends on the signal and is right
// or wrong at random, so it must be a conditional move: a branch would be
// mispredicted on about every other sample. Compilers turn some of these into
// branches, so on x86 the move is written out.
inline std::uint64_t PickIfReached(std::uint32_t a, std::uint32_t t, std::uint64_t yes, std::uint64_t no) {
#if defined(__x86_64__)
  asm("cmpl %[t], %[a]\n\tcmovaeq %[yes], %[no]" : [no] "+r"(no) : [a] "r"(a), [t] "r"(t), [yes] "r"(yes) : "cc");
  return no;
#else
  return a >= t ? yes : no;
#endif
}

inline void KeepBranch() {
#if defined(__GNUC__)
  asm volatile("");
#endif
}

// The encoder's running state within one block.
struct Quantiser {
  int predictor;
  std::uint64_t row;  // byte offset of the current step index's row

  // Codes one sample and advances exactly as the decoder will. The magnitude
  // is found by a tree of three conditional moves over the eight outcomes
  // (the seven compares do not wait for each other), so the chain from one
  // sample to the next is: difference, absolute value, three moves, predictor
  // update; and the next row's thresholds load while the predictor updates.
  unsigned Encode(int sample) {
    const auto& r = *reinterpret_cast<const QuantiserRow*>(
        reinterpret_cast<const unsigned char*>(kQuantiserRows.data()) + row);
    const int diff = sample - predictor;
    const int negative = diff >> 31;  // all ones for a negative difference
    const auto a = static_cast<std::uint32_t>(diff < 0 ? -diff : diff);
    const std::uint64_t m01 = PickIfReached(a, r.threshold[0], r.outcome[1], r.outcome[0]);
    const std::uint64_t m23 = PickIfReached(a, r.threshold[2], r.outcome[3], r.outcome[2]);
    const std::uint64_t m45 = PickIfReached(a, r.threshold[4], r.outcome[5], r.outcome[4]);
    const std::uint64_t m67 = PickIfReached(a, r.threshold[6], r.outcome[7], r.outcome[6]);
    const std::uint64_t m03 = PickIfReached(a, r.threshold[1], m23, m01);
    const std::uint64_t m47 = PickIfReached(a, r.threshold[5], m67, m45);
    const std::uint64_t outcome = PickIfReached(a, r.threshold[3], m47, m03);
    // predictor - vpdiff for a negative difference: (p + 1) + ~vpdiff.
    int next = (predictor - negative) + (OutcomeVpdiff(outcome) ^ negative);
    // Clipping is rare, so a branch here is nearly always predicted right and
    // stays off the sample-to-sample chain (a conditional move would add two
    // steps to it). The empty statement keeps the compiler from turning the
    // branch into such a move.
    if (static_cast<std::uint32_t>(next + 32768) > 0xFFFFu) [[unlikely]] {
      KeepBranch();
      next = next < 0 ? -32768 : 32767;
    }
    predictor = next;
    row = OutcomeNextRow(outcome);
    return OutcomeMagnitude(outcome) | (static_cast<unsigned>(negative) & 8u);
  }

  int StepIndex() const { return kQuantiserRows[row / sizeof(QuantiserRow)].stepIndex; }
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
  Quantiser q{samples[0], RowOffset(index)};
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
  state.stepIndex = q.StepIndex();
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
