// CVX90USB: the program's binding of the recorder USB library "libVX90USB.so".
// It loads the library from the program's library folder, binds its 13 exports
// by name and forwards every call, keeping the session's flags up to date:
//   - a successful GetDSSFileInfoFirst, OpenKT1File or StartDSSRecording sets busy;
//   - a failing GetDSSFileInfoNext clears busy and emits the session's
//     recorderIdle (RecorderState::events);
//   - StopKT1 is only passed on while busy (else 2 is returned at once), then
//     clears busy and emits the same signal;
//   - InitUSBPortEx sets portOpen to (result == 2); CloseUSBPort clears it.
// Without the library, or when one export is missing (the library is unloaded
// again then), every operation returns kLibraryMissing without calling anything,
// so the program behaves as with no recorder connected.
//
// A recorder that mounts as a drive answers these calls instead of the
// library while one is set (SetMountedRecorder, by the session's poll): the
// same flags apply; its speech is opened with OpenDssRecording, and the calls
// it has no use for (OpenKT1File, ReadKT1File, SetPCTimeToKT1,
// StartDSSRecording, GetEncodeData) return 8.
//
// Threads: calls come from the user-interface thread and from one job or
// recording thread at a time; the flags are atomic and the idle message is posted.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>

#include "dssfile.h"

#include "recorderstate.h"
#include "runtimelibrary.h"
#include "vx90usb.h"

class QObject;
namespace vx {
class MountedRecorder;
struct DriveFile;
}

class CVX90USB {
 public:
  static constexpr int32_t kSuccess = VX_OK;
  // What every operation returns without a usable library: "not connected".
  static constexpr int32_t kLibraryMissing = VX_NOT_CONNECTED;
  static constexpr const char* kLibraryFileName = "libVX90USB.so";

  // Loads the library from `libraryFolder`, or from the program's library
  // folder (<executable folder>/../lib/voxtide) when it is empty.
  explicit CVX90USB(RecorderState& state, const QString& libraryFolder = QString());
  ~CVX90USB();  // unloads the library
  CVX90USB(const CVX90USB&) = delete;
  CVX90USB& operator=(const CVX90USB&) = delete;

  // True when the library is loaded with all 13 exports bound.
  bool IsLoaded() const { return library_.IsLoaded(); }
  static QString DefaultLibraryFolder();

  int32_t GetDeviceInfo(uint32_t* deviceNumber, const char** identifier);
  int32_t InitUSBPortEx(QObject* window, int32_t reserved);
  int32_t CloseUSBPort(int32_t reserved);
  int32_t GetDSSFileInfoFirst(uint8_t folder, vx::RecorderFileInfo* info);
  int32_t GetDSSFileInfoNext(uint8_t folder, vx::RecorderFileInfo* info);
  int32_t GetDSSFileNum(uint8_t folder, uint32_t* count);
  int32_t OpenKT1File(uint8_t folder, uint8_t position, uint32_t blockSize, VxTransferRecord* record);
  int32_t ReadKT1File(uint8_t* buffer, VxTransferRecord* record, uint32_t* reserved);
  int32_t StopKT1();
  int32_t DeleteKT1File(uint8_t folder, uint16_t index);
  int32_t SetPCTimeToKT1(const VxSystemTime* time);
  int32_t StartDSSRecording(uint8_t mode, int32_t reserved);
  int32_t GetEncodeData(uint8_t* buffer);

  // The drive recorder that answers instead of the library (null: the library).
  void SetMountedRecorder(std::shared_ptr<vx::MountedRecorder> mounted);
  std::shared_ptr<vx::MountedRecorder> Mounted() const;
  // GetDeviceInfo of the library alone, whatever recorder is set.
  int32_t GetLibraryDeviceInfo(uint32_t* deviceNumber, const char** identifier);
  // The drive recorder's listed recording `listed`, opened for decoding when
  // it still is that very file and gives `expected` (sets busy); null with
  // `*error` set, also without a drive recorder (NotFound).
  std::unique_ptr<vx::dss::DssFile> OpenDssRecording(const vx::DriveFile& listed,
                                                     const vx::RecorderFileInfo& expected, vx::dss::DssError* error,
                                                     QString* sourceName);

  // Clears the session's busy flag without calling the library (the end of a
  // transfer during which no recorder file was left open).
  void ClearBusy() { state_.SetBusy(false); }

 private:
  void ReportIdle();
  void Unload();

  RecorderState& state_;
  vx::RuntimeLibrary library_;
  mutable std::mutex mountedLock_;
  std::shared_ptr<vx::MountedRecorder> mounted_;

  // The bound exports.
  vx90usb::GetDeviceInfoFn getDeviceInfo_ = nullptr;
  vx90usb::InitUSBPortExFn initUSBPortEx_ = nullptr;
  vx90usb::CloseUSBPortFn closeUSBPort_ = nullptr;
  vx90usb::GetDSSFileInfoFirstFn getDSSFileInfoFirst_ = nullptr;
  vx90usb::GetDSSFileInfoNextFn getDSSFileInfoNext_ = nullptr;
  vx90usb::GetDSSFileNumFn getDSSFileNum_ = nullptr;
  vx90usb::OpenKT1FileFn openKT1File_ = nullptr;
  vx90usb::ReadKT1FileFn readKT1File_ = nullptr;
  vx90usb::StopKT1Fn stopKT1_ = nullptr;
  vx90usb::DeleteKT1FileFn deleteKT1File_ = nullptr;
  vx90usb::SetPCTimeToKT1Fn setPCTimeToKT1_ = nullptr;
  vx90usb::StartDSSRecordingFn startDSSRecording_ = nullptr;
  vx90usb::GetEncodeDataFn getEncodeData_ = nullptr;
};
