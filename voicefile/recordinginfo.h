// The 12-byte payload of a voice file's `cd  ` chunk: when the recording was
// made, its quality, and the recorder's value that identifies it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

#pragma pack(push, 1)
struct RecordingInfo {
  std::uint8_t year;            // 0  calendar year - 2000, modulo 256
  std::uint8_t month;           // 1  1-12
  std::uint8_t day;             // 2  1-31
  std::uint8_t hour;            // 3  0-23
  std::uint8_t minute;          // 4  0-59
  std::uint8_t second;          // 5  0-59
  std::uint8_t quality;         // 6  QualityMode code
  std::uint8_t reserved;        // 7  0
  std::uint32_t recorderValue;  // 8-11 recorder value (transfer) or data size (direct recording)
};
#pragma pack(pop)

static_assert(sizeof(RecordingInfo) == 12, "RecordingInfo is the 12-byte `cd  ` payload");
static_assert(offsetof(RecordingInfo, recorderValue) == 8);

}  // namespace vx
