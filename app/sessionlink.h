// The few things the shell asks of the recorder session, in one place: the
// device-check suspension, the busy flag, the port and device changes.
#pragma once

#include <functional>
#include <memory>

class AppState;
class CDssDeviceCtrl;
class CPowerWatcher;
struct RecorderState;
class QObject;
class RecorderSummarySource;
namespace vx {
class DeviceCheckRequests;
class VoiceFileWriter;
}  // namespace vx

namespace vx::session {

// Creates the session objects owned by the application (the recorder session,
// the voice file writer and the document's recorder summary source over that
// session); they are the process's current ones until destroyed. While they
// live, recorder messages take the recorder's name and the system family
// from `app`.
struct OwnedObjects;
struct OwnedObjectsDeleter {
  void operator()(OwnedObjects* owned) const;
};
using OwnedObjectsPtr = std::unique_ptr<OwnedObjects, OwnedObjectsDeleter>;
OwnedObjectsPtr CreateOwnedObjects(AppState& app);
void DestroyOwnedObjects(AppState& app, OwnedObjectsPtr& owned);

// The current objects; null when there are none.
CDssDeviceCtrl* DeviceCtrl();
vx::VoiceFileWriter* VoiceWriter();
RecorderSummarySource* SummarySource();

// Start-up step: the session's Init without a notification window; copies the
// platform codes into the application state.
void Init(AppState& app);
// The frame's panes are known: the recorder tree becomes the notify window.
void SetNotifyWindow(AppState& app, QObject* window);
// Where recorder error reports ask for a new device check (null: nowhere).
void SetDeviceCheckRequests(AppState& app, vx::DeviceCheckRequests* requests);

// Keeps `power`'s sleep inhibitor in step with `state`'s busy flag: every
// change, made on whichever thread, refreshes it on the user-interface thread
// (where the watcher must live). `changed`, when given, is called there too
// after each refresh (the commands' states follow a job's start and end).
// Until StopFollowingBusyState(state) the watcher must outlive the state's use.
void FollowBusyState(RecorderState& state, CPowerWatcher& power, std::function<void()> changed = {});
void StopFollowingBusyState(RecorderState& state);

bool Suspended(AppState& app);
void SetSuspended(AppState& app, bool on);
bool Busy(AppState& app);
// A recorder answered the last poll (the session's RecorderState).
bool RecorderPresent(AppState& app);
// Clears the port-open flag and closes the recorder port.
void ClosePort(AppState& app);
// The session's device check for `event`.
void OnDeviceChange(AppState& app, int event);

// Power events of the system and the answer that refuses a suspend.
constexpr int PBT_APMQUERYSUSPEND = 0;
constexpr int PBT_APMQUERYSUSPENDFAILED = 2;
constexpr int PBT_APMRESUMESUSPEND = 7;
constexpr int BROADCAST_QUERY_DENY = 0x424D5144;
// The session's answer to power event `event`. While the device checks are
// suspended or a job keeps the recorder busy, a suspend is refused
// (BROADCAST_QUERY_DENY) and nothing else is done; otherwise the port closes
// before a suspend, a suspend that failed runs the session's device check,
// and a resume calls `checkDevices` (the recorder tree's check). Every other
// answer is 1.
int OnPowerEvent(AppState& app, int event, const std::function<void()>& checkDevices);
// True when the IMA ADPCM encoder can be used.
bool ImaAdpcmAvailable();

}  // namespace vx::session
