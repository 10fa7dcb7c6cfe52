// Small rules of the transport shared by the bar, the commands and the tests.
#pragma once

#include <QString>
#include <cstdint>

namespace vx::play {

// The scan step after one more timer tick: +20 % while it is 8,000 ms or
// less, +4 % beyond, truncated (600, 720, 864, 1036, 1243 ...).
constexpr uint32_t NextScanStep(uint32_t step) {
  return step <= 8000 ? static_cast<uint32_t>(uint64_t{step} * 12 / 10)
                      : static_cast<uint32_t>(uint64_t{step} * 104 / 100);
}

// The volume slider: positions 1 (top, loudest) ... 16 (bottom, silent).
inline constexpr int kVolumeMin = 1;
inline constexpr int kVolumeMax = 16;
inline constexpr int kVolumeStep = 4369;  // 65535 / 15

// Amplitude 0 ... 65535 of a volume slider position.
constexpr uint16_t AmplitudeOfVolumePosition(int position) {
  const int level = kVolumeMin + 16 - position;  // top 16, bottom 1
  return static_cast<uint16_t>((level - 1) * kVolumeStep);
}
// The slider position showing an amplitude (the inverse of the above).
constexpr int VolumePositionOfAmplitude(uint32_t amplitude) {
  const int level = static_cast<int>(amplitude / kVolumeStep) + 1;
  return 17 - (level > 16 ? 16 : level);
}

// A time as whole hours, "H", two-digit minutes, "M", two-digit seconds, "S".
inline QString PlayTimeText(uint32_t seconds) {
  return QStringLiteral("%1H%2M%3S")
      .arg(seconds / 3600)
      .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace vx::play
