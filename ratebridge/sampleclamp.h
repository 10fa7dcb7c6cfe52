// Rounding of a filter sum to a 16-bit sample.
#pragma once

namespace ratebridge {

// To nearest with halves rounded upward, limited to the symmetric range
// -32767 ... 32767: anything from 32767.5 up gives 32767 (32767.5 would
// otherwise round to 32768 and wrap), anything below -32767.5 gives -32767.
inline short ClampSample(double y) {
  if (y >= 32767.5) return 32767;
  if (y < -32767.5) return -32767;
  // floor(y + 0.5) without a library call: truncate, then step down for
  // negative values with a fraction.
  const double shifted = y + 0.5;
  int sample = static_cast<int>(shifted);
  if (sample > shifted) --sample;
  return static_cast<short>(sample);
}

}  // namespace ratebridge
