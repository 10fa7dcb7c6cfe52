/*
 * Forwards each recorder call to a drive recorder when the session's poll has set one, otherwise
 * to the exports bound from the loaded library, and returns kLibraryMissing when neither is there.
 * Each call takes its own copy of the mounted recorder through Mounted(), so a SetMountedRecorder
 * from another thread during a call cannot destroy the object in use. Around the forwarded calls
 * it keeps the shared RecorderState current. Listing, opening a recording and starting a recording
 * mark the session busy; a failing GetDSSFileInfoNext or a StopKT1 clears busy and signals
 * recorderIdle.
 */
#include "vx90usbwrapper.h"

#include <QCoreApplication>

#include "mountedrecorder.h"

QString CVX90USB::DefaultLibraryFolder() { return vx::ProgramLibraryFolder(); }

CVX90USB::CVX90USB(RecorderState& state, const QString& libraryFolder) : state_(state) {
  if (!library_.Load(libraryFolder, QString::fromLatin1(kLibraryFileName))) {
    return;
  }
  // Evaluation stops at the first Bind that fails, so the exports bound before it remain set until
  // Unload nulls them all.
  const bool complete = library_.Bind("GetDeviceInfo", getDeviceInfo_) &&
                        library_.Bind("InitUSBPortEx", initUSBPortEx_) &&
                        library_.Bind("CloseUSBPort", closeUSBPort_) &&
                        library_.Bind("GetDSSFileInfoFirst", getDSSFileInfoFirst_) &&
                        library_.Bind("GetDSSFileInfoNext", getDSSFileInfoNext_) &&
                        library_.Bind("GetDSSFileNum", getDSSFileNum_) &&
                        library_.Bind("OpenKT1File", openKT1File_) &&
                        library_.Bind("ReadKT1File", readKT1File_) && library_.Bind("StopKT1", stopKT1_) &&
                        library_.Bind("DeleteKT1File", deleteKT1File_) &&
                        library_.Bind("SetPCTimeToKT1", setPCTimeToKT1_) &&
                        library_.Bind("StartDSSRecording", startDSSRecording_) &&
                        library_.Bind("GetEncodeData", getEncodeData_);
  if (!complete) {
    Unload();
  }
}

CVX90USB::~CVX90USB() { Unload(); }

// The forwarding methods test each pointer rather than IsLoaded, so every pointer must be nulled
// together with the unload, or a call could still reach the released library.
void CVX90USB::Unload() {
  library_.Unload();
  getDeviceInfo_ = nullptr;
  initUSBPortEx_ = nullptr;
  closeUSBPort_ = nullptr;
  getDSSFileInfoFirst_ = nullptr;
  getDSSFileInfoNext_ = nullptr;
  getDSSFileNum_ = nullptr;
  openKT1File_ = nullptr;
  readKT1File_ = nullptr;
  stopKT1_ = nullptr;
  deleteKT1File_ = nullptr;
  setPCTimeToKT1_ = nullptr;
  startDSSRecording_ = nullptr;
  getEncodeData_ = nullptr;
}

void CVX90USB::SetMountedRecorder(std::shared_ptr<vx::MountedRecorder> mounted) {
  // The lock guards only the shared_ptr itself. Callers hold their own copy from Mounted, which
  // keeps the old recorder alive until their call returns even if it is replaced here.
  std::lock_guard guard(mountedLock_);
  mounted_ = std::move(mounted);
}

std::shared_ptr<vx::MountedRecorder> CVX90USB::Mounted() const {
  std::lock_guard guard(mountedLock_);
  return mounted_;
}

// Skips the mounted recorder on purpose, so the library's own device can be queried while a drive
// recorder is set.
int32_t CVX90USB::GetLibraryDeviceInfo(uint32_t* deviceNumber, const char** identifier) {
  return getDeviceInfo_ ? getDeviceInfo_(deviceNumber, identifier) : kLibraryMissing;
}

std::unique_ptr<vx::dss::DssFile> CVX90USB::OpenDssRecording(const vx::DriveFile& listed,
                                                             const vx::RecorderFileInfo& expected,
                                                             vx::dss::DssError* error, QString* sourceName) {
  const std::shared_ptr<vx::MountedRecorder> mounted = Mounted();
  if (!mounted) {
    if (error != nullptr) *error = vx::dss::DssError::NotFound;
    return nullptr;
  }
  // Busy is set only when the open succeeded; a failed open leaves the flag as it was.
  std::unique_ptr<vx::dss::DssFile> file = mounted->OpenRecording(listed, expected, error, sourceName);
  if (file) state_.SetBusy(true);
  return file;
}

void CVX90USB::ReportIdle() { emit state_.events.recorderIdle(); }

int32_t CVX90USB::GetDeviceInfo(uint32_t* deviceNumber, const char** identifier) {
  if (const auto mounted = Mounted()) return mounted->GetDeviceInfo(deviceNumber, identifier);
  return getDeviceInfo_ ? getDeviceInfo_(deviceNumber, identifier) : kLibraryMissing;
}

