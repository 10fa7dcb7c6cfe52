// Band-limited sample-rate conversion of a whole signal (windowed-sinc
// interpolation with a Kaiser window), for preparing recorder audio.
#pragma once

#include <cstddef>
#include <vector>

namespace vxcard {

// The most samples one conversion makes: 2^27 (512 MB of floats, over two
// hours at the highest decoded rate).
constexpr std::size_t kMaxResampledSamples = std::size_t{1} << 27;

// Converts `in` (at inRate) to outRate. The cut-off is 0.45 of the lower of the
// two rates, so conversion down removes what the new rate cannot carry. The output
// has round(in.size() * outRate / inRate) samples and no delay. Empty when
// that would be more than kMaxResampledSamples, or a rate is not positive.
std::vector<float> Resample(const std::vector<float>& in, double inRate, double outRate);

}  // namespace vxcard
