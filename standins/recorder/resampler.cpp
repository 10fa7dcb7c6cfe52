#include "resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vxcard {

namespace {

constexpr int kZeroCrossings = 16;     // sinc lobes on each side of the centre
constexpr int kTableSteps = 512;       // kernel table entries per zero crossing
constexpr double kBeta = 8.0;          // Kaiser window shape: about 80 dB stop band
constexpr double kCutoffFraction = 0.9;  // pass band as a fraction of the lower Nyquist rate

double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-12) break;
  }
  return sum;
}

// Kernel sampled at kTableSteps points per zero crossing, from 0 to kZeroCrossings
// (it is symmetric); one extra entry lets interpolation read i + 1.
std::vector<double> KernelTable() {
  std::vector<double> t(kZeroCrossings * kTableSteps + 2, 0.0);
  const double i0b = BesselI0(kBeta);
  for (size_t i = 0; i <= static_cast<size_t>(kZeroCrossings * kTableSteps); ++i) {
    double x = static_cast<double>(i) / kTableSteps;
    double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    double r = x / kZeroCrossings;
    double w = BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0b;
    t[i] = sinc * w;
  }
  return t;
}

}  // namespace

std::vector<float> Resample(const std::vector<float>& in, double inRate, double outRate) {
  if (in.empty() || !(inRate > 0) || !(outRate > 0)) return {};
  if (std::fabs(inRate - outRate) < 1e-9) return in;
  static const std::vector<double> table = KernelTable();

  const double ratio = outRate / inRate;
  // Kernel scale: zero crossings every `scale` input samples at the cut-off.
  const double fc = kCutoffFraction * std::min(1.0, ratio);
  const double halfWidth = kZeroCrossings / fc;  // in input samples
  // Bounded before anything is allocated: the rates come from outside files.
  const double wanted = std::round(static_cast<double>(in.size()) * ratio);
  if (!(wanted <= static_cast<double>(kMaxResampledSamples))) return {};
  const auto outCount = static_cast<size_t>(wanted);
  std::vector<float> out(outCount);
  const auto inCount = static_cast<long>(in.size());

  for (size_t n = 0; n < outCount; ++n) {
    const double t = static_cast<double>(n) / ratio;  // position in input samples
    long first = static_cast<long>(std::ceil(t - halfWidth));
    long last = static_cast<long>(std::floor(t + halfWidth));
    first = std::max(first, 0L);
    last = std::min(last, inCount - 1);
    double acc = 0.0;
    for (long k = first; k <= last; ++k) {
      double x = std::fabs(t - static_cast<double>(k)) * fc * kTableSteps;
      auto i = static_cast<size_t>(x);
      if (i >= static_cast<size_t>(kZeroCrossings * kTableSteps)) continue;
      double frac = x - static_cast<double>(i);
      double h = table[i] + (table[i + 1] - table[i]) * frac;
      acc += h * in[static_cast<size_t>(k)];
    }
    out[n] = static_cast<float>(acc * fc);
  }
  return out;
}

}  // namespace vxcard
