// Writing RIFF files: a buffered output file and chunks whose size fields are
// filled in when the writer leaves ("ascends out of") them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "fileio.h"

namespace vx {

// A file open for sequential writing. Appends go through a buffer so that many
// small appends cost one system call; size fields already written can be
// patched in place. Not thread-safe: one writer at a time.
//
// The first failed write sticks: every later write, Flush and Close report
// failure too, so a caller checking only the end of its work still sees it.
class RiffFile {
 public:
  static constexpr std::size_t kBufferBytes = 64 * 1024;

  RiffFile() = default;
  ~RiffFile();  // flushes what it can and closes; errors are lost here, call Close()
  RiffFile(RiffFile&& other) noexcept;
  RiffFile& operator=(RiffFile&& other) noexcept;
  RiffFile(const RiffFile&) = delete;
  RiffFile& operator=(const RiffFile&) = delete;

  // Creates or truncates `path` for writing. False when it cannot be created,
  // or when `path` is a link or anything but a regular file (left untouched).
  // With `replace` false only a new file is made: anything already at `path`
  // makes it fail (EEXIST) and stays as it is.
  bool Create(const std::filesystem::path& path, bool replace = true);
  bool IsOpen() const { return fd_.IsValid(); }
  bool Failed() const { return failed_; }
  // The errno of the first failure since Create (0 while there is none, or
  // when the failure was no system call's), kept after Close: what a message
  // names as the reason.
  int ErrorNumber() const { return errorNumber_; }

  // Appends bytes at the end of what was written so far.
  bool Write(const void* data, std::size_t size);
  // Overwrites bytes already written at `offset` (offset + size <= Position()).
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Length of the file including bytes still in the buffer.
  std::uint64_t Position() const { return flushed_ + buffer_.size(); }
  // Hands buffered bytes to the kernel.
  bool Flush();
  // Flushes and syncs the data written so far to the disk (fdatasync); the
  // file stays open.
  bool SyncToDisk();
  // Flushes, syncs the data to the disk (fdatasync) and closes. True only when
  // every write since Create succeeded and the data reached the disk.
  bool Close();
  // Closes without writing what is still buffered: for a file that is about
  // to be removed, whose contents no longer matter.
  void Discard();

 private:
  void Fail();

  UniqueFd fd_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t flushed_ = 0;  // file offset of buffer_[0]
  bool failed_ = false;
  int errorNumber_ = 0;
};

// Where a chunk lies, kept by the caller between creating and ascending it.
struct RiffChunk {
  std::uint32_t id = 0;
  std::uint32_t formType = 0;       // "WAVE" for a RIFF chunk, 0 otherwise
  std::uint64_t headerOffset = 0;   // offset of the chunk id; the size field follows it
  std::uint32_t size = 0;           // size field as last written
};

// Writes a chunk header with size 0 at the end of the file (and the form type
// for a "RIFF" or "LIST" chunk) and records where it lies in `chunk`.
bool CreateChunk(RiffFile& file, RiffChunk& chunk, std::uint32_t id, std::uint32_t formType = 0);

// Leaves `chunk`, which must end at the current end of the file: adds a pad byte
// after an odd-sized payload and writes the real size into the chunk's size
// field (for a RIFF chunk: file length - 8, the form type included).
bool AscendChunk(RiffFile& file, RiffChunk& chunk);

}  // namespace vx
