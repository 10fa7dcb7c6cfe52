// Recorder USB library (stand-in: a virtual recorder whose memory card is a
// folder, see CARD_FORMAT.md). The program binds these 13 exports by name at
// run time; this header is their one binary interface, included by the
// program's binding, the stand-in and the tests alike.
//
// Every export has C linkage, the platform's C calling convention and returns
// a 32-bit result: 2 is success, any other value an error code.
//   3   no response (no card, or the port is not open)
//   4   communication failure (the card went away during a transfer or stream)
//   6   nothing more to list (end of a listing, or an empty folder)
//   7   no recorder connected (GetDeviceInfo, InitUSBPortEx)
//   8   request out of order or with invalid arguments
//   13  GetEncodeData: no data ready yet
//   14  GetEncodeData: 64 bytes delivered
//   255 the microphone could not be opened (StartDSSRecording)
// Any code can also be injected through the card's "faults" file.
//
// All exports are safe to call from any thread; one lock serialises them.
#pragma once

#include <cstddef>
#include <cstdint>

// The 15-byte file information record of one recording (little-endian, packed),
// also the transfer record of the library. The voice files keep a copy of its
// date, time, quality and value to recognise a recording already transferred.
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

// The library exports these; the stand-in builds them visible.
#define VX90USB_API __attribute__((visibility("default")))

extern "C" {

// The 12-byte transfer record of OpenKT1File / ReadKT1File.
typedef struct VxTransferRecord {
  uint32_t fileSize;   // size of the recording in bytes (a multiple of 512)
  uint32_t bytesRead;  // bytes delivered so far
  uint32_t endFlag;    // 1 once a read found no block left (or the recording is empty)
} VxTransferRecord;

// Local date and time as eight 16-bit fields.
typedef struct VxSystemTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
} VxSystemTime;

enum {
  VX_OK = 2,
  VX_NO_RESPONSE = 3,
  VX_COMM_ERROR = 4,
  VX_END_OF_LIST = 6,
  VX_NOT_CONNECTED = 7,
  VX_BAD_REQUEST = 8,
  VX_NO_DATA_YET = 13,
  VX_DATA_DELIVERED = 14,
  VX_CLOSE_FAILED = 132,
  VX_MIC_FAILED = 255,
  VX_BLOCK_BYTES = 512,
  VX_ENCODE_CHUNK = 64,
  VX_DELETE_ALL = 0xFFFF
};

// Is a recorder there? On 2 stores the device number and points *identifier at
// 8 identifier characters (NUL-terminated; valid in the calling thread until its
// next call). No port needs to be open. 7 when no card is found.
VX90USB_API int32_t GetDeviceInfo(uint32_t* deviceNumber, const char** identifier);

// Opens the port to the recorder found at the card location (looked up again
// here). `window` is only remembered, `reserved` must be 0. 7 without a card.
VX90USB_API int32_t InitUSBPortEx(void* window, int32_t reserved);

// Closes the port (ends any open listing, transfer or stream). 2; 132 only when injected.
VX90USB_API int32_t CloseUSBPort(int32_t reserved);

// Lists folder 1 (A), 2 (B) or 3 (S) in file-number order. First starts a new
// listing and returns its first record; Next returns the following ones. 2 with a
// record, 6 at the end (an empty folder gives 6 from First).
VX90USB_API int32_t GetDSSFileInfoFirst(uint8_t folder, vx::RecorderFileInfo* info);
VX90USB_API int32_t GetDSSFileInfoNext(uint8_t folder, vx::RecorderFileInfo* info);

// Number of recordings in a folder.
VX90USB_API int32_t GetDSSFileNum(uint8_t folder, uint32_t* count);

// Opens the recording at 1-based `position` of the folder's listing for reading in
// blocks of `blockSize` (must be 512). Fills the record: size, 0 bytes read, end
// flag set when the recording is empty.
VX90USB_API int32_t OpenKT1File(uint8_t folder, uint8_t position, uint32_t blockSize, VxTransferRecord* record);

// Delivers the next 512-byte block into `buffer` and updates the record. Once
// every block has been delivered, a further read returns 2 with a zeroed buffer and
// the end flag set. `reserved` receives 0 when not null.
VX90USB_API int32_t ReadKT1File(uint8_t* buffer, VxTransferRecord* record, uint32_t* reserved);

// Ends the open listing, transfer or stream. 2.
VX90USB_API int32_t StopKT1(void);

// Deletes every recording of a folder (index 0xFFFF) or the one at 1-based `index`.
VX90USB_API int32_t DeleteKT1File(uint8_t folder, uint16_t index);

// Sets the recorder's clock to the given local time.
VX90USB_API int32_t SetPCTimeToKT1(const VxSystemTime* time);

// Starts streaming encoded audio from the recorder's microphone in quality mode
// 0, 1 or 2 (`reserved` must be 1), at the real-time block rate of the mode.
VX90USB_API int32_t StartDSSRecording(uint8_t mode, int32_t reserved);

// Hands out the next 64 bytes of the stream: 14 when delivered, 13 while none
// is ready.
VX90USB_API int32_t GetEncodeData(uint8_t* buffer);

}  // extern "C"

// The types of the exports, for binding them by name.
namespace vx90usb {
using GetDeviceInfoFn = decltype(&::GetDeviceInfo);
using InitUSBPortExFn = decltype(&::InitUSBPortEx);
using CloseUSBPortFn = decltype(&::CloseUSBPort);
using GetDSSFileInfoFirstFn = decltype(&::GetDSSFileInfoFirst);
using GetDSSFileInfoNextFn = decltype(&::GetDSSFileInfoNext);
using GetDSSFileNumFn = decltype(&::GetDSSFileNum);
using OpenKT1FileFn = decltype(&::OpenKT1File);
using ReadKT1FileFn = decltype(&::ReadKT1File);
using StopKT1Fn = decltype(&::StopKT1);
using DeleteKT1FileFn = decltype(&::DeleteKT1File);
using SetPCTimeToKT1Fn = decltype(&::SetPCTimeToKT1);
using StartDSSRecordingFn = decltype(&::StartDSSRecording);
using GetEncodeDataFn = decltype(&::GetEncodeData);
}  // namespace vx90usb
