// The folder tree's rules without a view: the operations each kind of folder
// allows, the names a new or renamed folder may take, and what a drop on a
// folder does.
#include <gtest/gtest.h>

#include "folderrules.h"
#include "stringids.h"

namespace {

namespace f = vx::folders;
using Kind = vx::StoreFolderKind;

// Each row gives a kind of folder and whether a folder may be created in it, and whether it may be
// renamed or deleted. In this table only user folders allow all three, date folders allow only
// deletion, and the top item allows none.
TEST(FolderRules, OperationsByKindOfFolder) {
  const struct {
    Kind kind;
    bool create, rename, remove;
  } cases[] = {
      {Kind::Top, false, false, false},       {Kind::Tray, true, false, false},
      {Kind::Recording, true, true, false},   {Kind::FolderA, true, true, false},
      {Kind::FolderB, true, true, false},     {Kind::Schedule, false, true, false},
      {Kind::DateFolder, false, false, true}, {Kind::UserFolder, true, true, true},
  };
  for (const auto& c : cases) {
    // The kind's integer value is shown with any failure so that it names the row.
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(f::CanCreateFolderIn(c.kind), c.create);
    EXPECT_EQ(f::CanRenameFolder(c.kind), c.rename);
    EXPECT_EQ(f::CanDeleteFolder(c.kind), c.remove);
  }
}

// The rows fix the order of the checks. An empty name is refused first. "Rec" is refused as
// reserved even though it also exists. For a new folder, "a*b" gets the exists refusal before its
// bad character is reported. A rename never learns whether the name exists, so "a*b" is refused
// only for its '*'. For "x|y:z" the argument is ':', not '|'.
TEST(FolderRules, NamesOfNewAndRenamedFoldersInTheOrderTheyAreChecked) {
  const f::ReservedNames reserved{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("S"),
                                  QStringLiteral("Rec")};
  const struct {
    const char* name;
    bool exists;
    int newRefusal;
    const char* newArgument;
    int renameRefusal;
    const char* renameArgument;
  } cases[] = {
      {"", false, vx::ids::IDS_FOLDER_NAME_EMPTY, "", vx::ids::IDS_FOLDER_NAME_EMPTY, ""},
      {"Rec", true, vx::ids::IDS_RESERVED_FOLDER_NAME, "", vx::ids::IDS_RESERVED_FOLDER_NAME, ""},
      {"rec", false, 0, "", 0, ""},  // reserved names match exactly
      {"Notes", true, vx::ids::IDS_FOLDER_NAME_EXISTS, "", 0, ""},
      {"a*b", true, vx::ids::IDS_FOLDER_NAME_EXISTS, "", vx::ids::IDS_FOLDER_NAME_BAD_CHAR, "*"},
      {"x|y:z", false, vx::ids::IDS_FOLDER_NAME_BAD_CHAR, ":", vx::ids::IDS_FOLDER_NAME_BAD_CHAR, ":"},
      {"a/b", false, vx::ids::IDS_FOLDER_NAME_BAD_CHAR, "/", vx::ids::IDS_FOLDER_NAME_BAD_CHAR, "/"},
      // A new folder's name may not hold ';', a typed label may.
      {"v1;v2", false, vx::ids::IDS_FOLDER_NAME_BAD_CHAR, ";", 0, ""},
      {"Notes 2026", false, 0, "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    // Only the new-folder check takes the exists flag, so an existing "Notes" is refused when
    // created but not when renamed.
    const f::NameRefusal created = f::NewFolderNameRefusal(name, reserved, c.exists);
    EXPECT_EQ(created.stringId, c.newRefusal);
    EXPECT_EQ(created.argument, QString::fromUtf8(c.newArgument));
    // A refusal converts to true exactly when its string id is nonzero, and an id of 0 comes with
    // an empty argument.
    EXPECT_EQ(static_cast<bool>(created), c.newRefusal != 0);
    const f::NameRefusal renamed = f::RenameRefusal(name, reserved);
    EXPECT_EQ(renamed.stringId, c.renameRefusal);
    EXPECT_EQ(renamed.argument, QString::fromUtf8(c.renameArgument));
  }
}

TEST(FolderRules, DropEffectsByFolderWhatIsDraggedAndTheControlKey) {
  // These are the two dragged recorder-folder sources. In the rows below, the first pairs with
  // folder A and the second with the schedule.
  const QString recorderA = QStringLiteral("QL7300A1/DSS_FLDA");
  const QString recorderS = QStringLiteral("QL7300A1/DSS_FLDC");
  const struct {
    const char* what;
    Kind kind;
    QString recorderSource;
    bool hasFiles;
    bool ctrl;
    Qt::DropAction effect;
  } cases[] = {
      {"files on the top item", Kind::Top, QString(), true, false, Qt::IgnoreAction},
      {"files on the tray", Kind::Tray, QString(), true, false, Qt::IgnoreAction},
      {"files on a folder move", Kind::UserFolder, QString(), true, false, Qt::MoveAction},
      {"files with Ctrl copy", Kind::Recording, QString(), true, true, Qt::CopyAction},
      {"nothing the tree takes", Kind::FolderA, QString(), false, false, Qt::IgnoreAction},
      {"recorder folder A on folder A copies", Kind::FolderA, recorderA, false, false, Qt::CopyAction},
      {"recorder folder A with Ctrl moves", Kind::FolderA, recorderA, false, true, Qt::MoveAction},
      {"recorder folder A on folder B", Kind::FolderB, recorderA, false, false, Qt::IgnoreAction},
      {"the schedule folder on the schedule", Kind::Schedule, recorderS, false, false, Qt::CopyAction},
      {"a recorder folder on a user folder", Kind::UserFolder, recorderA, true, false, Qt::IgnoreAction},
      {"a recorder folder on the tray", Kind::Tray, recorderA, false, false, Qt::IgnoreAction},
  };
  for (const auto& c : cases) {
    // With files, Ctrl turns a move into a copy. With a recorder folder, Ctrl turns a copy into a
    // move. A recorder source on a user folder is ignored even though files are present too.
    EXPECT_EQ(f::DropEffectOn(c.kind, c.recorderSource, c.hasFiles, c.ctrl ? Qt::ControlModifier : Qt::NoModifier),
              c.effect)
        << c.what;
  }
  // Only paths ending in .wav or .dss are kept, in any case and in their given order. A bare "wav"
  // name, .mp3 and ".wav.txt" are dropped, so only the last suffix counts.
  EXPECT_EQ(f::AcceptedDropFiles({QStringLiteral("/a/one.wav"), QStringLiteral("/a/two.WAV"),
                                  QStringLiteral("/a/three.dss"), QStringLiteral("/a/four.Dss"),
                                  QStringLiteral("/a/wav"), QStringLiteral("/a/five.mp3"), QStringLiteral("/a/x.wav.txt")}),
            QStringList({QStringLiteral("/a/one.wav"), QStringLiteral("/a/two.WAV"), QStringLiteral("/a/three.dss"),
                         QStringLiteral("/a/four.Dss")}));
  // The folder must match whole path components: "/storehouse" is not under "/store", and an empty
  // folder contains nothing.
  EXPECT_TRUE(f::IsUnderFolder(QStringLiteral("/store/A/x.wav"), QStringLiteral("/store")));
  EXPECT_FALSE(f::IsUnderFolder(QStringLiteral("/storehouse/x.wav"), QStringLiteral("/store")));
  EXPECT_FALSE(f::IsUnderFolder(QStringLiteral("/x.wav"), QString()));
}

}  // namespace
