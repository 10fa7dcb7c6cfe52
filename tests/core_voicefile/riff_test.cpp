/*
 * Tests RiffFile's buffered writing and chunk sizing, reading the result back as raw bytes and
 * through RiffReader. The first test writes just over one buffer in two writes, so part of the
 * file is on disk and part still buffered. It then patches four bytes with WriteAt at offsets
 * around that boundary and compares the whole file. The second test builds a RIFF/WAVE with an
 * odd-length chunk and checks the size fields, the pad byte and that FindChunk steps over the pad.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "riffreader.h"
#include "riffwriter.h"
#include "tempdir.h"
#include "wavebuilder.h"

namespace vx {
namespace {

using testing::Bytes;
using testing::Le32At;
using testing::ReadBytes;
using testing::TempDir;

TEST(RiffFile, PatchesLandWhereverTheBytesAreBufferedOrFlushed) {
  // Offsets relative to the flush boundary: wholly on disk, straddling it, wholly buffered.
  const std::size_t size = RiffFile::kBufferBytes + 1000;  // the first 64 KB go to disk on the next write
  // at = kBufferBytes - 10 + shift, so -100 lands well before the boundary, -2 straddles it, and
  // 500 ends at kBufferBytes + 494, still below size.
  for (const std::int64_t shift : {-100, -2, 0, 2, 500}) {
    SCOPED_TRACE(shift);
    TempDir dir;
    const auto path = dir / "patch.bin";
    Bytes expected(size);
    // iota over bytes wraps every 256, so every offset holds a known value and a misplaced or lost
    // byte shows in the comparison.
    std::iota(expected.begin(), expected.end(), std::uint8_t{0});
    RiffFile file;
    ASSERT_TRUE(file.Create(path));
    ASSERT_TRUE(file.Write(expected.data(), RiffFile::kBufferBytes - 10));
    ASSERT_TRUE(file.Write(expected.data() + RiffFile::kBufferBytes - 10, size - (RiffFile::kBufferBytes - 10)));
    const std::uint64_t at = static_cast<std::uint64_t>(static_cast<std::int64_t>(RiffFile::kBufferBytes) - 10 + shift);
    const std::uint8_t patch[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    ASSERT_TRUE(file.WriteAt(at, patch, 4));
    std::copy(patch, patch + 4, expected.begin() + static_cast<std::ptrdiff_t>(at));
    // Four bytes at size - 2 would end two bytes past the written data, so WriteAt must refuse;
    // expected is left unchanged to prove nothing landed.
    EXPECT_FALSE(file.WriteAt(size - 2, patch, 4));  // past what was written
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadBytes(path), expected);
  }
}

TEST(RiffFile, AscendingWritesSizesAndPadsOddChunks) {
  TempDir dir;
  const auto path = dir / "chunks.wav";
  RiffFile file;
  RiffChunk riff, odd, data;
  ASSERT_TRUE(file.Create(path));
  ASSERT_TRUE(CreateChunk(file, riff, FourCc("RIFF"), FourCc("WAVE")));
  ASSERT_TRUE(CreateChunk(file, odd, FourCc("note")));
  ASSERT_TRUE(file.Write("abc", 3));
  ASSERT_TRUE(AscendChunk(file, odd));
  ASSERT_TRUE(CreateChunk(file, data, FourCc("data")));
  ASSERT_TRUE(file.Write("0123456789", 10));
  ASSERT_TRUE(AscendChunk(file, data));
  ASSERT_TRUE(AscendChunk(file, riff));
  ASSERT_TRUE(file.Close());

  const Bytes b = ReadBytes(path);
  // 12 for RIFF id, size and form type, 8 + 4 for the note header, its 3 bytes and the pad, then 8
  // + 10 for the data chunk: 42.
  ASSERT_EQ(b.size(), 12u + 8 + 4 + 8 + 10);
  // The RIFF size excludes its own id and size field: 42 - 8 = 34.
  EXPECT_EQ(Le32At(b, 4), b.size() - 8);
  // The note size field sits at 12 + 4; its payload fills 20..22, so the pad is byte 23.
  EXPECT_EQ(Le32At(b, 16), 3u);  // the size says 3; the pad byte follows
  EXPECT_EQ(b[23], 0);
  EXPECT_EQ(Le32At(b, 28), 10u);

  // The reader steps over the pad byte to the next chunk.
  RiffReader reader;
  ASSERT_TRUE(reader.Open(path));
  const auto form = reader.ReadForm();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->formType, FourCc("WAVE"));
  const auto found = reader.FindChunk(form->childrenBegin, form->childrenEnd, FourCc("data"));
  ASSERT_TRUE(found);
  // The data header starts at 24, so its size is at 28 and its payload at 32.
  EXPECT_EQ(found->payloadOffset, 32u);
  EXPECT_EQ(found->size, 10u);
}

}  // namespace
}  // namespace vx
