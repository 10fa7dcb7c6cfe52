#include "sessionlink.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <atomic>

#include "appstate.h"
#include "devicecheck.h"
#include "dssdevicectrl.h"
#include "recordererror.h"
#include "recordersummary.h"
#include "powerwatcher.h"
#include "voicefilewriter.h"

namespace vx::session {

struct OwnedObjects {
  CDssDeviceCtrl deviceCtrl;
  vx::VoiceFileWriter voiceWriter;
  std::unique_ptr<RecorderSummarySource> summarySource;
};

namespace {
// The objects of the running application; one application per process.
std::atomic<OwnedObjects*> gCurrent{nullptr};

RecorderReportSource ReportSourceOf(AppState& app, vx::DeviceCheckRequests* requests) {
  AppState* state = &app;
  return {[state] { return state->selection.recorderName(); }, [state] { return state->osFamily; }, requests};
}

CDssDeviceCtrl* Ctrl() {
  OwnedObjects* owned = gCurrent.load();
  return owned != nullptr ? &owned->deviceCtrl : nullptr;
}
}  // namespace

void OwnedObjectsDeleter::operator()(OwnedObjects* owned) const { delete owned; }

OwnedObjectsPtr CreateOwnedObjects(AppState& app) {
  OwnedObjectsPtr owned(new OwnedObjects);
  owned->summarySource = MakeSessionSummarySource(&owned->deviceCtrl);
  gCurrent.store(owned.get());
  SetReportedSession(&owned->deviceCtrl);
  SetRecorderReportSource(ReportSourceOf(app, nullptr));
  return owned;
}

void DestroyOwnedObjects(AppState& /*app*/, OwnedObjectsPtr& owned) {
  OwnedObjects* expected = owned.get();
  gCurrent.compare_exchange_strong(expected, nullptr);
  SetReportedSession(nullptr);
  SetRecorderReportSource({});
  owned.reset();
}

CDssDeviceCtrl* DeviceCtrl() { return Ctrl(); }

vx::VoiceFileWriter* VoiceWriter() {
  OwnedObjects* owned = gCurrent.load();
  return owned != nullptr ? &owned->voiceWriter : nullptr;
}

RecorderSummarySource* SummarySource() {
  OwnedObjects* owned = gCurrent.load();
  return owned != nullptr ? owned->summarySource.get() : nullptr;
}

void Init(AppState& app) {
  if (CDssDeviceCtrl* ctrl = Ctrl()) {
    ctrl->Init(nullptr);
    app.osFamily = ctrl->osFamily;
    app.osVersionCode = ctrl->osVersionCode;
  }
}

void SetNotifyWindow(AppState& /*app*/, QObject* window) {
  if (CDssDeviceCtrl* ctrl = Ctrl()) {
    ctrl->SetNotifyWindow(window);
  }
}

void SetDeviceCheckRequests(AppState& app, vx::DeviceCheckRequests* requests) {
  if (gCurrent.load() != nullptr) {
    SetRecorderReportSource(ReportSourceOf(app, requests));
  }
}

bool Suspended(AppState& /*app*/) {
  CDssDeviceCtrl* ctrl = Ctrl();
  return ctrl != nullptr && ctrl->suspended;
}

void SetSuspended(AppState& /*app*/, bool on) {
  if (CDssDeviceCtrl* ctrl = Ctrl()) {
    ctrl->suspended = on;
  }
}

void FollowBusyState(RecorderState& state, CPowerWatcher& power, std::function<void()> changed) {
  // The call goes through the application object, not the watcher: a worker
  // thread that took the hook just before StopFollowingBusyState may call it
  // while the watcher is being destroyed, and posting to a dying object is a
  // use after free. Whether the watcher still lives is asked on the
  // user-interface thread, where it is destroyed.
  QPointer<CPowerWatcher> target(&power);
  state.setBusyWatcher([target, changed] {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(app, [target, changed] {
      if (target.isNull()) return;
      target->Refresh();
      if (changed) changed();
    }, Qt::QueuedConnection);
  });
}

void StopFollowingBusyState(RecorderState& state) { state.setBusyWatcher({}); }

bool Busy(AppState& /*app*/) {
  CDssDeviceCtrl* ctrl = Ctrl();
  return ctrl != nullptr && ctrl->state().busy;
}

bool RecorderPresent(AppState& /*app*/) {
  CDssDeviceCtrl* ctrl = Ctrl();
  return ctrl != nullptr && ctrl->state().present != 0;
}

void ClosePort(AppState& /*app*/) {
  if (CDssDeviceCtrl* ctrl = Ctrl()) {
    ctrl->state().portOpen = false;
    ctrl->usb().CloseUSBPort(0);
  }
}

void OnDeviceChange(AppState& /*app*/, int event) {
  if (CDssDeviceCtrl* ctrl = Ctrl()) {
    ctrl->OnDeviceChange(event);
  }
}

int OnPowerEvent(AppState& app, int event, const std::function<void()>& checkDevices) {
  const bool held = Suspended(app) || Busy(app);
  switch (event) {
    case PBT_APMQUERYSUSPEND:
      if (held) {
        return BROADCAST_QUERY_DENY;
      }
      ClosePort(app);
      return 1;
    case PBT_APMQUERYSUSPENDFAILED:
      if (!held) {
        OnDeviceChange(app, vx::DBT_DEVNODES_CHANGED);
      }
      return 1;
    case PBT_APMRESUMESUSPEND:
      if (!held && checkDevices) {
        checkDevices();
      }
      return 1;
    default:
      return 1;
  }
}

bool ImaAdpcmAvailable() {
  return vx::VoiceFileWriter::IsImaAdpcmAvailable();
}

}  // namespace vx::session
