/*
 * Tests VoiceFileWriter and the VoiceFile wrapper that drives it against the fixed 80-byte IMA
 * ADPCM WAVE layout they produce. That layout is a RIFF header, a 20-byte fmt, a 4-byte fact and a
 * 12-byte "cd  " recording chunk, with the data chunk's audio at offset 80. The full call order
 * the tests use is SetSourceFormat, CreateVoiceFile, OpenStream, PrepareBuffers, WritePcmBlock
 * calls ending in a final one, and CloseVoiceFile. The static FinalizeVoiceFile then fills the
 * fact sample count and the recorder value. MatchesRecorderFile and IsUnfinishedCopyOf are checked
 * against complete, damaged and half-written files, with fixed clocks so header dates are known.
 */
#include "voicefile.h"
#include "voicefilewriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <span>

#include "imaadpcm.h"
#include "speechsignal.h"
#include "tempdir.h"
#include "wavebuilder.h"
#include "waveprobe.h"

namespace vx {
namespace {

using testing::Bytes;
using testing::Le32At;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Converts calendar values to std::tm's offsets: years count from 1900 and months from 0, so
// MakeTm(2005, 3, ...) gives tm_year 105 and tm_mon 2. Every other field stays zero.
std::tm MakeTm(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// The lambda holds its own copy of t, so every call of the clock returns the same moment and the
// date written into a header is known in advance.
LocalTimeSource FixedClock(const std::tm& t) {
  return [t] { return t; };
}

// The date bytes (9, 11, 23, 8, 45, 30) differ from every test clock, so a header that shows them
// took its date from the info and not from the clock.
RecorderFileInfo MakeInfo(QualityMode mode, std::uint32_t value) {
  RecorderFileInfo info{};
  info.year = 9;
  info.month = 11;
  info.day = 23;
  info.hour = 8;
  info.minute = 45;
  info.second = 30;
  info.scheduleMonth = 12;
  info.scheduleDay = 1;
  info.quality = static_cast<std::uint8_t>(mode);
  info.fileNumber = 42;
  info.recorderValue = value;
  return info;
}

// Writes a whole voice file as the transfer does: one call per staging buffer
// of `pcm`, the last one with the final flag. pcm.size() must be a multiple of
// the staging samples. Returns the writer's count of encoded samples.
std::uint64_t WriteWholeFile(const std::filesystem::path& path, QualityMode mode,
                             const std::vector<std::int16_t>& pcm, const RecorderFileInfo* info,
                             std::uint32_t byteCount = 0) {
  VoiceFileWriter writer(FixedClock(MakeTm(2020, 1, 2, 3, 4, 5)));
  VoiceFile voice(writer);
  EXPECT_TRUE(voice.Open(path, info, mode));
  // Staging size is in bytes of 16-bit samples: Standard's 2822 bytes hold 1411 samples.
  const std::size_t stagingSamples = writer.StagingSize() / 2;
  EXPECT_EQ(pcm.size() % stagingSamples, 0u);
  // A byteCount of 0 passes the full staging size; any other value lets a test show that the count
  // does not change what is read.
  const std::uint32_t count = byteCount ? byteCount : writer.StagingSize();
  for (std::size_t at = 0; at < pcm.size(); at += stagingSamples) {
    // Only the call whose buffer reaches the end of pcm carries the final flag, so the writer's
    // held remainder is encoded there.
    const bool final = at + stagingSamples >= pcm.size();
    EXPECT_TRUE(voice.WritePcmBlock(count, pcm.data() + at, final));
  }
  EXPECT_TRUE(voice.Finish(false));
  return writer.EncodedSamples();
}

// Decodes the data chunk of a voice file with the block decoder.
std::vector<std::int16_t> DecodeVoiceFile(const std::filesystem::path& path) {
  const Bytes bytes = ReadBytes(path);
  // Header fields sit at fixed offsets of the 80-byte layout: block align at 32, samples per block
  // at 38 and the data size at 76.
  const std::uint16_t align = static_cast<std::uint16_t>(bytes[32] | (bytes[33] << 8));
  const std::uint16_t spb = static_cast<std::uint16_t>(bytes[38] | (bytes[39] << 8));
  const std::size_t size = Le32At(bytes, 76);
  std::vector<std::int16_t> out;
  std::vector<std::int16_t> block(spb);
  // Walks the data chunk one block at a time. The last block can be shorter than align, so len
  // caps it at the bytes left, and the decoder returns how many samples that block held.
  for (std::size_t at = 80; at < 80 + size; at += align) {
    const std::size_t len = std::min<std::size_t>(align, 80 + size - at);
    const std::size_t n = ima::DecodeMonoBlock(bytes.data() + at, len, block.data(), spb);
    out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Header

TEST(VoiceFileHeader, NewFileWithoutRecorderInfoIsTheExact80ByteHeader) {
  TempDir dir;
  const auto path = dir / "a.wav";
  VoiceFileWriter writer(FixedClock(MakeTm(2005, 3, 7, 14, 5, 9)));
  RiffFile file;
  RiffChunk riff, data;
  ASSERT_TRUE(writer.SetSourceFormat(nullptr, QualityMode::Standard));
  ASSERT_TRUE(writer.CreateVoiceFile(path, file, riff, data, nullptr, QualityMode::Standard));
  // The byte rate is whole blocks, truncated: 11025 Hz / 505 samples per block x 256 bytes =
  // 5588.9, so 5588.
  EXPECT_EQ(writer.AverageBytesPerSecond(), 5588u);
  // One staging buffer is 1411 samples of 16 bits.
  EXPECT_EQ(writer.StagingSize(), 2822u);
  EXPECT_TRUE(writer.CloseVoiceFile(file, data, riff));

  // RIFF size 72 is the file less its 8-byte RIFF header. fmt holds tag 0x11, 1 channel, 11025 Hz,
  // 5588 B/s, align 256, 4 bits, 2 extra bytes and 505 samples per block. The fact count is 0. cd
  // holds year 2005 as 5, then month, day, hour (0x0E = 14), minute, second, quality 0 and zeros.
  // The data size is 0.
  const Bytes expected = {
      'R', 'I', 'F', 'F', 72, 0, 0, 0, 'W', 'A', 'V', 'E',
      'f', 'm', 't', ' ', 20, 0, 0, 0,
      0x11, 0, 1, 0, 0x11, 0x2B, 0, 0, 0xD4, 0x15, 0, 0, 0, 1, 4, 0, 2, 0, 0xF9, 1,
      'f', 'a', 'c', 't', 4, 0, 0, 0, 0, 0, 0, 0,
      'c', 'd', ' ', ' ', 12, 0, 0, 0,
      0x05, 0x03, 0x07, 0x0E, 0x05, 0x09, 0, 0, 0, 0, 0, 0,
      'd', 'a', 't', 'a', 0, 0, 0, 0};
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST(VoiceFileHeader, ClockYearsWrapModulo256AndModesFillTheFormat) {
  struct Case {
    std::tm when;
    QualityMode mode;
    std::uint8_t yearByte;
    std::uint32_t rate, avg;
    std::uint16_t align, spb;
  };
  // The cases fit a year byte of year less 2000, taken modulo 256: 2005 gives 5, 1999 gives -1 =
  // 0xFF and 2300 gives 300 - 256 = 44. Samples per block is (align - 4) x 2 + 1, so 256 gives 505
  // and 512 gives 1017. The byte rate is 22050 / 1017 x 512 = 11100.9, truncated to 11100.
  const Case cases[] = {
      {MakeTm(2005, 3, 7, 14, 5, 9), QualityMode::LongPlay, 5, 8000, 4055, 256, 505},
      {MakeTm(1999, 12, 31, 23, 59, 59), QualityMode::HighQuality, 0xFF, 22050, 11100, 512, 1017},
      {MakeTm(2300, 1, 1, 0, 0, 0), QualityMode::Standard, 44, 11025, 5588, 256, 505},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const auto path = dir / "clock.wav";
    VoiceFileWriter writer(FixedClock(c.when));
    RiffFile file;
    RiffChunk riff, data;
    // No SetSourceFormat call here: CreateVoiceFile alone fills the header for the mode it is
    // given.
    ASSERT_TRUE(writer.CreateVoiceFile(path, file, riff, data, nullptr, c.mode));
    ASSERT_TRUE(writer.CloseVoiceFile(file, data, riff));
    const Bytes b = ReadBytes(path);
    ASSERT_EQ(b.size(), 80u);
    // Bytes 60 to 66 are the cd payload: year, month, day, hour, minute, second and the quality
    // mode byte.
    EXPECT_EQ(b[60], c.yearByte);
    EXPECT_EQ(b[61], c.when.tm_mon + 1);
    EXPECT_EQ(b[62], c.when.tm_mday);
    EXPECT_EQ(b[63], c.when.tm_hour);
    EXPECT_EQ(b[64], c.when.tm_min);
    EXPECT_EQ(b[65], c.when.tm_sec);
    EXPECT_EQ(b[66], static_cast<std::uint8_t>(c.mode));
    EXPECT_EQ(Le32At(b, 24), c.rate);
    EXPECT_EQ(Le32At(b, 28), c.avg);
    EXPECT_EQ(b[32] | (b[33] << 8), c.align);
    EXPECT_EQ(b[38] | (b[39] << 8), c.spb);
  }
}

TEST(VoiceFileHeader, RecorderInfoGivesDateValueAndModeOverridingTheArgument) {
  TempDir dir;
  const auto path = dir / "t.wav";
  const RecorderFileInfo info = MakeInfo(QualityMode::HighQuality, 0xA1B2C3D4);
  VoiceFileWriter writer(FixedClock(MakeTm(2005, 3, 7, 14, 5, 9)));
  RiffFile file;
  RiffChunk riff, data;
  // The info's HighQuality mode wins over the Standard argument, so the source is 16-bit mono PCM
  // at 22050 Hz: 22050 x 2 = 44100 bytes a second.
  ASSERT_TRUE(writer.SetSourceFormat(&info, QualityMode::Standard));
  EXPECT_EQ(writer.SourceFormat().samplesPerSecond, 22050u);
  EXPECT_EQ(writer.SourceFormat().avgBytesPerSecond, 44100u);
  ASSERT_TRUE(writer.CreateVoiceFile(path, file, riff, data, &info, QualityMode::Standard));
  ASSERT_TRUE(writer.CloseVoiceFile(file, data, riff));
  const Bytes b = ReadBytes(path);
  const Bytes cd(b.begin() + 60, b.begin() + 72);
  // The cd payload comes from the info and not the clock. It holds the six date bytes, quality 2
  // for HighQuality and one zero byte, then the recorder value 0xA1B2C3D4 in little-endian order.
  EXPECT_EQ(cd, (Bytes{9, 11, 23, 8, 45, 30, 2, 0, 0xD4, 0xC3, 0xB2, 0xA1}));
  // The output rate is HighQuality's block rate even though the argument asked for Standard.
  EXPECT_EQ(writer.AverageBytesPerSecond(), 11100u);
}

TEST(VoiceFileHeader, UnwritableFileKeepsTheHandleContractAndUndefinedModesAreRefused) {
  TempDir dir;
  VoiceFileWriter writer;
  RiffFile file;
  RiffChunk riff, data;
  // The parent folder does not exist, so creation fails and the handle must be left closed.
  EXPECT_FALSE(writer.CreateVoiceFile(dir / "missing" / "x.wav", file, riff, data, nullptr,
                                      QualityMode::Standard));
  EXPECT_FALSE(file.IsOpen());
  // Modes 3 and 7 lie outside the defined ones. The test expects no y.wav afterwards, so the
  // refusal comes before any file is made.
  EXPECT_FALSE(writer.SetSourceFormat(nullptr, static_cast<QualityMode>(3)));
  EXPECT_FALSE(writer.CreateVoiceFile(dir / "y.wav", file, riff, data, nullptr, static_cast<QualityMode>(7)));
  EXPECT_FALSE(std::filesystem::exists(dir / "y.wav"));
}

// ---------------------------------------------------------------------------
// Finalising

// A closed voice file whose data chunk holds `dataBytes` bytes of filler.
void MakeClosedFile(const std::filesystem::path& path, QualityMode mode, std::size_t dataBytes) {
  VoiceFileWriter writer(FixedClock(MakeTm(2010, 6, 1, 12, 0, 0)));
  RiffFile file;
  RiffChunk riff, data;
  ASSERT_TRUE(writer.CreateVoiceFile(path, file, riff, data, nullptr, mode));
  const std::vector<std::uint8_t> filler(dataBytes, 0x5A);
  // These bytes go straight into the data chunk without the encoder, so its size is exactly
  // dataBytes.
  ASSERT_TRUE(file.Write(filler.data(), filler.size()));
  ASSERT_TRUE(writer.CloseVoiceFile(file, data, riff));
}

TEST(VoiceFileFinalize, FactCountAndRecorderValue) {
  struct Case {
    QualityMode mode;
    std::size_t dataBytes;
    bool setValue;
    std::uint32_t fact;
  };
  // Where there is data, fact = (dataBytes / align + 1) x samples per block. Standard 600 gives (2
  // + 1) x 505 = 1515, LongPlay 256 gives (1 + 1) x 505 = 1010 and HighQuality 1100 gives (2 + 1)
  // x 1017 = 3051.
  const Case cases[] = {
      {QualityMode::Standard, 512, false, 1515},    // exact multiple still counts one more block
      {QualityMode::Standard, 600, false, 1515},
      {QualityMode::Standard, 0, true, 0},          // no data: count stays 0
      {QualityMode::LongPlay, 256, true, 1010},
      {QualityMode::HighQuality, 1100, true, 3051},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataBytes);
    const auto path = dir / "f.wav";
    MakeClosedFile(path, c.mode, c.dataBytes);
    const Bytes before = ReadBytes(path);
    // The close has already set the RIFF size to 72 + data and the data size at 76. The comparison
    // below shows that fact (48) and recorder value (68) are still 0 at this point.
    ASSERT_EQ(Le32At(before, 4), 72 + c.dataBytes);
    ASSERT_EQ(Le32At(before, 76), c.dataBytes);
    EXPECT_TRUE(VoiceFileWriter::FinalizeVoiceFile(path, c.setValue));
    Bytes after = ReadBytes(path);
    EXPECT_EQ(Le32At(after, 48), c.fact);
    // With setValue the recorder value field receives the data size; without it the field stays 0.
    EXPECT_EQ(Le32At(after, 68), c.setValue ? c.dataBytes : 0u);
    // Nothing else changes.
    testing::SetLe32At(after, 48, 0);
    testing::SetLe32At(after, 68, 0);
    EXPECT_EQ(after, before);
  }
}

TEST(VoiceFileFinalize, FilesOfAnotherLayoutAreLeftUnchanged) {
  using testing::Chunk;
  using testing::FmtPayload;
  // FmtPayload's fields, plus an extra size of 2 and 505 samples per block, make the same 20-byte
  // IMA fmt the writer writes.
  Bytes imaFmt = FmtPayload(0x11, 1, 11025, 5588, 256, 4);
  testing::Put16(imaFmt, 2);
  testing::Put16(imaFmt, 505);
  const Bytes fact = Chunk("fact", {0, 0, 0, 0});
  const Bytes audio = Chunk("data", Bytes(600, 1));
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Each case departs from the writer's layout in one way: a 16-byte cd chunk, data before cd, no
  // fact, a 16-byte PCM fmt, or a file shorter than the header. FinalizeVoiceFile must refuse each
  // one and leave its bytes as they were.
  const Case cases[] = {
      {"cd chunk of 16 bytes",
       testing::RiffWave({Chunk("fmt ", imaFmt), fact, Chunk("cd  ", Bytes(16, 3)), audio})},
      {"data before cd",
       testing::RiffWave({Chunk("fmt ", imaFmt), fact, audio, Chunk("cd  ", Bytes(12, 3))})},
      {"no fact chunk", testing::RiffWave({Chunk("fmt ", imaFmt), Chunk("cd  ", Bytes(12, 3)), audio})},
      {"fmt of 16 bytes",
       testing::RiffWave({Chunk("fmt ", FmtPayload(1, 1, 8000, 16000, 2, 16)), Chunk("fact", Bytes(8, 0)),
                          Chunk("cd  ", Bytes(12, 3)), audio})},
      {"shorter than a header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "other.wav";
    WriteBytes(path, c.bytes);
    EXPECT_FALSE(VoiceFileWriter::FinalizeVoiceFile(path, true));
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
  // A missing file is refused, and finalising does not create it.
  EXPECT_FALSE(VoiceFileWriter::FinalizeVoiceFile(dir / "absent.wav", true));
  EXPECT_FALSE(std::filesystem::exists(dir / "absent.wav"));
}

// ---------------------------------------------------------------------------
// Matching

TEST(VoiceFileMatch, OnlyACompleteFileWithTheSameInfoMatches) {
  TempDir dir;
  const RecorderFileInfo info = MakeInfo(QualityMode::Standard, 123456);
  const auto path = dir / "VX_A0042.wav";
  const auto pcm = testing::MakeSpeechLike(1411 * 3, 11025);
  // Three full Standard staging buffers of 1411 samples, the last one written with the final flag.
  WriteWholeFile(path, QualityMode::Standard, pcm, &info);
  EXPECT_TRUE(VoiceFileWriter::MatchesRecorderFile(path, info));

  // Each field of the recorder's information takes part; the schedule date and
  // file number do not.
  struct Variation {
    const char* name;
    void (*change)(RecorderFileInfo&);
    bool matches;
  };
  const Variation variations[] = {
      {"year", [](RecorderFileInfo& i) { ++i.year; }, false},
      {"month", [](RecorderFileInfo& i) { ++i.month; }, false},
      {"day", [](RecorderFileInfo& i) { ++i.day; }, false},
      {"hour", [](RecorderFileInfo& i) { ++i.hour; }, false},
      {"minute", [](RecorderFileInfo& i) { ++i.minute; }, false},
      {"second", [](RecorderFileInfo& i) { ++i.second; }, false},
      {"quality", [](RecorderFileInfo& i) { i.quality = 2; }, false},
      {"recorder value", [](RecorderFileInfo& i) { i.recorderValue ^= 0x10000; }, false},
      {"schedule date", [](RecorderFileInfo& i) { i.scheduleDay = 9; i.scheduleMonth = 3; }, true},
      {"file number", [](RecorderFileInfo& i) { i.fileNumber = 7; }, true},
  };
  // Each variation changes one field of a copy, so the result shows whether that field takes part
  // in the comparison.
  for (const Variation& v : variations) {
    SCOPED_TRACE(v.name);
    RecorderFileInfo other = info;
    v.change(other);
    EXPECT_EQ(VoiceFileWriter::MatchesRecorderFile(path, other), v.matches);
  }
  EXPECT_FALSE(VoiceFileWriter::MatchesRecorderFile(dir / "absent.wav", info));
}

TEST(VoiceFileMatch, DamagedOrUnfinishedFilesNeverMatch) {
  TempDir dir;
  const RecorderFileInfo info = MakeInfo(QualityMode::LongPlay, 777);
  const auto good = dir / "good.wav";
  // Two LongPlay staging buffers of 2752 samples.
  WriteWholeFile(good, QualityMode::LongPlay, testing::MakeSpeechLike(2752 * 2, 8000), &info);
  const Bytes original = ReadBytes(good);
  ASSERT_TRUE(VoiceFileWriter::MatchesRecorderFile(good, info));

  struct Case {
    const char* name;
    void (*damage)(Bytes&);
  };
  const Case cases[] = {
      // The state a killed transfer leaves: header and audio on disk, sizes never written.
      {"cut off: RIFF and data sizes 0", [](Bytes& b) { testing::SetLe32At(b, 4, 0); testing::SetLe32At(b, 76, 0); }},
      {"data size 0 with audio after the header", [](Bytes& b) { testing::SetLe32At(b, 76, 0); }},
      {"RIFF size 0 only", [](Bytes& b) { testing::SetLe32At(b, 4, 0); }},
      {"file cut short", [](Bytes& b) { b.resize(b.size() - 100); }},
      {"RIFF size too small", [](Bytes& b) { testing::SetLe32At(b, 4, Le32At(b, 4) - 256); }},
      {"data size past the end", [](Bytes& b) { testing::SetLe32At(b, 76, Le32At(b, 76) + 256); }},
      {"cd chunk of 16 bytes", [](Bytes& b) {
         // Builds a file that is consistent but laid out differently. The cd size becomes 16, four
         // bytes follow the cd payload, and the RIFF size grows to match.
         testing::SetLe32At(b, 56, 16);
         testing::SetLe32At(b, 4, Le32At(b, 4) + 4);
         b.insert(b.begin() + 72, {0, 0, 0, 0});
       }},
      {"not RIFF", [](Bytes& b) { b[0] = 'X'; }},
      {"empty file", [](Bytes& b) { b.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each damage starts from a fresh copy of the good file.
    Bytes bytes = original;
    c.damage(bytes);
    const auto path = dir / "damaged.wav";
    WriteBytes(path, bytes);
    EXPECT_FALSE(VoiceFileWriter::MatchesRecorderFile(path, info));
  }
}

TEST(VoiceFileMatch, AFileStillBeingWrittenDoesNotMatch) {
  // What a process that dies mid-transfer leaves behind: everything handed to
  // the kernel, but the file never closed.
  TempDir dir;
  const RecorderFileInfo info = MakeInfo(QualityMode::Standard, 99);
  const auto path = dir / "open.wav";
  VoiceFileWriter writer;
  RiffFile file;
  RiffChunk riff, data;
  ASSERT_TRUE(writer.SetSourceFormat(&info, QualityMode::Standard));
  ASSERT_TRUE(writer.CreateVoiceFile(path, file, riff, data, &info, QualityMode::Standard));
  ASSERT_TRUE(writer.OpenStream(QualityMode::Standard));
  std::unique_ptr<std::uint8_t[]> output;
  std::uint32_t outputBytes = 0;
  ASSERT_TRUE(writer.PrepareBuffers(nullptr, 0, output, outputBytes));
  const auto pcm = testing::MakeSpeechLike(1411, 11025);
  // Ten non-final calls, each with one 2822-byte staging buffer.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(writer.WritePcmBlock(file, 2822, pcm.data(), false));
  // Flushing hands the buffered appends to the kernel so the read below sees them, while the file
  // stays open with its sizes unwritten.
  ASSERT_TRUE(file.Flush());
  const Bytes onDisk = ReadBytes(path);
  ASSERT_GT(onDisk.size(), 80u);
  // The RIFF size is still 0 because no close has written it.
  EXPECT_EQ(Le32At(onDisk, 4), 0u);
  EXPECT_FALSE(VoiceFileWriter::MatchesRecorderFile(path, info));
  // Finalising the unfinished file writes no sample count: its data size is still 0.
  EXPECT_TRUE(VoiceFileWriter::FinalizeVoiceFile(path, false));
  EXPECT_EQ(Le32At(ReadBytes(path), 48), 0u);

  ASSERT_TRUE(writer.WritePcmBlock(file, 2822, pcm.data(), true));
  ASSERT_TRUE(writer.CloseVoiceFile(file, data, riff));
  // Closed but not finalised (a writer killed in between): its sample count
  // is still 0, so it is not yet a finished copy.
  EXPECT_FALSE(VoiceFileWriter::MatchesRecorderFile(path, info));
  // The state between close and finalise is what IsUnfinishedCopyOf reports; finalising moves the
  // file out of it and into a match.
  EXPECT_TRUE(VoiceFileWriter::IsUnfinishedCopyOf(path, info));
  ASSERT_TRUE(VoiceFileWriter::FinalizeVoiceFile(path, false));
  EXPECT_TRUE(VoiceFileWriter::MatchesRecorderFile(path, info));
  EXPECT_FALSE(VoiceFileWriter::IsUnfinishedCopyOf(path, info));
}

// ---------------------------------------------------------------------------
// Block-aligned conversion

struct StreamStep {
  // The expected state after one WritePcmBlock call: whether the call was final, how many
  // conversions and output blocks it made, and how many input bytes the writer holds for the next
  // call.
  bool final;
  std::uint32_t conversions;
  std::uint32_t blocks;
  std::uint32_t heldBytes;
  std::uint64_t dataBytes;  // data chunk size after the call
};

void RunSteps(QualityMode mode, const std::vector<StreamStep>& steps) {
  TempDir dir;
  VoiceFileWriter writer;
  RiffFile file;
  RiffChunk riff, data;
  ASSERT_TRUE(writer.SetSourceFormat(nullptr, mode));
  ASSERT_TRUE(writer.CreateVoiceFile(dir / "s.wav", file, riff, data, nullptr, mode));
  ASSERT_TRUE(writer.OpenStream(mode));
  std::unique_ptr<std::uint8_t[]> output;
  std::uint32_t outputBytes = 0;
  ASSERT_TRUE(writer.PrepareBuffers(nullptr, 5550, output, outputBytes));
  // One staging buffer of speech-like samples is reused for every call.
  const auto pcm = testing::MakeSpeechLike(writer.StagingSize() / 2, 11025);
  int call = 0;
  for (const StreamStep& s : steps) {
    SCOPED_TRACE(++call);
    // The byte count is not consulted: exactly one staging buffer is read.
    ASSERT_TRUE(writer.WritePcmBlock(file, 17, pcm.data(), s.final));
    EXPECT_EQ(writer.LastCallConversions(), s.conversions);
    EXPECT_EQ(writer.LastCallBlocks(), s.blocks);
    EXPECT_EQ(writer.HeldBytes(), s.heldBytes);
    // The position less the 80-byte header is the audio written so far.
    EXPECT_EQ(file.Position() - 80, s.dataBytes);
  }
  ASSERT_TRUE(writer.CloseVoiceFile(file, data, riff));
}

TEST(VoiceFileEncoding, StandardModeKeepsWhatDoesNotFillABlock) {
  // Each non-final call takes 2822 bytes and encodes 2 blocks of 505 samples (2020 bytes of
  // input), keeping 802. So held bytes grow by 802 and data by 2 x 256 = 512. At the fourth call
  // 2406 + 2822 = 5228 bytes; two conversions make 4 blocks and leave 5228 - 4 x 1010 = 1188.
  RunSteps(QualityMode::Standard, {
                                      {false, 1, 2, 802, 512},
                                      {false, 1, 2, 1604, 1024},
                                      {false, 1, 2, 2406, 1536},
                                      {false, 2, 4, 1188, 2560},  // two conversions
                                      // final: 1188 + 2822 bytes = 2005 samples = 3 blocks + 490
                                      {true, 2, 4, 0, 2560 + 768 + ima::MonoBlockBytes(490)},
                                  });
}

// HighQuality takes 3708 bytes and writes one block of 1017 samples (2034 bytes), holding 1674. On
// the third call 3348 + 3708 = 7056 bytes, and two blocks leave 2988. LongPlay takes 5504 bytes; 5
// blocks of 505 samples use 5050 of them, leaving 454.
TEST(VoiceFileEncoding, OtherModesAndTheFlushOnlyStream) {
  RunSteps(QualityMode::HighQuality, {
                                         {false, 1, 1, 1674, 512},
                                         {false, 1, 1, 3348, 1024},
                                         {false, 2, 2, 2988, 2048},
                                     });
  RunSteps(QualityMode::LongPlay, {
                                      {false, 1, 5, 454, 1280},
                                      {false, 1, 5, 908, 2560},
                                  });
  // Only the flush block: two full blocks and one short one of 401 samples.
  RunSteps(QualityMode::Standard, {{true, 1, 3, 0, 512 + ima::MonoBlockBytes(401)}});
}

TEST(VoiceFileEncoding, TheFinalCallEncodesEveryWaitingSample) {
  struct Case {
    QualityMode mode;
    double rate;
    std::size_t calls;  // including the final one
  };
  const Case cases[] = {
      {QualityMode::Standard, 11025, 1},
      {QualityMode::Standard, 11025, 4},
      {QualityMode::Standard, 11025, 9},
      {QualityMode::LongPlay, 8000, 6},
      {QualityMode::HighQuality, 22050, 7},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << " x" << c.calls);
    // Staging samples per mode come from the same quality parameters the writer uses.
    const std::size_t staging = QualityParamsOf(c.mode).stagingBytes / 2;
    const auto pcm = testing::MakeSpeechLike(staging * c.calls, c.rate, 7);
    const auto path = dir / "all.wav";
    // Every input sample must be counted as encoded.
    EXPECT_EQ(WriteWholeFile(path, c.mode, pcm, nullptr), pcm.size());

    // The short last block is padded to whole 32-bit words: up to 7 extra codes.
    const std::vector<std::int16_t> decoded = DecodeVoiceFile(path);
    ASSERT_GE(decoded.size(), pcm.size());
    ASSERT_LT(decoded.size(), pcm.size() + 8);
    EXPECT_GT(testing::SnrDb(pcm, decoded), 15.0);
    // The audio at the very end, which the final call used to drop, is there.
    const std::size_t tail = 400;
    // The last 400 samples are checked on their own, so a lost tail cannot hide behind a good
    // overall ratio.
    EXPECT_GT(testing::SnrDb(std::span(pcm).last(tail), std::span(decoded).subspan(pcm.size() - tail, tail)), 10.0);
  }
}

TEST(VoiceFileEncoding, ByteCountDoesNotChangeTheOutput) {
  TempDir dir;
  const auto pcm = testing::MakeSpeechLike(1854 * 3, 22050, 3);
  // 3708 is HighQuality's staging size and 1 is far below it; identical files show the count does
  // not steer the output.
  WriteWholeFile(dir / "a.wav", QualityMode::HighQuality, pcm, nullptr, 3708);
  WriteWholeFile(dir / "b.wav", QualityMode::HighQuality, pcm, nullptr, 1);
  EXPECT_EQ(ReadBytes(dir / "a.wav"), ReadBytes(dir / "b.wav"));
}

TEST(VoiceFileEncoding, CallsOutOfOrderAndFailedAppendsReportFalse) {
  TempDir dir;
  VoiceFileWriter writer;
  RiffFile file;
  RiffChunk riff, data;
  std::unique_ptr<std::uint8_t[]> output;
  std::uint32_t outputBytes = 0;
  const auto pcm = testing::MakeSpeechLike(2752, 8000);
  // Before SetSourceFormat and CreateVoiceFile, each stream call fails.
  EXPECT_FALSE(writer.OpenStream(QualityMode::LongPlay));  // no formats yet
  EXPECT_FALSE(writer.PrepareBuffers(nullptr, 0, output, outputBytes));
  EXPECT_FALSE(writer.WritePcmBlock(file, 5504, pcm.data(), false));

  // A disk that fills up after 16 KiB (the process's file size limit stands in
  // for it): appends are buffered, so the failure shows on a later call, and
  // from then on every call and the close report it.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored, so passing the size limit makes the write fail rather than end the test
  // process.
  const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The destructor restores the limit and the signal handler, even when an ASSERT leaves the test
  // early.
  struct Restore {
    rlimit limit;
    void (*handler)(int);
    ~Restore() {
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, handler);
    }
  } restore{saved, previousHandler};
  ASSERT_TRUE(writer.SetSourceFormat(nullptr, QualityMode::LongPlay));
  ASSERT_TRUE(writer.CreateVoiceFile(dir / "full.wav", file, riff, data, nullptr, QualityMode::LongPlay));
  ASSERT_TRUE(writer.OpenStream(QualityMode::LongPlay));
  ASSERT_TRUE(writer.PrepareBuffers(nullptr, 0, output, outputBytes));
  int failedAt = -1;
  // LongPlay calls make at least 5 blocks of 256 bytes each, so 16 KiB is passed after about 13
  // calls, far fewer than 200.
  for (int i = 0; i < 200 && failedAt < 0; ++i) {
    if (!writer.WritePcmBlock(file, 5504, pcm.data(), false)) failedAt = i;
  }
  EXPECT_GT(failedAt, 0);
  EXPECT_FALSE(writer.WritePcmBlock(file, 5504, pcm.data(), true));
  // The close reports the failure but still leaves the handle closed.
  EXPECT_FALSE(writer.CloseVoiceFile(file, data, riff));
  EXPECT_FALSE(file.IsOpen());
  // The stream is ended even though the file failed.
  EXPECT_FALSE(writer.WritePcmBlock(file, 5504, pcm.data(), false));
}

}  // namespace
}  // namespace vx
