// The transfer job and the delete job: what runs on the worker thread behind
// the progress dialog (or the command line), with every step, line text and
// count of a transfer of recorder folders into the message store, and of the
// deletion of the recorder's folders after it.
#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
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
  QString recorderModel;     // the recorder's name in messages
};

// A recording that is on the PC after the transfer, transferred now or before.
struct TransferredRecording {
  vx::RecorderFileInfo info{};
  QString path;          // its voice file
  uint32_t size = 0;     // the recording's size as the library opened it (0: a drive recorder's)
  vx::DriveFile drive;   // from a drive recorder: which file it is (else unset)
};

struct TransferOutcome {
  JobResult result = JobResult::Pending;  // Failed also for a cancellation
  bool errorFlag = false;
  bool cancelled = false;
  std::array<int, 3> counts{};    // files written for folders A, B and S (by FolderIndex)
  QVector<QPair<QString, QString>> renamed;  // (recorder file name, saved name)
  bool wroteIntoListedFolder = false;
  // Recordings at listing positions the library cannot open (past 255).
  int unreachable = 0;
  // Per folder (by FolderIndex), every recording now on the PC (for the check
  // before the recorder's copies are deleted).
  std::array<std::vector<TransferredRecording>, 3> onPc;
  // Per folder (by FolderIndex), whether its listing was read in full.
  std::array<bool, 3> listed{};
  // Every recording (or unlisted rest of a folder) that was not transferred
  // because something failed, each with the reason, as lines for the user.
  QStringList notTransferred;
  // How many of those lines stand for a whole folder the job never reached
  // (the rest name recordings or the unlisted rest of a folder).
  int foldersNotReached = 0;
};

// Runs a whole transfer; fills `outcome` and returns its result.
// Partial files an earlier, killed transfer left in the destinations are
// removed first. A listing that fails part way still transfers what it
// listed, and the result is 2. On failure or cancellation the voice file
// begun last is removed (it never had its real name); files finished before
// stay. Each date folder made is reported to the context. The caller holds
// the transfer lock (TransferLock).
JobResult RunTransferJob(const TransferJobSetup& setup, CFileDownloader& downloader, JobContext& context,
                   TransferOutcome& outcome);

struct DeleteOutcome {
  JobResult result = JobResult::Pending;
  bool errorFlag = false;
  uint16_t errorKind = 0;  // the recorder error table's kind of errorCode
  int32_t errorCode = VX_OK;
  // Folders that held recordings not on the PC: those were kept.
  std::vector<RecorderFolder> keptFolders;
  // Folders whose listing could not be read in full before the delete:
  // nothing in them was deleted.
  std::vector<RecorderFolder> uncheckedFolders;
  // Folders whose listing changed while their recordings were deleted: the
  // recordings not yet deleted were kept.
  std::vector<RecorderFolder> changedFolders;
  // Recordings deleted, per folder (by FolderIndex).
  std::array<int, 3> deleted{};
  // A drive recorder's recordings that could not be deleted, each as
  // "DSS_FLDA/X.dss: reason" for the user.
  QStringList notDeleted;
};

// Deletes from the selected recorder folders the recordings that are on the
// PC: each must be in `verified` and its voice file must still be a finished
// copy made from it. The folder is listed again first (any listing error:
// nothing is deleted there); then the recordings go one by one, the last
// first, each only after the listing up to its position is seen unchanged.
// A library that cannot delete single recordings gets the whole-folder delete
// only when the folder holds exactly verified recordings, listed again just
// before. Recordings not on the PC always stay.
// A drive recorder's recordings are deleted by identity instead: each
// verified file (MountedRecorder::DeleteVerified) whose voice file is still a
// finished copy of it; what could not be deleted is named in notDeleted.
JobResult RunDeleteJob(TransferFolders folders, CVX90USB& usb, QObject* window, const TransferOutcome& verified,
                 JobContext& context, DeleteOutcome& outcome);

// The display name of a recorder folder in the delete job.
QString RecorderFolderName(RecorderFolder folder);
// The display names of several folders, joined for a message.
QString RecorderFolderNames(const std::vector<RecorderFolder>& folders);

// A recorder result as a sentence: its message, or the bare code in words
// for codes without one.
QString RecorderResultText(uint16_t kind, int32_t code, const QString& model);
// What the downloader's last failure was, in words: the operation, the file
// or recording, and the recorder's answer or the system's reason. Empty
// without a failure.
QString TransferFailureText(const CFileDownloader& downloader, const QString& model);
