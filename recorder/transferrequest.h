// A transfer of recorder folders to the message store, as the views and the
// command line ask for it; the main window (or the command-line runner) runs
// it with its progress dialog, messages, delete-after question and refresh.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "appstate.h"

// Which recorder folders: A, B, S or all three.
enum class TransferFolders { A, B, S, All };

// The recorder folders a transfer of `folders` covers, in the order they go.
inline std::vector<RecorderFolder> FoldersOf(TransferFolders folders) {
  switch (folders) {
    case TransferFolders::A:
      return {RecorderFolder::A};
    case TransferFolders::B:
      return {RecorderFolder::B};
    case TransferFolders::S:
      return {RecorderFolder::S};
    case TransferFolders::All:
      break;
  }
  return {RecorderFolder::A, RecorderFolder::B, RecorderFolder::S};
}

// The recorder library's number of a folder (1 A, 2 B, 3 S; 0 for none), and
// the folder of such a number (None for any other).
constexpr uint8_t LibraryFolderCode(RecorderFolder folder) {
  switch (folder) {
    case RecorderFolder::A:
      return 1;
    case RecorderFolder::B:
      return 2;
    case RecorderFolder::S:
      return 3;
    case RecorderFolder::None:
      break;
  }
  return 0;
}
constexpr RecorderFolder FolderOfLibraryCode(int code) {
  return code == 1 ? RecorderFolder::A : code == 2 ? RecorderFolder::B : code == 3 ? RecorderFolder::S : RecorderFolder::None;
}

// A folder's place in the per-folder tables of a transfer: 0 A, 1 B, 2 S.
// Only A, B and S have one.
constexpr std::size_t FolderIndex(RecorderFolder folder) {
  return folder == RecorderFolder::B ? 1 : folder == RecorderFolder::S ? 2 : 0;
}
// Where to: the given destination path, or folder A, B or Schedule of the store.
enum class TransferDestination { GivenPath = 0, FolderA = 1, FolderB = 2, Schedule = 3 };

struct TransferRequest {
  TransferFolders folders = TransferFolders::All;
  TransferDestination destination = TransferDestination::FolderA;
  QString destinationPath;  // with GivenPath
  QString sourcePath;       // identifier + "/DSS_FLDx/" when started from the recorder tree
  bool deleteAfter = false; // a recorder folder moved (not copied) onto a PC folder
  bool byDrop = false;      // started by a drop on the folder tree
};

// What the recorder tree and the folder tree's drops ask of the main window.
class TransferStarter {
 public:
  virtual ~TransferStarter() = default;
  // Runs the transfer on the user-interface thread (modal); returns when it
  // has ended, been cancelled or could not start.
  virtual void StartTransfer(const TransferRequest& request) = 0;
};
