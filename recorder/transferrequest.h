// A transfer of recorder folders to the message store, as the views and the
// command line ask for it; the main window (or the command-line runner) runs
// it with its progress dialog, messages, delete-after question and refresh.
#pragma once

#include <QString>

// Which recorder folders: A, B, S or all three.
enum class TransferFolders { A = 0, B = 1, S = 2, All = 3 };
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
