#include "singleinstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstring>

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

// The socket address of `path`; false when the path does not fit.
bool AddressOf(const QString& path, sockaddr_un& address) {
  const QByteArray bytes = QFile::encodeName(path);
  address = {};
  address.sun_family = AF_UNIX;
  if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) >= sizeof address.sun_path) {
    return false;
  }
  std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

// Writes all of `bytes` to a blocking socket, waiting at most `timeoutMs` in all.
bool SendAll(int fd, const QByteArray& bytes, int timeoutMs) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0) return false;
    const ssize_t n = ::send(fd, bytes.constData() + sent, static_cast<std::size_t>(bytes.size() - sent),
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (n > 0) sent += n;
  }
  return true;
}

}  // namespace

// One accepted connection: its descriptor, the bytes waiting for their line
// end, and the notifier that reads them.
class SingleInstance::Connection : public QObject {
 public:
  Connection(int fd, SingleInstance* owner) : QObject(owner), fd_(fd), notifier_(fd, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this, owner] {
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      if (n > 0) {
        pending_.append(buffer, n);
        if (owner->ReadRequests(pending_, fd_)) return;
      }
      // The peer left, or broke the protocol.
      notifier_.setEnabled(false);
      deleteLater();
    });
  }
  ~Connection() override { ::close(fd_); }

 private:
  int fd_;
  QSocketNotifier notifier_;
  QByteArray pending_;
};

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), serverPath_(ServerPathFor(name)) {}

SingleInstance::~SingleInstance() {
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(QFile::encodeName(serverPath_).constData());
  }
}

bool SingleInstance::isListening() const { return listenFd_ >= 0; }

void SingleInstance::SetRestoreTarget(QObject* target) { restoreTarget_ = target; }

SingleInstance::Result SingleInstance::Claim(int timeoutMs) {
  if (isListening()) {
    return Result::First;
  }
  // Ask first: a running instance answers on the socket.
  const Asked asked = AskRunningInstance(timeoutMs);
  if (asked == Asked::Answered) {
    return Result::Forwarded;
  }
  if (asked == Asked::NoListener) {
    // The socket exists but no one listens: a crashed instance left it
    // behind. Only a socket is removed, never a file or a link put there.
    const QByteArray path = QFile::encodeName(serverPath_);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) return Result::Failed;
    ::unlink(path.constData());
  } else if (asked != Asked::NoSocket) {
    return Result::Failed;  // something is there but cannot be reached: leave it alone
  }
  if (Listen()) {
    return Result::First;
  }
  // Another start may have won the race between our question and bind():
  // bind never replaces a file, so its socket is left as it is.
  if (errno == EADDRINUSE && AskRunningInstance(timeoutMs) == Asked::Answered) {
    return Result::Forwarded;
  }
  return Result::Failed;
}

bool SingleInstance::Listen() {
  sockaddr_un address{};
  if (!AddressOf(serverPath_, address)) {
    errno = ENAMETOOLONG;
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // The socket lives in the user's private runtime folder (or carries the
  // user id in the temporary folder); bind fails on an existing file.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  listenFd_ = fd;
  listening_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(listening_, &QSocketNotifier::activated, this, &SingleInstance::OnNewConnection);
  return true;
}

SingleInstance::Asked SingleInstance::AskRunningInstance(int timeoutMs) {
  sockaddr_un address{};
  if (!AddressOf(serverPath_, address)) return Asked::Unreachable;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Asked::Unreachable;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == ENOENT) return Asked::NoSocket;
    if (error == ECONNREFUSED) return Asked::NoListener;
    return Asked::Unreachable;
  }
  // Someone listens: that instance runs, whether or not it answers in time.
  QByteArray request;
  if (!fileToHandOver_.isEmpty()) {
    request = kOpenRequest + QFile::encodeName(fileToHandOver_).toPercentEncoding() + '\n';
  }
  request += kRestoreRequest;
  if (SendAll(fd, request, timeoutMs)) {
    pollfd ready{fd, POLLIN, 0};
    char reply[16];
    if (::poll(&ready, 1, timeoutMs) > 0) (void)::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
  }
  ::close(fd);
  return Asked::Answered;
}

void SingleInstance::OnNewConnection() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    new Connection(fd, this);
  }
}

bool SingleInstance::ReadRequests(QByteArray& pending, int fd) {
  // Anyone of this user may connect: every line is bounded and checked.
  for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
    if (end + 1 > kMaxRequestLine) return false;  // longer than any request
    const QByteArray line = pending.left(end + 1);
    pending.remove(0, end + 1);
    if (line == kRestoreRequest) {
      QObject* target = restoreTarget_;
      if (target == nullptr) {
        target = MainWindow();
      }
      PostWindowMessage(target, WM_USER_RESTORE_WINDOW, kRestoreFromSecondStart, 0);
      emit restoreRequested();
      (void)::send(fd, kRestoreReply, sizeof kRestoreReply - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } else if (line.startsWith(kOpenRequest)) {
      const QByteArray encoded = line.mid(qsizetype(sizeof kOpenRequest) - 1).chopped(1);
      const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(encoded));
      if (path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0))) emit openRequested(path);
    }
  }
  // What waits for its line end may not grow without bound either.
  return pending.size() <= kMaxRequestLine;
}

}  // namespace vx
