/*
 * Wraps POSIX descriptors in the owning UniqueFd and retries open, sync, pread and pwrite on
 * EINTR. OpenFile always adds O_CLOEXEC, and OpenRegularFile builds on it: it opens without
 * blocking, refuses anything but a regular file, then returns to blocking mode. ReadAt and
 * WriteAllAt pass an explicit offset on each call, so they never move the shared file offset.
 */
#include "fileio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this check a self-move would close the descriptor and then take -1 back from itself.
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

// The caller now owns the returned descriptor and must close it.
int UniqueFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool UniqueFd::Reset() {
  if (fd_ < 0) return true;
  const int rc = ::close(fd_);
  // Cleared even when close fails, so the descriptor is never closed twice.
  fd_ = -1;
  return rc == 0;
}

UniqueFd OpenFile(const std::filesystem::path& path, int flags, unsigned mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return UniqueFd(fd);
}

UniqueFd OpenRegularFile(const std::filesystem::path& path, int flags, unsigned mode) {
  // O_NONBLOCK keeps open() itself from waiting on a FIFO; links are not
  // followed where the file is written.
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  UniqueFd fd = OpenFile(path, flags | O_NONBLOCK | O_NOCTTY | (writing ? O_NOFOLLOW : 0), mode);
  if (!fd.IsValid()) return fd;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    fd.Reset();
    // Set after Reset, since close could overwrite errno.
    errno = EINVAL;
    return fd;
  }
  const int status = ::fcntl(fd.Get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
    fd.Reset();
  }
  return fd;
}

bool SyncData(int fd) {
  int rc;
  do {
    rc = ::fdatasync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool SyncParentFolder(const std::filesystem::path& path) {
  std::filesystem::path parent = path.parent_path();
  // A bare name such as "x.wav" has an empty parent, so the current folder is synced.
  if (parent.empty()) parent = ".";
  UniqueFd fd = OpenFile(parent, O_RDONLY | O_DIRECTORY);
  if (!fd.IsValid()) return false;
  int rc;
  do {
    rc = ::fsync(fd.Get());
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

std::ptrdiff_t ReadAt(int fd, std::uint64_t offset, void* data, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // Zero bytes means end of file: the shorter count is returned.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(done);
}

bool WriteAllAt(int fd, std::uint64_t offset, const void* data, std::size_t size) {
  const auto* in = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, in + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A zero-byte write would repeat forever, so it counts as failure.
    if (n == 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace vx
