// The playing speeds the program offers: 50 % to 200 % of real time in steps
// of 5 %, 100 % being the file as recorded.
#pragma once

#include <algorithm>

namespace vx::play {

inline constexpr int kMinSpeed = 50;
inline constexpr int kMaxSpeed = 200;
inline constexpr int kSpeedStep = 5;
inline constexpr int kNormalSpeed = 100;

// `percent` on the nearest step within the range.
constexpr int ClampSpeed(int percent) {
  const int clamped = std::clamp(percent, kMinSpeed, kMaxSpeed);
  return (clamped + kSpeedStep / 2) / kSpeedStep * kSpeedStep;
}

// One step slower or faster (direction -1 or +1), within the range.
constexpr int StepSpeed(int percent, int direction) {
  return ClampSpeed(ClampSpeed(percent) + (direction < 0 ? -kSpeedStep : kSpeedStep));
}

}  // namespace vx::play
