// One running instance per user. The first start listens on a local socket;
// a later start connects, asks the first to restore its window and is told to
// end. A socket left by a crashed first instance is removed once it is clear
// that no one answers on it.
#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;

namespace vx {

// The name of the program's single-instance socket.
inline constexpr char kSingleInstanceName[] = "KESTRAN-VOXTIDE";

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

 private:
  void OnNewConnection();
  bool AskRunningInstance(int timeoutMs, QLocalSocket::LocalSocketError* error);

  QString serverPath_;
  QLocalServer* server_ = nullptr;
  QPointer<QObject> restoreTarget_;
};

}  // namespace vx
