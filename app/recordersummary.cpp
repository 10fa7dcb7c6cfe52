/*
 * Adapts the recorder session to the document's summary source: whether a recorder is present,
 * opening the USB port on demand and a folder's file count, each answering false when there is no
 * session.
 */
#include "recordersummary.h"

#include "appstate.h"
#include "dssdevicectrl.h"
#include "recordererror.h"
#include "transferrequest.h"

namespace {

class SessionSummarySource : public RecorderSummarySource {
 public:
  explicit SessionSummarySource(CDssDeviceCtrl* session) : session_(session) {}

  bool RecorderConnected() override { return session_ != nullptr && session_->state().present != 0; }

  bool EnsureSessionOpen() override {
    CDssDeviceCtrl* session = session_;
    if (session == nullptr) return false;
    // The port is opened only when the state says it is closed; an open port returns true at once.
    if (session->state().portOpen != 0) return true;
    const int32_t result = session->usb().InitUSBPortEx(session->state().notifyWindow(), 0);
    if (result != CVX90USB::kSuccess) {
      ReportRecorderError(kRecorderResultKind, result);
      return false;
    }
    return true;
  }

  bool FileCount(RecorderFolder folder, int32_t& count) override {
    const uint8_t folderCode = LibraryFolderCode(folder);
    CDssDeviceCtrl* session = session_;
    // A folder whose code is 0 fails before any library call, and on any failure `count` is left
    // as it was.
    if (session == nullptr || folderCode == 0) return false;
    uint32_t files = 0;
    const int32_t result = session->usb().GetDSSFileNum(folderCode, &files);
    if (result != CVX90USB::kSuccess) {
      ReportRecorderError(kRecorderResultKind, result);
      return false;
    }
    count = static_cast<int32_t>(files);
    return true;
  }

 private:
  CDssDeviceCtrl* session_;
};

}  // namespace

std::unique_ptr<RecorderSummarySource> MakeSessionSummarySource(CDssDeviceCtrl* session) {
  return std::make_unique<SessionSummarySource>(session);
}

