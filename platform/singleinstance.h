// One running instance per user. The first start listens on a local socket;
// a later start connects, hands over the file it was started with (if any),
// asks the first to restore its window and is told to end. A socket left by a
// crashed first instance is removed once it is clear that no one answers on
// it.
//
// A plain Unix stream socket watched by the event loop (no network module).
// The requests are lines: "OPEN <path>\n" with the path's bytes
// percent-encoded (a file name may hold a line feed), then "RESTORE\n",
// answered by "OK\n". A line longer than kMaxRequestLine bytes ends the
// connection; unknown lines are passed over.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QSocketNotifier;

namespace vx {

// The name of the program's single-instance socket.
inline constexpr char kSingleInstanceName[] = "KESTRAN-VOXTIDE";
// The longest request line taken: an OPEN line with a path of PATH_MAX
// bytes, each percent-encoded.
inline constexpr qsizetype kMaxRequestLine = 16 + 3 * 4096;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Result {
    First,      // this process is the first: it now listens
    Forwarded,  // another instance runs and has been asked to restore its window
    Failed      // neither listening nor reaching another instance worked (the
                // caller may go on without single-instance protection)
  };

  // `name` defaults to kSingleInstanceName; tests pass a name of their own.
  explicit SingleInstance(const QString& name = QString::fromLatin1(kSingleInstanceName),
                          QObject* parent = nullptr);
  ~SingleInstance() override;

  // Claims the instance (see Result). `timeoutMs` bounds each wait on another instance.
  Result Claim(int timeoutMs = 2000);
  // The file a later start hands over to the running instance with its
  // restore request; call before Claim. Empty: none.
  void SetFileToHandOver(const QString& path) { fileToHandOver_ = path; }

  // Where a restore request goes: WM_USER_RESTORE_WINDOW is posted to it
  // (default: the main window, vx::MainWindow()).
  void SetRestoreTarget(QObject* target);

  // The full socket path used (under $XDG_RUNTIME_DIR when set, else the
  // temporary folder with the user id in the name).
  QString serverPath() const { return serverPath_; }
  bool isListening() const;

 signals:
  // Emitted on the first instance when a later start asked it to come forward.
  void restoreRequested();
  // Emitted on the first instance when a later start handed over a file.
  // `path` comes from another process: it is only known to be an absolute
  // path without NUL characters; whether it may be opened is the receiver's
  // to check.
  void openRequested(const QString& path);

 private:
  class Connection;
  // How asking a running instance ended.
  enum class Asked { Answered, NoSocket, NoListener, Unreachable };

  bool Listen();
  void OnNewConnection();
  // Handles the complete lines in `pending`; false when the peer broke the
  // protocol (the connection is then closed).
  bool ReadRequests(QByteArray& pending, int fd);
  Asked AskRunningInstance(int timeoutMs);

  QString serverPath_;
  int listenFd_ = -1;
  QSocketNotifier* listening_ = nullptr;
  QPointer<QObject> restoreTarget_;
  QString fileToHandOver_;
};

}  // namespace vx
