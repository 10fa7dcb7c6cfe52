/*
 * Implements RiffReader over a regular file's descriptor. Open or Adopt keeps the descriptor and
 * reads up to the first kPrefixBytes into memory. Read then serves a span from that copy when it
 * fits there, and otherwise from the descriptor. Until Open or Adopt succeeds, length_ is 0, so
 * every read returns nothing. ReadForm and FindChunk build on Read and on ForEachChunk.
 */
#include "riffreader.h"

#include <utility>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace vx {

bool RiffReader::Open(const std::filesystem::path& path) {
  // Only regular files are read: a FIFO named like a voice file would block.
  UniqueFd fd = OpenRegularFile(path, O_RDONLY);
  // Adopt with an invalid descriptor resets the length and the prefix, so a failed Open keeps
  // nothing from an earlier file.
  if (!fd.IsValid()) return Adopt(UniqueFd(), 0);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return Adopt(UniqueFd(), 0);
  return Adopt(std::move(fd), static_cast<std::uint64_t>(st.st_size));
}

bool RiffReader::Adopt(UniqueFd fd, std::uint64_t length) {
  fd_ = std::move(fd);
  length_ = 0;
  prefix_.clear();
  if (!fd_.IsValid()) return false;
  length_ = length;
  // The prefix holds min(length, 4096) bytes: a 1000-byte file is read whole, a 1 MB file only up
  // to 4096.
  prefix_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length_, kPrefixBytes)));
  const std::ptrdiff_t got = ReadAt(fd_.Get(), 0, prefix_.data(), prefix_.size());
  if (got < 0) {
    fd_.Reset();
    return false;
  }
  // The file may have shrunk since its size was taken; what was read is what there is.
  prefix_.resize(static_cast<std::size_t>(got));
  // A read shorter than the prefix means the file ends there. Later reads are then bounded by what
  // was really read.
  if (prefix_.size() < kPrefixBytes) length_ = prefix_.size();
  return true;
}

std::size_t RiffReader::Read(std::uint64_t offset, void* data, std::size_t size) const {
  if (offset >= length_) return 0;
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, length_ - offset));
  // Only a span lying wholly inside the prefix comes from memory. A span that crosses its end is
  // read from the descriptor in full.
  if (offset + size <= prefix_.size()) {
    std::memcpy(data, prefix_.data() + offset, size);
    return size;
  }
  if (!fd_.IsValid()) return 0;
  const std::ptrdiff_t got = ReadAt(fd_.Get(), offset, data, size);
  return got < 0 ? 0 : static_cast<std::size_t>(got);
}

std::optional<RiffForm> RiffReader::ReadForm() const {
  std::uint8_t header[12];
  if (Read(0, header, 12) != 12 || LoadLe32(header) != FourCc("RIFF")) return std::nullopt;
  RiffForm form;
  form.declaredSize = LoadLe32(header + 4);
  form.formType = LoadLe32(header + 8);
  form.childrenBegin = 12;
  // For an unfinished file with RIFF size 0, this gives 8, which is below childrenBegin. The next
  // line raises it to 12, so the walk sees no chunks.
  form.childrenEnd = std::min<std::uint64_t>(8 + static_cast<std::uint64_t>(form.declaredSize), length_);
  if (form.childrenEnd < form.childrenBegin) form.childrenEnd = form.childrenBegin;
  return form;
}

std::optional<RiffChunkView> RiffReader::FindChunk(std::uint64_t begin, std::uint64_t end,
                                                   std::uint32_t id) const {
  std::optional<RiffChunkView> found;
  ForEachChunk(begin, end, [&](const RiffChunkView& chunk) {
    // Returning true keeps the walk going; the first match stops it.
    if (chunk.id != id) return true;
    found = chunk;
    return false;
  });
  return found;
}

}  // namespace vx
