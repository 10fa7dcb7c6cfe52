// IMA ADPCM (WAVE format 0x0011) encoding of 16-bit mono PCM.
//
// Block layout (mono): int16 first sample, uint8 step index, uint8 0, then one
// 4-bit code per further sample, two codes a byte, the earlier sample in the
// low nibble. A full block of N bytes holds 2 x (N - 4) + 1 samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vx::ima {

// Quantiser step sizes, indexed by the step index 0 ... 88.
inline constexpr std::array<std::int16_t, 89> kStepTable = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,     // 0
    19,    21,    23,    25,    28,    31,    34,    37,    41,    45,     // 10
    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,    // 20
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,    // 30
    337,   371,   408,   449,   494,   544,   598,   658,   724,   796,    // 40
    876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,   // 50
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,   // 60
    5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899,  // 70
    15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};       // 80

// Change of the step index after each code; the sign bit (8) does not matter.
inline constexpr std::array<std::int8_t, 16> kIndexAdjust = {
    -1, -1, -1, -1,  // magnitudes 0-3: the signal is well inside the step, shrink it
    2,  4,  6,  8,   // magnitudes 4-7: the step was too small, grow it
    -1, -1, -1, -1,  // negative differences, same rule
    2,  4,  6,  8};

inline constexpr int kMaxStepIndex = static_cast<int>(kStepTable.size()) - 1;

constexpr int ClampStepIndex(int index) {
  return index < 0 ? 0 : (index > kMaxStepIndex ? kMaxStepIndex : index);
}

// Bytes of a mono block that codes `samples` samples (at least 1): the header
// plus the codes, rounded up to whole 32-bit words as in a full block.
constexpr std::size_t MonoBlockBytes(std::size_t samples) {
  return samples == 0 ? 0 : 4 + (samples - 1 + 7) / 8 * 4;
}

// Encoder state carried from one block to the next: each block restarts the
// predictor from its first sample, but starts with the step index the previous
// block ended with, so the quantiser stays adapted to the signal.
struct EncoderState {
  int stepIndex = 0;
};

// Encodes samples[0 .. count) as one mono block into `out`, which must hold
// MonoBlockBytes(count) bytes. count is 1 ... samples per block. Returns the
// bytes written. The encoder reconstructs every sample exactly as a decoder
// will, so quantisation errors do not accumulate.
std::size_t EncodeMonoBlock(const std::int16_t* samples, std::size_t count, EncoderState& state,
                            std::uint8_t* out);

// Decodes one mono block of `bytes` bytes into at most maxSamples samples.
// Returns the number of samples written. Used to check the encoder.
std::size_t DecodeMonoBlock(const std::uint8_t* block, std::size_t bytes, std::int16_t* samples,
                            std::size_t maxSamples);

}  // namespace vx::ima