int32_t CVX90USB::InitUSBPortEx(QObject* window, int32_t reserved) {
  const auto mounted = Mounted();
  const int32_t rc = mounted          ? mounted->InitUSBPortEx()
                     : initUSBPortEx_ ? initUSBPortEx_(window, reserved)
                                      : kLibraryMissing;
  // Reflects only the latest attempt: a failed open sets portOpen to 0 even if the port was open
  // before.
  state_.portOpen = rc == kSuccess ? 1 : 0;
  return rc;
}

int32_t CVX90USB::CloseUSBPort(int32_t reserved) {
  const auto mounted = Mounted();
  const int32_t rc = mounted         ? mounted->CloseUSBPort()
                     : closeUSBPort_ ? closeUSBPort_(reserved)
                                     : kLibraryMissing;
  // Cleared whatever the close returns, including kLibraryMissing.
  state_.portOpen = 0;
  return rc;
}

int32_t CVX90USB::GetDSSFileInfoFirst(uint8_t folder, vx::RecorderFileInfo* info) {
  const auto mounted = Mounted();
  const int32_t rc = mounted                ? mounted->GetDSSFileInfoFirst(folder, info)
                     : getDSSFileInfoFirst_ ? getDSSFileInfoFirst_(folder, info)
                                            : kLibraryMissing;
  // Busy lasts from a successful first entry until the first failing GetDSSFileInfoNext or a
  // StopKT1; a failing first entry neither sets busy nor signals idle.
  if (rc == kSuccess) state_.SetBusy(true);
  return rc;
}

int32_t CVX90USB::GetDSSFileInfoNext(uint8_t folder, vx::RecorderFileInfo* info) {
  const auto mounted = Mounted();
  const int32_t rc = mounted               ? mounted->GetDSSFileInfoNext(folder, info)
                     : getDSSFileInfoNext_ ? getDSSFileInfoNext_(folder, info)
                                           : kLibraryMissing;
  // Any code other than kSuccess ends the listing here, kLibraryMissing included.
  if (rc != kSuccess) {
    state_.SetBusy(false);
    ReportIdle();
  }
  return rc;
}

int32_t CVX90USB::GetDSSFileNum(uint8_t folder, uint32_t* count) {
  if (const auto mounted = Mounted()) return mounted->GetDSSFileNum(folder, count);
  return getDSSFileNum_ ? getDSSFileNum_(folder, count) : kLibraryMissing;
}

int32_t CVX90USB::OpenKT1File(uint8_t folder, uint8_t position, uint32_t blockSize, VxTransferRecord* record) {
  // The drive recorder is checked before the export pointer, so a mounted drive gets
  // VX_BAD_REQUEST even while the library is loaded.
  if (Mounted()) return VX_BAD_REQUEST;  // a drive's speech is decoded, not read in blocks
  const int32_t rc = openKT1File_ ? openKT1File_(folder, position, blockSize, record) : kLibraryMissing;
  if (rc == kSuccess) state_.SetBusy(true);
  return rc;
}

int32_t CVX90USB::ReadKT1File(uint8_t* buffer, VxTransferRecord* record, uint32_t* reserved) {
  if (Mounted()) return VX_BAD_REQUEST;
  return readKT1File_ ? readKT1File_(buffer, record, reserved) : kLibraryMissing;
}

int32_t CVX90USB::StopKT1() {
  // Without busy nothing is forwarded and no idle signal is sent, so a repeated StopKT1 reports
  // success and does nothing.
  if (!state_.busy) {
    return kSuccess;
  }
  const auto mounted = Mounted();
  const int32_t rc = mounted ? mounted->StopKT1() : stopKT1_ ? stopKT1_() : kLibraryMissing;
  // Busy is cleared and idle signalled even when the stop itself returns an error.
  state_.SetBusy(false);
  ReportIdle();
  return rc;
}

int32_t CVX90USB::DeleteKT1File(uint8_t folder, uint16_t index) {
  // Deleting leaves the busy flag and the idle signal untouched, unlike the listing and reading
  // calls.
  if (const auto mounted = Mounted()) return mounted->DeleteKT1File(folder, index);
  return deleteKT1File_ ? deleteKT1File_(folder, index) : kLibraryMissing;
}

int32_t CVX90USB::SetPCTimeToKT1(const VxSystemTime* time) {
  if (Mounted()) return VX_BAD_REQUEST;  // a drive has no clock to set
  return setPCTimeToKT1_ ? setPCTimeToKT1_(time) : kLibraryMissing;
}

int32_t CVX90USB::StartDSSRecording(uint8_t mode, int32_t reserved) {
  if (Mounted()) return VX_BAD_REQUEST;  // no microphone stream from a drive
  const int32_t rc = startDSSRecording_ ? startDSSRecording_(mode, reserved) : kLibraryMissing;
  // The recording stays busy until StopKT1 ends it.
  if (rc == kSuccess) state_.SetBusy(true);
  return rc;
}

int32_t CVX90USB::GetEncodeData(uint8_t* buffer) {
  if (Mounted()) return VX_BAD_REQUEST;
  return getEncodeData_ ? getEncodeData_(buffer) : kLibraryMissing;
}
