#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <filesystem>
#include <cstdio>
#include <fstream>

#include "dssfile.h"
#include "dsstestfiles.h"
#include "tempdir.h"

namespace vx::dss {
namespace {

namespace fs = std::filesystem;
using testing::DssRecipe;
using testing::DssStream;
using testing::TempDir;

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Reads the whole recording in uneven pieces; the error when Read fails.
DssError ReadAll(DssFile& file, std::vector<std::int16_t>* pcm) {
  std::vector<std::int16_t> buf(1000);
  for (;;) {
    const std::int64_t n = file.Read(buf.data(), 777);
    if (n < 0) return file.error();
    if (n == 0) return DssError::None;
    pcm->insert(pcm->end(), buf.begin(), buf.begin() + n);
  }
}

fs::path WriteDss(const TempDir& dir, const std::string& name, const DssRecipe& recipe, const DssStream& stream) {
  const fs::path path = dir / name;
  EXPECT_TRUE(testing::WriteFileBytes(path.string(), testing::MakeDss(recipe, stream)));
  return path;
}

bool LibavcodecMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/libavcodec.so") != std::string::npos) return true;
  return false;
}

// FFmpeg's libraries are opened by the first decode, not at start-up, and a
// header probe (what listing a folder does) does not open them. CTest runs
// each test in a process of its own; in a run of the whole binary an earlier
// test may have decoded already.
TEST(DssFileTest, FfmpegLoadedOnlyToDecode) {
  if (LibavcodecMapped()) GTEST_SKIP() << "an earlier test in this process decoded";
  TempDir dir;
  const fs::path path = WriteDss(dir, "sp.dss", DssRecipe{}, testing::MakeSpFrames(40, 3));
  DssInfo info;
  DssError error = DssError::None;
  ASSERT_TRUE(ProbeDssHeader(Q(path), &info, &error));
  EXPECT_FALSE(LibavcodecMapped());
  auto file = DssFile::Open(Q(path), &error);
  ASSERT_TRUE(file) << static_cast<int>(error);
  std::vector<std::int16_t> pcm;
  ASSERT_EQ(ReadAll(*file, &pcm), DssError::None);
  EXPECT_EQ(pcm.size(), 40u * 264);
  EXPECT_TRUE(LibavcodecMapped());
}

// SP has no encoder anywhere: the frames are seeded, and the reader must give
// exactly what FFmpeg's own tool decodes from the same file. 506 frames fill
// 41 blocks exactly; 301 frames end inside a block (FFmpeg then decodes the
// filler too, the reader stops at the last frame the blocks count).
TEST(DssFileTest, SpDecodesLikeFfmpeg) {
  TempDir dir;
  for (std::size_t frames : {506u, 301u}) {
    SCOPED_TRACE(frames);
    DssRecipe recipe;
    const fs::path path = WriteDss(dir, "sp.dss", recipe, testing::MakeSpFrames(frames, 7));
    std::vector<std::int16_t> theirs;
    ASSERT_TRUE(testing::FfmpegDecode(path, &theirs));
    DssError error = DssError::None;
    auto file = DssFile::Open(Q(path), &error);
    ASSERT_TRUE(file) << static_cast<int>(error);
    EXPECT_EQ(file->info().mode, DssMode::SP);
    EXPECT_EQ(file->info().sampleRate, 11025);
    EXPECT_EQ(file->expectedSamples(), static_cast<std::int64_t>(frames) * 264);
    std::vector<std::int16_t> ours;
    ASSERT_EQ(ReadAll(*file, &ours), DssError::None);
    ASSERT_EQ(ours.size(), frames * 264);
    ASSERT_GE(theirs.size(), ours.size());
    if (frames == 506) {
      EXPECT_EQ(theirs.size(), ours.size());
    }
    theirs.resize(ours.size());
    EXPECT_EQ(ours, theirs);
    // Not silence: the comparison means something.
    EXPECT_GT(*std::max_element(ours.begin(), ours.end()), 1000);
  }
}

// LP: spoken text through FFmpeg's G.723.1 encoder into our container; the
// reader's speech follows the spoken source and FFmpeg reads the container
// back to the same samples.
TEST(DssFileTest, LpDecodesTheSpokenText) {
  TempDir dir;
  testing::SpokenLp spoken;
  ASSERT_TRUE(testing::MakeSpokenLp(dir.path(), "Please call the office at nine tomorrow morning.", &spoken));
  DssRecipe recipe;
  recipe.longPlay = true;
  const fs::path path = WriteDss(dir, "lp.dss", recipe, spoken.frames);
  DssError error = DssError::None;
  auto file = DssFile::Open(Q(path), &error);
  ASSERT_TRUE(file) << static_cast<int>(error);
  EXPECT_EQ(file->info().mode, DssMode::LP);
  EXPECT_EQ(file->info().sampleRate, 8000);
  std::vector<std::int16_t> ours;
  ASSERT_EQ(ReadAll(*file, &ours), DssError::None);
  EXPECT_EQ(ours.size(), spoken.frames.frameStarts.size() * 240);
  const double corr = testing::BestCorrelation(spoken.source8k, ours, 400);
  EXPECT_GE(corr, 0.8);
  std::printf("LP correlation with the spoken source: %.3f\n", corr);
  std::vector<std::int16_t> theirs;
  ASSERT_TRUE(testing::FfmpegDecode(path, &theirs));
  EXPECT_EQ(ours, theirs);
}

TEST(DssFileTest, HeaderFields) {
  TempDir dir;
  DssRecipe recipe;
  recipe.longPlay = true;
  recipe.start[0] = 2025;
  recipe.start[1] = 12;
  recipe.start[2] = 31;
  recipe.start[3] = 23;
  recipe.start[4] = 59;
  recipe.start[5] = 50;
  recipe.author = "OKADA";
  recipe.comment = "Minutes, room 4";
  DssStream frames;
  for (int i = 0; i < 500; ++i) {  // 15 s of 24-byte frames
    frames.frameStarts.push_back(frames.bytes.size());
    frames.bytes.push_back(0x00);
    frames.bytes.resize(frames.bytes.size() + 23, static_cast<std::uint8_t>(i));
  }
  const fs::path path = WriteDss(dir, "h.dss", recipe, frames);
  DssInfo probed;
  DssError error = DssError::Damaged;
  ASSERT_TRUE(ProbeDssHeader(Q(path), &probed, &error));
  EXPECT_EQ(error, DssError::None);
  auto file = DssFile::Open(Q(path), &error);
  ASSERT_TRUE(file);
  for (const DssInfo* info : {static_cast<const DssInfo*>(&probed), &file->info()}) {
    EXPECT_EQ(info->recorded, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 50)));
    EXPECT_EQ(info->recordedEnd, QDateTime(QDate(2026, 1, 1), QTime(0, 0, 5)));
    EXPECT_EQ(info->lengthMs, 15000);
    EXPECT_EQ(info->author, QStringLiteral("OKADA"));
    EXPECT_EQ(info->comment, QStringLiteral("Minutes, room 4"));
    EXPECT_EQ(info->mode, DssMode::LP);
    EXPECT_EQ(info->sampleRate, 8000);
  }
  EXPECT_TRUE(HasDssSuffix(QStringLiteral("a/B.DSS")));
  EXPECT_TRUE(HasDssSuffix(QStringLiteral("x.dss")));
  EXPECT_FALSE(HasDssSuffix(QStringLiteral("x.dss.wav")));
  EXPECT_FALSE(HasDssSuffix(QStringLiteral("dss")));
}

