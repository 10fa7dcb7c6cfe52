#include "singleinstance.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include "mainwindow.h"
#include "windowmessages.h"

namespace vx {
namespace {

constexpr char kRestoreRequest[] = "RESTORE\n";
constexpr char kRestoreReply[] = "OK\n";
constexpr char kOpenRequest[] = "OPEN ";

// Per user: the user's runtime folder when there is one (private to the
// user), else the temporary folder with the user id in the name.
QString ServerPathFor(const QString& name) {
  if (name.startsWith(QLatin1Char('/'))) {
    return name;
  }
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
    return QDir(runtime).filePath(name);
  }
  return QDir(QDir::tempPath()).filePath(name + QLatin1Char('-') + QString::number(::getuid()));
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), serverPath_(ServerPathFor(name)) {}

SingleInstance::~SingleInstance() {
  if (server_ != nullptr) {
    server_->close();  // removes the socket file
  }
}

bool SingleInstance::isListening() const { return server_ != nullptr && server_->isListening(); }

void SingleInstance::SetRestoreTarget(QObject* target) { restoreTarget_ = target; }

SingleInstance::Result SingleInstance::Claim(int timeoutMs) {
  if (isListening()) {
    return Result::First;
  }
  if (server_ == nullptr) {
    server_ = new QLocalServer(this);
    // No permission options: with them the server is bound elsewhere and moved
    // into place, which would silently replace a running instance's socket.
    // The socket lives in the user's private runtime folder (or carries the
    // user id in the temporary folder).
    server_->setSocketOptions(QLocalServer::NoOptions);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
  }
  // Ask first: a running instance answers on the socket.
  QLocalSocket::LocalSocketError error = QLocalSocket::UnknownSocketError;
  if (AskRunningInstance(timeoutMs, &error)) {
    return Result::Forwarded;
  }
  if (error == QLocalSocket::ConnectionRefusedError) {
    // The socket exists but no one listens: a crashed instance left it behind.
    QLocalServer::removeServer(serverPath_);
  } else if (error != QLocalSocket::ServerNotFoundError) {
    return Result::Failed;  // something is there but cannot be reached: leave it alone
  }
  if (server_->listen(serverPath_)) {
    return Result::First;
  }
  // Another start may have won the race between our question and listen().
  if (server_->serverError() == QAbstractSocket::AddressInUseError &&
      AskRunningInstance(timeoutMs, &error)) {
    return Result::Forwarded;
  }
  return Result::Failed;
}

bool SingleInstance::AskRunningInstance(int timeoutMs, QLocalSocket::LocalSocketError* error) {
  QLocalSocket socket;
  socket.connectToServer(serverPath_);
  if (!socket.waitForConnected(timeoutMs)) {
    *error = socket.error();
    return false;
  }
  // Someone listens: that instance runs, whether or not it answers in time.
  if (!fileToHandOver_.isEmpty()) {
    socket.write(kOpenRequest + QFile::encodeName(fileToHandOver_).toPercentEncoding() + '\n');
  }
  socket.write(kRestoreRequest);
  socket.waitForBytesWritten(timeoutMs);
  socket.waitForReadyRead(timeoutMs);
  socket.disconnectFromServer();
  return true;
}

void SingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!ReadRequests(socket)) socket->abort();
    });
  }
}

bool SingleInstance::ReadRequests(QLocalSocket* socket) {
  // Anyone of this user may connect: every line is bounded and checked.
  while (socket->canReadLine()) {
    const QByteArray line = socket->readLine(kMaxRequestLine + 1);
    if (!line.endsWith('\n')) return false;  // longer than any request
    if (line == kRestoreRequest) {
      QObject* target = restoreTarget_;
      if (target == nullptr) {
        target = MainWindow();
      }
      PostWindowMessage(target, WM_USER_RESTORE_WINDOW, kRestoreFromSecondStart, 0);
      emit restoreRequested();
      socket->write(kRestoreReply);
      socket->flush();
    } else if (line.startsWith(kOpenRequest)) {
      const QByteArray encoded = line.mid(qsizetype(sizeof kOpenRequest) - 1).chopped(1);
      const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(encoded));
      if (path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0))) emit openRequested(path);
    }
  }
  // What waits for its line end may not grow without bound either.
  return socket->bytesAvailable() <= kMaxRequestLine;
}

}  // namespace vx
