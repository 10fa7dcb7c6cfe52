// `vxp --import`, run as a program: a folder of 50 recordings, a second run
// over the same files, a folder with nothing importable, wrong arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "dsstestfiles.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;
using vx::testing::TempDir;

// Exit code and the merged standard output and error of one run.
struct VxpRun {
  int status = -1;
  std::string out;
};

// The environment prefix comes first, XDG_CONFIG_HOME and XDG_DATA_HOME point into the temporary
// folder so runs use and leave settings only there, timeout bounds a hung run, and 2>&1 brings
// error messages into the captured text.
std::string VxpCommand(const TempDir& dir, const std::string& arguments, const std::string& environment = {}) {
  return environment + " XDG_CONFIG_HOME='" + (dir / "config").string() + "' XDG_DATA_HOME='" +
         (dir / "data").string() + "' timeout 300 '" VX_TEST_VXP "' " + arguments + " 2>&1";
}

VxpRun Vxp(const TempDir& dir, const std::string& arguments, const std::string& environment = {}) {
  VxpRun run;
  const std::string command = VxpCommand(dir, arguments, environment);
  std::FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return run;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
  const int status = ::pclose(p);
  // A run ended by a signal gets 100, a status no test expects, so it fails.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
  return run;
}

// Names and modification times of everything in `folder`, hidden files too.
std::map<std::string, fs::file_time_type> Snapshot(const fs::path& folder) {
  // Comparing two snapshots shows that no file was added, removed or rewritten.
  std::map<std::string, fs::file_time_type> entries;
  for (const auto& e : fs::directory_iterator(folder)) entries[e.path().filename().string()] = e.last_write_time();
  return entries;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  // Searching again from at + 1 counts overlapping occurrences too.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(ImportCommandLineTest, FiftyRecordingsOnceAndNeverAgain) {
  TempDir dir;
  fs::create_directories(dir / "drive" / "DSS_FLDA");
  for (int i = 1; i <= 50; ++i) {
    vx::testing::DssRecipe recipe;
    // Every fifth recording is LP with 30 + i frames of 24 bytes, a zero byte then 23 filled
    // bytes, the rest SP with 30 + i seeded frames; start[4] = i gives each its own start, so no
    // two are duplicates.
    recipe.longPlay = i % 5 == 0;
    recipe.start[4] = i;
    vx::testing::DssStream frames;
    if (recipe.longPlay) {
      for (int f = 0; f < 30 + i; ++f) {
        frames.frameStarts.push_back(frames.bytes.size());
        frames.bytes.push_back(0);
        frames.bytes.resize(frames.bytes.size() + 23, static_cast<std::uint8_t>(f * 7 + i));
      }
    } else {
      frames = vx::testing::MakeSpFrames(static_cast<std::size_t>(30 + i), static_cast<std::uint32_t>(i));
    }
    char name[32];
    std::snprintf(name, sizeof name, "DS%04d.DSS", i);
    ASSERT_TRUE(vx::testing::WriteFileBytes((dir / "drive" / "DSS_FLDA" / name).string(), vx::testing::MakeDss(recipe, frames)));
  }
  fs::create_directory(dir / "store");
  const std::string args = "--import '" + (dir / "drive").string() + "' --to '" + (dir / "store").string() + "'";
  const VxpRun first = Vxp(dir, args);
  EXPECT_EQ(first.status, 0) << first.out;
  // Fifty arrows are expected, one for each recording the first run imports.
  EXPECT_EQ(Count(first.out, " → "), 50u) << first.out;
  EXPECT_NE(first.out.find("取り込み 50 件、取り込み済み 0 件、失敗 0 件"), std::string::npos) << first.out;
  const auto after = Snapshot(dir / "store");
  EXPECT_EQ(after.size(), 50u);
  EXPECT_EQ(after.count("DS0001.wav"), 1u);
  EXPECT_EQ(after.count("DS0050.wav"), 1u);

  // The second run over the same drive must import nothing and leave every name and modification
  // time in the store unchanged.
  const VxpRun second = Vxp(dir, args);
  EXPECT_EQ(second.status, 0) << second.out;
  EXPECT_NE(second.out.find("取り込み 0 件、取り込み済み 50 件、失敗 0 件"), std::string::npos) << second.out;
  EXPECT_EQ(Snapshot(dir / "store"), after);

  // A voice file imported into another folder: copied once.
  const std::string copy = "--import '" + (dir / "store" / "DS0007.wav").string() + "' --to '" + (dir / "copy").string() + "'";
  // The copy folder is not created beforehand; the run must still write the copy there.
  EXPECT_EQ(Vxp(dir, copy).status, 0);
  EXPECT_TRUE(fs::exists(dir / "copy" / "DS0007.wav"));
  EXPECT_EQ(fs::file_size(dir / "copy" / "DS0007.wav"), fs::file_size(dir / "store" / "DS0007.wav"));
}

