// Renaming without replacing: with the kernel's no-replace rename and with the
// way taken on file systems that lack it. Copying through a hidden temporary
// file: the copy takes its name only when complete, and a failure or a cancel
// leaves no part of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <string>

#include "fileops.h"

namespace {

using Rename = std::function<int(const char* from, const char* to)>;

// Names one rename implementation. The name becomes the suffix of each test name through the
// generator passed to INSTANTIATE_TEST_SUITE_P.
struct Way {
  const char* name;
  Rename rename;
};

// Both entries pass AT_FDCWD for both directory descriptors. The paths that At builds are
// absolute, so every test runs the same way against either implementation.
const Way kWays[] = {
    {"kernel", [](const char* from, const char* to) { return vx::RenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to); }},
    {"fallback",
     [](const char* from, const char* to) { return vx::RenameNoReplaceFallbackAt(AT_FDCWD, from, AT_FDCWD, to); }},
};

// Every test gets a fresh temporary folder, which is removed along with the fixture, so names such
// as a.wav never clash between tests or between the two ways.
class RenameNoReplaceTest : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString At(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  // Returns the implementation's result as is: 0 on success, otherwise an errno value such as
  // EEXIST or ENOENT, not -1. The encoded temporaries live until the end of the full expression,
  // so the constData pointers stay valid during the call.
  int Rename(const char* from, const char* to) const {
    return GetParam().rename(QFile::encodeName(At(from)).constData(), QFile::encodeName(At(to)).constData());
  }
  bool Write(const char* name, const QByteArray& bytes) const {
    QFile file(At(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }
  // Returns "<missing>" when the file cannot be opened, so a vanished file compares unequal to any
  // real contents.
  QByteArray Read(const char* name) const {
    QFile file(At(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir dir_;
};

TEST_P(RenameNoReplaceTest, AFileTakesAFreeName) {
  ASSERT_TRUE(Write("a.wav", "one"));
  EXPECT_EQ(Rename("a.wav", "b.wav"), 0);
  EXPECT_EQ(vx::SystemFileOperations().TypeOf(At("a.wav")), vx::EntryType::Missing);
  EXPECT_EQ(Read("b.wav"), "one");
}

// Three kinds of occupied name: a file, a folder and a link whose target never exists. Each must
// block the rename, and a.wav must stay where it is.
TEST_P(RenameNoReplaceTest, NothingThereInAnyFormIsReplaced) {
  ASSERT_TRUE(Write("a.wav", "one"));
  ASSERT_TRUE(Write("file.wav", "two"));
  ASSERT_TRUE(QDir().mkpath(At("folder")));
  // Makes dangling.wav a symbolic link to a name that is never created. Its own name is taken even
  // though nothing stands behind it.
  ASSERT_TRUE(QFile::link(At("nowhere"), At("dangling.wav")));
  for (const char* taken : {"file.wav", "folder", "dangling.wav"}) {
    SCOPED_TRACE(taken);
    EXPECT_EQ(Rename("a.wav", taken), EEXIST);
    EXPECT_EQ(Read("a.wav"), "one");
  }
  EXPECT_EQ(Read("file.wav"), "two");
  EXPECT_EQ(vx::SystemFileOperations().TypeOf(At("folder")), vx::EntryType::Folder);
  // TypeOf reports Link here, so it examines the entry itself and does not follow the link.
  EXPECT_EQ(vx::SystemFileOperations().TypeOf(At("dangling.wav")), vx::EntryType::Link);
}

TEST_P(RenameNoReplaceTest, AFolderMovesWithItsContentsAndNeverOntoAnother) {
  ASSERT_TRUE(QDir().mkpath(At("memos/old")));
  ASSERT_TRUE(Write("memos/old/a.wav", "one"));
  ASSERT_TRUE(QDir().mkpath(At("empty")));
  // A plain POSIX rename may replace an empty folder with a folder. This rename must refuse and
  // leave memos untouched.
  EXPECT_EQ(Rename("memos", "empty"), EEXIST) << "an empty folder is a folder too";
  EXPECT_EQ(Read("memos/old/a.wav"), "one");
  EXPECT_EQ(Rename("memos", "renamed"), 0);
  EXPECT_EQ(Read("renamed/old/a.wav"), "one");
  EXPECT_EQ(vx::SystemFileOperations().TypeOf(At("memos")), vx::EntryType::Missing);
}

// Renaming must move the link entry. The target file keeps its name and its contents.
TEST_P(RenameNoReplaceTest, ALinkIsRenamedNotItsTarget) {
  ASSERT_TRUE(Write("target.wav", "one"));
  ASSERT_TRUE(QFile::link(At("target.wav"), At("link.wav")));
  EXPECT_EQ(Rename("link.wav", "moved.wav"), 0);
  EXPECT_EQ(vx::SystemFileOperations().TypeOf(At("moved.wav")), vx::EntryType::Link);
  EXPECT_EQ(vx::SystemFileOperations().TypeOf(At("link.wav")), vx::EntryType::Missing);
  EXPECT_EQ(Read("target.wav"), "one");
}

// A failed rename creates nothing at the destination.
TEST_P(RenameNoReplaceTest, AMissingSourceIsReported) {
  EXPECT_EQ(Rename("gone.wav", "b.wav"), ENOENT);
  EXPECT_FALSE(vx::EntryExists(At("b.wav")));
}

INSTANTIATE_TEST_SUITE_P(BothWays, RenameNoReplaceTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& way) { return std::string(way.param.name); });

// Every way a copy can end: the destination folder holds the complete copy
// under its name, or what it held before and nothing more (no temporary file).
TEST(CopyThroughTemporaryTest, ACopyIsCompleteUnderItsNameOrLeavesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString from = dir.filePath(QStringLiteral("from"));
  const QString to = dir.filePath(QStringLiteral("to"));
  ASSERT_TRUE(QDir().mkpath(from));
  ASSERT_TRUE(QDir().mkpath(to));
  // Two full chunks plus a 3-byte remainder make three pieces, which the progress count checked
  // below depends on.
  QByteArray data(static_cast<int>(vx::kCopyChunkSize * 2 + 3), '\0');
  // Multiplying the index by 13 varies the bytes by position, so a chunk written at the wrong
  // offset or written twice changes the result.
  for (int i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13);
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
  };
  const auto read = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  };
  const QString source = from + QStringLiteral("/rec.wav");
  ASSERT_TRUE(write(source, data));
  // The mode 0640 is checked on the copy after every successful case.
  ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0640), 0);
  ASSERT_TRUE(QFile::link(source, from + QStringLiteral("/link.wav")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(from + QStringLiteral("/pipe.wav")).constData(), 0600), 0);

  // With stopAtCall 2 the second progress call cancels partway through. With 4 the final call
  // cancels, after every byte is written; the existing "old" then survives, so the replacement
  // happens only after that answer.
  const struct {
    const char* what;
    const char* source;
    const char* folder;
    bool existing;     // "rec.wav" with "old" in the folder before
    bool replace;
    int stopAtCall;    // the progress call that answers false (0: none)
    int error;
    QByteArray after;  // "rec.wav" in the folder afterwards
  } cases[] = {
      {"a free name", "rec.wav", "to", false, false, 0, 0, data},
      {"a taken name", "rec.wav", "to", true, false, 0, EEXIST, "old"},
      {"a taken name, replaced", "rec.wav", "to", true, true, 0, 0, data},
      {"cancelled in the middle", "rec.wav", "to", false, false, 2, ECANCELED, "<missing>"},
      {"cancelled at the end", "rec.wav", "to", true, true, 4, ECANCELED, "old"},
      {"a link as source", "link.wav", "to", false, false, 0, ELOOP, "<missing>"},
      {"a FIFO as source", "pipe.wav", "to", false, false, 0, EINVAL, "<missing>"},
      {"a missing source", "gone.wav", "to", false, false, 0, ENOENT, "<missing>"},
      {"a missing folder", "rec.wav", "nowhere", false, false, 0, ENOENT, "<missing>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The destination folder is rebuilt empty before every case, so each case sees only the "old"
    // file it asks for, if any.
    QDir(to).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(to));
    if (c.existing) {
      ASSERT_TRUE(write(to + QStringLiteral("/rec.wav"), "old"));
    }
    int calls = 0;
    std::int64_t lastDone = -1;
    // Checks that size is always the full length and that done never decreases. The callback
    // returns false only when the call count reaches stopAtCall; with 0, the pre-incremented count
    // never matches, so that case never cancels.
    const vx::CopyProgress progress = [&](std::int64_t done, std::int64_t size) {
      EXPECT_EQ(size, data.size());
      EXPECT_GE(done, lastDone);
      lastDone = done;
      return ++calls != c.stopAtCall;
    };
    vx::FileIdentity copied;
    const QString sourcePath = from + QLatin1Char('/') + QLatin1String(c.source);
    const QString folder = dir.filePath(QLatin1String(c.folder));
    EXPECT_EQ(vx::SystemFileOperations().CopyThroughTemporary(sourcePath, folder, QStringLiteral("rec.wav"), c.replace,
                                                              progress, &copied),
              c.error);
    EXPECT_EQ(read(to + QStringLiteral("/rec.wav")), c.after);
    // Hidden and System entries are listed too, so a leftover hidden temporary file or a special
    // file would make the comparison fail.
    const QStringList entries = QDir(to).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(entries, c.after == "<missing>" ? QStringList() : QStringList{QStringLiteral("rec.wav")});
    if (c.error == 0) {
      // Three pieces and the end: four calls, the last with every byte done.
      EXPECT_EQ(calls, 4);
      EXPECT_EQ(lastDone, data.size());
      // value() requires IdentityOf to succeed; the reported identity of the copy must equal what
      // it returns for the source.
      EXPECT_EQ(copied, vx::SystemFileOperations().IdentityOf(source, false).value());
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(to + QStringLiteral("/rec.wav")).constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
  }
  // After every case, including the cancelled and failed ones, the source still holds its original
  // bytes.
  EXPECT_EQ(read(source), data);
}

}  // namespace
