/*
 * Implements RiffFile and the chunk helpers. Appends collect in a 64 KiB buffer whose first byte
 * lies at file offset flushed_, so Position is flushed_ plus the buffered length. WriteAt patches
 * earlier bytes, whether they are still buffered or already on disk. The first failure sets
 * failed_ and keeps its errno, and every later call then fails. CreateChunk writes a header with
 * size 0. AscendChunk later pads the chunk and patches in its real size, so chunks are ascended
 * innermost first, then Close is called.
 */
#include "riffwriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace vx {

RiffFile::~RiffFile() { Close(); }

RiffFile::RiffFile(RiffFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      buffer_(std::move(other.buffer_)),
      flushed_(other.flushed_),
      failed_(other.failed_),
      errorNumber_(other.errorNumber_) {
  // The moved-from object is left with no buffer and no failure, so it reports nothing left over
  // from the moved data.
  other.buffer_.clear();
  other.flushed_ = 0;
  other.failed_ = false;
  other.errorNumber_ = 0;
}

RiffFile& RiffFile::operator=(RiffFile&& other) noexcept {
  if (this != &other) {
    // The current file is closed first, so its buffered data is flushed and synced before the
    // moved file replaces it.
    Close();
    fd_ = std::move(other.fd_);
    buffer_ = std::move(other.buffer_);
    flushed_ = other.flushed_;
    failed_ = other.failed_;
    errorNumber_ = other.errorNumber_;
    other.buffer_.clear();
    other.flushed_ = 0;
    other.failed_ = false;
    other.errorNumber_ = 0;
  }
  return *this;
}

bool RiffFile::Create(const std::filesystem::path& path, bool replace) {
  Close();
  // A regular file only, never through a link; it is emptied only once that
  // is known (truncating first would empty whatever the name stood for).
  fd_ = OpenRegularFile(path, O_WRONLY | O_CREAT | (replace ? 0 : O_EXCL));
  if (fd_.IsValid() && ::ftruncate(fd_.Get(), 0) != 0) fd_.Reset();
  failed_ = !fd_.IsValid();
  // errno is read right after the failed open or ftruncate, before later calls can change it.
  errorNumber_ = failed_ ? errno : 0;
  flushed_ = 0;
  buffer_.clear();
  if (fd_.IsValid()) buffer_.reserve(kBufferBytes);
  return fd_.IsValid();
}

bool RiffFile::Write(const void* data, std::size_t size) {
  if (!fd_.IsValid() || failed_) return false;
  // A write that would overflow the buffer flushes it first. Example: 60 KiB buffered plus an 8
  // KiB write flushes the 60 KiB, then buffers the 8 KiB.
  if (buffer_.size() + size > kBufferBytes && !Flush()) return false;
  // When a write of 64 KiB or more reaches this point, the buffer is already empty: either the
  // flush above emptied it, or it held nothing. So a direct write at flushed_ keeps the file in
  // order.
  if (size >= kBufferBytes) {
    if (!WriteAllAt(fd_.Get(), flushed_, data, size)) {
      Fail();
      return false;
    }
    flushed_ += size;
    return true;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool RiffFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (!fd_.IsValid() || failed_) return false;
  if (offset + size > Position()) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The part that still sits in the buffer is patched there, the rest on disk.
  if (offset + size > flushed_) {
    // Example: flushed_ is 100 and 20 bytes are buffered. WriteAt(96, 8 bytes) copies source bytes
    // 4-7 into buffer_[0..3]; the block below then writes bytes 0-3 to disk at offset 96.
    const std::uint64_t from = std::max(offset, flushed_);
    std::memcpy(buffer_.data() + (from - flushed_), bytes + (from - offset),
                static_cast<std::size_t>(offset + size - from));
  }
  if (offset < flushed_) {
    const std::size_t onDisk = static_cast<std::size_t>(std::min<std::uint64_t>(flushed_ - offset, size));
    if (!WriteAllAt(fd_.Get(), offset, bytes, onDisk)) {
      Fail();
      return false;
    }
  }
  return true;
}

bool RiffFile::Flush() {
  if (!fd_.IsValid() || failed_) return false;
  if (buffer_.empty()) return true;
  if (!WriteAllAt(fd_.Get(), flushed_, buffer_.data(), buffer_.size())) {
    Fail();
    return false;
  }
  flushed_ += buffer_.size();
  buffer_.clear();
  return true;
}

bool RiffFile::SyncToDisk() {
  if (!Flush()) return false;
  if (!SyncData(fd_.Get())) {
    Fail();
    return false;
  }
  return true;
}

void RiffFile::Fail() {
  // Only the first failure's errno is kept, so a message names the original cause and not a later
  // consequence.
  if (!failed_) errorNumber_ = errno;
  failed_ = true;
}

// errorNumber_ is left as it is, so the reason for an earlier failure stays readable after the
// file is discarded.
void RiffFile::Discard() {
  fd_.Reset();
  buffer_.clear();
  buffer_.shrink_to_fit();
  flushed_ = 0;
  failed_ = false;
}

bool RiffFile::Close() {
  if (!fd_.IsValid()) return false;
  // The data reaches the disk before the file counts as written.
  const bool flushed = Flush() && SyncData(fd_.Get());
  if (!flushed && errorNumber_ == 0) errorNumber_ = errno;
  const bool closed = fd_.Reset();
  if (!closed && errorNumber_ == 0) errorNumber_ = errno;
  const bool ok = flushed && closed && !failed_;
  buffer_.clear();
  buffer_.shrink_to_fit();
  flushed_ = 0;
  failed_ = false;
  return ok;
}

bool CreateChunk(RiffFile& file, RiffChunk& chunk, std::uint32_t id, std::uint32_t formType) {
  chunk = RiffChunk{};
  chunk.id = id;
  chunk.headerOffset = file.Position();
  // RIFF and LIST headers are 12 bytes, the form type included; any other chunk header is 8 bytes.
  const bool hasForm = id == FourCc("RIFF") || id == FourCc("LIST");
  chunk.formType = hasForm ? formType : 0;
  std::uint8_t header[12];
  StoreLe32(header, id);
  StoreLe32(header + 4, 0);
  StoreLe32(header + 8, formType);
  return file.Write(header, hasForm ? 12 : 8);
}

bool AscendChunk(RiffFile& file, RiffChunk& chunk) {
  if (!file.IsOpen()) return false;
  // The size counts from just after the size field. For a RIFF chunk at offset 0 in a 1000-byte
  // file, that gives 992.
  const std::uint64_t payloadStart = chunk.headerOffset + 8;
  const std::uint64_t end = file.Position();
  if (end < payloadStart) return false;
  std::uint64_t size = end - payloadStart;
  // A payload larger than the 32-bit size field can hold fails, and the header keeps its old size.
  if (size > std::numeric_limits<std::uint32_t>::max()) return false;
  // The pad byte goes after the size is taken, so the size excludes it. An enclosing chunk
  // ascended later does count it.
  if (size & 1) {
    const std::uint8_t pad = 0;
    if (!file.Write(&pad, 1)) return false;
  }
  std::uint8_t field[4];
  StoreLe32(field, static_cast<std::uint32_t>(size));
  if (!file.WriteAt(chunk.headerOffset + 4, field, 4)) return false;
  chunk.size = static_cast<std::uint32_t>(size);
  return true;
}

}  // namespace vx
