/*
 * Ties one recorder session, its voice file writer and its summary source to the application
 * state, and answers the shell's questions about suspension, busyness, presence and power events.
 * The three objects share one heap block owned by the link. Recorder error reports are pointed at
 * this link's state for as long as it lives and are cleared when it is destroyed. A second part
 * keeps a power watcher in step with the session's busy flag by passing each change to the
 * user-interface thread.
 */
#include "sessionlink.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include "appstate.h"
#include "devicecheck.h"
#include "dssdevicectrl.h"
#include "recordererror.h"
#include "recordersummary.h"
#include "powerwatcher.h"
#include "voicefilewriter.h"

namespace vx {

struct SessionLink::Objects {
  CDssDeviceCtrl deviceCtrl;
  vx::VoiceFileWriter voiceWriter;
  // Declared last, so it is destroyed before deviceCtrl, the session it was made over.
  std::unique_ptr<RecorderSummarySource> summarySource;
};

SessionLink::SessionLink(AppState& app) : app_(app), objects_(std::make_unique<Objects>()) {
  // The summary source keeps the session's address; both live in the same block, which never moves
  // while the link lives.
  objects_->summarySource = MakeSessionSummarySource(&objects_->deviceCtrl);
  // Reports work from the start, with nowhere yet to ask for a device check.
  PublishReportSource(nullptr);
}

// Empty hooks, so no report calls into the state or the session after they are gone.
SessionLink::~SessionLink() { SetRecorderReportSource({}); }

void SessionLink::PublishReportSource(vx::DeviceCheckRequests* requests) {
  AppState* state = &app_;
  CDssDeviceCtrl* ctrl = &objects_->deviceCtrl;
  // The lambdas capture the state and the session by address, which is why the destructor must
  // clear them; the last hook sets the session's suspension flag back to zero.
  SetRecorderReportSource({[state] { return state->selection.recorderName(); },
                           [state] { return state->osFamily; }, requests, [ctrl] { ctrl->suspended = 0; }});
}

CDssDeviceCtrl& SessionLink::DeviceCtrl() { return objects_->deviceCtrl; }

vx::VoiceFileWriter& SessionLink::VoiceWriter() { return objects_->voiceWriter; }

RecorderSummarySource& SessionLink::SummarySource() { return *objects_->summarySource; }

void SessionLink::Init() {
  CDssDeviceCtrl& ctrl = objects_->deviceCtrl;
  ctrl.Init(nullptr);
  app_.osFamily = ctrl.osFamily;
  app_.osVersionCode = ctrl.osVersionCode;
}

void SessionLink::SetNotifyWindow(QObject* window) { objects_->deviceCtrl.SetNotifyWindow(window); }

void SessionLink::SetDeviceCheckRequests(vx::DeviceCheckRequests* requests) { PublishReportSource(requests); }

bool SessionLink::Suspended() const { return objects_->deviceCtrl.suspended != 0; }

void SessionLink::SetSuspended(bool on) { objects_->deviceCtrl.suspended = on; }

bool SessionLink::Busy() const { return objects_->deviceCtrl.state().busy; }

bool SessionLink::RecorderPresent() const { return objects_->deviceCtrl.state().present != 0; }

bool SessionLink::DriveRecorderPresent() const {
  return RecorderPresent() && objects_->deviceCtrl.usb().Mounted() != nullptr;
}

void SessionLink::ClosePort() {
  CDssDeviceCtrl& ctrl = objects_->deviceCtrl;
  ctrl.state().portOpen = false;
  ctrl.usb().CloseUSBPort(0);
}

void SessionLink::OnDeviceChange(int event) { objects_->deviceCtrl.OnDeviceChange(event); }

int SessionLink::OnPowerEvent(int event, const std::function<void()>& checkDevices) {
  // Read once before the switch, so every branch acts on the same answer.
  const bool held = Suspended() || Busy();
  switch (event) {
    case session::PBT_APMQUERYSUSPEND:
      if (held) {
        return session::BROADCAST_QUERY_DENY;
      }
      ClosePort();
      return 1;
    case session::PBT_APMQUERYSUSPENDFAILED:
      if (!held) {
        OnDeviceChange(vx::DBT_DEVNODES_CHANGED);
      }
      return 1;
    case session::PBT_APMRESUMESUSPEND:
      if (!held && checkDevices) {
        checkDevices();
      }
      return 1;
    default:
      return 1;
  }
}

namespace session {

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
    // Queued to the application object, so the closure runs on its thread whatever thread changed
    // the flag; with no application object the change is dropped.
    QMetaObject::invokeMethod(app, [target, changed] {
      if (target.isNull()) return;
      target->Refresh();
      if (changed) changed();
    }, Qt::QueuedConnection);
  });
}

void StopFollowingBusyState(RecorderState& state) { state.setBusyWatcher({}); }

bool ImaAdpcmAvailable() {
  return vx::VoiceFileWriter::IsImaAdpcmAvailable();
}

}  // namespace session
}  // namespace vx
