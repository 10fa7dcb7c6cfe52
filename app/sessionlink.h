// The recorder session of the running application and what the shell asks
// of it, in one place: the device-check suspension, the busy flag, the port,
// device changes and power events.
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

namespace vx {

// Owns the recorder session, the voice file writer and the document's
// recorder summary source over that session. The application makes one and
// hands it to the parts that need it. While it lives, recorder error reports
// take the recorder's name and the system family from `app`, and lift this
// session's device-check suspension where a report asks for a check at once.
class SessionLink {
 public:
  explicit SessionLink(AppState& app);
  ~SessionLink();
  SessionLink(const SessionLink&) = delete;
  SessionLink& operator=(const SessionLink&) = delete;

  CDssDeviceCtrl& DeviceCtrl();
  vx::VoiceFileWriter& VoiceWriter();
  RecorderSummarySource& SummarySource();

  // Start-up step: the session's Init without a notification window; copies
  // the platform codes into the application state.
  void Init();
  // The frame's panes are known: the recorder tree becomes the notify window.
  void SetNotifyWindow(QObject* window);
  // Where recorder error reports ask for a new device check (null: nowhere).
  void SetDeviceCheckRequests(vx::DeviceCheckRequests* requests);

  bool Suspended() const;
  void SetSuspended(bool on);
  bool Busy() const;
  // A recorder answered the last poll (the session's RecorderState).
  bool RecorderPresent() const;
  // A recorder is present and it is a drive (no microphone, no clock).
  bool DriveRecorderPresent() const;
  // Clears the port-open flag and closes the recorder port.
  void ClosePort();
  // The session's device check for `event`.
  void OnDeviceChange(int event);

  // The session's answer to power event `event` (session::PBT_*). While the
  // device checks are suspended or a job keeps the recorder busy, a suspend
  // is refused (session::BROADCAST_QUERY_DENY) and nothing else is done;
  // otherwise the port closes before a suspend, a suspend that failed runs
  // the session's device check, and a resume calls `checkDevices` (the
  // recorder tree's check). Every other answer is 1.
  int OnPowerEvent(int event, const std::function<void()>& checkDevices);

 private:
  void PublishReportSource(vx::DeviceCheckRequests* requests);

  AppState& app_;
  struct Objects;
  std::unique_ptr<Objects> objects_;
};

namespace session {

// Keeps `power`'s sleep inhibitor in step with `state`'s busy flag: every
// change, made on whichever thread, refreshes it on the user-interface thread
// (where the watcher must live). `changed`, when given, is called there too
// after each refresh (the commands' states follow a job's start and end).
// Until StopFollowingBusyState(state) the watcher must outlive the state's use.
void FollowBusyState(RecorderState& state, CPowerWatcher& power, std::function<void()> changed = {});
void StopFollowingBusyState(RecorderState& state);

// Power events of the system and the answer that refuses a suspend.
constexpr int PBT_APMQUERYSUSPEND = 0;
constexpr int PBT_APMQUERYSUSPENDFAILED = 2;
constexpr int PBT_APMRESUMESUSPEND = 7;
constexpr int BROADCAST_QUERY_DENY = 0x424D5144;
// True when the IMA ADPCM encoder can be used.
bool ImaAdpcmAvailable();

}  // namespace session
}  // namespace vx
