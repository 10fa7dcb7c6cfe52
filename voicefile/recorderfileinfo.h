// File information of one recording on the recorder, as the recorder library
// reports it (also the transfer record of that library). Shared by the program
// and the recorder library stand-in, so the layout is fixed to the byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

#pragma pack(push, 1)
struct RecorderFileInfo {
  std::uint8_t year;            // 0  calendar year - 2000
  std::uint8_t month;           // 1  1-12
  std::uint8_t day;             // 2  1-31
  std::uint8_t hour;            // 3  0-23
  std::uint8_t minute;          // 4  0-59
  std::uint8_t second;          // 5  0-59
  std::uint8_t scheduleMonth;   // 6  month of the schedule folder entry
  std::uint8_t scheduleDay;     // 7  day of the schedule folder entry
  std::uint8_t quality;         // 8  QualityMode code
  std::uint16_t fileNumber;     // 9-10 the recorder's file number
  std::uint32_t recorderValue;  // 11-14 opaque value, copied and compared only
};
#pragma pack(pop)

static_assert(sizeof(RecorderFileInfo) == 15, "RecorderFileInfo is a 15-byte packed record");
static_assert(offsetof(RecorderFileInfo, quality) == 8);
static_assert(offsetof(RecorderFileInfo, fileNumber) == 9);
static_assert(offsetof(RecorderFileInfo, recorderValue) == 11);

}  // namespace vx
