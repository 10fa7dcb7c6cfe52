// CVX90USB: the program's binding of the recorder USB library "libVX90USB.so".
// It loads the library from the program's library folder, binds its 13 exports
// by name and forwards every call, keeping the session's flags up to date:
//   - a successful GetDSSFileInfoFirst, OpenKT1File or StartDSSRecording sets busy;
//   - a failing GetDSSFileInfoNext clears busy and posts WM_USER_RECORDER_IDLE
//     to the session's notify window;
//   - StopKT1 is only passed on while busy (else 2 is returned at once), then
//     clears busy and posts the same message;
//   - InitUSBPortEx sets portOpen to (result == 2); CloseUSBPort clears it.
// Without the library, or when one export is missing (the library is unloaded
// again then), every operation returns kLibraryMissing without calling anything,
// so the program behaves as with no recorder connected.
//
// Threads: calls come from the user-interface thread and from one job or
// recording thread at a time; the flags are atomic and the idle message is posted.
#pragma once

#include <QString>
#include <cstdint>

#include "recorderfileinfo.h"
#include "recorderstate.h"

class QObject;

// The 12-byte transfer record of OpenKT1File / ReadKT1File.
struct RecorderTransferRecord {
  uint32_t fileSize;
  uint32_t bytesRead;
  uint32_t endFlag;
};
static_assert(sizeof(RecorderTransferRecord) == 12);

// Local time as the library takes it: eight 16-bit fields.
struct RecorderSystemTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
static_assert(sizeof(RecorderSystemTime) == 16);

class CVX90USB {
 public:
  static constexpr int32_t kSuccess = 2;
  // What every operation returns without a usable library: "not connected".
  static constexpr int32_t kLibraryMissing = 7;
  static constexpr const char* kLibraryFileName = "libVX90USB.so";

  // Loads the library from `libraryFolder`, or from the program's library
  // folder (<executable folder>/../lib/voxtide) when it is empty.
  explicit CVX90USB(RecorderState& state, const QString& libraryFolder = QString());
  ~CVX90USB();  // unloads the library
  CVX90USB(const CVX90USB&) = delete;
  CVX90USB& operator=(const CVX90USB&) = delete;

  // True when the library is loaded with all 13 exports bound.
  bool IsLoaded() const { return handle_ != nullptr; }
  static QString DefaultLibraryFolder();

  int32_t GetDeviceInfo(uint32_t* deviceNumber, const char** identifier);
  int32_t InitUSBPortEx(QObject* window, int32_t reserved);
  int32_t CloseUSBPort(int32_t reserved);
  int32_t GetDSSFileInfoFirst(uint8_t folder, vx::RecorderFileInfo* info);
  int32_t GetDSSFileInfoNext(uint8_t folder, vx::RecorderFileInfo* info);
  int32_t GetDSSFileNum(uint8_t folder, uint32_t* count);
  int32_t OpenKT1File(uint8_t folder, uint8_t position, uint32_t blockSize, RecorderTransferRecord* record);
  int32_t ReadKT1File(uint8_t* buffer, RecorderTransferRecord* record, uint32_t* reserved);
  int32_t StopKT1();
  int32_t DeleteKT1File(uint8_t folder, uint16_t index);
  int32_t SetPCTimeToKT1(const RecorderSystemTime* time);
  int32_t StartDSSRecording(uint8_t mode, int32_t reserved);
  int32_t GetEncodeData(uint8_t* buffer);

 private:
  void PostIdle();
  void Unload();

  RecorderState& state_;
  void* handle_ = nullptr;

  // The bound exports (C calling convention).
  int32_t (*getDeviceInfo_)(uint32_t*, const char**) = nullptr;
  int32_t (*initUSBPortEx_)(void*, int32_t) = nullptr;
  int32_t (*closeUSBPort_)(int32_t) = nullptr;
  int32_t (*getDSSFileInfoFirst_)(uint8_t, vx::RecorderFileInfo*) = nullptr;
  int32_t (*getDSSFileInfoNext_)(uint8_t, vx::RecorderFileInfo*) = nullptr;
  int32_t (*getDSSFileNum_)(uint8_t, uint32_t*) = nullptr;
  int32_t (*openKT1File_)(uint8_t, uint8_t, uint32_t, RecorderTransferRecord*) = nullptr;
  int32_t (*readKT1File_)(uint8_t*, RecorderTransferRecord*, uint32_t*) = nullptr;
  int32_t (*stopKT1_)() = nullptr;
  int32_t (*deleteKT1File_)(uint8_t, uint16_t) = nullptr;
  int32_t (*setPCTimeToKT1_)(const RecorderSystemTime*) = nullptr;
  int32_t (*startDSSRecording_)(uint8_t, int32_t) = nullptr;
  int32_t (*getEncodeData_)(uint8_t*) = nullptr;
};
