// Copy, move and delete of voice files with scripted answers: the replace
// question, cancels, hostile sources and destinations, a full or read-only
// destination, and moves across file systems.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>
#include <functional>

#include "dssmaker.h"
#include "fileoperation.h"
#include "messagestore.h"
#include "passthroughfiles.h"
#include "waveprobe.h"

namespace {

using vx::FileOperation;
using vx::FileOperationResult;
using vx::ReplaceAnswer;
using vx::ReplaceChoice;

// Answers from a script and records what was asked.
class ScriptedQuestions : public vx::FileOperationQuestions {
 public:
  std::deque<ReplaceAnswer> replaceAnswers;
  bool confirmDelete = true;
  bool continueAfterError = true;
  std::function<bool(int, int, std::int64_t, std::int64_t)> progress;
  QStringList asked;      // targets of the replace question
  QStringList confirmed;  // paths of the delete confirmation
  std::vector<std::pair<QString, int>> errors;

  ReplaceAnswer AskReplace(const QString& /*source*/, const QString& target) override {
    asked << target;
    if (replaceAnswers.empty()) return {ReplaceChoice::Cancel, false};
    const ReplaceAnswer answer = replaceAnswers.front();
    replaceAnswers.pop_front();
    return answer;
  }
  bool ConfirmDelete(const QStringList& paths) override {
    confirmed = paths;
    return confirmDelete;
  }
  bool Progress(int index, int count, std::int64_t done, std::int64_t size) override {
    return !progress || progress(index, count, done, size);
  }
  bool ReportError(const QString& path, int error) override {
    errors.emplace_back(path, error);
    return continueAfterError;
  }
};

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Names in `folder`, hidden ones too (a leftover temporary file shows).
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class FileOperationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = dir_.path() + QStringLiteral("/Message");
    store_.SetRoot(root_);
    ASSERT_TRUE(store_.CreateOnDisk());
    outside_ = dir_.path() + QStringLiteral("/Desktop");
    ASSERT_TRUE(QDir().mkpath(outside_));
    a_ = root_ + QStringLiteral("/FolderA");
    b_ = root_ + QStringLiteral("/FolderB");
  }

  QTemporaryDir dir_;
  QString root_, outside_, a_, b_;
  vx::MessageStore store_;
  ScriptedQuestions questions_;
};

// Copy and move with a file of the same name in the destination: the
// question is asked for every collision (or once with "for all") and its
// answer decides; nothing is ever overwritten without Replace.
TEST_F(FileOperationTest, ExistingNamesAreNeverOverwrittenWithoutTheQuestion) {
  const struct {
    const char* what;
    bool move;
    std::vector<ReplaceAnswer> answers;
    int asked;
    QByteArray one, two;       // FolderB/one.wav, FolderB/two.wav afterwards
    QStringList extra;         // other names in FolderB afterwards
    bool sourcesStay;          // both sources still in FolderA
    bool cancelled;
  } cases[] = {
      {"copy, skip each", false, {{ReplaceChoice::Skip, false}, {ReplaceChoice::Skip, false}}, 2, "old1", "old2", {}, true, false},
      {"copy, replace each", false, {{ReplaceChoice::Replace, false}, {ReplaceChoice::Replace, false}}, 2, "new1", "new2", {}, true, false},
      {"copy, replace for all", false, {{ReplaceChoice::Replace, true}}, 1, "new1", "new2", {}, true, false},
      {"copy, keep both for all", false, {{ReplaceChoice::KeepBoth, true}}, 1, "old1", "old2",
       {"one (2).wav", "two (2).wav"}, true, false},
      {"copy, cancel at the first", false, {{ReplaceChoice::Cancel, false}}, 1, "old1", "old2", {}, true, true},
      {"move, skip then replace", true, {{ReplaceChoice::Skip, false}, {ReplaceChoice::Replace, false}}, 2, "old1", "new2", {}, false, false},
      {"move, keep both", true, {{ReplaceChoice::KeepBoth, false}, {ReplaceChoice::KeepBoth, false}}, 2, "old1", "old2",
       {"one (2).wav", "two (2).wav"}, false, false},
      {"move, cancel", true, {}, 1, "old1", "old2", {}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : Entries(a_)) QFile::remove(a_ + QLatin1Char('/') + name);
    for (const QString& name : Entries(b_)) QFile::remove(b_ + QLatin1Char('/') + name);
    ASSERT_TRUE(Write(a_ + QStringLiteral("/one.wav"), "new1"));
    ASSERT_TRUE(Write(a_ + QStringLiteral("/two.wav"), "new2"));
    ASSERT_TRUE(Write(b_ + QStringLiteral("/one.wav"), "old1"));
    ASSERT_TRUE(Write(b_ + QStringLiteral("/two.wav"), "old2"));
    questions_ = ScriptedQuestions();
    questions_.replaceAnswers.assign(c.answers.begin(), c.answers.end());
    FileOperation operation(store_, questions_);
    const QStringList sources = {a_ + QStringLiteral("/one.wav"), a_ + QStringLiteral("/two.wav")};
    const FileOperationResult result = c.move ? operation.Move(sources, b_) : operation.Copy(sources, b_);
    EXPECT_EQ(questions_.asked.size(), c.asked);
    EXPECT_EQ(result.cancelled, c.cancelled);
    EXPECT_EQ(Read(b_ + QStringLiteral("/one.wav")), c.one);
    EXPECT_EQ(Read(b_ + QStringLiteral("/two.wav")), c.two);
    QStringList expected = QStringList{"one.wav", "two.wav"} + c.extra;
    expected.sort();
    EXPECT_EQ(Entries(b_), expected);
    if (c.sourcesStay) {
      EXPECT_EQ(Entries(a_), QStringList({"one.wav", "two.wav"}));
    } else if (c.move && !c.cancelled) {
      // A skipped file stays where it was; the others are gone from A.
      EXPECT_LE(Entries(a_).size(), 1);
    }
    if (!c.extra.isEmpty()) {
      EXPECT_EQ(Read(b_ + QStringLiteral("/one (2).wav")), "new1");
    }
  }
}

