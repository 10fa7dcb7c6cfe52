/*
 * Sends a desktop notice over the session bus when a long job ends while the user is away from the
 * program. NotifyJobEnded and JobWatch::JobEnded decide whether the user was away, and
 * SendJobNotice builds the text and hands it to the frame's one CJobNotifier. The notifier opens
 * its own bus connection on first use and sends Notify asynchronously. The id in the server's
 * reply is mapped to the job's folder, so a later ActionInvoked signal for that id can bring up
 * the window and select the folder; NotificationClosed drops the mapping. JobWatch follows window
 * activation through an application-wide event filter for the whole length of a job.
 */
#include "jobnotifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusMessage>
#include <QFileInfo>
#include <QDir>
#include <QPointer>
#include <QVariantMap>
#include <memory>

#include "busaccess.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "mainframe.h"
#include "messagebox.h"
#include "shellfileop.h"
#include "stringids.h"
#include "stringtable.h"

namespace vx::app {
namespace {

// Notices stay until the desktop's own rule removes them.
constexpr int kExpireDefault = -1;
// The action key a click on the notice's body invokes.
constexpr char kDefaultAction[] = "default";

// The return after the switch covers a value outside the enum, which gets the transfer summary.
int SummaryId(JobKind kind) {
  switch (kind) {
    case JobKind::Transfer:
      return vx::ids::IDS_NOTICE_TRANSFER_DONE;
    case JobKind::TransferFailed:
      return vx::ids::IDS_NOTICE_TRANSFER_FAILED;
    case JobKind::Delete:
      return vx::ids::IDS_NOTICE_DELETE_DONE;
    case JobKind::Import:
      return vx::ids::IDS_NOTICE_IMPORT_DONE;
    case JobKind::Recording:
      return vx::ids::IDS_NOTICE_RECORDING_DONE;
  }
  return vx::ids::IDS_NOTICE_TRANSFER_DONE;
}

}  // namespace

QString ConfiguredSessionBus() { return vx::ConfiguredSessionBusAddress(); }

bool ProgramWindowActive() { return QApplication::activeWindow() != nullptr; }

// Only the activation state at the moment of the call counts, unlike JobWatch, which followed it
// during the job.
void NotifyJobEnded(CMainFrame& frame, JobKind kind, int fileCount, const QString& folder, const QString& where) {
  if (ProgramWindowActive()) return;
  SendJobNotice(frame, kind, fileCount, folder, where);
}

void SendJobNotice(CMainFrame& frame, JobKind kind, int fileCount, const QString& folder, const QString& where) {
  const QString summary = vx::LoadString(SummaryId(kind));
  const QString body = vx::FormatMessage(vx::LoadString(vx::ids::IDS_NOTICE_FILES),
                                         {QString::number(fileCount),
                                          where.isEmpty() ? QDir::toNativeSeparators(folder) : where});
  CJobNotifier::Of(frame).Notify(summary, body, folder);
}

// The starting state is whether a program window is active now; the filter sees the events of
// every object in the application until the destructor removes it.
JobWatch::JobWatch() : userAtProgram_(ProgramWindowActive()) { qApp->installEventFilter(this); }

JobWatch::~JobWatch() { qApp->removeEventFilter(this); }

bool JobWatch::eventFilter(QObject* watched, QEvent* event) {
  // Only top-level widgets decide where the user is; events of child widgets and non-widgets pass
  // through untouched.
  if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) return false;
  if (event->type() == QEvent::WindowActivate) {
    userAtProgram_ = true;
  } else if (event->type() == QEvent::WindowDeactivate && !static_cast<QWidget*>(watched)->isHidden()) {
    // A window that is being closed loses the focus without the user going
    // anywhere (the job's own progress window at its end); one that stays
    // loses it because the user went elsewhere, unless another window of
    // ours has become the active one.
    const QWidget* active = QApplication::activeWindow();
    // Null means the focus left the program (false); another window of ours becoming active keeps
    // the user at the program (true).
    userAtProgram_ = active != nullptr && active != watched;
  }
  return false;
}

void JobWatch::JobEnded(CMainFrame& frame, JobKind kind, int fileCount, const QString& folder,
                        const QString& where) {
  // Either the state followed since the job started or a window active right now suppresses the
  // notice.
  if (userAtProgram_ || ProgramWindowActive()) return;
  SendJobNotice(frame, kind, fileCount, folder, where);
}

