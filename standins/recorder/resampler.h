// Band-limited sample-rate conversion of a whole signal (windowed-sinc
// interpolation with a Kaiser window), for preparing recorder audio.
#pragma once

#include <vector>

namespace vxcard {

// Converts `in` (at inRate) to outRate. The cut-off is 0.45 of the lower of the
// two rates, so conversion down removes what the new rate cannot carry. The output
// has round(in.size() * outRate / inRate) samples and no delay.
std::vector<float> Resample(const std::vector<float>& in, double inRate, double outRate);

}  // namespace vxcard