// A copy into the folder the file is in keeps both; a move there does nothing.
TEST_F(FileOperationTest, CopyOntoItselfKeepsBothAndMoveOntoItselfLeavesTheFile) {
  ASSERT_TRUE(Write(a_ + QStringLiteral("/x.wav"), "data"));
  FileOperation operation(store_, questions_);
  FileOperationResult result = operation.Copy({a_ + QStringLiteral("/x.wav")}, a_);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_TRUE(questions_.asked.isEmpty());
  EXPECT_EQ(Entries(a_), QStringList({"x (2).wav", "x.wav"}));
  EXPECT_EQ(Read(a_ + QStringLiteral("/x (2).wav")), "data");
  result = operation.Move({a_ + QStringLiteral("/x.wav")}, a_);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(Read(a_ + QStringLiteral("/x.wav")), "data");
}

// Links, FIFOs, folders, missing files and paths that climb out: none is
// followed, opened for reading or changed; the rest of the list goes on.
TEST_F(FileOperationTest, HostileSourcesAreRefusedAndTheRestIsCopied) {
  ASSERT_TRUE(Write(outside_ + QStringLiteral("/secret.wav"), "secret"));
  ASSERT_TRUE(Write(outside_ + QStringLiteral("/good.wav"), "good"));
  ASSERT_EQ(::symlink(QFile::encodeName(outside_ + QStringLiteral("/secret.wav")).constData(),
                      QFile::encodeName(outside_ + QStringLiteral("/link.wav")).constData()), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(outside_ + QStringLiteral("/fifo.wav")).constData(), 0644), 0);
  ASSERT_TRUE(QDir().mkpath(outside_ + QStringLiteral("/folder.wav")));
  const QStringList sources = {outside_ + QStringLiteral("/link.wav"), outside_ + QStringLiteral("/fifo.wav"),
                               outside_ + QStringLiteral("/folder.wav"), outside_ + QStringLiteral("/missing.wav"),
                               QStringLiteral("relative.wav"), outside_ + QStringLiteral("/good.wav")};
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    questions_ = ScriptedQuestions();
    FileOperation operation(store_, questions_);
    const FileOperationResult result = move ? operation.Move(sources, b_) : operation.Copy(sources, b_);
    EXPECT_EQ(result.done, 1);
    ASSERT_EQ(questions_.errors.size(), 5u);
    EXPECT_EQ(questions_.errors[0].second, ELOOP);
    EXPECT_EQ(questions_.errors[1].second, EINVAL);
    EXPECT_EQ(questions_.errors[2].second, EISDIR);
    EXPECT_EQ(questions_.errors[3].second, ENOENT);
    EXPECT_EQ(questions_.errors[4].second, EINVAL);
    EXPECT_EQ(Entries(b_), QStringList({"good.wav"}));
    EXPECT_EQ(Read(outside_ + QStringLiteral("/secret.wav")), "secret");
    QFile::remove(b_ + QStringLiteral("/good.wav"));
    if (move) {
      EXPECT_FALSE(QFileInfo::exists(outside_ + QStringLiteral("/good.wav")));
    }
    QFileInfo link(outside_ + QStringLiteral("/link.wav"));
    EXPECT_TRUE(link.isSymLink());
  }
}