// Whatever the file, the reader ends with the right error: at Open, at the
// probe, or at the end of reading. Nothing may hang (a FIFO without a writer
// would block an ordinary open).
TEST(DssFileTest, HostileFiles) {
  TempDir dir;
  DssRecipe recipe;
  const std::vector<std::uint8_t> good = testing::MakeDss(recipe, testing::MakeSpFrames(506, 3));
  const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    EXPECT_TRUE(testing::WriteFileBytes((dir / name).string(), bytes));
    return dir / name;
  };
  std::vector<std::uint8_t> zeros(good.size(), 0);
  std::vector<std::uint8_t> badCodec = good;
  badCodec[0x2a4] = 7;
  std::vector<std::uint8_t> noEnd = good;
  std::fill(noEnd.begin() + 0x32, noEnd.begin() + 0x3e, 'x');
  std::vector<std::uint8_t> midBlock(good.begin(), good.end() - 300);
  std::vector<std::uint8_t> atBlock(good.begin(), good.end() - 5 * 512);
  std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 1024);
  std::vector<std::uint8_t> shortHeader(good.begin(), good.begin() + 700);
  fs::create_directory(dir / "folder.dss");
  ASSERT_EQ(::mkfifo((dir / "fifo.dss").c_str(), 0600), 0);
  fs::create_symlink(write("target.dss", good), dir / "link.dss");

  struct Case {
    fs::path path;
    DssError open;  // at Open (None: it opens)
    DssError read;  // at the end of Read when it opened
    DssError probe;
  };
  const std::vector<Case> cases = {
      {dir / "missing.dss", DssError::NotFound, DssError::None, DssError::NotFound},
      {write("empty.dss", {}), DssError::NotDss, DssError::None, DssError::NotDss},
      {write("zeros.dss", zeros), DssError::NotDss, DssError::None, DssError::NotDss},
      {write("text.dss", {'h', 'e', 'l', 'l', 'o'}), DssError::NotDss, DssError::None, DssError::NotDss},
      {write("codec.dss", badCodec), DssError::Damaged, DssError::None, DssError::Damaged},
      {write("noend.dss", noEnd), DssError::Damaged, DssError::None, DssError::Damaged},
      {write("short.dss", shortHeader), DssError::Truncated, DssError::None, DssError::Truncated},
      {write("headeronly.dss", headerOnly), DssError::None, DssError::Truncated, DssError::None},
      {write("midblock.dss", midBlock), DssError::None, DssError::Truncated, DssError::Truncated},
      {write("atblock.dss", atBlock), DssError::None, DssError::Truncated, DssError::None},
      {dir / "folder.dss", DssError::NotRegular, DssError::None, DssError::NotRegular},
      {dir / "fifo.dss", DssError::NotRegular, DssError::None, DssError::NotRegular},
      {dir / "link.dss", DssError::NotRegular, DssError::None, DssError::NotRegular},
      {dir / "target.dss", DssError::None, DssError::None, DssError::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    DssError error = DssError::None;
    auto file = DssFile::Open(Q(c.path), &error);
    EXPECT_EQ(error, c.open);
    EXPECT_EQ(file != nullptr, c.open == DssError::None);
    if (file) {
      std::vector<std::int16_t> pcm;
      EXPECT_EQ(ReadAll(*file, &pcm), c.read);
      EXPECT_EQ(file->error(), c.read);
      // After an error, reading stays failed.
      std::int16_t one = 0;
      if (c.read != DssError::None) {
        EXPECT_EQ(file->Read(&one, 1), -1);
      }
    }
    DssInfo info;
    DssError probeError = DssError::None;
    EXPECT_EQ(ProbeDssHeader(Q(c.path), &info, &probeError), c.probe == DssError::None);
    EXPECT_EQ(probeError, c.probe);
  }
}

