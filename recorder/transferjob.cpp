#include "transferjob.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>

#include "messagebox.h"
#include "messagestore.h"
#include "mountedrecorder.h"
#include "recordererror.h"
#include "stringids.h"
#include "stringtable.h"
#include "vx90usbwrapper.h"

namespace {

QString WithSlash(const QString& path) {
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

struct Destination {
  QString path;  // with a trailing "/"
  QString displayName;
};

// The destination of each folder kind for this transfer.
std::array<Destination, 3> Destinations(const TransferJobSetup& setup) {
  const QString base = WithSlash(setup.storeRoot);
  const auto fixed = [&base](vx::StoreFolderKind kind) {
    return base + vx::MessageStore::FixedFolderName(kind) + QLatin1Char('/');
  };
  const std::array<Destination, 3> defaults = {{{fixed(vx::StoreFolderKind::FolderA), setup.folderAName},
                                                {fixed(vx::StoreFolderKind::FolderB), setup.folderBName},
                                                {fixed(vx::StoreFolderKind::Schedule), setup.folderSName}}};
  if (setup.folders == TransferFolders::All) {
    return defaults;
  }
  Destination chosen;
  switch (setup.destination) {
    case TransferDestination::GivenPath: {
      chosen.path = WithSlash(setup.destinationPath);
      QString trimmed = chosen.path;
      trimmed.chop(1);
      chosen.displayName = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
      break;
    }
    case TransferDestination::FolderA:
      chosen = defaults[0];
      break;
    case TransferDestination::FolderB:
      chosen = defaults[1];
      break;
    case TransferDestination::Schedule:
      chosen = defaults[2];
      break;
  }
  return {chosen, chosen, chosen};
}

// Which count a finished file goes to, judged by the folder kind's
// destination as the program always has: ending in "A/", "B/", or with an "S"
// nine characters from the end (".../Schedule/").
void CountFile(const QString& destination, TransferOutcome& outcome) {
  if (destination.endsWith(QLatin1String("A/"))) {
    ++outcome.counts[0];
  } else if (destination.endsWith(QLatin1String("B/"))) {
    ++outcome.counts[1];
  } else if (destination.size() >= 9 && destination.at(destination.size() - 9) == QLatin1Char('S')) {
    ++outcome.counts[2];
  }
}

// The removal of what killed transfers left: each destination folder and,
// for the schedule folder, its date folders (real folders only, no links).
void RemoveLeftovers(const std::array<Destination, 3>& destinations, const std::vector<RecorderFolder>& folders) {
  QStringList swept;
  for (const RecorderFolder which : folders) {
    const QString folder = destinations[FolderIndex(which)].path;
    if (swept.contains(folder)) continue;
    swept << folder;
    CFileDownloader::RemovePartialFiles(folder);
    if (which == RecorderFolder::S) {
      const QStringList dates = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
      for (const QString& date : dates) CFileDownloader::RemovePartialFiles(folder + date);
    }
  }
}

QString PathForCompare(const QString& path) {
  QString p = path;
  while (p.endsWith(QLatin1Char('/')) && p.size() > 1) p.chop(1);
  return p;
}

}  // namespace

QString RecorderFolderName(RecorderFolder folder) {
  static const int kNames[] = {vx::ids::IDS_FOLDER_A, vx::ids::IDS_FOLDER_B, vx::ids::IDS_FOLDER_S};
  return vx::LoadString(kNames[FolderIndex(folder)]);
}

QString RecorderFolderNames(const std::vector<RecorderFolder>& folders) {
  QStringList names;
  for (const RecorderFolder folder : folders) names << RecorderFolderName(folder);
  return names.join(QStringLiteral("、"));
}

QString RecorderResultText(uint16_t kind, int32_t code, const QString& model) {
  const RecorderErrorEntry entry = RecorderErrorFor(kind, code);
  if (entry.stringId != 0 && vx::HasString(entry.stringId)) {
    return entry.withText ? vx::FormatMessage(vx::LoadString(entry.stringId), model) : vx::LoadString(entry.stringId);
  }
  return vx::FormatMessage(vx::LoadString(vx::ids::IDS_RECORDER_CODE), QString::number(code));
}

QString TransferFailureText(const CFileDownloader& downloader, const QString& model) {
  if (!downloader.Failed()) return QString();
  if (downloader.errorKind == CFileDownloader::ErrorKind::DiskFull) {
    return vx::LoadString(vx::ids::IDS_DISK_FULL_TRANSFER);
  }
  if (downloader.errorKind == CFileDownloader::ErrorKind::File) {
    return vx::FormatMessage(vx::LoadString(vx::ids::IDS_REASON_FILE_FAILED),
                             {downloader.failedPath, QString::fromLocal8Bit(std::strerror(downloader.errorCode))});
  }
  const QString result = RecorderResultText(kRecorderResultKind, downloader.errorCode, model);
  switch (downloader.failedOperation) {
    case CFileDownloader::Operation::List:
      return vx::FormatMessage(vx::LoadString(vx::ids::IDS_REASON_LIST_FAILED), result);
    case CFileDownloader::Operation::OpenRecording:
      return vx::FormatMessage(vx::LoadString(vx::ids::IDS_REASON_OPEN_FAILED), result);
    case CFileDownloader::Operation::ReadRecording:
      return vx::FormatMessage(vx::LoadString(vx::ids::IDS_REASON_READ_FAILED), result);
    default:
      return result;
  }
}

JobResult RunTransferJob(const TransferJobSetup& setup, CFileDownloader& downloader, JobContext& context,
                         TransferOutcome& outcome) {
  downloader.sourceMode = CFileDownloader::kSourceRecorder;
  bool recorderFileOpen = false;
  bool listingFailed = false;  // a folder's listing broke off: the transfer cannot count as complete
  const QString model = setup.recorderModel;

  // The lines naming what stays untransferred when the job ends early: the
  // rest of the current folder's listing (from `next`), then every folder not
  // yet reached.
  std::vector<RecorderFileItem> pending;
  std::size_t next = 0;
  std::deque<RecorderFolder> foldersLeft;
  auto nameTheRest = [&](const QString& reason) {
    for (std::size_t i = next; i < pending.size(); ++i) {
      outcome.notTransferred << pending[i].name + QStringLiteral(": ") + reason;
    }
    pending.clear();
    for (const RecorderFolder folder : foldersLeft) {
      ++outcome.foldersNotReached;
      outcome.notTransferred << vx::FormatMessage(vx::LoadString(vx::ids::IDS_FOLDER_NOT_REACHED),
                                                  RecorderFolderName(folder)) +
                                    QStringLiteral(": ") + reason;
    }
    foldersLeft.clear();
  };

  auto finish = [&](bool failed) {
    if (failed) {
      downloader.AbandonFile();
      downloader.StopRecorder(recorderFileOpen);
      outcome.result = JobResult::Failed;
      if (!outcome.cancelled) nameTheRest(TransferFailureText(downloader, model));
    } else {
      downloader.StopRecorder(false);
      outcome.result = listingFailed ? JobResult::Failed : JobResult::Succeeded;
      if (listingFailed) outcome.errorFlag = true;
    }
    downloader.ReleaseBuffers();
    return outcome.result;
  };

  const std::vector<RecorderFolder> folders = FoldersOf(setup.folders);
  foldersLeft.assign(folders.begin(), folders.end());
  if (!downloader.OpenRecorder()) {
    outcome.errorFlag = true;
    return finish(true);
  }
  const std::array<Destination, 3> destinations = Destinations(setup);
  const QString listed = PathForCompare(setup.listedFolder);
  RemoveLeftovers(destinations, folders);

  for (const RecorderFolder folderKind : folders) {
    const std::size_t index = FolderIndex(folderKind);
    foldersLeft.pop_front();
    pending.clear();
    next = 0;
    const Destination& destination = destinations[index];
    if (context.JobCancelled()) {
      outcome.cancelled = true;
      return finish(true);
    }
    context.SetLine(JobContext::kLine102,
                    vx::FormatMessage(vx::LoadString(vx::ids::IDS_TRANSFER_TO), destination.displayName));
    context.SetLine(JobContext::kLine103, vx::LoadString(vx::ids::IDS_PREPARING_TRANSFER));
    context.SetLine(JobContext::kLine105, QString());
    context.SetProgress(0);

    downloader.SetFolder(folderKind);
    const uint32_t count = downloader.GetFileCount();
    // A drive recorder's .dss entries that are no readable recordings: named,
    // never transferred (and so never deleted).
    outcome.notTransferred << downloader.UnreadableFiles();
    if (count == 0) {
      if (downloader.Failed()) {
        // The recorder did not answer: that is a failed transfer, not an
        // empty folder.
        foldersLeft.push_front(folderKind);
        outcome.errorFlag = true;
        return finish(true);
      }
      outcome.listed[index] = true;
      continue;
    }
    // The listing holds at most the count given: a library that keeps
    // answering is not followed further. It is read again (up to
    // kListingReads times in all) whenever a recording is no longer where it
    // was listed, or the library listed an entry it did not fill.
    std::vector<RecorderFileItem>& items = pending;
    enum class Listed { Ok, Cancelled, Failed };
    auto readListing = [&]() -> Listed {
      items.clear();
      items.reserve(count);
      RecorderFileItem item;
      bool more = downloader.GetFirstFile(item);
      while (more) {
        items.push_back(item);
        if (context.JobCancelled()) return Listed::Cancelled;
        if (items.size() >= count) break;
        item = RecorderFileItem{};
        more = downloader.GetNextFile(item);
      }
      if (items.size() < count && downloader.Failed() &&
          downloader.failedOperation == CFileDownloader::Operation::List) {
        if (items.empty()) return Listed::Failed;
        // What was listed is transferred; the rest of the folder is unknown.
        listingFailed = true;
        outcome.notTransferred << vx::FormatMessage(vx::LoadString(vx::ids::IDS_FOLDER_REST),
                                                    {RecorderFolderName(folderKind),
                                                     QString::number(count - static_cast<uint32_t>(items.size()))}) +
                                      QStringLiteral(": ") + TransferFailureText(downloader, model);
      }
      std::vector<vx::RecorderFileInfo> infos;
      infos.reserve(items.size());
      for (const RecorderFileItem& one : items) infos.push_back(one.info);
      downloader.SetListing(std::move(infos));
      return Listed::Ok;
    };
    const bool positions = downloader.HasPositionLimit();  // the library: recordings are opened by position
    constexpr int kListingReads = 4;
    int listingReads = 0;
    bool relist = true;
    bool gaveUp = false;  // the listing changed too often: the rest was named
    while (relist && !gaveUp) {
      relist = false;
      ++listingReads;
      const Listed listedNow = readListing();
      if (listedNow == Listed::Cancelled) {
        outcome.cancelled = true;
        return finish(true);
      }
      if (listedNow == Listed::Failed) {
        foldersLeft.push_front(folderKind);
        outcome.errorFlag = true;
        return finish(true);
      }
      outcome.listed[index] = items.size() == count && !listingFailed;
      // A new reading finds again what the last one transferred.
      outcome.onPc[index].clear();
      // Sets up the folder to be read again, or names the rest when it was
      // read often enough.
      auto listingChanged = [&](std::size_t from) {
        if (listingReads < kListingReads) {
          relist = true;
          return;
        }
        gaveUp = true;
        listingFailed = true;
        outcome.listed[index] = false;
        for (std::size_t i = from; i < items.size(); ++i) {
          outcome.notTransferred << items[i].name + QStringLiteral(": ") +
                                        vx::LoadString(vx::ids::IDS_LISTING_KEPT_CHANGING);
        }
      };

      for (next = 0; next < items.size(); ++next) {
        const RecorderFileItem& entry = items[next];
        const int position = static_cast<int>(next) + 1;
        if (context.JobCancelled()) {
          outcome.cancelled = true;
          return finish(true);
        }
        if (!CFileDownloader::IsValidEntry(entry.info)) {
          // A record the library did not fill: read again, never written.
          if (listingReads < kListingReads) {
            relist = true;
            break;
          }
          outcome.listed[index] = false;
          outcome.notTransferred << entry.name + QStringLiteral(": ") + vx::LoadString(vx::ids::IDS_ENTRY_INVALID);
          continue;
        }
        context.SetLine(JobContext::kLine103, entry.name);
        QString folder = destination.path;
        if (folderKind == RecorderFolder::S) {
          bool added = false;
          folder = WithSlash(downloader.ScheduleDestination(destination.path, entry.info, &added));
          if (added) context.DateFolderAdded(PathForCompare(folder));
        }
        if (position > 255 && positions) {
          // The library cannot open it: counted and reported, never skipped silently.
          ++outcome.unreachable;
          continue;
        }
        QString existing;
        if (downloader.IsFiled(folder, entry, &existing)) {
          if (!positions) {
            outcome.onPc[index].push_back({entry.info, existing, 0, entry.drive});
            continue;
          }
          // A copy counts only when it holds the whole recording as the
          // library gives it now.
          const uint32_t size = downloader.RecordingSize(position);
          if (downloader.ListingChanged()) {
            listingChanged(next);
            break;
          }
          if (size == 0 && downloader.Failed()) {
            outcome.errorFlag = true;
            return finish(true);
          }
          if (size > 0 && CFileDownloader::IsAlreadyTransferred(folder, entry, &existing, size)) {
            outcome.onPc[index].push_back({entry.info, existing, size, entry.drive});
            continue;
          }
        }
        if (!listed.isEmpty() && PathForCompare(folder) == listed) {
          outcome.wroteIntoListedFolder = true;
        }
        const uint32_t size = downloader.BeginFile(position, entry, folder);
        if (size == 0) {
          if (downloader.ListingChanged()) {
            listingChanged(next);
            break;
          }
          if (downloader.RecordingSkipped()) {
            // An unreadable recording of a drive recorder: named, and the rest goes on.
            outcome.notTransferred << downloader.SkippedText();
            continue;
          }
          outcome.errorFlag = true;
          return finish(true);
        }
        recorderFileOpen = true;
        uint32_t remaining = size;
        bool skipped = false;
        for (;;) {
          if (context.JobCancelled()) {
            outcome.cancelled = true;
            outcome.errorFlag = true;
            return finish(true);
          }
          remaining = remaining > VX_BLOCK_BYTES ? remaining - VX_BLOCK_BYTES : 0;
          const StepResult step = downloader.TransferStep();
          const int percent = static_cast<int>((static_cast<uint64_t>(size - remaining) * 100) / size);
          context.SetProgress(percent);
          context.SetLine(JobContext::kLine105,
                          vx::LoadString(vx::ids::IDS_REMAINING_KB).replace(QLatin1String("%d"),
                                                                            QString::number(remaining / 1024)));
          if (step == StepResult::Failed && downloader.RecordingSkipped()) {
            outcome.notTransferred << downloader.SkippedText();
            skipped = true;
            break;
          }
          if (step == StepResult::Failed && downloader.ListingChanged()) {
            recorderFileOpen = false;
            skipped = true;
            listingChanged(next);
            break;
          }
          if (step == StepResult::Failed) {
            outcome.errorFlag = true;
            return finish(true);
          }
          if (step == StepResult::Finished) {
            recorderFileOpen = false;
            break;
          }
        }
        downloader.ReleaseBuffers();
        if (relist || gaveUp) break;
        if (skipped) continue;
        CountFile(destination.path, outcome);
        context.FileFiled(entry.name);
        outcome.onPc[index].push_back({entry.info, downloader.destinationPath, positions ? size : 0, entry.drive});
        if (downloader.SavedName() != entry.name) {
          outcome.renamed.append({entry.name, downloader.SavedName()});
        }
      }
    }
    pending.clear();
  }
  return finish(false);
}

namespace {

// The recordings of a folder as the library lists them now, at most `limit`
// of them (a longer listing counts as a failure: the folder changed or the
// library does not end). False with the result on any error.
bool ReadListing(CVX90USB& usb, uint8_t code, std::size_t limit, std::vector<vx::RecorderFileInfo>& listing,
                 int32_t& result) {
  listing.clear();
  vx::RecorderFileInfo info{};
  result = usb.GetDSSFileInfoFirst(code, &info);
  while (result == VX_OK) {
    if (listing.size() >= limit) {
      usb.StopKT1();  // the listing left open ends here
      result = VX_BAD_REQUEST;
      return false;
    }
    listing.push_back(info);
    result = usb.GetDSSFileInfoNext(code, &info);
  }
  if (result != VX_END_OF_LIST) return false;
  result = VX_OK;
  return true;
}

// The first `count` entries of the folder's listing, as a prefix check.
bool ListingStartsWith(CVX90USB& usb, uint8_t code, const std::vector<vx::RecorderFileInfo>& expected,
                       std::size_t count) {
  vx::RecorderFileInfo info{};
  int32_t result = usb.GetDSSFileInfoFirst(code, &info);
  std::size_t seen = 0;
  bool same = true;
  while (result == VX_OK && seen < count) {
    if (std::memcmp(&info, &expected[seen], sizeof info) != 0) {
      same = false;
      break;
    }
    ++seen;
    if (seen == count) break;
    result = usb.GetDSSFileInfoNext(code, &info);
  }
  if (result == VX_OK) usb.StopKT1();
  return same && seen == count;
}

// The recording on the PC that `info` lists, when its voice file still is a
// finished copy of it holding all of its audio; null otherwise.
const TransferredRecording* OnPc(const std::vector<TransferredRecording>& onPc, const vx::RecorderFileInfo& info) {
  for (const TransferredRecording& r : onPc) {
    if (std::memcmp(&r.info, &info, sizeof info) == 0 &&
        vx::VoiceFileWriter::MatchesRecorderFile(std::filesystem::path(QFile::encodeName(r.path).toStdString()),
                                                 info) &&
        (r.size == 0 || CFileDownloader::HoldsWholeRecording(r.path, info.quality, r.size))) {
      return &r;
    }
  }
  return nullptr;
}

// Whether the library opens the recording at `position` with the size it had
// when it was transferred.
bool HasSize(CVX90USB& usb, uint8_t code, std::size_t position, uint32_t size) {
  if (position > 255) return false;
  VxTransferRecord record{};
  const int32_t result = usb.OpenKT1File(code, static_cast<uint8_t>(position), VX_BLOCK_BYTES, &record);
  if (result != VX_OK) return false;
  usb.StopKT1();
  return record.endFlag == 0 && record.fileSize == size;
}

// The delete from a drive recorder: by the verified files themselves.
JobResult RunDriveDeleteJob(TransferFolders folders, vx::MountedRecorder& drive, const TransferOutcome& verified,
                            JobContext& context, DeleteOutcome& outcome) {
  for (const RecorderFolder kind : FoldersOf(folders)) {
    const std::size_t index = FolderIndex(kind);
    if (context.JobCancelled()) {
      outcome.errorFlag = true;
      break;
    }
    context.SetLine(JobContext::kLine102,
                    vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_FROM), RecorderFolderName(kind)));
    context.SetLine(JobContext::kLine103, QString());
    const std::vector<TransferredRecording>& onPc = verified.onPc[index];
    std::vector<vx::DriveRecording> listing;
    if (!drive.List(LibraryFolderCode(kind), &listing)) {
      outcome.errorFlag = true;
      outcome.uncheckedFolders.push_back(kind);
      continue;
    }
    // A recording on the drive now that is none of the verified ones stays.
    const auto verifiedFile = [&onPc](const vx::DriveFile& file) {
      return std::any_of(onPc.begin(), onPc.end(), [&file](const TransferredRecording& r) {
        return r.drive.IsSet() && r.drive.device == file.device && r.drive.inode == file.inode &&
               r.drive.size == file.size && r.drive.mtimeNs == file.mtimeNs && r.drive.fingerprint == file.fingerprint;
      });
    };
    if (!std::all_of(listing.begin(), listing.end(),
                     [&](const vx::DriveRecording& r) { return verifiedFile(r.file); })) {
      outcome.keptFolders.push_back(kind);
    }
    bool changed = false;
    for (const TransferredRecording& recording : onPc) {
      if (!recording.drive.IsSet()) continue;
      if (!vx::VoiceFileWriter::MatchesRecorderFile(
              std::filesystem::path(QFile::encodeName(recording.path).toStdString()), recording.info)) {
        if (std::find(outcome.keptFolders.begin(), outcome.keptFolders.end(), kind) == outcome.keptFolders.end()) {
          outcome.keptFolders.push_back(kind);
        }
        continue;
      }
      context.SetLine(JobContext::kLine103, recording.drive.name);
      int error = 0;
      switch (drive.DeleteVerified(recording.drive, &error)) {
        case vx::MountedRecorder::DeleteResult::Deleted:
          ++outcome.deleted[index];
          break;
        case vx::MountedRecorder::DeleteResult::Kept:
          changed = true;
          break;
        case vx::MountedRecorder::DeleteResult::Failed:
          outcome.errorFlag = true;
          outcome.notDeleted << recording.drive.name + QStringLiteral(": ") +
                                    vx::FormatMessage(vx::LoadString(vx::ids::IDS_DRIVE_FILE_NOT_DELETED),
                                                      QString::fromLocal8Bit(std::strerror(error)));
          break;
      }
    }
    if (changed) outcome.changedFolders.push_back(kind);
  }
  outcome.result = outcome.errorFlag ? JobResult::Failed : JobResult::Succeeded;
  return outcome.result;
}

}  // namespace

