/*
 * Generates deterministic speech-like 16-bit audio and measures how well a codec preserved it.
 * SpeechValues walks a seeded generator through random segments (pause, voiced or fricative), each
 * with its own rising and falling level. Rounded turns those doubles into clamped 16-bit samples,
 * either unscaled or normalised to a chosen peak. MakeTone produces interleaved pure tones, and
 * SnrDb compares decoded samples with their reference.
 */
#include "speechsignal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace vx::testing {
namespace {

// The signal before rounding to 16 bits.
std::vector<double> SpeechValues(std::size_t count, double rate, std::uint32_t seed) {
  constexpr double kPi = std::numbers::pi;
  // All randomness comes from this one generator, so the order of the draws below fixes the output
  // for a given seed. Adding or reordering a draw changes every later sample.
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  const double formants[3] = {600.0, 1500.0, 2600.0};
  const double widths[3] = {150.0, 250.0, 400.0};
  const double weights[3] = {1.0, 0.3, 0.1};  // higher formants are weaker

  std::vector<double> out(count);
  double phase = 0.0;
  double noiseState = 0.0;
  std::size_t segmentLeft = 0;
  int kind = 0;  // 0 pause, 1 voiced, 2 fricative
  double f0 = 140.0;
  double level = 0.0;
  double target = 0.0;
  std::size_t segmentLength = 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (segmentLeft == 0) {
      const double r = uni(rng);
      // One uniform draw picks the kind: 15% pause, 65% voiced, 20% fricative.
      kind = r < 0.15 ? 0 : (r < 0.8 ? 1 : 2);
      // A segment lasts 80 to 330 ms, which at 8000 Hz is 640 to 2640 samples.
      segmentLength = static_cast<std::size_t>(rate * (0.08 + 0.25 * uni(rng)));
      segmentLeft = segmentLength;
      f0 = 95.0 + 130.0 * uni(rng);
      target = kind == 0 ? 0.0 : 3000.0 + 9000.0 * uni(rng);
    }
    --segmentLeft;
    // Rise and fall within a syllable.
    const double pos = 1.0 - static_cast<double>(segmentLeft) / static_cast<double>(segmentLength);
    const double envelope = std::sin(kPi * pos);
    // A one-pole smoother moves the level 1% of the way toward its goal each sample, so the
    // loudness glides across segment borders instead of jumping.
    level += (target * envelope - level) * 0.01;

    double sample = 0.0;
    if (kind == 1) {
      const double pitch = f0 * (1.0 + 0.08 * std::sin(2.0 * kPi * 3.0 * static_cast<double>(i) / rate));
      phase += 2.0 * kPi * pitch / rate;
      if (phase > 2.0 * kPi) phase -= 2.0 * kPi;
      // Harmonics stop below 45% of the rate and at the 40th. For example, pitch 140 Hz at 8000 Hz
      // allows k up to 25, since 3500 Hz < 3600 Hz.
      for (int k = 1; k * pitch < rate * 0.45 && k <= 40; ++k) {
        const double f = k * pitch;
        double gain = 0.0;
        for (int j = 0; j < 3; ++j) {
          const double d = (f - formants[j]) / widths[j];
          gain += std::exp(-0.5 * d * d) * weights[j];
        }
        // Each harmonic's amplitude is the sum of three Gaussian formant bumps plus a 0.01 floor,
        // divided by k for a falling spectrum.
        sample += (gain + 0.01) / k * std::sin(k * phase);
      }
    } else if (kind == 2) {
      // High-passed noise: the difference of white noise and its smoothed self.
      const double w = noise(rng);
      noiseState += (w - noiseState) * 0.3;
      sample = (w - noiseState) * 0.12;
    }
    // Background noise with standard deviation 30 is added in every segment, pauses included.
    out[i] = level * sample + 30.0 * noise(rng);
  }
  return out;
}

std::vector<std::int16_t> Rounded(const std::vector<double>& values, double scale) {
  std::vector<std::int16_t> out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Clamping before the narrowing cast makes loud values saturate rather than wrap around.
    out[i] = static_cast<std::int16_t>(std::clamp(std::lround(values[i] * scale), -32768L, 32767L));
  }
  return out;
}

}  // namespace

std::vector<std::int16_t> MakeSpeechLike(std::size_t count, double rate, std::uint32_t seed) {
  return Rounded(SpeechValues(count, rate, seed), 1.0);
}

std::vector<std::int16_t> MakeSpeechLike(std::size_t count, double rate, std::uint32_t seed, double peak) {
  const std::vector<double> values = SpeechValues(count, rate, seed);
  double top = 0.0;
  for (const double v : values) top = std::max(top, std::abs(v));
  // The scale maps the largest magnitude onto the peak, capped at 32767. For example, top 12000
  // and peak 6000 give 0.5. An empty signal gets scale 0.
  return Rounded(values, top > 0.0 ? std::min(peak, 32767.0) / top : 0.0);
}

std::vector<std::int16_t> MakeTone(std::size_t frames, double rate, std::initializer_list<double> hz, double amplitude) {
  std::vector<std::int16_t> samples;
  samples.reserve(frames * hz.size());
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    for (const double f : hz) {
      // The cast truncates toward zero; each frame holds one sample per frequency, in the order of
      // hz.
      samples.push_back(static_cast<std::int16_t>(amplitude * std::sin(2 * std::numbers::pi * f * t)));
    }
  }
  return samples;
}

double SnrDb(std::span<const std::int16_t> reference, std::span<const std::int16_t> decoded) {
  if (decoded.size() < reference.size()) return std::numeric_limits<double>::quiet_NaN();
  double signal = 0.0;
  double error = 0.0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const double r = reference[i];
    const double e = r - decoded[i];
    signal += r * r;
    error += e * e;
  }
  // Returning here avoids a division by zero. A silent reference with some error gives
  // 10·log10(0), which is minus infinity.
  if (error == 0.0) return std::numeric_limits<double>::infinity();
  // For example, signal energy 100 against error energy 1 gives 20 dB.
  return 10.0 * std::log10(signal / error);
}

}  // namespace vx::testing