void WatchImports(CMainFrame& frame) {
  // Both lambdas share one slot, so the watch made at a start is the one read at the end; the
  // QPointer becomes null if the frame is destroyed, and then no notice is sent.
  auto watch = std::make_shared<std::unique_ptr<JobWatch>>();
  QPointer<CMainFrame> target(&frame);
  vx::ImportObserver observer;
  // A start before the previous import ended replaces that watch.
  observer.started = [watch] { *watch = std::make_unique<JobWatch>(); };
  observer.ended = [watch, target](int imported, const QString& folder) {
    if (*watch && target) (*watch)->JobEnded(*target, JobKind::Import, imported, folder);
    watch->reset();
  };
  vx::SetImportObserver(std::move(observer));
}

CJobNotifier::CJobNotifier(CMainFrame& frame) : QObject(&frame), frame_(frame) {
  setObjectName(QLatin1String(kObjectName));
  // The name holds this object's address in hex, so each notifier has a named connection of its
  // own.
  connectionName_ = QStringLiteral("voxtide-notices-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
}

CJobNotifier::~CJobNotifier() {
  if (connected_) QDBusConnection::disconnectFromBus(connectionName_);
}

CJobNotifier& CJobNotifier::Of(CMainFrame& frame) {
  if (auto* existing = frame.findChild<CJobNotifier*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly)) {
    return *existing;
  }
  return *new CJobNotifier(frame);
}

bool CJobNotifier::Connect() {
  // The bus is tried only once: after a failure, every later Notify returns false with no new
  // attempt.
  if (triedBus_) return connected_;
  triedBus_ = true;
  // A connection of our own to the configured address: the shared
  // sessionBus() may start a bus of its own when none is configured.
  const QString address = ConfiguredSessionBus();
  if (address.isEmpty()) return false;
  QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
  if (!bus.isConnected()) {
    // A failed connectToBus still registers the name, so it is released here.
    QDBusConnection::disconnectFromBus(connectionName_);
    return false;
  }
  connected_ = true;
  // These subscriptions receive the signals for every notice the server shows, not only this
  // program's.
  bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kService),
              QStringLiteral("ActionInvoked"), this, SLOT(OnActionInvoked(uint, QString)));
  bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kService),
              QStringLiteral("NotificationClosed"), this, SLOT(OnNotificationClosed(uint, uint)));
  return true;
}

bool CJobNotifier::Notify(const QString& summary, const QString& body, const QString& folder) {
  if (!Connect()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                     QLatin1String(kService), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.voxtide.Voxtide"));
  hints.insert(QStringLiteral("category"), QStringLiteral("transfer.complete"));
  // Arguments in the order of the Notify method: app name, replaces-id 0 (a new notice), icon,
  // summary, body, actions as key/label pairs, hints, expiry.
  call << QStringLiteral("Voxtide") << uint(0) << QStringLiteral("voxtide") << summary << body
       << QStringList{QLatin1String(kDefaultAction), vx::LoadString(vx::ids::IDS_NOTICE_SHOW_FOLDER)}
       << hints << kExpireDefault;
  // Asynchronous: a slow or missing server never holds the window up.
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection(connectionName_).asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, folder](QDBusPendingCallWatcher* w) { OnNotifyReply(w, folder); });
  return true;
}

void CJobNotifier::OnNotifyReply(QDBusPendingCallWatcher* call, const QString& folder) {
  // The reply carries the server's id for the notice; an error reply records nothing, so a click
  // on that notice does nothing.
  QDBusPendingReply<uint> reply = *call;
  call->deleteLater();
  if (reply.isValid()) folders_.insert(reply.value(), folder);
}

void CJobNotifier::OnActionInvoked(uint id, const QString& action) {
  // Signals of notices of other programs arrive here too: only ours count.
  const auto it = folders_.constFind(id);
  if (it == folders_.constEnd()) return;
  const QString folder = it.value();
  // Erased first: each notice acts at most once, and any action other than the default only
  // forgets the entry.
  folders_.erase(it);
  if (action == QLatin1String(kDefaultAction)) ShowFolder(folder);
}

void CJobNotifier::OnNotificationClosed(uint id, uint /*reason*/) { folders_.remove(id); }

void CJobNotifier::ShowFolder(const QString& folder) {
  // A minimized window is restored before it is raised and activated.
  if (frame_.isMinimized()) {
    frame_.showNormal();
  }
  frame_.raise();
  frame_.activateWindow();
  // Not while the recording window is open: it holds the store's Recording
  // folder and the window is its owner.
  if (frame_.recordingWindow) return;
  if (auto* tree = qobject_cast<CDictationTreeView*>(frame_.FolderTree())) {
    // The folder is selected only if it still exists as a directory; a moved or deleted folder
    // just raises the window.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) tree->SelectFile(folder, QString());
  }
}

}  // namespace vx::app
