// Desktop notices when a long job ends (a transfer, a delete of recorder
// files, an import, a direct recording) while the user is not looking at the
// program: a notice through org.freedesktop.Notifications on the session bus
// that says what ended, how many files and where they are. Its default
// action (a click on the notice) brings the main window to the front and
// selects that folder in the folder tree.
//
// The session bus is used only when one is configured (DBUS_SESSION_BUS_ADDRESS
// set, or $XDG_RUNTIME_DIR/bus present); no bus is ever launched. Without a
// bus or without a notification server nothing is shown and nothing fails.
// User-interface thread only.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class CMainFrame;
class QDBusPendingCallWatcher;

namespace vx::app {

enum class JobKind { Transfer, TransferFailed, Delete, Import, Recording };

// The job of `kind` has ended with `fileCount` files in the message store
// folder `folder` (`where` names the place for the user; empty: `folder`).
// Shows a notice unless a window of the program is the active window
// (ProgramWindowActive).
// Creates the frame's notifier at the first notice.
void NotifyJobEnded(CMainFrame& frame, JobKind kind, int fileCount, const QString& folder,
                    const QString& where = QString());

// Whether the user is at the program: one of its windows (the main window, a
// progress dialog, the recording window) is the active window.
bool ProgramWindowActive();

// Sends the notice whatever the windows' state.
void SendJobNotice(CMainFrame& frame, JobKind kind, int fileCount, const QString& folder,
                   const QString& where = QString());

// Follows, from the start of a long job to its end, whether the user is at
// the program: at its end the job's own progress window closes, and the
// focus it takes along says nothing of where the user is. Made on the
// user-interface thread before the job starts, ended with the job.
class JobWatch : public QObject {
 public:
  JobWatch();
  ~JobWatch() override;
  JobWatch(const JobWatch&) = delete;
  JobWatch& operator=(const JobWatch&) = delete;

  // Whether a window of the program was the active one when the job ended.
  bool UserAtProgram() const { return userAtProgram_ || ProgramWindowActive(); }
  // The job has ended: NotifyJobEnded, with the user's place as followed.
  void JobEnded(CMainFrame& frame, JobKind kind, int fileCount, const QString& folder,
                const QString& where = QString());

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool userAtProgram_;
};

// From now on, recordings converted by a drop or paste into the store (.dss
// from outside) end with a notice like the other jobs, for `frame` while it lives.
void WatchImports(CMainFrame& frame);

// The address of the configured session bus: DBUS_SESSION_BUS_ADDRESS, else
// "unix:path=$XDG_RUNTIME_DIR/bus" when that socket exists; empty: none.
QString ConfiguredSessionBus();


// The frame's notifier (a child object of the frame named kObjectName).
class CJobNotifier : public QObject {
  Q_OBJECT
 public:
  static constexpr char kObjectName[] = "jobNotifier";
  static constexpr char kService[] = "org.freedesktop.Notifications";
  static constexpr char kPath[] = "/org/freedesktop/Notifications";

  explicit CJobNotifier(CMainFrame& frame);
  ~CJobNotifier() override;

  // The frame's notifier, made at the first call.
  static CJobNotifier& Of(CMainFrame& frame);

  // Sends the notice, whatever the window's state. False when there is no
  // session bus to send it on.
  bool Notify(const QString& summary, const QString& body, const QString& folder);

  // Notices sent and not yet answered or closed (for tests).
  int PendingNotices() const { return static_cast<int>(folders_.size()); }

 private slots:
  void OnActionInvoked(uint id, const QString& action);
  void OnNotificationClosed(uint id, uint reason);

 private:
  bool Connect();
  void OnNotifyReply(QDBusPendingCallWatcher* call, const QString& folder);
  void ShowFolder(const QString& folder);

  CMainFrame& frame_;
  QString connectionName_;
  bool triedBus_ = false;
  bool connected_ = false;
  // Notice id -> the folder its default action shows.
  QHash<uint, QString> folders_;
};

}  // namespace vx::app
