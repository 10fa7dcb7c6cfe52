// The RIFF reader on any file: every read is bounded by the real file length,
// every byte served equals the file's byte there (across the in-memory prefix
// and the reads behind it), and every chunk walk stays inside its span.
#include <algorithm>
#include <array>
#include <vector>

#include "fuzzcheck.h"
#include "riffreader.h"

namespace {

// Reads at `offset` and compares with the input.
void CheckRead(const vx::RiffReader& reader, const std::uint8_t* data, std::size_t size, std::uint64_t offset,
               std::size_t want) {
  std::vector<std::uint8_t> got(want + 1);  // never a null buffer, also for 0 bytes
  const std::size_t n = reader.Read(offset, got.data(), want);
  const std::uint64_t room = offset < size ? size - offset : 0;
  VXFUZZ_CHECK(n == std::min<std::uint64_t>(want, room),
               "Read(" << offset << ", " << want << ") gave " << n << " of a " << size << "-byte file");
  VXFUZZ_CHECK(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n), data + offset),
               "Read(" << offset << ", " << want << ") bytes differ from the file");
}

// Walks [begin, end) and checks each chunk against the bytes of its header.
void CheckWalk(const vx::RiffReader& reader, const std::uint8_t* data, std::size_t size, std::uint64_t begin,
               std::uint64_t end) {
  const std::uint64_t limit = std::min<std::uint64_t>(end, size);
  std::uint64_t expectedHeader = begin;
  std::size_t visits = 0;
  std::vector<vx::RiffChunkView> chunks;
  reader.ForEachChunk(begin, end, [&](const vx::RiffChunkView& chunk) {
    ++visits;
    VXFUZZ_CHECK(chunk.payloadOffset == expectedHeader + 8,
                 "chunk at " << chunk.payloadOffset - 8 << ", expected " << expectedHeader);
    VXFUZZ_CHECK(chunk.payloadOffset <= limit, "chunk header past the span end " << limit);
    VXFUZZ_CHECK(chunk.payloadOffset + chunk.size <= limit,
                 "chunk payload " << chunk.payloadOffset << "+" << chunk.size << " past the span end " << limit);
    VXFUZZ_CHECK(chunk.size <= chunk.declaredSize, "chunk size above its declared size");
    VXFUZZ_CHECK(chunk.size == std::min<std::uint64_t>(chunk.declaredSize, limit - chunk.payloadOffset),
                 "chunk size " << chunk.size << " is not what the span holds of " << chunk.declaredSize);
    const std::uint8_t* header = data + chunk.payloadOffset - 8;
    VXFUZZ_CHECK(chunk.id == vxfuzz::Le32(header) && chunk.declaredSize == vxfuzz::Le32(header + 4),
                 "chunk header fields differ from the file's bytes");
    chunks.push_back(chunk);
    expectedHeader = chunk.payloadOffset + chunk.declaredSize + (chunk.declaredSize & 1u);
    return true;
  });
  VXFUZZ_CHECK(visits <= (limit > begin ? (limit - begin) / 8 : 0), "more chunks than 8-byte steps");
  // The walk stops only where no further header fits.
  VXFUZZ_CHECK(expectedHeader + 8 > limit, "walk ended early at " << expectedHeader << " of " << limit);

  for (const vx::RiffChunkView& chunk : chunks) {
    CheckRead(reader, data, size, chunk.payloadOffset, static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size, 1 << 16)));
    const std::optional<vx::RiffChunkView> found = reader.FindChunk(begin, end, chunk.id);
    VXFUZZ_CHECK(found.has_value(), "FindChunk misses a chunk the walk visits");
    const auto first = std::find_if(chunks.begin(), chunks.end(),
                                    [&](const vx::RiffChunkView& c) { return c.id == chunk.id; });
    VXFUZZ_CHECK(found->payloadOffset == first->payloadOffset, "FindChunk does not give the first chunk of its id");
  }
}

}  // namespace

VXFUZZ_TARGET(riff_reader) {
  const std::filesystem::path path = vxfuzz::ScratchDir() / "riff_reader.bin";
  vxfuzz::WriteFileBytes(path, data, size);

  vx::RiffReader reader;
  VXFUZZ_CHECK(reader.Open(path), "cannot open a regular file");
  VXFUZZ_CHECK(reader.FileLength() == size, "length " << reader.FileLength() << " of a " << size << "-byte file");

  // Reads around the ends of the file and of the in-memory prefix.
  constexpr std::uint64_t kPrefix = vx::RiffReader::kPrefixBytes;
  const std::array<std::uint64_t, 9> offsets = {0, 1, size / 2, size > 0 ? size - 1 : 0, size, size + 1,
                                                kPrefix - 3, kPrefix, kPrefix + 5};
  for (std::uint64_t offset : offsets) {
    for (std::size_t want : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{4099}}) {
      CheckRead(reader, data, size, offset, want);
    }
  }

  const std::optional<vx::RiffForm> form = reader.ReadForm();
  const bool isRiff = size >= 12 && vxfuzz::Le32(data) == vx::FourCc("RIFF");
  VXFUZZ_CHECK(form.has_value() == isRiff, "ReadForm " << form.has_value() << " for RIFF " << isRiff);
  if (form) {
    VXFUZZ_CHECK(form->declaredSize == vxfuzz::Le32(data + 4) && form->formType == vxfuzz::Le32(data + 8),
                 "form fields differ from the file's bytes");
    VXFUZZ_CHECK(form->childrenBegin == 12, "children begin at " << form->childrenBegin);
    const std::uint64_t end = std::max<std::uint64_t>(12, std::min<std::uint64_t>(8ull + form->declaredSize, size));
    VXFUZZ_CHECK(form->childrenEnd == end, "children end " << form->childrenEnd << ", expected " << end);
    CheckWalk(reader, data, size, form->childrenBegin, form->childrenEnd);
  }
  // A walk over a span the input chooses (its last 8 bytes), which may lie
  // anywhere, also beyond the file.
  if (size >= 8) {
    const std::uint64_t begin = vxfuzz::Le32(data + size - 8) % (size + 64);
    const std::uint64_t end = begin + vxfuzz::Le32(data + size - 4) % (size + 64);
    CheckWalk(reader, data, size, begin, end);
  }
  CheckWalk(reader, data, size, 0, size);
  return 0;
}