// Only folders of the store take files: not a folder outside, not a link in
// the store that leads outside, not a path that climbs out with "..".
TEST_F(FileOperationTest, DestinationsOutsideTheStoreAreRefused) {
  ASSERT_TRUE(Write(a_ + QStringLiteral("/x.wav"), "x"));
  ASSERT_EQ(::symlink(QFile::encodeName(outside_).constData(), QFile::encodeName(b_ + QStringLiteral("/out")).constData()), 0);
  for (const QString& destination : {outside_, b_ + QStringLiteral("/out"), root_ + QStringLiteral("/../Desktop"),
                                     root_ + QStringLiteral("/FolderA/x.wav")}) {
    SCOPED_TRACE(destination.toStdString());
    questions_ = ScriptedQuestions();
    FileOperation operation(store_, questions_);
    const FileOperationResult copied = operation.Copy({a_ + QStringLiteral("/x.wav")}, destination);
    const FileOperationResult moved = operation.Move({a_ + QStringLiteral("/x.wav")}, destination);
    EXPECT_EQ(copied.firstError, EPERM);
    EXPECT_EQ(moved.firstError, EPERM);
    EXPECT_TRUE(Entries(outside_).isEmpty());
    EXPECT_EQ(Read(a_ + QStringLiteral("/x.wav")), "x");
  }
}

// A cancel in the middle of a copy leaves neither the file nor a temporary.
TEST_F(FileOperationTest, CancelInTheMiddleOfACopyLeavesNoPartOfTheFile) {
  const QByteArray big(static_cast<int>(FileOperation::kChunkSize * 3 + 17), 'v');
  ASSERT_TRUE(Write(outside_ + QStringLiteral("/first.wav"), "first"));
  ASSERT_TRUE(Write(outside_ + QStringLiteral("/big.wav"), big));
  questions_.progress = [](int index, int, std::int64_t done, std::int64_t) {
    return !(index == 1 && done >= FileOperation::kChunkSize);
  };
  FileOperation operation(store_, questions_);
  const QStringList sources = {outside_ + QStringLiteral("/first.wav"), outside_ + QStringLiteral("/big.wav")};
  const FileOperationResult result = operation.Copy(sources, a_);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.done, 1);
  EXPECT_EQ(Entries(a_), QStringList({"first.wav"}));
  EXPECT_EQ(Read(outside_ + QStringLiteral("/big.wav")), big);
}

