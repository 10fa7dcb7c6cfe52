// Deterministic speech-like test audio and the measure of how well a codec
// or converter kept it. No Qt.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace vx::testing {

// `count` samples at `rate` Hz: voiced syllables (a wandering pitch with
// harmonics shaped by three formants), fricative noise bursts, pauses and a
// little background noise. The same `seed` gives the same samples.
std::vector<std::int16_t> MakeSpeechLike(std::size_t count, double rate, std::uint32_t seed = 1);

// The same audio scaled so that its loudest sample has magnitude `peak`
// (at most 32767): for material whose level the test chooses.
std::vector<std::int16_t> MakeSpeechLike(std::size_t count, double rate, std::uint32_t seed, double peak);

// `frames` frames of pure tones at `rate` Hz with the peak `amplitude`: one
// channel per frequency of `hz`, interleaved.
std::vector<std::int16_t> MakeTone(std::size_t frames, double rate, std::initializer_list<double> hz, double amplitude);

// Signal-to-noise ratio in dB of `decoded` against `reference` over the
// reference's samples (`decoded` may be longer; a shorter one is NaN).
// Identical samples give +infinity.
double SnrDb(std::span<const std::int16_t> reference, std::span<const std::int16_t> decoded);

}  // namespace vx::testing
