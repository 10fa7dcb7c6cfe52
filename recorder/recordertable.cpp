/*
 * Keeps a fixed table whose entries are free or hold one library recorder, and derives from it the
 * entry that commands act on and the recorder paths of folders and transfers. Present scans the
 * table three times: for an entry already holding the identifier, then to free every other
 * recorder, then for the first free entry, which Fill resets before filling. Paths are built from
 * IdentifierOf plus a card folder name.
 */
#include "recordertable.h"

#include <cstring>

bool RecorderTable::IsRecorder(int index) const {
  return index >= 0 && index < kSize && at(index).type == kTypeLibraryRecorder;
}

// Resetting to a default Entry first leaves nothing of a previous occupant; an index outside 0 to
// kSize - 1 makes at() throw std::out_of_range.
void RecorderTable::Fill(int index, const Identifier& identifier) {
  Entry& entry = entries_.at(static_cast<std::size_t>(index));
  entry = Entry{};
  entry.type = kTypeLibraryRecorder;
  entry.folderCount = kFolderCount;
  entry.identifier = identifier;
}

RecorderTable::Arrival RecorderTable::Present(const Identifier& identifier) {
  Arrival arrival;
  for (int i = 0; i < kSize; ++i) {
    if (IsRecorder(i) && at(i).identifier == identifier) {
      return arrival;  // shown already: it does not count as an arrival
    }
  }
  // Freeing happens before the search for a free entry, so the newcomer can take the old
  // recorder's slot: with the old recorder in entry 0, entry 0 is freed, removed is {0}, and the
  // new recorder gets index 0.
  for (int i = 0; i < kSize; ++i) {
    if (IsRecorder(i)) {
      Free(i);
      arrival.removed.push_back(i);
    }
  }
  for (int i = 0; i < kSize; ++i) {
    if (at(i).type == kTypeFree) {
      Fill(i, identifier);
      arrival.added = true;
      arrival.index = i;
      return arrival;
    }
  }
  // Reached only when no entry is free after the removal: added stays false and index stays -1.
  return arrival;
}

int RecorderTable::CommandIndex(int contextIndex, int selectedIndex) const {
  if (IsRecorder(contextIndex)) return contextIndex;
  if (IsRecorder(selectedIndex)) return selectedIndex;
  for (int i = 0; i < kSize; ++i) {
    if (IsRecorder(i)) return i;
  }
  return -1;
}

QString RecorderTable::IdentifierOf(int index) const {
  if (index < 0 || index >= kSize) return QString();
  const Identifier& id = at(index).identifier;
  // strnlen bounds the length by the 16-byte array, so an identifier with no zero byte still reads
  // as 16 characters.
  return QString::fromLatin1(id.data(), static_cast<int>(strnlen(id.data(), id.size())));
}

QString RecorderTable::CardFolderOf(RecorderFolder folder) {
  switch (folder) {
    case RecorderFolder::A:
      return QStringLiteral("DSS_FLDA");
    case RecorderFolder::B:
      return QStringLiteral("DSS_FLDB");
    case RecorderFolder::S:
      return QStringLiteral("DSS_FLDC");
    case RecorderFolder::None:
      break;
  }
  return QString();
}

QString RecorderTable::SourcePathOf(int index, RecorderFolder folder) const {
  if (!IsRecorder(index)) return QString();
  if (folder == RecorderFolder::None) return IdentifierOf(index);
  return IdentifierOf(index) + QLatin1Char('/') + CardFolderOf(folder);
}

// There is no recorder check here: for identifier "ABCD", folder A gives "ABCD/DSS_FLDA/" and All
// gives "ABCD/".
QString RecorderTable::TransferSourcePath(int index, TransferFolders folders) const {
  QString path = IdentifierOf(index);
  switch (folders) {
    case TransferFolders::A:
      path += QLatin1Char('/') + CardFolderOf(RecorderFolder::A);
      break;
    case TransferFolders::B:
      path += QLatin1Char('/') + CardFolderOf(RecorderFolder::B);
      break;
    case TransferFolders::S:
      path += QLatin1Char('/') + CardFolderOf(RecorderFolder::S);
      break;
    case TransferFolders::All:
      break;
  }
  return path + QLatin1Char('/');
}

TransferDestination RecorderTable::DestinationOf(TransferFolders folders) {
  switch (folders) {
    case TransferFolders::A:
      return TransferDestination::FolderA;
    case TransferFolders::B:
      return TransferDestination::FolderB;
    case TransferFolders::S:
      return TransferDestination::Schedule;
    case TransferFolders::All:
      break;
  }
  return TransferDestination::FolderA;  // "all" files each folder into its own; A leads
}
