// The transfer job and the delete job: what runs on the worker thread behind
// the progress dialog (or the command line), with every step, line text and
// count of a transfer of recorder folders into the message store, and of the
// deletion of the recorder's folders after it.
#pragma once

#include <QPair>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <vector>

#include "filedownloader.h"
#include "jobcontext.h"
#include "transferrequest.h"

// The destinations of a transfer, worked out on the user-interface thread.
struct TransferJobSetup {
  TransferFolders folders = TransferFolders::All;
  TransferDestination destination = TransferDestination::FolderA;
  QString destinationPath;   // with TransferDestination::GivenPath
  QString storeRoot;         // the message store folder
  QString folderAName, folderBName, folderSName;  // display names of the fixed folders
  QString listedFolder;      // the folder the file list shows, if any
};

// A recording that is on the PC after the transfer, transferred now or before.
struct TransferredRecording {
  vx::RecorderFileInfo info{};
  QString path;  // its voice file
};

struct TransferOutcome {
  int result = -1;                // 1 success, 2 failure or cancellation
  bool errorFlag = false;
  bool cancelled = false;
  std::array<int, 3> counts{};    // files written for folders A, B and S
  QVector<QPair<QString, QString>> renamed;  // (recorder file name, saved name)
  bool wroteIntoListedFolder = false;
  // Recordings at listing positions the library cannot open (past 255).
  int unreachable = 0;
  // Per folder kind, every recording now on the PC (for the check before the
  // recorder's copies are deleted).
  std::array<std::vector<TransferredRecording>, 3> onPc;
  // Per folder kind, whether its listing was read in full.
  std::array<bool, 3> listed{};
};

// Runs a whole transfer; fills `outcome` and returns its result (1 or 2).
// On failure or cancellation the voice file begun last is deleted; files
// finished before stay.
int RunTransferJob(const TransferJobSetup& setup, CFileDownloader& downloader, JobContext& context,
                   TransferOutcome& outcome);

struct DeleteOutcome {
  int result = -1;
  bool errorFlag = false;
  uint16_t errorKind = 0;
  int32_t errorCode = VX_OK;
  // Folder kinds whose recordings were kept because the folder no longer
  // held exactly the recordings that are on the PC.
  std::vector<int> keptFolders;
};

// Deletes the recordings of the selected recorder folders. The library can
// only delete a whole folder, so before each folder goes its listing is read
// again: every recording in it must be on the PC as a finished voice file
// made from it (per `verified`); otherwise the folder is kept and noted.
int RunDeleteJob(TransferFolders folders, CVX90USB& usb, QObject* window, const TransferOutcome& verified,
                 JobContext& context, DeleteOutcome& outcome);

// The display name of a recorder folder kind (0 A, 1 B, 2 S) in the delete job.
QString RecorderFolderName(int kind);
