// Speech-like test material: a voiced sound with a wandering pitch, moving
// formants, a syllable rhythm and a little breath noise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace vxtest {

// `seconds` of speech-like samples at `rate` Hz, peaking near `peak`.
inline std::vector<short> SpeechLike(double rate, double seconds, uint32_t seed, double peak = 12000.0) {
  // The count truncates toward zero, so 0.5 s at 8000 Hz gives 4000 samples and a fraction of a
  // sample is dropped.
  const auto count = static_cast<size_t>(rate * seconds);
  std::vector<double> signal(count);
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  double pitchPhase = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    // The pitch moves between 85 and 195 Hz: a slow 0.7 Hz swing of 40 Hz plus a faster 2.3 Hz
    // swing of 15 Hz around 140 Hz.
    const double f0 = 140.0 + 40.0 * std::sin(kTwoPi * 0.7 * t) + 15.0 * std::sin(kTwoPi * 2.3 * t);
    // The phase is accumulated sample by sample rather than taken from t, so the changing pitch
    // never makes the waveform jump.
    pitchPhase += kTwoPi * f0 / rate;
    const double formant[3] = {500.0 + 150.0 * std::sin(kTwoPi * 1.1 * t),
                               1500.0 + 300.0 * std::sin(kTwoPi * 0.8 * t + 1.0), 2500.0};
    constexpr double kWidth[3] = {90.0, 130.0, 180.0};
    constexpr double kGain[3] = {1.0, 0.5, 0.25};
    double voiced = 0.0;
    // Harmonics stop below 0.45 of the rate so none folds past half the rate; at 8000 Hz with f0 =
    // 140, h runs to 25 because 25 * 140 = 3500 < 3600 and 26 * 140 = 3640 is not.
    for (int h = 1; h * f0 < 0.45 * rate; ++h) {
      const double f = h * f0;
      double amplitude = 0.0;
      for (int k = 0; k < 3; ++k) {
        // Each formant adds gain / (1 + d²): a harmonic on the formant centre gets the full gain,
        // and one a whole width away gets half of it.
        const double d = (f - formant[k]) / kWidth[k];
        amplitude += kGain[k] / (1.0 + d * d);
      }
      // The 0.02 floor keeps every harmonic slightly present even far from all three formants.
      voiced += (amplitude + 0.02) * std::sin(h * pitchPhase);
    }
    // The envelope runs from 0.25 to 1.0, and sin² of pi * 3.7 t repeats every 1 / 3.7 s, about
    // 0.27 s per syllable.
    const double syllable = 0.25 + 0.75 * std::pow(std::sin(std::numbers::pi * 3.7 * t), 2.0);
    signal[i] = syllable * voiced + 0.03 * noise(random);
  }
  double top = 0.0;
  for (double v : signal) top = std::max(top, std::abs(v));
  std::vector<short> out(count);
  // Dividing by the largest magnitude makes that sample land exactly on `peak` and all others
  // within it.
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<short>(std::lround(signal[i] / top * peak));
  return out;
}

// Signal-to-noise ratio of `decoded` against `original` in dB.
inline double SnrDb(const std::vector<short>& original, const std::vector<short>& decoded) {
  double signal = 0.0, error = 0.0;
  // Only the length of `original` is walked, so `decoded` must be at least that long.
  for (size_t i = 0; i < original.size(); ++i) {
    const double s = original[i];
    const double e = s - decoded[i];
    signal += s * s;
    error += e * e;
  }
  // With identical inputs the error is zero, and IEEE division makes the result +infinity.
  return 10.0 * std::log10(signal / error);
}

}  // namespace vxtest