// Runs `body` in a child process and returns its exit status (limits and
// user changes stay in the child).
int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A destination that fills up: the copy fails, no file and no temporary is
// left, and a move keeps its source.
TEST_F(FileOperationTest, AFullDestinationLeavesNoFileAndKeepsTheSource) {
  const QByteArray big(static_cast<int>(FileOperation::kChunkSize * 2), 'f');
  ASSERT_TRUE(Write(a_ + QStringLiteral("/big.wav"), big));
  // The file size limit makes every write beyond 100 KB fail as on a full disk.
  const int status = InChild([this] {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {100 * 1024, 100 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    ScriptedQuestions questions;
    FileOperation operation(store_, questions);
    const FileOperationResult copied = operation.Copy({a_ + QStringLiteral("/big.wav")}, b_);
    if (copied.firstError != EFBIG) return 11;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Entries(b_).isEmpty());
  EXPECT_EQ(Read(a_ + QStringLiteral("/big.wav")), big);
}

// A folder the user may not write to: nothing is made, nothing is lost.
TEST_F(FileOperationTest, AReadOnlyDestinationLeavesEverythingAsItWas) {
  ASSERT_TRUE(Write(outside_ + QStringLiteral("/x.wav"), "x"));
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The test folders must be reachable for that user; B is read-only.
  for (const QString& path : {dir_.path(), root_, outside_, a_}) ::chmod(QFile::encodeName(path).constData(), 0777);
  ::chmod(QFile::encodeName(outside_ + QStringLiteral("/x.wav")).constData(), 0666);
  ::chmod(QFile::encodeName(b_).constData(), 0555);
  const int status = InChild([this, nobody] {
    if (::geteuid() == 0 && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) return 10;
    ScriptedQuestions questions;
    FileOperation operation(store_, questions);
    if (operation.Copy({outside_ + QStringLiteral("/x.wav")}, b_).firstError != EACCES) return 11;
    if (operation.Move({outside_ + QStringLiteral("/x.wav")}, b_).firstError != EACCES) return 12;
    return 0;
  });
  ::chmod(QFile::encodeName(b_).constData(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Entries(b_).isEmpty());
  EXPECT_EQ(Read(outside_ + QStringLiteral("/x.wav")), "x");
}

// From another file system (the shared-memory file system): the file arrives
// whole with its time, and only then does the source go.
TEST_F(FileOperationTest, AMoveAcrossFileSystemsCopiesCompletelyThenRemovesTheSource) {
  QTemporaryDir other(QStringLiteral("/dev/shm/vxmove-XXXXXX"));
  struct stat here {}, there {};
  if (!other.isValid() || ::stat(QFile::encodeName(root_).constData(), &here) != 0 ||
      ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  QByteArray data(static_cast<int>(FileOperation::kChunkSize * 2 + 5), '\0');
  for (int i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  const QString source = other.path() + QStringLiteral("/far.wav");
  ASSERT_TRUE(Write(source, data));
  const QDateTime modified = QFileInfo(source).lastModified();
  FileOperation operation(store_, questions_);
  const FileOperationResult result = operation.Move({source}, a_);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(Read(a_ + QStringLiteral("/far.wav")), data);
  EXPECT_EQ(QFileInfo(a_ + QStringLiteral("/far.wav")).lastModified(), modified);
  EXPECT_FALSE(QFileInfo::exists(source));
  EXPECT_EQ(Entries(a_), QStringList({"far.wav"}));
}

// The store's file operations with a rename that finds another file system
// and a copy that can be made to fail; everything else as on the disk.
class FaultyFiles final : public vx::testing::PassThroughFiles {
 public:
  int renameError = EXDEV;  // what a rename reports (0: the real rename)
  int copyError = 0;        // what a copy reports (0: the real copy)
  int removeError = 0;      // what removing a file reports (0: the real removal)
  int copies = 0;

  int RenameNoReplace(const QString& from, const QString& to) override {
    return renameError != 0 ? renameError : Real().RenameNoReplace(from, to);
  }
  int RemoveFile(const QString& path) override { return removeError != 0 ? removeError : Real().RemoveFile(path); }
  int RenameReplacing(const QString& from, const QString& to) override {
    return renameError != 0 ? renameError : Real().RenameReplacing(from, to);
  }
  int CopyThroughTemporary(const QString& source, const QString& folder, const QString& name, bool replace,
                           const vx::CopyProgress& progress, vx::FileIdentity* copied) override {
    ++copies;
    if (copyError != 0) return copyError;
    return Real().CopyThroughTemporary(source, folder, name, replace, progress, copied);
  }
};

// A move whose rename meets another file system goes by a copy: the source
// goes only after the copy succeeded; a copy that fails keeps every source
// and reports each file, and the other files are still handled.
TEST_F(FileOperationTest, AMoveByCopyRemovesTheSourceOnlyAfterTheCopySucceeded) {
  const struct {
    const char* what;
    bool move;
    int copyError;
    bool sourcesStay;
    QStringList arrived;  // names in B afterwards
  } cases[] = {
      {"move, the copy works", true, 0, false, {"one.wav", "two.wav"}},
      {"move, the disk is full", true, ENOSPC, true, {}},
      {"copy, a read error", false, EIO, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : Entries(a_)) QFile::remove(a_ + QLatin1Char('/') + name);
    for (const QString& name : Entries(b_)) QFile::remove(b_ + QLatin1Char('/') + name);
    ASSERT_TRUE(Write(a_ + QStringLiteral("/one.wav"), "one"));
    ASSERT_TRUE(Write(a_ + QStringLiteral("/two.wav"), "two"));
    FaultyFiles files;
    files.copyError = c.copyError;
    const vx::MessageStore store(root_, files);
    ScriptedQuestions questions;
    FileOperation operation(store, questions);
    const QStringList sources = {a_ + QStringLiteral("/one.wav"), a_ + QStringLiteral("/two.wav")};
    const FileOperationResult result = c.move ? operation.Move(sources, b_) : operation.Copy(sources, b_);
    EXPECT_EQ(files.copies, 2);
    EXPECT_EQ(result.firstError, c.copyError);
    EXPECT_EQ(result.done, c.copyError == 0 ? 2 : 0);
    EXPECT_FALSE(result.cancelled);
    std::vector<std::pair<QString, int>> expectedErrors;
    if (c.copyError != 0) expectedErrors = {{sources[0], c.copyError}, {sources[1], c.copyError}};
    EXPECT_EQ(questions.errors, expectedErrors);
    EXPECT_EQ(Entries(b_), c.arrived);
    EXPECT_EQ(Read(a_ + QStringLiteral("/one.wav")), c.sourcesStay ? QByteArray("one") : QByteArray("<missing>"));
    EXPECT_EQ(Read(a_ + QStringLiteral("/two.wav")), c.sourcesStay ? QByteArray("two") : QByteArray("<missing>"));
    if (c.copyError == 0) {
      EXPECT_EQ(Read(b_ + QStringLiteral("/two.wav")), "two");
    }
  }
}

// A move by copy whose source cannot be removed afterwards (a read-only
// folder, a pulled card) keeps both files and reports the source: nothing is
// lost, and the user is told the move did not complete.
TEST_F(FileOperationTest, AMoveWhoseSourceCannotBeRemovedKeepsBothAndSaysSo) {
  ASSERT_TRUE(Write(a_ + QStringLiteral("/one.wav"), "one"));
  FaultyFiles files;
  files.removeError = EROFS;
  const vx::MessageStore store(root_, files);
  ScriptedQuestions questions;
  FileOperation operation(store, questions);
  const QString source = a_ + QStringLiteral("/one.wav");
  const FileOperationResult result = operation.Move({source}, b_);
  EXPECT_EQ(result.firstError, EROFS);
  EXPECT_EQ(result.done, 0);
  const std::vector<std::pair<QString, int>> expectedErrors = {{source, EROFS}};
  EXPECT_EQ(questions.errors, expectedErrors);
  EXPECT_EQ(Read(source), "one");
  EXPECT_EQ(Read(b_ + QStringLiteral("/one.wav")), "one");
}

// Delete asks first; No keeps all. Yes deletes files and links (as links);
// folders and anything outside the store stay.
TEST_F(FileOperationTest, DeleteAsksFirstAndRemovesOnlyFilesAndLinksInTheStore) {
  ASSERT_TRUE(Write(a_ + QStringLiteral("/x.wav"), "x"));
  ASSERT_TRUE(Write(outside_ + QStringLiteral("/keep.wav"), "keep"));
  ASSERT_EQ(::symlink(QFile::encodeName(outside_ + QStringLiteral("/keep.wav")).constData(),
                      QFile::encodeName(a_ + QStringLiteral("/link.wav")).constData()), 0);
  ASSERT_TRUE(QDir().mkpath(a_ + QStringLiteral("/Sub.wav")));
  const QStringList paths = {a_ + QStringLiteral("/x.wav"), a_ + QStringLiteral("/link.wav"),
                             a_ + QStringLiteral("/Sub.wav"), outside_ + QStringLiteral("/keep.wav"),
                             root_ + QStringLiteral("/FolderA/../../Desktop/keep.wav")};
  questions_.confirmDelete = false;
  FileOperation operation(store_, questions_);
  FileOperationResult result = operation.Delete(paths);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(questions_.confirmed.size(), 5);
  EXPECT_EQ(Entries(a_).size(), 3);

  questions_.confirmDelete = true;
  result = operation.Delete(paths);
  EXPECT_EQ(result.done, 2);
  EXPECT_EQ(Entries(a_), QStringList({"Sub.wav"}));
  EXPECT_EQ(Read(outside_ + QStringLiteral("/keep.wav")), "keep");
  ASSERT_EQ(questions_.errors.size(), 3u);
  EXPECT_EQ(questions_.errors[0].second, EISDIR);
  EXPECT_EQ(questions_.errors[1].second, EPERM);
  EXPECT_EQ(questions_.errors[2].second, EPERM);
}

}  // namespace

namespace {

QByteArray DssBytes(const vx::testing::DssRecipe& recipe, std::size_t frames, std::uint32_t seed) {
  const std::vector<std::uint8_t> b = vx::testing::MakeDss(recipe, vx::testing::MakeSpFrames(frames, seed));
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

}  // namespace

// A .dss dropped or pasted from outside the store is converted into a voice
// file (NAME.wav, or the first free NAME_N.wav; never a question, never an
// overwrite) instead of being copied as it is; the .dss stays where it was,
// for a move too. A recording the folder holds already counts as skipped; a
// damaged one is reported and leaves nothing behind.
TEST_F(FileOperationTest, DssFromOutsideIsConvertedIntoAVoiceFile) {
  vx::testing::DssRecipe recipe;
  const QString memo = outside_ + QStringLiteral("/memo.dss");
  const QString taken = outside_ + QStringLiteral("/taken.dss");
  const QString cut = outside_ + QStringLiteral("/cut.dss");
  ASSERT_TRUE(Write(memo, DssBytes(recipe, 120, 1)));
  recipe.start[4] = 40;
  ASSERT_TRUE(Write(taken, DssBytes(recipe, 90, 2)));
  ASSERT_TRUE(Write(cut, DssBytes(recipe, 300, 3).left(1024 + 512 * 3 + 100)));
  ASSERT_TRUE(Write(a_ + QStringLiteral("/taken.wav"), "someone else's"));

  FileOperation operation(store_, questions_);
  FileOperationResult result = operation.Copy({memo, taken, cut}, a_);
  EXPECT_EQ(result.done, 2);
  EXPECT_EQ(result.created, QStringList({a_ + QStringLiteral("/memo.wav"), a_ + QStringLiteral("/taken_1.wav")}));
  EXPECT_TRUE(questions_.asked.isEmpty());
  ASSERT_EQ(questions_.errors.size(), 1u);
  EXPECT_EQ(questions_.errors[0].first, cut);
  EXPECT_EQ(Entries(a_), QStringList({"memo.wav", "taken.wav", "taken_1.wav"}));
  EXPECT_EQ(Read(a_ + QStringLiteral("/taken.wav")), "someone else's");
  const vx::WaveSummary s = vx::ReadWaveSummary(std::filesystem::path((a_ + QStringLiteral("/memo.wav")).toStdString()));
  ASSERT_TRUE(s.hasRecordingInfo);
  EXPECT_EQ(s.recordingInfo.quality, 0);
  EXPECT_EQ(s.format.samplesPerSecond, 11025u);

  // Again, as a cut-and-paste: nothing new, nothing gone.
  questions_.errors.clear();
  result = operation.Move({memo, taken}, a_);
  EXPECT_EQ(result.done, 0);
  EXPECT_EQ(result.skipped, 2);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(Entries(a_), QStringList({"memo.wav", "taken.wav", "taken_1.wav"}));
  EXPECT_EQ(Entries(outside_), QStringList({"cut.dss", "memo.dss", "taken.dss"}));

  // Inside the store a .dss is a file like any other: copied as it is.
  ASSERT_TRUE(Write(b_ + QStringLiteral("/kept.dss"), DssBytes(recipe, 20, 4)));
  result = operation.Copy({b_ + QStringLiteral("/kept.dss")}, a_);
  EXPECT_EQ(result.done, 1);
  EXPECT_EQ(Read(a_ + QStringLiteral("/kept.dss")), Read(b_ + QStringLiteral("/kept.dss")));
}