JobResult RunDeleteJob(TransferFolders folders, CVX90USB& usb, QObject* window, const TransferOutcome& verified,
                       JobContext& context, DeleteOutcome& outcome) {
  auto fail = [&](int32_t result) {
    outcome.errorKind = kRecorderResultKind;
    outcome.errorCode = result;
    outcome.errorFlag = true;
  };
  const int32_t opened = usb.InitUSBPortEx(window, 0);
  if (opened != VX_OK) {
    fail(opened);
    outcome.result = JobResult::Failed;
    return outcome.result;
  }
  if (const std::shared_ptr<vx::MountedRecorder> drive = usb.Mounted()) {
    return RunDriveDeleteJob(folders, *drive, verified, context, outcome);
  }
  for (const RecorderFolder kind : FoldersOf(folders)) {
    const std::size_t index = FolderIndex(kind);
    if (context.JobCancelled()) {
      outcome.errorFlag = true;
      break;
    }
    context.SetLine(JobContext::kLine102, vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_FROM), RecorderFolderName(kind)));
    context.SetLine(JobContext::kLine103, QString());
    const uint8_t code = LibraryFolderCode(kind);
    const std::vector<TransferredRecording>& onPc = verified.onPc[index];

    // What the folder holds now, read in full: any error, and nothing here
    // is deleted.
    uint32_t count = 0;
    int32_t result = usb.GetDSSFileNum(code, &count);
    std::vector<vx::RecorderFileInfo> listing;
    if (result != VX_OK || !ReadListing(usb, code, count, listing, result)) {
      fail(result);
      outcome.uncheckedFolders.push_back(kind);
      continue;
    }
    std::vector<std::size_t> positions;  // 1-based, of recordings on the PC
    std::vector<uint32_t> sizes;         // their sizes when they were read (0: not known)
    for (std::size_t i = 0; i < listing.size(); ++i) {
      if (const TransferredRecording* r = OnPc(onPc, listing[i])) {
        positions.push_back(i + 1);
        sizes.push_back(r->size);
      }
    }
    if (positions.size() < listing.size()) {
      outcome.keptFolders.push_back(kind);
    }
    if (positions.empty()) continue;

    // The last first: deleting one never moves the positions before it.
    // The library deletes by position only: each recording is checked right
    // before its delete (its size as it was read, then the listing up to it);
    // what remains is the moment between that check and the library's delete.
    for (std::size_t k = positions.size(); k-- > 0;) {
      const std::size_t position = positions[k];
      if ((sizes[k] != 0 && !HasSize(usb, code, position, sizes[k])) ||
          !ListingStartsWith(usb, code, listing, position)) {
        outcome.changedFolders.push_back(kind);
        break;
      }
      result = usb.DeleteKT1File(code, static_cast<uint16_t>(position));
      if (result == VX_BAD_REQUEST && outcome.deleted[index] == 0 &&
          positions.size() == listing.size()) {
        // A library that deletes only whole folders: the folder goes when it
        // still holds exactly the recordings that are on the PC.
        std::vector<vx::RecorderFileInfo> now;
        int32_t relisted = VX_OK;
        if (!ReadListing(usb, code, listing.size(), now, relisted) || now.size() != listing.size() ||
            std::memcmp(now.data(), listing.data(), now.size() * sizeof(vx::RecorderFileInfo)) != 0) {
          outcome.changedFolders.push_back(kind);
          break;
        }
        result = usb.DeleteKT1File(code, VX_DELETE_ALL);
        if (result != VX_OK) fail(result);
        else outcome.deleted[index] = static_cast<int>(listing.size());
        break;
      }
      if (result != VX_OK) {
        fail(result);
        break;
      }
      ++outcome.deleted[index];
    }
  }
  outcome.result = outcome.errorFlag ? JobResult::Failed : JobResult::Succeeded;
  return outcome.result;
}
