// The player's file reading: any position of a file is reached, also in a
// format libsndfile cannot seek in, reading stops at the header's length, and
// a FIFO in place of a file is refused at once.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "dssfile.h"
#include "dssmaker.h"
#include "playbackfile.h"
#include "testaudio.h"

namespace {

// Every frame of the file from its start, through a fresh PlaybackFile.
std::vector<short> Whole(const std::filesystem::path& path) {
  const auto file = vx::PlaybackFile::Open(path);
  std::vector<short> all;
  if (!file) return all;
  std::vector<short> piece(160 * static_cast<std::size_t>(file->Channels()));
  while (const std::int64_t got = file->Read(piece.data(), 160, 65535)) {
    all.insert(all.end(), piece.begin(), piece.begin() + got * file->Channels());
  }
  return all;
}

struct SeekCase {
  const char* name;
  int subformat;
};

TEST(PlaybackFileTest, EveryPositionReadsWhatTheWholeFileHoldsThere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const SeekCase cases[] = {{"16-bit PCM", SF_FORMAT_PCM_16},
                            {"IMA ADPCM", SF_FORMAT_IMA_ADPCM},
                            {"GSM 6.10 (no seeking)", SF_FORMAT_GSM610}};
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / "seek.wav";
    ASSERT_TRUE(playtest::WriteWave(path, c.subformat, 1, 8000, 1.0));
    const std::vector<short> whole = Whole(path);
    ASSERT_GT(whole.size(), 7000u);
    const auto file = vx::PlaybackFile::Open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(static_cast<std::size_t>(file->Frames()), whole.size());
    // Forward, back, to the same place, and to the very end.
    for (const std::int64_t at : {std::int64_t{4000}, std::int64_t{123}, std::int64_t{123}, std::int64_t{6001},
                                  static_cast<std::int64_t>(whole.size())}) {
      SCOPED_TRACE(at);
      ASSERT_TRUE(file->Seek(at));
      std::vector<short> got(500, 0x5A5A);
      const std::int64_t n = file->Read(got.data(), 500, 65535);
      ASSERT_EQ(n, std::min<std::int64_t>(500, static_cast<std::int64_t>(whole.size()) - at));
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, whole.begin() + at));
    }
    EXPECT_FALSE(file->Seek(file->Frames() + 1));
    EXPECT_EQ(file->Read(std::vector<short>(10).data(), 10, 65535), 0) << "nothing is read after a failed seek";
  }
}

TEST(PlaybackFileTest, TheVolumeScalesEverySampleTowardZero) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / "level.wav";
  ASSERT_TRUE(playtest::WritePcmSeconds(path, 0.2));
  const std::vector<short> whole = Whole(path);
  const auto file = vx::PlaybackFile::Open(path);
  ASSERT_TRUE(file);
  for (const std::uint16_t level : {std::uint16_t{0}, std::uint16_t{32768}, std::uint16_t{65534}}) {
    ASSERT_TRUE(file->Seek(0));
    std::vector<short> got(whole.size());
    ASSERT_EQ(file->Read(got.data(), static_cast<std::int64_t>(got.size()), level),
              static_cast<std::int64_t>(whole.size()));
    for (std::size_t i = 0; i < whole.size(); ++i) {
      ASSERT_EQ(got[i], whole[i] * level / 65535) << "sample " << i << " at level " << level;
    }
  }
}

TEST(PlaybackFileTest, AFifoOrAFolderIsRefusedWithoutWaiting) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path fifo = std::filesystem::path(dir.path().toStdString()) / "fifo.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // With no writer, opening the FIFO for reading in the usual way would wait forever.
  EXPECT_FALSE(vx::PlaybackFile::Open(fifo));
  EXPECT_FALSE(vx::PlaybackFile::Open(dir.path().toStdString()));
}

}  // namespace

// A .dss recording plays through the .dss reader: mono at its rate, the
// length its block headers announce, the very samples the reader decodes,
// and any position reached (by decoding again from the start when it lies
// behind).
TEST(PlaybackFileTest, DssRecordingsPlayThroughTheDssReader) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path path = (dir.path() + QStringLiteral("/memo.dss")).toStdString();
  ASSERT_TRUE(vx::testing::WriteFileBytes(path.string(), vx::testing::MakeDss({}, vx::testing::MakeSpFrames(250, 6))));
  std::vector<short> decoded;
  {
    auto dss = vx::dss::DssFile::Open(QString::fromStdString(path.string()), nullptr);
    ASSERT_TRUE(dss);
    std::vector<std::int16_t> buf(1000);
    while (const std::int64_t n = dss->Read(buf.data(), 1000)) {
      ASSERT_GT(n, 0);
      decoded.insert(decoded.end(), buf.begin(), buf.begin() + n);
    }
  }
  ASSERT_EQ(decoded.size(), 250u * 264u);

  const auto file = vx::PlaybackFile::Open(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Rate(), 11025);
  EXPECT_EQ(file->Channels(), 1);
  EXPECT_EQ(file->Frames(), 250 * 264);
  EXPECT_EQ(Whole(path), decoded);
  std::vector<short> piece(500);
  for (const std::int64_t at : {std::int64_t{40000}, std::int64_t{1234}, std::int64_t{0}, std::int64_t{65999}}) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(file->Seek(at));
    const std::int64_t got = file->Read(piece.data(), 500, 65535);
    ASSERT_EQ(got, std::min<std::int64_t>(500, 250 * 264 - at));
    EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + got, decoded.begin() + at));
  }
  EXPECT_FALSE(file->Seek(250 * 264 + 1));
}
