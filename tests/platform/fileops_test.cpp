// Renaming without replacing: with the kernel's no-replace rename and with the
// way taken on file systems that lack it.
#include <fcntl.h>
#include <gtest/gtest.h>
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

struct Way {
  const char* name;
  Rename rename;
};

const Way kWays[] = {
    {"kernel", [](const char* from, const char* to) { return vx::RenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to); }},
    {"fallback",
     [](const char* from, const char* to) { return vx::RenameNoReplaceFallbackAt(AT_FDCWD, from, AT_FDCWD, to); }},
};

class RenameNoReplaceTest : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString At(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  int Rename(const char* from, const char* to) const {
    return GetParam().rename(QFile::encodeName(At(from)).constData(), QFile::encodeName(At(to)).constData());
  }
  bool Write(const char* name, const QByteArray& bytes) const {
    QFile file(At(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }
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

TEST_P(RenameNoReplaceTest, NothingThereInAnyFormIsReplaced) {
  ASSERT_TRUE(Write("a.wav", "one"));
  ASSERT_TRUE(Write("file.wav", "two"));
  ASSERT_TRUE(QDir().mkpath(At("folder")));
  ASSERT_TRUE(QFile::link(At("nowhere"), At("dangling.wav")));
  for (const char* taken : {"file.wav", "folder", "dangling.wav"}) {
    SCOPED_TRACE(taken);
    EXPECT_EQ(Rename("a.wav", taken), EEXIST);
    EXPECT_EQ(Read("a.wav"), "one");
  }
  EXPECT_EQ(Read("file.wav"), "two");
  EXPECT_EQ(vx::SystemFileOperations().TypeOf(At("folder")), vx::EntryType::Folder);
  EXPECT_EQ(vx::SystemFileOperations().TypeOf(At("dangling.wav")), vx::EntryType::Link);
}

TEST_P(RenameNoReplaceTest, AFolderMovesWithItsContentsAndNeverOntoAnother) {
  ASSERT_TRUE(QDir().mkpath(At("memos/old")));
  ASSERT_TRUE(Write("memos/old/a.wav", "one"));
  ASSERT_TRUE(QDir().mkpath(At("empty")));
  EXPECT_EQ(Rename("memos", "empty"), EEXIST) << "an empty folder is a folder too";
  EXPECT_EQ(Read("memos/old/a.wav"), "one");
  EXPECT_EQ(Rename("memos", "renamed"), 0);
  EXPECT_EQ(Read("renamed/old/a.wav"), "one");
  EXPECT_EQ(vx::SystemFileOperations().TypeOf(At("memos")), vx::EntryType::Missing);
}

TEST_P(RenameNoReplaceTest, ALinkIsRenamedNotItsTarget) {
  ASSERT_TRUE(Write("target.wav", "one"));
  ASSERT_TRUE(QFile::link(At("target.wav"), At("link.wav")));
  EXPECT_EQ(Rename("link.wav", "moved.wav"), 0);
  EXPECT_EQ(vx::SystemFileOperations().TypeOf(At("moved.wav")), vx::EntryType::Link);
  EXPECT_EQ(vx::SystemFileOperations().TypeOf(At("link.wav")), vx::EntryType::Missing);
  EXPECT_EQ(Read("target.wav"), "one");
}

TEST_P(RenameNoReplaceTest, AMissingSourceIsReported) {
  EXPECT_EQ(Rename("gone.wav", "b.wav"), ENOENT);
  EXPECT_FALSE(vx::EntryExists(At("b.wav")));
}

INSTANTIATE_TEST_SUITE_P(BothWays, RenameNoReplaceTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& way) { return std::string(way.param.name); });

}  // namespace
