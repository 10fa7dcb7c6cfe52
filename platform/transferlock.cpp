/*
 * Takes exclusive flock locks without waiting: one on a lock file at a store's root, possibly a
 * second on a per-recorder file in a private runtime folder, or one on a folder itself. The
 * holder's process id is written into each lock file, so a caller that finds one busy can read
 * back who holds it. The descriptors stay open while a lock is held, and Release closes them,
 * which drops the locks; every acquire starts by releasing what was held.
 */
#include "transferlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vx {
namespace {

// Opens (making it when needed) a lock file; never through a link.
int OpenLockFile(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  int fd = -1;
  do {
    // O_NOFOLLOW refuses a symbolic link at the path, O_NONBLOCK keeps the open itself from
    // waiting, and the loop retries an open cut short by a signal.
    fd = ::open(bytes.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st {};
  // Only a regular file is taken; errno is set to EINVAL after the close, so callers that read
  // errno see this reason.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

long ReadPid(int fd) {
  char text[32] = {};
  // At most 31 bytes are read, so the zeroed buffer stays terminated; an empty or unreadable file
  // gives 0, meaning unknown.
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}

void WritePid(int fd) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(::getpid()));
  if (::ftruncate(fd, 0) == 0 && n > 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, text, static_cast<std::size_t>(n), 0);
  }
}

// Recorder identifiers are 8 printable characters; anything else is spelled
// out so that it can never form a path.
QString SafeIdentifier(const QString& id) {
  QString safe;
  for (const QChar c : id) {
    if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
      safe += c;
    } else {
      // Any other character becomes an underscore and four hex digits, e.g. '/' gives "_002f", so
      // no slash or dot reaches the file name.
      safe += QStringLiteral("_%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
  }
  return safe.isEmpty() ? QStringLiteral("recorder") : safe;
}

}  // namespace

TransferLock::~TransferLock() { Release(); }

QString TransferLock::RecorderLockFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  QString folder;
  if (!runtime.isEmpty()) {
    folder = QFile::decodeName(runtime) + QStringLiteral("/voxtide");
  } else {
    folder = QStringLiteral("/tmp/voxtide-%1").arg(::getuid());
  }
  const QByteArray bytes = QFile::encodeName(folder);
  ::mkdir(bytes.constData(), 0700);
  // Only a private folder of our own: one made by someone else in /tmp could
  // be used to stop our transfers.
  struct stat st {};
  if (::lstat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 0077) != 0) {
    return QString();
  }
  return folder;
}

TransferLock::Status TransferLock::TryAcquire(const QString& storeRoot, const QString& recorderId) {
  const Status store = TryAcquireStore(storeRoot);
  if (store != Status::Acquired) return store;
  const QString folder = RecorderLockFolder();
  // Without a usable runtime folder the store's lock alone guards.
  if (folder.isEmpty()) return Status::Acquired;
  const int recorder =
      OpenLockFile(folder + QStringLiteral("/recorder-") + SafeIdentifier(recorderId) + QStringLiteral(".lock"));
  if (recorder < 0) return Status::Acquired;
  // On failure the store lock taken above is released as well, so Busy or Failed leaves nothing
  // held.
  if (::flock(recorder, LOCK_EX | LOCK_NB) != 0) {
    error_ = errno;
    holder_ = ReadPid(recorder);
    ::close(recorder);
    Release();
    return error_ == EWOULDBLOCK ? Status::Busy : Status::Failed;
  }
  WritePid(recorder);
  recorderFd_ = recorder;
  return Status::Acquired;
}

TransferLock::Status TransferLock::TryAcquireStore(const QString& storeRoot) {
  Release();
  error_ = 0;
  holder_ = 0;
  QString root = storeRoot;
  while (root.size() > 1 && root.endsWith(QLatin1Char('/'))) root.chop(1);
  const int store = OpenLockFile(root + QStringLiteral("/.vxtransfer.lock"));
  if (store < 0) {
    error_ = errno;
    return Status::Failed;
  }
  if (::flock(store, LOCK_EX | LOCK_NB) != 0) {
    error_ = errno;
    holder_ = ReadPid(store);
    ::close(store);
    return error_ == EWOULDBLOCK ? Status::Busy : Status::Failed;
  }
  WritePid(store);
  storeFd_ = store;
  return Status::Acquired;
}

TransferLock::Status TransferLock::TryAcquireFolder(const QString& folder) {
  Release();
  error_ = 0;
  holder_ = 0;
  // The folder's own descriptor is locked: nothing is written into it and no holder id is
  // recorded.
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return Status::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error_ = errno;
    ::close(fd);
    return error_ == EWOULDBLOCK ? Status::Busy : Status::Failed;
  }
  storeFd_ = fd;
  return Status::Acquired;
}

void TransferLock::Release() {
  if (recorderFd_ >= 0) ::close(recorderFd_);
  if (storeFd_ >= 0) ::close(storeFd_);
  recorderFd_ = -1;
  storeFd_ = -1;
}

}  // namespace vx
