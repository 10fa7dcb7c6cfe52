// The recorder table without the tree: which entry a recorder found present
// takes and which it replaces, which entry the commands act on, and the
// recorder paths of folders and transfers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordertable.h"

namespace {

// Id starts from a zero-filled Identifier and copies characters until the text ends or every byte
// is used, so a text as long as the identifier fills it completely and leaves no closing zero.
RecorderTable::Identifier Id(const char* text) {
  RecorderTable::Identifier id{};
  for (std::size_t i = 0; i < id.size() && text[i] != '\0'; ++i) id[i] = text[i];
  return id;
}

// Recorders walks every one of the kSize entries and returns, in rising order, the indexes that
// IsRecorder reports as holding a recorder.
std::vector<int> Recorders(const RecorderTable& table) {
  std::vector<int> indexes;
  for (int i = 0; i < RecorderTable::kSize; ++i) {
    if (table.IsRecorder(i)) indexes.push_back(i);
  }
  return indexes;
}

// Each case starts from a cleared table, fills the listed entries with "OLD" plus their index and
// presents one identifier. For example, with entries 3 and 7 filled, presenting "QL7300A3" reports
// both as removed and puts the new recorder in entry 0, the first free entry.
TEST(RecorderTablePresence, ARecorderKeepsItsEntryAndAnotherOneReplacesEveryRecorder) {
  RecorderTable table;
  const struct {
    const char* what;
    std::vector<int> filledBefore;  // entries holding "OLD" + index before the arrival
    const char* present;
    bool added;
    int index;
    std::vector<int> removed;
  } cases[] = {
      {"the first recorder takes entry 0", {}, "QL7300A1", true, 0, {}},
      {"a recorder shown already changes nothing", {0}, "OLD0", false, -1, {}},
      {"the same recorder in a later entry stays there", {4}, "OLD4", false, -1, {}},
      {"another recorder replaces the shown one in its entry", {0}, "QL7300A2", true, 0, {0}},
      {"the first free entry is taken after the others left", {3, 7}, "QL7300A3", true, 0, {3, 7}},
  };
  for (const auto& c : cases) {
    table.Clear();
    // In the cases that present "OLD0" or "OLD4", the identifier matches an entry just filled, so
    // Present keeps that entry and returns index -1 with nothing added.
    for (const int i : c.filledBefore) table.Fill(i, Id(("OLD" + std::to_string(i)).c_str()));
    const RecorderTable::Arrival arrival = table.Present(Id(c.present));
    EXPECT_EQ(arrival.added, c.added) << c.what;
    EXPECT_EQ(arrival.index, c.index) << c.what;
    EXPECT_EQ(arrival.removed, c.removed) << c.what;
    // Exactly one recorder is in the table afterwards: the one present.
    ASSERT_EQ(Recorders(table).size(), 1u) << c.what;
    const int shown = Recorders(table).front();
    EXPECT_EQ(table.IdentifierOf(shown), QLatin1String(c.present)) << c.what;
    // Whether the entry is kept or new, the recorder shown afterwards carries kFolderCount
    // folders.
    EXPECT_EQ(table.at(shown).folderCount, RecorderTable::kFolderCount) << c.what;
  }
}

// CommandIndex prefers the context index, then the selected index, and takes each only if it holds
// a recorder. Otherwise it falls back to the lowest recorder entry. For example, (3, -1) skips the
// free entry 3 and gives 2, and (40, 99) are both out of range and also give 2.
TEST(RecorderTableCommands, TheRightClickedThenTheSelectedThenTheFirstRecorder) {
  RecorderTable table;
  table.Fill(2, Id("R2"));
  table.Fill(5, Id("R5"));
  const struct {
    int context, selected, expected;
  } cases[] = {
      {5, 2, 5}, {-1, 5, 5}, {-1, -1, 2}, {3, -1, 2},  // a free entry is passed over
      {40, 99, 2},                                    // out of range too
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.CommandIndex(c.context, c.selected), c.expected) << c.context << "/" << c.selected;
  }
  table.Clear();
  // With no recorder in the table, the result is -1 even though both indexes are in range.
  EXPECT_EQ(table.CommandIndex(2, 5), -1);
}

TEST(RecorderTablePaths, FoldersAndTransfersOfARecorder) {
  RecorderTable table;
  table.Fill(1, Id("ABCDEFGHIJKLMNOP"));  // sixteen characters: no closing zero
  EXPECT_EQ(table.IdentifierOf(1), QStringLiteral("ABCDEFGHIJKLMNOP"));
  EXPECT_EQ(table.SourcePathOf(1, RecorderFolder::None), QStringLiteral("ABCDEFGHIJKLMNOP"));
  // Folder S maps to the directory DSS_FLDC, not DSS_FLDS.
  EXPECT_EQ(table.SourcePathOf(1, RecorderFolder::S), QStringLiteral("ABCDEFGHIJKLMNOP/DSS_FLDC"));
  EXPECT_TRUE(table.SourcePathOf(0, RecorderFolder::A).isEmpty()) << "a free entry has no path";
  // kSize is one past the last entry, so its identifier is empty.
  EXPECT_TRUE(table.IdentifierOf(RecorderTable::kSize).isEmpty());

  table.Fill(0, Id("QL7300A1"));
  const struct {
    TransferFolders folders;
    const char* source;
    TransferDestination destination;
  } cases[] = {
      {TransferFolders::A, "QL7300A1/DSS_FLDA/", TransferDestination::FolderA},
      {TransferFolders::B, "QL7300A1/DSS_FLDB/", TransferDestination::FolderB},
      {TransferFolders::S, "QL7300A1/DSS_FLDC/", TransferDestination::Schedule},
      {TransferFolders::All, "QL7300A1/", TransferDestination::FolderA},
  };
  // Each single folder's source path ends with a slash. All gives only the recorder's root, and
  // its transfers are sent to folder A.
  for (const auto& c : cases) {
    EXPECT_EQ(table.TransferSourcePath(0, c.folders), QLatin1String(c.source)) << c.source;
    EXPECT_EQ(RecorderTable::DestinationOf(c.folders), c.destination) << c.source;
  }
}

}  // namespace
