#include "recordersummary.h"

#include "appstate.h"
#include "dssdevicectrl.h"
#include "recordererror.h"

namespace {

class SessionSummarySource : public RecorderSummarySource {
 public:
  explicit SessionSummarySource(CDssDeviceCtrl* session) : session_(session) {}

  bool RecorderConnected() override { return session_ != nullptr && session_->state().present != 0; }

  bool EnsureSessionOpen() override {
    CDssDeviceCtrl* session = session_;
    if (session == nullptr) return false;
    if (session->state().portOpen != 0) return true;
    const int32_t result = session->usb().InitUSBPortEx(session->state().notifyWindow(), 0);
    if (result != CVX90USB::kSuccess) {
      ReportRecorderError(kRecorderResultKind, result);
      return false;
    }
    return true;
  }

  bool FileCount(RecorderFolder folder, int32_t& count) override {
    const int folderCode = static_cast<int>(folder);
    CDssDeviceCtrl* session = session_;
    if (session == nullptr || folderCode < 10 || folderCode > 12) return false;
    // The library numbers the recorder's folders 1 (A), 2 (B) and 3 (S).
    uint32_t files = 0;
    const int32_t result = session->usb().GetDSSFileNum(static_cast<uint8_t>(folderCode - 9), &files);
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

