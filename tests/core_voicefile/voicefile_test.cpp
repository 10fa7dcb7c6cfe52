/*
 * Checks that the VoiceFile handle makes the same file its VoiceFileWriter makes when driven call
 * by call, and what it leaves or refuses when things go wrong. WriteByTheWriter runs the writer's
 * steps in order: source format, file creation, stream, buffers, one WritePcmBlock per converter
 * block, close, release and finalise. The first test requires the handle's Open, WritePcmBlock and
 * Finish to give a byte-identical file in every quality mode. The others show that a handle
 * dropped with its file open leaves an unfinished file, and that Open names the failing step
 * without touching an existing file.
 */
#include "voicefile.h"

#include <gtest/gtest.h>

#include "speechsignal.h"
#include "tempdir.h"
#include "wavebuilder.h"

namespace vx {
namespace {

using testing::Bytes;
using testing::Le32At;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Fields not set stay zero; quality carries the mode's numeric value.
RecorderFileInfo Info(QualityMode mode) {
  RecorderFileInfo info{};
  info.year = 21;
  info.month = 6;
  info.day = 30;
  info.hour = 17;
  info.minute = 2;
  info.second = 44;
  info.quality = static_cast<std::uint8_t>(mode);
  info.recorderValue = 777;
  return info;
}

// The same file made through the writer's calls one by one, as a file of
// `calls` converter blocks of speech.
void WriteByTheWriter(const std::filesystem::path& path, const RecorderFileInfo& info, QualityMode mode,
                      const std::vector<std::int16_t>& pcm, std::size_t calls) {
  VoiceFileWriter writer;
  RiffFile file;
  RiffChunk riff, data;
  ASSERT_TRUE(writer.SetSourceFormat(&info, mode));
  ASSERT_TRUE(writer.CreateVoiceFile(path, file, riff, data, &info, mode));
  ASSERT_TRUE(writer.OpenStream(mode));
  std::unique_ptr<std::uint8_t[]> output;
  std::uint32_t outputBytes = 0;
  // No input buffer is passed; the writer fills output and outputBytes with the buffer it
  // allocates.
  ASSERT_TRUE(writer.PrepareBuffers(nullptr, 0, output, outputBytes));
  // StagingSize is in bytes; halving gives 16-bit samples per converter block.
  const std::size_t staging = writer.StagingSize() / 2;
  for (std::size_t i = 0; i < calls; ++i) {
    // The last flag is true only on the final block, as the handle is driven at 769.
    ASSERT_TRUE(writer.WritePcmBlock(file, writer.StagingSize(), pcm.data() + i * staging, i + 1 == calls));
  }
  ASSERT_TRUE(writer.CloseVoiceFile(file, data, riff));
  writer.ReleaseBuffers();
  ASSERT_TRUE(VoiceFileWriter::FinalizeVoiceFile(path, false));
}

TEST(VoiceFile, OpenWriteFinishMakesTheFileTheWritersCallsMake) {
  for (const QualityMode mode : {QualityMode::Standard, QualityMode::LongPlay, QualityMode::HighQuality}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TempDir dir;
    const RecorderFileInfo info = Info(mode);
    // Samples per block, so the PCM is exactly seven blocks long.
    const std::size_t staging = QualityParamsOf(mode).stagingBytes / 2;
    const std::size_t calls = 7;
    const auto pcm = testing::MakeSpeechLike(staging * calls, QualityParamsOf(mode).sampleRate, 4);
    WriteByTheWriter(dir / "calls.wav", info, mode, pcm, calls);

    VoiceFileWriter writer;
    {
      VoiceFile voice(writer);
      ASSERT_TRUE(voice.Open(dir / "handle.wav", &info, mode));
      EXPECT_EQ(voice.FailedStep(), VoiceFile::Step::None);
      EXPECT_EQ(voice.Path(), dir / "handle.wav");
      for (std::size_t i = 0; i < calls; ++i) {
        ASSERT_TRUE(voice.WritePcmBlock(writer.StagingSize(), pcm.data() + i * staging, i + 1 == calls));
      }
      ASSERT_TRUE(voice.Finish(false));
      EXPECT_FALSE(voice.IsOpen());
    }
    const Bytes made = ReadBytes(dir / "handle.wav");
    // The data size lies at offset 76, so the header is 80 bytes; the file must hold more than
    // four ADPCM blocks after it.
    EXPECT_GT(made.size(), 80u + 4 * QualityParamsOf(mode).blockAlign);
    EXPECT_EQ(made, ReadBytes(dir / "calls.wav"));
    EXPECT_TRUE(VoiceFileWriter::MatchesRecorderFile(dir / "handle.wav", info));
    // The handle ended the writer's stream and freed its buffer.
    RiffFile none;
    // An empty RiffFile is refused once the handle has ended the writer's stream.
    EXPECT_FALSE(writer.WritePcmBlock(none, writer.StagingSize(), pcm.data(), false));
  }
}

TEST(VoiceFile, AHandleLeftWithItsFileOpenLeavesAnUnfinishedFile) {
  TempDir dir;
  const RecorderFileInfo info = Info(QualityMode::Standard);
  const auto path = dir / "cut.wav";
  // 1411 samples are 2822 bytes, the size given to each WritePcmBlock below.
  const auto pcm = testing::MakeSpeechLike(1411, 11025);
  VoiceFileWriter writer;
  {
    VoiceFile voice(writer);
    ASSERT_TRUE(voice.Open(path, &info, QualityMode::Standard));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(voice.WritePcmBlock(2822, pcm.data(), false));
    // Flushed so the buffered audio reaches the file before the handle is dropped without closing.
    ASSERT_TRUE(voice.File().Flush());
  }
  // Closed as it was: the sizes were never filled in, nothing claims the file
  // is complete, and a new transfer may replace it.
  const Bytes left = ReadBytes(path);
  ASSERT_GT(left.size(), 80u);
  // Offset 4 is the RIFF size and 76 the data size; both stay zero because only closing fills them
  // in.
  EXPECT_EQ(Le32At(left, 4), 0u);
  EXPECT_EQ(Le32At(left, 76), 0u);
  EXPECT_FALSE(VoiceFileWriter::MatchesRecorderFile(path, info));
  EXPECT_TRUE(VoiceFileWriter::IsUnfinishedCopyOf(path, info));
  RiffFile none;
  // The writer refuses further blocks even though the handle was never finished.
  EXPECT_FALSE(writer.WritePcmBlock(none, 2822, pcm.data(), false));
}

TEST(VoiceFile, OpenNamesTheStepThatFailedAndNeverTouchesAnExistingFile) {
  TempDir dir;
  const Bytes someone = {'k', 'e', 'e', 'p'};
  ASSERT_TRUE(WriteBytes(dir / "taken.wav", someone));
  RecorderFileInfo undefined = Info(QualityMode::Standard);
  // Quality 9 is no defined mode, so Open fails at SetSourceFormat before any file is made, as the
  // check at 836 confirms.
  undefined.quality = 9;
  const RecorderFileInfo info = Info(QualityMode::LongPlay);
  struct Case {
    const char* what;
    std::filesystem::path path;
    const RecorderFileInfo* info;
    bool replace;
    VoiceFile::Step failed;
  };
  const Case cases[] = {
      {"undefined quality", dir / "a.wav", &undefined, true, VoiceFile::Step::SetSourceFormat},
      {"missing folder", dir / "missing" / "b.wav", &info, true, VoiceFile::Step::CreateVoiceFile},
      {"existing name without replace", dir / "taken.wav", &info, false, VoiceFile::Step::CreateVoiceFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VoiceFileWriter writer;
    VoiceFile voice(writer);
    // Open's mode argument is Standard for every case; the case's info pointer and replace flag
    // are what vary.
    EXPECT_FALSE(voice.Open(c.path, c.info, QualityMode::Standard, c.replace));
    EXPECT_EQ(voice.FailedStep(), c.failed);
    EXPECT_FALSE(voice.IsOpen());
  }
  EXPECT_EQ(ReadBytes(dir / "taken.wav"), someone);
  EXPECT_FALSE(std::filesystem::exists(dir / "a.wav"));
}

}  // namespace
}  // namespace vx
