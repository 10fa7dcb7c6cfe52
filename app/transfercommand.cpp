#include "transfercommand.h"

#include <QDir>

#include "dictationapp.h"
#include "dictationdoc.h"
#include "dssdevicectrl.h"
#include "fileopedlg.h"
#include "jobnotifier.h"
#include "mainframe.h"
#include "messagebox.h"
#include "messagestore.h"
#include "recordererror.h"
#include "sessionlink.h"
#include "settings.h"
#include "settingskeys.h"
#include "stringids.h"
#include "stringtable.h"
#include "transferlock.h"
#include "views.h"

namespace vx::app {
namespace {

// The recordings a transfer left behind, at most `shown` lines of them.
QString NotTransferredText(const QStringList& lines, int shown = 12) {
  QString text = vx::LoadString(vx::ids::IDS_NOT_TRANSFERRED);
  for (int i = 0; i < lines.size() && i < shown; ++i) text += QLatin1Char('\n') + lines[i];
  if (lines.size() > shown) {
    text += QLatin1Char('\n') + vx::FormatMessage(vx::LoadString(vx::ids::IDS_AND_MORE), QString::number(lines.size() - shown));
  }
  return text;
}

// The store folder a transfer filed into: the one destination, or the
// store itself when it filed into folders A, B and Schedule.
QString TransferNoticeFolder(const TransferRequest& request, const QString& storeRoot) {
  if (request.folders == TransferFolders::All) return storeRoot;
  switch (request.destination) {
    case TransferDestination::GivenPath:
      return request.destinationPath;
    case TransferDestination::FolderA:
      return QDir::cleanPath(vx::MessageStore(storeRoot).FixedPath(vx::StoreFolderKind::FolderA));
    case TransferDestination::FolderB:
      return QDir::cleanPath(vx::MessageStore(storeRoot).FixedPath(vx::StoreFolderKind::FolderB));
    case TransferDestination::Schedule:
      return QDir::cleanPath(vx::MessageStore(storeRoot).FixedPath(vx::StoreFolderKind::Schedule));
  }
  return storeRoot;
}

// The store folder that received the transfer's files: the destination of a
// one-folder transfer; for all three folders the one folder that received
// files, or the store when several did. Empty when nothing was transferred.
QString ReceivingFolder(const TransferRequest& request, const TransferOutcome& outcome, const QString& storeRoot) {
  if (request.folders != TransferFolders::All) {
    return outcome.counts[0] + outcome.counts[1] + outcome.counts[2] > 0 ? TransferNoticeFolder(request, storeRoot)
                                                                         : QString();
  }
  static constexpr vx::StoreFolderKind kKinds[] = {vx::StoreFolderKind::FolderA, vx::StoreFolderKind::FolderB,
                                                    vx::StoreFolderKind::Schedule};
  QString folder;
  for (std::size_t i = 0; i < outcome.counts.size(); ++i) {
    if (outcome.counts[i] == 0) continue;
    if (!folder.isEmpty()) return storeRoot;
    folder = QDir::cleanPath(vx::MessageStore(storeRoot).FixedPath(kKinds[i]));
  }
  return folder;
}

// The first folder, in the order A, B, Schedule, that received files.
QString FirstReceivingFolder(const TransferRequest& request, const TransferOutcome& outcome,
                             const QString& storeRoot) {
  const QString folder = ReceivingFolder(request, outcome, storeRoot);
  if (folder != storeRoot || request.folders != TransferFolders::All) return folder;
  const vx::StoreFolderKind kind = outcome.counts[0] > 0   ? vx::StoreFolderKind::FolderA
                                   : outcome.counts[1] > 0 ? vx::StoreFolderKind::FolderB
                                                           : vx::StoreFolderKind::Schedule;
  return QDir::cleanPath(vx::MessageStore(storeRoot).FixedPath(kind));
}

// What the status bar says once the transfer is over: how many files went
// where, that there was nothing new, that it was cancelled or that it failed.
QString TransferEndText(JobResult result, const TransferOutcome& outcome, int counted, const QString& folder) {
  if (outcome.cancelled) return vx::LoadString(vx::ids::IDS_STATUS_TRANSFER_CANCELLED);
  if (result != JobResult::Succeeded) return vx::LoadString(vx::ids::IDS_STATUS_TRANSFER_FAILED);
  if (counted == 0) return vx::LoadString(vx::ids::IDS_STATUS_NOTHING_NEW);
  return vx::FormatMessage(vx::LoadCountedString(vx::ids::IDS_STATUS_TRANSFERRED, counted),
                           QDir::toNativeSeparators(folder));
}

}  // namespace

void RunTransferCommand(CMainFrame& frame, CDictationApp& app, const TransferRequest& request) {
  CDssDeviceCtrl& session = app.Session().DeviceCtrl();
  frame.SuspendDeviceChecks();
  emit frame.statusUpdate(vx::Status::Transferring);
  if (request.sourcePath.isEmpty() && session.state().present == 0) {
    frame.ResumeDeviceChecks();
    emit frame.statusUpdate(vx::Status::FileCount);
    return;
  }

  // One transfer at a time per store and recorder (the command line takes
  // the same locks). A lock file that cannot be made does not stop the
  // transfer: writing into that store will fail and say why.
  vx::TransferLock lock;
  const QString recorderId = QString::fromLatin1(session.state().identifier.data());
  if (lock.TryAcquire(app.install.messageRoot, recorderId) == vx::TransferLock::Status::Busy) {
    vx::ShowMessage(&frame, vx::LoadString(vx::ids::IDS_TRANSFER_BUSY), vx::MessageIcon::Warning);
    frame.ResumeDeviceChecks();
    emit frame.statusUpdate(vx::Status::FileCount);
    return;
  }

  TransferJobSetup setup;
  setup.folders = request.folders;
  setup.recorderModel = app.selection.recorderName();
  setup.destination = request.destination;
  setup.destinationPath = request.destinationPath;
  setup.storeRoot = app.install.messageRoot;
  setup.folderAName = app.folders.folderAName;
  setup.folderBName = app.folders.folderBName;
  setup.folderSName = app.folders.folderSName;
  const bool listShowsPcFolder = !IsRecorderFolder(app.selection.folderKind()) && !app.selection.folderPath().isEmpty();
  if (listShowsPcFolder) {
    setup.listedFolder = app.selection.folderPath();
  }

  CFileDownloader::Services services;
  services.usb = &session.usb();
  services.writer = &app.Session().VoiceWriter();
  services.resampling = app.resamplingEntry;
  services.dateFolderParent = vx::MessageStore(app.install.messageRoot).FixedPath(vx::StoreFolderKind::Schedule);
  services.window = frame.RecorderTree();
  JobWatch watch;
  CDownloadDlg dialog(setup, services, &frame);
  // The job makes date folders on its own thread; the tree shows each one
  // when the report arrives here.
  QObject::connect(&dialog.Signals(), &JobSignals::dateFolderAdded, &frame,
                   [&frame](const QString& path) { ShowDateFolder(frame, path); });
  const JobResult result = dialog.DoModal();
  const TransferOutcome& outcome = dialog.Outcome();
  const CFileDownloader& downloader = dialog.Downloader();
  const int counted = outcome.counts[0] + outcome.counts[1] + outcome.counts[2];
  // A user who went elsewhere meanwhile hears of the end (a cancel is
  // theirs); a run that failed is never called finished.
  const QString noticeFolder = TransferNoticeFolder(request, app.install.messageRoot);
  if (!outcome.cancelled) {
    watch.JobEnded(frame, result == JobResult::Succeeded ? JobKind::Transfer : JobKind::TransferFailed, counted,
                   noticeFolder);
  }

  if (result == JobResult::Failed) {
    if (downloader.Failed()) {
      if (downloader.errorKind == CFileDownloader::ErrorKind::DiskFull) {
        vx::ShowMessage(&frame, vx::LoadString(vx::ids::IDS_DISK_FULL_TRANSFER), vx::MessageIcon::Error);
      } else if (downloader.errorKind == CFileDownloader::ErrorKind::File) {
        vx::ShowMessage(&frame, vx::LoadString(vx::ids::IDS_TRANSFER_ERROR) + QLatin1Char('\n') +
                                    TransferFailureText(downloader, setup.recorderModel),
                        vx::MessageIcon::Error);
      } else if (!ReportRecorderError(kRecorderResultKind, downloader.errorCode) &&
                 RecorderErrorFor(kRecorderResultKind, downloader.errorCode).stringId == 0 &&
                 outcome.notTransferred.isEmpty()) {
        // A result the recorder's table has no message for still fails the
        // transfer: it is said in words.
        vx::ShowMessage(&frame, vx::LoadString(vx::ids::IDS_TRANSFER_ERROR) + QLatin1Char('\n') +
                                    TransferFailureText(downloader, setup.recorderModel),
                        vx::MessageIcon::Error);
      }
    } else if (outcome.errorFlag && !outcome.cancelled) {
      vx::ShowMessage(&frame, vx::LoadString(vx::ids::IDS_TRANSFER_ERROR), vx::MessageIcon::Error);
    }
  }
  // The recordings left behind, when there are any to name: a transfer that
  // never reached a folder's recordings has said why above.
  if (!outcome.cancelled && outcome.notTransferred.size() > outcome.foldersNotReached) {
    vx::ShowMessage(&frame, NotTransferredText(outcome.notTransferred), vx::MessageIcon::Warning);
  }
  if (outcome.unreachable > 0) {
    vx::ShowMessage(&frame,
                    vx::FormatMessage(vx::LoadString(vx::ids::IDS_RECORDINGS_UNREACHABLE),
                                      QString::number(outcome.unreachable)),
                    vx::MessageIcon::Warning);
  }

  // The recorder's recordings go only after a transfer that succeeded, put
  // at least one file on the PC, and reached every recording of the folder.
  const bool deleteSetting =
      vx::ReadUserInt(vx::settings::kDownloadSection, vx::settings::kDeleteAfterTransfer, 0) == 1;
  if ((deleteSetting || request.deleteAfter) && result == JobResult::Succeeded && counted > 0 && outcome.unreachable == 0) {
    const QString question = vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_RECORDER_FILES), QString());
    if (vx::ShowMessage(&frame, question, vx::MessageIcon::Question, vx::MessageButtons::YesNo) ==
        vx::MessageResult::Yes) {
      CDeleteDlg remover(request.folders, session.usb(), frame.RecorderTree(), outcome, app.selection.recorderName(),
                         &frame);
      const JobResult removed = remover.DoModal();
      const DeleteOutcome& deleted = remover.Outcome();
      std::vector<RecorderFolder> emptied;
      for (const RecorderFolder folder : FoldersOf(TransferFolders::All)) {
        if (deleted.deleted[FolderIndex(folder)] > 0) emptied.push_back(folder);
      }
      watch.JobEnded(frame, JobKind::Delete, deleted.deleted[0] + deleted.deleted[1] + deleted.deleted[2],
                     noticeFolder, RecorderFolderNames(emptied));
      if (removed != JobResult::Succeeded && deleted.errorCode != VX_OK) {
        ReportRecorderError(deleted.errorKind, deleted.errorCode);
      }
      if (!deleted.notDeleted.isEmpty()) {
        vx::ShowMessage(&frame, deleted.notDeleted.join(QLatin1Char('\n')), vx::MessageIcon::Warning);
      }
      if (!deleted.uncheckedFolders.empty()) {
        vx::ShowMessage(&frame,
                        vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_UNCHECKED),
                                          RecorderFolderNames(deleted.uncheckedFolders)),
                        vx::MessageIcon::Warning);
      }
      if (!deleted.changedFolders.empty()) {
        vx::ShowMessage(&frame,
                        vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_CHANGED),
                                          RecorderFolderNames(deleted.changedFolders)),
                        vx::MessageIcon::Warning);
      }
      if (!deleted.keptFolders.empty()) {
        vx::ShowMessage(&frame,
                        vx::FormatMessage(vx::LoadString(vx::ids::IDS_RECORDER_FILES_KEPT),
                                          RecorderFolderNames(deleted.keptFolders)),
                        vx::MessageIcon::Warning);
      }
    }
  }
  frame.ResumeDeviceChecks();

  // The folder that received files is shown, unless the list shows it
  // already (then it is rescanned in place, keeping the selected row).
  const QString shown = FirstReceivingFolder(request, outcome, app.install.messageRoot);
  const bool listsShown = listShowsPcFolder && QDir::cleanPath(app.selection.folderPath()) == shown &&
                          app.selection.activeTree() == ActiveTree::Folders;
  if (!shown.isEmpty() && !listsShown && frame.recordingWindow == nullptr && ShowStoreFolder(frame, shown)) {
    // the selection's refresh has listed the new files
  } else if (listShowsPcFolder && outcome.wroteIntoListedFolder) {
    RefreshFileList(frame);
  } else if (IsRecorderFolder(app.selection.folderKind()) && deleteSetting) {
    RefreshFileList(frame);
  }
  emit frame.statusUpdate(vx::Status::FileCount);
  frame.ShowStatusText(TransferEndText(result, outcome, counted,
                                       ReceivingFolder(request, outcome, app.install.messageRoot)));
}

}  // namespace vx::app
