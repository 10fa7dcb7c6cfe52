// The recorders the recorder tree shows, apart from the tree: a table of a
// fixed number of entries, each free or holding a recorder reached through
// the recorder library with its identifier, and the rules of presence: which
// entry a recorder found present takes, which entries it replaces, which
// entry the tree's commands act on, and the recorder paths of its folders and
// transfers. Nothing here needs a widget; the tree renders the table.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "appstate.h"
#include "transferrequest.h"

class RecorderTable {
 public:
  static constexpr int kSize = 32;
  static constexpr int32_t kTypeFree = 0;
  static constexpr int32_t kTypeLibraryRecorder = 16;  // a recorder reached through the library
  static constexpr int32_t kFolderCount = 3;
  using Identifier = std::array<char, 16>;

  // One entry of the table.
  struct Entry {
    int32_t type = kTypeFree;
    int32_t folderCount = 0;
    Identifier identifier{};
  };

  // What a recorder found present changed in the table.
  struct Arrival {
    bool added = false;        // it took entry `index` (false: it was shown already, or no entry was free)
    int index = -1;
    std::vector<int> removed;  // the entries of other recorders it replaced, emptied before it was added
  };

  // Every entry becomes free.
  void Clear() { entries_.fill(Entry{}); }
  // Entry `index` (0 ... kSize - 1).
  const Entry& at(int index) const { return entries_.at(static_cast<std::size_t>(index)); }
  // True when `index` is in the table and holds a recorder.
  bool IsRecorder(int index) const;
  // Entry `index` holds the recorder `identifier` with its three folders.
  void Fill(int index, const Identifier& identifier);
  void Free(int index) { entries_.at(static_cast<std::size_t>(index)) = Entry{}; }

  // The recorder `identifier` is present: a recorder with the same identifier
  // keeps its entry and nothing changes; any other recorder leaves the table
  // (only one recorder is connected at a time) and the new one takes the
  // first free entry.
  Arrival Present(const Identifier& identifier);

  // The entry the recorder commands act on: the right-clicked one, else the
  // selected one, else the first recorder of the table; -1 when there is none.
  int CommandIndex(int contextIndex, int selectedIndex) const;

  // The identifier of entry `index` as text (up to its first zero byte);
  // empty out of range.
  QString IdentifierOf(int index) const;
  // The folder on the recorder's card of `folder` ("DSS_FLDA", "DSS_FLDB",
  // "DSS_FLDC"); empty for none.
  static QString CardFolderOf(RecorderFolder folder);
  // identifier + "/" + the card folder of `folder` for a recorder entry,
  // the identifier alone for RecorderFolder::None; empty for no recorder.
  QString SourcePathOf(int index, RecorderFolder folder) const;
  // The source path a transfer of `folders` from entry `index` starts with:
  // the identifier, the card folder of a single folder, and a closing "/".
  QString TransferSourcePath(int index, TransferFolders folders) const;
  // Where a transfer of `folders` goes by default: each folder into its own
  // fixed folder of the store; "all" starts with folder A.
  static TransferDestination DestinationOf(TransferFolders folders);

 private:
  std::array<Entry, kSize> entries_{};
};