// A file that is still being written (it grows, or is rewritten in place)
// while it is read is reported as changed, never taken as whole; the reader
// does not follow it beyond the size it had when opened.
TEST(DssFileTest, FileChangingWhileRead) {
  TempDir dir;
  DssRecipe recipe;
  const std::vector<std::uint8_t> bytes = testing::MakeDss(recipe, testing::MakeSpFrames(506, 5));
  const fs::path path = dir / "growing.dss";
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    ASSERT_TRUE(testing::WriteFileBytes(path.string(), bytes));
    DssError error = DssError::None;
    auto file = DssFile::Open(Q(path), &error);
    ASSERT_TRUE(file);
    std::vector<std::int16_t> part(2000);
    ASSERT_EQ(file->Read(part.data(), 2000), 2000);
    if (variant == 0) {
      std::ofstream(path, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(bytes.data() + 1024),
                                                                   512 * 20);
    } else {
      // Same size, new contents: only the modification time tells.
      const int fd = ::open(path.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::pwrite(fd, "\x01", 1, 2000), 1);
      struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
      ASSERT_EQ(::futimens(fd, times), 0);
      ::close(fd);
    }
    std::vector<std::int16_t> rest;
    EXPECT_EQ(ReadAll(*file, &rest), DssError::Changed);
    EXPECT_LE(rest.size(), 506u * 264u);
  }
}

// Holes (a sparse file) or zero bytes where the speech should be are no
// recording, after an SP header as after an LP one: refused, never decoded
// as hours of silence. Nothing decodes to more than the frames can hold.
TEST(DssFileTest, HolesAndZeroFramesAreRefused) {
  TempDir dir;
  struct Case {
    const char* name;
    bool longPlay;
    std::size_t realFrames;  // speech before the holes
    std::int64_t size;       // the file's size with its holes
  };
  const Case cases[] = {
      {"sp-holes.dss", false, 0, std::int64_t{4} << 30},
      {"lp-holes.dss", true, 0, std::int64_t{4} << 30},
      {"sp-speech-then-holes.dss", false, 200, std::int64_t{1} << 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DssRecipe recipe;
    recipe.longPlay = c.longPlay;
    DssStream stream;
    if (c.realFrames > 0) {
      stream = testing::MakeSpFrames(c.realFrames, 4);
    } else {
      stream = testing::MakeSpFrames(2, 4);  // a header of this mode; the frames are cut off below
    }
    std::vector<std::uint8_t> bytes = testing::MakeDss(recipe, stream);
    if (c.realFrames == 0) bytes.resize(1024);
    const fs::path path = dir / c.name;
    ASSERT_TRUE(testing::WriteFileBytes(path.string(), bytes));
    ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
    DssError error = DssError::None;
    auto file = DssFile::Open(Q(path), &error);
    if (!file) {
      EXPECT_NE(error, DssError::None);
      continue;
    }
    // Ten minutes of speech at most would be read before giving up.
    const std::int64_t limit = std::int64_t{11025} * 600;
    std::vector<std::int16_t> buf(4096);
    std::int64_t total = 0;
    std::int64_t n = 0;
    while ((n = file->Read(buf.data(), 4096)) > 0 && total <= limit) total += n;
    EXPECT_LE(total, limit) << "decoded on into the holes";
    EXPECT_EQ(n, -1);
    EXPECT_EQ(file->error(), DssError::Damaged);
    EXPECT_LE(total, file->sampleBound());
  }
}

}  // namespace
}  // namespace vx::dss
