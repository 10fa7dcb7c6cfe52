// Reading RIFF files from outside. No size field is trusted: every read is
// bounded by the real file length and every chunk walk by its parent's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "fileio.h"

namespace vx {

// A chunk found in a file. `declaredSize` is the size field as stored;
// `size` is what the file really holds of it (clamped to the parent's end).
struct RiffChunkView {
  std::uint32_t id = 0;
  std::uint32_t declaredSize = 0;
  std::uint64_t payloadOffset = 0;
  std::uint64_t size = 0;
};

// The outer RIFF chunk: its form type and the span its sub-chunks may occupy.
struct RiffForm {
  std::uint32_t formType = 0;
  std::uint32_t declaredSize = 0;  // the RIFF size field as stored
  std::uint64_t childrenBegin = 12;
  std::uint64_t childrenEnd = 12;  // min(8 + declared size, file length)
};

// A file open for reading. Open() reads the file's first kPrefixBytes in one
// read; chunk headers and payloads inside them are served from memory, anything
// further is read with pread(). One open per file, nothing kept after close.
class RiffReader {
 public:
  static constexpr std::size_t kPrefixBytes = 4096;

  // False when the file cannot be opened or its first read fails.
  bool Open(const std::filesystem::path& path);
  // Reads from `fd`, a regular file the caller opened and found to hold
  // `length` bytes (a folder scan learns both from one status call). False
  // when the first read fails.
  bool Adopt(UniqueFd fd, std::uint64_t length);
  std::uint64_t FileLength() const { return length_; }

  // Reads up to `size` bytes at `offset`, never past the end of the file.
  // Returns the number of bytes read.
  std::size_t Read(std::uint64_t offset, void* data, std::size_t size) const;

  // The outer chunk, when the file starts with "RIFF" + size + form type.
  std::optional<RiffForm> ReadForm() const;

  // Calls visit(const RiffChunkView&) for each chunk in [begin, end) in file
  // order, chunks padded to even length, until visit returns false or the span
  // ends. A chunk whose header does not fit ends the walk. Each step advances by
  // at least 8 bytes, so the walk ends on any input.
  template <typename Visit>
  void ForEachChunk(std::uint64_t begin, std::uint64_t end, Visit&& visit) const {
    end = end < length_ ? end : length_;
    std::uint64_t offset = begin;
    while (offset + 8 <= end) {
      std::uint8_t header[8];
      if (Read(offset, header, 8) != 8) return;
      RiffChunkView chunk;
      chunk.id = LoadLe32(header);
      chunk.declaredSize = LoadLe32(header + 4);
      chunk.payloadOffset = offset + 8;
      const std::uint64_t room = end - chunk.payloadOffset;
      chunk.size = chunk.declaredSize < room ? chunk.declaredSize : room;
      if (!visit(static_cast<const RiffChunkView&>(chunk))) return;
      offset = chunk.payloadOffset + chunk.declaredSize + (chunk.declaredSize & 1u);
    }
  }

  // The first chunk with `id` in [begin, end).
  std::optional<RiffChunkView> FindChunk(std::uint64_t begin, std::uint64_t end,
                                         std::uint32_t id) const;

 private:
  UniqueFd fd_;
  std::uint64_t length_ = 0;
  std::vector<std::uint8_t> prefix_;
};

}  // namespace vx
