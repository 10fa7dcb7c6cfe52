/*
 * Keeps the registry of fuzz targets and the file helpers the targets share. Targets() hands out
 * one process-wide map from target name to function. ScratchDir() makes one private temporary
 * folder on its first call, and the folder is removed when the process exits. WriteFileBytes and
 * ReadFileBytes move whole buffers through plain POSIX calls and retry reads and writes that a
 * signal interrupts.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "fuzzcheck.h"

namespace vxfuzz {

// The map is a function-local static, so a registration running during static initialisation in
// another translation unit finds it already constructed.
std::map<std::string, TargetFunction>& Targets() {
  static std::map<std::string, TargetFunction> targets;
  return targets;
}

namespace {

// An empty path means no folder has been made yet; ScratchDir and RemoveScratch share this one
// value.
std::filesystem::path& ScratchPath() {
  static std::filesystem::path path;
  return path;
}

void RemoveScratch() {
  // The error_code overload keeps a failed removal from throwing while the process exits.
  std::error_code ec;
  if (!ScratchPath().empty()) std::filesystem::remove_all(ScratchPath(), ec);
}

}  // namespace

const std::filesystem::path& ScratchDir() {
  std::filesystem::path& path = ScratchPath();
  if (path.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp rewrites the trailing XXXXXX in place, so the
    // string's buffer must be writable.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vxfuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      Fail("mkdtemp", __FILE__, __LINE__, std::strerror(errno));
    }
    path = pattern;
    // Registered only on the call that creates the folder, because later calls find the path set.
    std::atexit(RemoveScratch);
  }
  return path;
}

void WriteFileBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("open", __FILE__, __LINE__, path.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 counts as a failure too, so a write that makes no progress cannot loop
    // forever.
    if (n <= 0) {
      ::close(fd);
      Fail("write", __FILE__, __LINE__, path.string() + ": " + std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view text) {
  WriteFileBytes(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that is missing or cannot be opened gives the same empty string as an empty file.
  if (fd < 0) return bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace vxfuzz
