// Interpolation filters of the converter: for each quality mode, the taps of a
// Kaiser-windowed sinc prototype laid out phase by phase.
//
// The prototype of a mode has 2c + 1 entries h[0 ... 2c], c = T * L:
//   h[n] = sinc((n - c) / L) * I0(5 * sqrt(1 - ((n - c) / c)^2)) / I0(5),
// each value rounded to 9 significant digits. Output phase p (0 ... L - 1) uses the
// 16 entries h[p + k * L], k = 0 ... 15, which weigh the inputs x[pos - k]. They
// are stored contiguously, oldest input first: taps[p * 16 + 15 - k] = h[p + k * L],
// so that an output is a plain dot product with x[pos - 15 ... pos].
// The tables are generated at build time and are read-only.
#pragma once

#include <cstdint>

namespace ratebridge {

inline constexpr int kTapsPerOutput = 16;

// Index in ModeFilter::taps of h[phase + k * L].
constexpr int TapIndex(int phase, int k) { return phase * kTapsPerOutput + (kTapsPerOutput - 1 - k); }

struct ModeFilter {
  int interpolation;    // L: number of phases
  int decimation;       // M: input step per L outputs
  int halfLength;       // T of the prototype (zero crossings on each side)
  const double* taps;   // L * kTapsPerOutput values, phase by phase, oldest input first
};

// The filter of quality mode 0, 1 or 2; null for any other mode.
const ModeFilter* FilterForMode(int mode);

}  // namespace ratebridge