TEST(ImportCommandLineTest, NothingImportableFailsWithAMessage) {
  TempDir dir;
  fs::create_directories(dir / "junk");
  // A .dss of zeros and a two-byte .wav each fail with their own message; the run adds a closing
  // message, exits 1 and writes nothing.
  ASSERT_TRUE(vx::testing::WriteFileBytes((dir / "junk" / "zeros.dss").string(), std::vector<std::uint8_t>(2048, 0)));
  ASSERT_TRUE(vx::testing::WriteFileBytes((dir / "junk" / "text.wav").string(), {'n', 'o'}));
  fs::create_directory(dir / "store");
  const std::string to = " --to '" + (dir / "store").string() + "'";
  VxpRun run = Vxp(dir, "--import '" + (dir / "junk").string() + "'" + to);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("DSS 形式のﾌｧｲﾙではありません"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("音声ﾌｧｲﾙではありません"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("取り込めたﾌｧｲﾙはありません"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_empty(dir / "store"));

  fs::create_directory(dir / "empty");
  // A folder with nothing in it also exits 1.
  run = Vxp(dir, "--import '" + (dir / "empty").string() + "'" + to);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("見つかりません"), std::string::npos) << run.out;

  // Argument errors, a missing source after --import or an unknown option, exit 2.
  EXPECT_EQ(Vxp(dir, "--import" + to).status, 2);
  EXPECT_EQ(Vxp(dir, "--import x.dss --bogus").status, 2);
}

// `count` SP recordings DS0001.DSS … in `folder`, each of its own speech.
void WriteRecordings(const fs::path& folder, int count) {
  // Minute i and 40 + i frames seeded by i give each recording its own start, length and speech.
  fs::create_directories(folder);
  for (int i = 1; i <= count; ++i) {
    vx::testing::DssRecipe recipe;
    recipe.start[4] = i;
    char name[32];
    std::snprintf(name, sizeof name, "DS%04d.DSS", i);
    ASSERT_TRUE(vx::testing::WriteFileBytes((folder / name).string(),
                                            vx::testing::MakeDss(recipe, vx::testing::MakeSpFrames(40 + i, i))));
  }
}

// Two imports into one folder at once take turns on the store's lock: every
// recording is filed once.
TEST(ImportCommandLineTest, TwoImportsAtOnceFileEachRecordingOnce) {
  TempDir dir;
  WriteRecordings(dir / "drive", 12);
  fs::create_directory(dir / "store");
  const std::string args = "--import '" + (dir / "drive").string() + "' --to '" + (dir / "store").string() + "'";
  VxpRun first, second;
  // Both runs start at nearly the same time, the second on its own thread, over the same drive and
  // store.
  std::thread other([&] { second = Vxp(dir, args); });
  first = Vxp(dir, args);
  other.join();
  EXPECT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(second.status, 0) << second.out;
  // Across both outputs exactly twelve imports are reported, so no recording was filed by both
  // runs.
  EXPECT_EQ(Count(first.out + second.out, " → "), 12u) << first.out << second.out;
  std::size_t voiceFiles = 0;
  for (const auto& e : fs::directory_iterator(dir / "store")) voiceFiles += e.path().extension() == ".wav";
  EXPECT_EQ(voiceFiles, 12u);
}

// An import waits while the store's lock is held (by a transfer), removes
// the partial files killed runs left only once it holds it, and exits 1
// when any file failed; its messages follow the interface language.
TEST(ImportCommandLineTest, WaitsForTheLockSweepsLeftoversAndReportsFailures) {
  TempDir dir;
  WriteRecordings(dir / "drive", 2);
  // A three-byte BAD.DSS that must fail while the two good recordings still import.
  ASSERT_TRUE(vx::testing::WriteFileBytes((dir / "drive" / "BAD.DSS").string(), {1, 2, 3}));
  fs::create_directories(dir / "Message" / "FolderA");
  // A partial file named as a killed run would leave it, which the import may sweep only after
  // taking the lock.
  const fs::path leftover = dir / "Message" / "FolderA" / ".vxpart-DS0001.wav-abc";
  ASSERT_TRUE(vx::testing::WriteFileBytes(leftover.string(), {'R', 'I', 'F', 'F'}));
  // The store's lock, held as a transfer into the store holds it.
  const int lock = ::open((dir / "Message" / ".vxtransfer.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The lock file sits in the parent of the target folder; LOCK_NB makes the test fail at once
  // instead of waiting if it is already held.
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

  const std::string command =
      VxpCommand(dir, "--import '" + (dir / "drive").string() + "' --to '" + (dir / "Message" / "FolderA").string() + "'",
                 "LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8");
  std::FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char line[4096];
  // Reads line by line only until the waiting message appears, so the folder can be inspected
  // while the import is blocked.
  while (std::fgets(line, sizeof line, p) != nullptr) {
    out += line;
    if (out.find("Waiting for another transfer to finish") != std::string::npos) break;
  }
  ASSERT_NE(out.find("Waiting for another transfer to finish"), std::string::npos) << out;
  // Waiting: nothing written, nothing removed.
  EXPECT_TRUE(fs::exists(leftover));
  // Only the leftover is in the folder while the import waits.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Message" / "FolderA"), fs::directory_iterator()), 1);
  ::close(lock);
  while (std::fgets(line, sizeof line, p) != nullptr) out += line;
  // Closing the descriptor released the lock, so the import ran on; the rest of its output was
  // read to the end before pclose.
  const int status = ::pclose(p);
  // Exit status 1 because BAD.DSS failed, though two recordings were imported.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << out;
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(dir / "Message" / "FolderA" / "DS0001.wav"));
  EXPECT_TRUE(fs::exists(dir / "Message" / "FolderA" / "DS0002.wav"));
  EXPECT_NE(out.find("Imported 2, already there 0, failed 1"), std::string::npos) << out;
  EXPECT_NE(out.find("Cannot import " + (dir / "drive" / "BAD.DSS").string()), std::string::npos) << out;
}

}  // namespace
