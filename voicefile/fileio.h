// Small POSIX file helpers shared by the RIFF reader and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace vx {

// Owns one file descriptor; closes it when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  bool IsValid() const { return fd_ >= 0; }
  int Release();
  // Closes the descriptor; false when close() reported an error.
  bool Reset();

 private:
  int fd_ = -1;
};

// Opens `path` with open(2) flags (O_CLOEXEC is added); invalid on failure.
UniqueFd OpenFile(const std::filesystem::path& path, int flags, unsigned mode = 0666);

// Opens an existing or new file for reading (`flags` O_RDONLY) or writing
// without ever blocking on it and without following a link at its last
// component when writing: anything but a regular file (a FIFO, a device, a
// folder) is refused with errno EINVAL. The descriptor is in blocking mode.
UniqueFd OpenRegularFile(const std::filesystem::path& path, int flags, unsigned mode = 0666);

// Flushes the file's data (and the size) to the disk: fdatasync, retried on EINTR.
bool SyncData(int fd);
// Makes the folder entry of `path` durable (fsync of its parent folder).
bool SyncParentFolder(const std::filesystem::path& path);

// Reads up to `size` bytes at `offset`, retrying short reads and EINTR.
// Returns the bytes read (fewer at the end of the file) or -1 on error.
std::ptrdiff_t ReadAt(int fd, std::uint64_t offset, void* data, std::size_t size);

// Writes all `size` bytes at `offset`; false on any error.
bool WriteAllAt(int fd, std::uint64_t offset, const void* data, std::size_t size);

// Little-endian field access for headers kept in byte arrays.
inline std::uint16_t LoadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void StoreLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreLe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// A four-character chunk id as it is stored: the first letter in the lowest byte.
constexpr std::uint32_t FourCc(const char (&s)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[3])) << 24);
}

}  // namespace vx
