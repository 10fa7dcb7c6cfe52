/*
 * Drives DssImporter end to end against real files in a TempDir. Recordings built from recipes,
 * with seeded or spoken frames, are converted into a store folder. Each test then checks the
 * returned ImportOutcome, the written voice file's header through ReadWaveSummary, and its speech
 * against DssFile's own decoding read back through libsndfile. Deduplication is tried with one
 * importer reused and with fresh ones, and failures must leave the store empty.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <filesystem>
#include <set>

#include "dssfile.h"
#include "dssimport.h"
#include "dsstestfiles.h"
#include "recordinginfo.h"
#include "tempdir.h"
#include "waveprobe.h"

// Lets gtest print QString values readably in failure messages; it sits inside Qt's namespace so
// argument-dependent lookup finds it next to QString when Qt is built in a namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace vx::dss {
namespace {

namespace fs = std::filesystem;
using testing::DssRecipe;
using testing::TempDir;

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Sorted set of entry names, hidden ones included, so a leftover temporary file makes a comparison
// with the expected names fail.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Reference speech from the .dss reader: an empty vector when Open fails, and decoding simply
// stops at the first zero or negative Read, so a read error yields only the samples decoded up to
// it.
std::vector<std::int16_t> DecodeAll(const fs::path& path) {
  std::vector<std::int16_t> pcm;
  auto file = DssFile::Open(Q(path), nullptr);
  if (!file) return pcm;
  std::vector<std::int16_t> buf(4096);
  std::int64_t n = 0;
  while ((n = file->Read(buf.data(), 4096)) > 0) pcm.insert(pcm.end(), buf.begin(), buf.begin() + n);
  return pcm;
}

// An independent decoder of the voice file (libsndfile's IMA ADPCM).
std::vector<std::int16_t> DecodeVoiceFile(const fs::path& path, int* rate) {
  // libsndfile needs SF_INFO zeroed when opening for reading; rate is only written when the open
  // succeeds.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<std::int16_t> pcm;
  if (f == nullptr) return pcm;
  *rate = info.samplerate;
  pcm.resize(static_cast<std::size_t>(info.frames));
  // Shrinks to the count sf_read_short actually returned, which may be below the header's frame
  // count.
  pcm.resize(static_cast<std::size_t>(sf_read_short(f, pcm.data(), info.frames)));
  sf_close(f);
  return pcm;
}

// A failed ASSERT here returns only from this helper; the calling test is marked failed but goes
// on.
void WriteDss(const fs::path& path, const DssRecipe& recipe, const testing::DssStream& stream) {
  ASSERT_TRUE(testing::WriteFileBytes(path.string(), testing::MakeDss(recipe, stream)));
}

// Both modes become voice files of their quality: the `cd  ` chunk carries
// the recording's start, the speech is the .dss's speech (read back by
// libsndfile), followed by less than one converter block of silence.
TEST(DssImportTest, ConvertsBothModes) {
  TempDir dir;
  fs::create_directory(dir / "store");
  testing::SpokenLp spoken;
  ASSERT_TRUE(testing::MakeSpokenLp(dir.path(), "Meeting notes for the third quarter.", &spoken));
  DssRecipe lp;
  lp.longPlay = true;
  lp.start[1] = 7;
  lp.start[2] = 4;
  lp.start[3] = 16;
  WriteDss(dir / "memo.dss", lp, spoken.frames);
  DssRecipe sp;
  WriteDss(dir / "DS0001.DSS", sp, testing::MakeSpFrames(400, 9));

  struct Case {
    std::string source;
    std::string target;
    int rate;
    std::uint8_t quality;
    int month, day, hour;
  };
  // LP at 8000 Hz is quality 1 and SP at 11025 Hz quality 0; month, day and hour are those of each
  // recipe, the SP case showing the recipe's defaults.
  for (const Case& c : {Case{"memo.dss", "memo.wav", 8000, 1, 7, 4, 16}, Case{"DS0001.DSS", "DS0001.wav", 11025, 0, 3, 14, 9}}) {
    SCOPED_TRACE(c.source);
    DssImporter importer;
    int progressCalls = 0;
    // The progress callback returns true to keep going and checks that done never passes total.
    const ImportOutcome out = importer.ImportDss(Q(dir / c.source), Q(dir / "store"), [&](std::int64_t done, std::int64_t total) {
      ++progressCalls;
      EXPECT_LE(done, total);
      return true;
    });
    ASSERT_EQ(out.status, ImportStatus::Imported) << static_cast<int>(out.dssError) << " " << out.fileError;
    EXPECT_EQ(out.path, Q(dir / "store" / c.target));
    EXPECT_GT(progressCalls, 0);
    const WaveSummary s = ReadWaveSummary(dir / "store" / c.target);
    ASSERT_TRUE(s.hasRecordingInfo);
    EXPECT_EQ(s.format.formatTag, 0x11);
    EXPECT_EQ(s.format.channels, 1);
    EXPECT_EQ(static_cast<int>(s.format.samplesPerSecond), c.rate);
    EXPECT_EQ(s.recordingInfo.year, 26);
    EXPECT_EQ(s.recordingInfo.month, c.month);
    EXPECT_EQ(s.recordingInfo.day, c.day);
    EXPECT_EQ(s.recordingInfo.hour, c.hour);
    EXPECT_EQ(s.recordingInfo.minute, 26);
    EXPECT_EQ(s.recordingInfo.second, 53);
    EXPECT_EQ(s.recordingInfo.quality, c.quality);

    const std::vector<std::int16_t> speech = DecodeAll(dir / c.source);
    int rate = 0;
    const std::vector<std::int16_t> stored = DecodeVoiceFile(dir / "store" / c.target, &rate);
    EXPECT_EQ(rate, c.rate);
    ASSERT_GE(stored.size(), speech.size());
    // The voice file may run past the speech only by padding shorter than this bound.
    EXPECT_LT(stored.size() - speech.size(), 2752u + 505u);
    // Lag 0 only, because the stored samples must line up with the speech; correlation rather than
    // equality, because the voice file's ADPCM is lossy.
    EXPECT_GE(testing::BestCorrelation(speech, stored, 0), 0.97);
    // Everything after the speech must be near silence; the failing index is printed.
    for (std::size_t i = speech.size(); i < stored.size(); ++i) ASSERT_LT(std::abs(stored[i]), 800) << i;
  }
  // Nothing unfinished stays behind.
  EXPECT_EQ(Names(dir / "store"), (std::set<std::string>{"memo.wav", "DS0001.wav"}));
}

// A taken name is never overwritten: the first free NAME_N.wav is used. A
// recording already in the folder is found under whatever name it has, and a
// second run writes nothing.
TEST(DssImportTest, NamesAndDedupe) {
  TempDir dir;
  fs::create_directory(dir / "store");
  DssRecipe recipe;
  WriteDss(dir / "rec.dss", recipe, testing::MakeSpFrames(200, 1));
  // A foreign file already holds the plain name, so the import must pick rec_1.wav and leave these
  // four bytes untouched.
  ASSERT_TRUE(testing::WriteFileBytes((dir / "store" / "rec.wav").string(), {'m', 'i', 'n', 'e'}));
  DssImporter first;
  ImportOutcome out = first.ImportDss(Q(dir / "rec.dss"), Q(dir / "store"));
  ASSERT_EQ(out.status, ImportStatus::Imported);
  EXPECT_EQ(out.path, Q(dir / "store" / "rec_1.wav"));
  std::vector<std::uint8_t> mine;
  ASSERT_TRUE(testing::ReadFileBytes((dir / "store" / "rec.wav").string(), &mine));
  EXPECT_EQ(mine, (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));

  // Again, with a fresh importer (nothing remembered) and the same one.
  for (DssImporter* importer : {&first, static_cast<DssImporter*>(nullptr)}) {
    // The second pass uses a fresh importer, proving the duplicate is found from the folder's
    // files, not from state kept in the importer.
    DssImporter fresh;
    DssImporter& use = importer != nullptr ? *importer : fresh;
    const auto before = Names(dir / "store");
    out = use.ImportDss(Q(dir / "rec.dss"), Q(dir / "store"));
    EXPECT_EQ(out.status, ImportStatus::AlreadyThere);
    EXPECT_EQ(out.path, Q(dir / "store" / "rec_1.wav"));
    EXPECT_EQ(Names(dir / "store"), before);
  }

  // Another recording of the same file name: same start, other length; and
  // same length, other start. Both are new.
  DssRecipe later = recipe;
  // Only the start's seconds differ from the recipe, with the same 200 frames as rec.dss.
  later.start[5] = 54;
  fs::create_directory(dir / "a");
  fs::create_directory(dir / "b");
  WriteDss(dir / "a" / "rec.dss", recipe, testing::MakeSpFrames(300, 1));
  WriteDss(dir / "b" / "rec.dss", later, testing::MakeSpFrames(200, 1));
  DssImporter importer;
  // rec.wav and rec_1.wav are taken, so numbering goes on with rec_2 and then rec_3.
  EXPECT_EQ(importer.ImportDss(Q(dir / "a" / "rec.dss"), Q(dir / "store")).path, Q(dir / "store" / "rec_2.wav"));
  EXPECT_EQ(importer.ImportDss(Q(dir / "b" / "rec.dss"), Q(dir / "store")).path, Q(dir / "store" / "rec_3.wav"));

  // A voice file copied into another folder, once.
  fs::create_directory(dir / "other");
  // An existing voice file is copied under its own name into a folder that holds none of it.
  out = importer.ImportVoiceFile(Q(dir / "store" / "rec_2.wav"), Q(dir / "other"));
  ASSERT_EQ(out.status, ImportStatus::Imported);
  EXPECT_EQ(out.path, Q(dir / "other" / "rec_2.wav"));
  EXPECT_EQ(fs::file_size(dir / "other" / "rec_2.wav"), fs::file_size(dir / "store" / "rec_2.wav"));
  EXPECT_EQ(DssImporter().ImportVoiceFile(Q(dir / "store" / "rec_2.wav"), Q(dir / "other")).status,
            ImportStatus::AlreadyThere);
  // The .dss of that very recording is there already too.
  EXPECT_EQ(DssImporter().ImportDss(Q(dir / "a" / "rec.dss"), Q(dir / "other")).status, ImportStatus::AlreadyThere);
  EXPECT_EQ(Names(dir / "other"), (std::set<std::string>{"rec_2.wav"}));
}

// Each kind of failure is reported through its own ImportOutcome field, and none of them may leave
// anything in the store.
TEST(DssImportTest, FailuresLeaveNothing) {
  TempDir dir;
  fs::create_directory(dir / "store");
  DssRecipe recipe;
  std::vector<std::uint8_t> bytes = testing::MakeDss(recipe, testing::MakeSpFrames(500, 2));
  bytes.resize(bytes.size() - 700);
  ASSERT_TRUE(testing::WriteFileBytes((dir / "cut.dss").string(), bytes));
  WriteDss(dir / "whole.dss", recipe, testing::MakeSpFrames(500, 2));
  ASSERT_TRUE(testing::WriteFileBytes((dir / "pcm.wav").string(), {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}));
  fs::create_symlink(dir / "whole.dss", dir / "link.dss");

  DssImporter importer;
  ImportOutcome out = importer.ImportDss(Q(dir / "cut.dss"), Q(dir / "store"));
  EXPECT_EQ(out.status, ImportStatus::Failed);
  EXPECT_EQ(out.dssError, DssError::Truncated);
  out = importer.ImportDss(Q(dir / "link.dss"), Q(dir / "store"));
  EXPECT_EQ(out.status, ImportStatus::Failed);
  EXPECT_EQ(out.dssError, DssError::NotRegular);
  // The callback returns false once done reaches 5000, which must stop the import and mark the
  // outcome cancelled.
  out = importer.ImportDss(Q(dir / "whole.dss"), Q(dir / "store"), [](std::int64_t done, std::int64_t) { return done < 5000; });
  EXPECT_EQ(out.status, ImportStatus::Failed);
  EXPECT_TRUE(out.cancelled);
  // A RIFF WAVE header with no chunks is no voice file; Import reports it through notVoiceFile.
  out = importer.Import(Q(dir / "pcm.wav"), Q(dir / "store"));
  EXPECT_EQ(out.status, ImportStatus::Failed);
  EXPECT_TRUE(out.notVoiceFile);
  // Into a link to a folder: refused.
  fs::create_directory_symlink(dir / "store", dir / "storelink");
  // A target that is a symbolic link to a folder is refused with ENOTDIR in fileError.
  out = importer.ImportDss(Q(dir / "whole.dss"), Q(dir / "storelink"));
  EXPECT_EQ(out.status, ImportStatus::Failed);
  EXPECT_EQ(out.fileError, ENOTDIR);
  EXPECT_TRUE(Names(dir / "store").empty());
}

}  // namespace
}  // namespace vx::dss
