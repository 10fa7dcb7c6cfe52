#include "transferjob.h"

#include <QFile>

#include "messagebox.h"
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
  const std::array<Destination, 3> defaults = {{{base + QStringLiteral("FolderA/"), setup.folderAName},
                                                {base + QStringLiteral("FolderB/"), setup.folderBName},
                                                {base + QStringLiteral("Schedule/"), setup.folderSName}}};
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

QString PathForCompare(const QString& path) {
  QString p = path;
  while (p.endsWith(QLatin1Char('/')) && p.size() > 1) p.chop(1);
  return p;
}

}  // namespace

QString RecorderFolderName(int kind) {
  static const int kNames[] = {vx::ids::IDS_FOLDER_A, vx::ids::IDS_FOLDER_B, vx::ids::IDS_FOLDER_S};
  return vx::LoadString(kNames[kind >= 0 && kind <= 2 ? kind : 0]);
}

int RunTransferJob(const TransferJobSetup& setup, CFileDownloader& downloader, JobContext& context,
                   TransferOutcome& outcome) {
  context.WaitUntilShown();
  downloader.sourceMode = CFileDownloader::kSourceRecorder;
  bool recorderFileOpen = false;
  bool fileBegun = false;  // a voice file whose transfer began and has not finished

  auto finish = [&](bool failed) {
    if (downloader.IsFileOpen()) {
      downloader.EndFile();
    }
    if (failed) {
      downloader.StopRecorder(recorderFileOpen);
      if (fileBegun && !downloader.destinationPath.isEmpty()) {
        // Half a recording is no recording: the recorder still holds it all.
        QFile::remove(downloader.destinationPath);
      }
      outcome.result = 2;
    } else {
      downloader.StopRecorder(false);
      outcome.result = 1;
    }
    downloader.ReleaseBuffers();
    return outcome.result;
  };

  if (!downloader.OpenRecorder()) {
    outcome.errorFlag = true;
    return finish(true);
  }
  std::vector<int> kinds;
  if (setup.folders == TransferFolders::All) {
    kinds = {0, 1, 2};
  } else {
    kinds = {static_cast<int>(setup.folders)};
  }
  const std::array<Destination, 3> destinations = Destinations(setup);
  const QString listed = PathForCompare(setup.listedFolder);

  for (const int kind : kinds) {
    const Destination& destination = destinations[static_cast<std::size_t>(kind)];
    if (context.JobCancelled()) {
      outcome.cancelled = true;
      return finish(true);
    }
    context.SetLine(JobContext::kLine102,
                    vx::FormatMessage(vx::LoadString(vx::ids::IDS_TRANSFER_TO), destination.displayName));
    context.SetLine(JobContext::kLine103, vx::LoadString(vx::ids::IDS_PREPARING_TRANSFER));
    context.SetLine(JobContext::kLine105, QString());
    context.SetProgress(0);

    downloader.SetFolder(kind + 1);
    const uint32_t count = downloader.GetFileCount();
    if (count == 0) {
      if (downloader.errorCode != VX_OK) {
        // The recorder did not answer: that is a failed transfer, not an
        // empty folder.
        outcome.errorFlag = true;
        return finish(true);
      }
      outcome.listed[static_cast<std::size_t>(kind)] = true;
      continue;
    }
    std::vector<RecorderFileItem> items;
    items.reserve(count);
    RecorderFileItem item;
    bool more = downloader.GetFirstFile(item, kind);
    while (more) {
      items.push_back(item);
      if (context.JobCancelled()) {
        outcome.cancelled = true;
        return finish(true);
      }
      if (items.size() >= count) break;
      more = downloader.GetNextFile(item, kind);
    }
    if (items.empty() && downloader.errorCode != VX_OK) {
      outcome.errorFlag = true;
      return finish(true);
    }
    outcome.listed[static_cast<std::size_t>(kind)] = items.size() == count;

    for (std::size_t i = 0; i < items.size(); ++i) {
      const RecorderFileItem& entry = items[i];
      const int position = static_cast<int>(i) + 1;
      if (context.JobCancelled()) {
        outcome.cancelled = true;
        return finish(true);
      }
      context.SetLine(JobContext::kLine103, entry.name);
      QString folder = destination.path;
      if (kind == 2) {
        folder = WithSlash(downloader.ScheduleDestination(destination.path, entry.info));
      }
      if (CFileDownloader::IsAlreadyTransferred(folder, entry)) {
        outcome.onPc[static_cast<std::size_t>(kind)].push_back({entry.info, folder + entry.name});
        continue;
      }
      if (position > 255) {
        // The library cannot open it: counted and reported, never skipped silently.
        ++outcome.unreachable;
        continue;
      }
      if (!listed.isEmpty() && PathForCompare(folder) == listed) {
        outcome.wroteIntoListedFolder = true;
      }
      QString newName;
      const uint32_t size = downloader.BeginFile(position, entry, folder, newName);
      fileBegun = downloader.IsFileOpen();
      if (size == 0) {
        outcome.errorFlag = true;
        return finish(true);
      }
      recorderFileOpen = true;
      uint32_t remaining = size;
      for (;;) {
        if (context.JobCancelled()) {
          outcome.cancelled = true;
          outcome.errorFlag = true;
          return finish(true);
        }
        remaining = remaining > VX_BLOCK_BYTES ? remaining - VX_BLOCK_BYTES : 0;
        const int step = downloader.TransferStep();
        const int percent = static_cast<int>((static_cast<uint64_t>(size - remaining) * 100) / size);
        context.SetProgress(percent);
        context.SetLine(JobContext::kLine105,
                        vx::LoadString(vx::ids::IDS_REMAINING_KB).replace(QLatin1String("%d"),
                                                                          QString::number(remaining / 1024)));
        if (step == 0) {
          outcome.errorFlag = true;
          return finish(true);
        }
        if (step == 2) {
          recorderFileOpen = false;
          break;
        }
      }
      fileBegun = false;
      downloader.ReleaseBuffers();
      CountFile(destination.path, outcome);
      outcome.onPc[static_cast<std::size_t>(kind)].push_back({entry.info, downloader.destinationPath});
      if (!newName.isEmpty()) {
        outcome.renamed.append({entry.name, newName});
      }
    }
  }
  return finish(false);
}

int RunDeleteJob(TransferFolders folders, CVX90USB& usb, QObject* window, const TransferOutcome& verified,
                 JobContext& context, DeleteOutcome& outcome) {
  context.WaitUntilShown();
  auto fail = [&](int32_t result) {
    outcome.errorKind = 1;
    outcome.errorCode = result;
    outcome.errorFlag = true;
  };
  const int32_t opened = usb.InitUSBPortEx(window, 0);
  if (opened != VX_OK) {
    fail(opened);
    outcome.result = 2;
    return outcome.result;
  }
  std::vector<int> kinds;
  if (folders == TransferFolders::All) {
    kinds = {0, 1, 2};
  } else {
    kinds = {static_cast<int>(folders)};
  }
  for (const int kind : kinds) {
    if (context.JobCancelled()) {
      outcome.errorFlag = true;
      break;
    }
    context.SetLine(JobContext::kLine102, vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_FROM), RecorderFolderName(kind)));
    context.SetLine(JobContext::kLine103, QString());
    const uint8_t code = static_cast<uint8_t>(kind + 1);

    // The library deletes a folder as a whole: it may go only when every
    // recording it holds now is on the PC, finished and made from it.
    const std::vector<TransferredRecording>& onPc = verified.onPc[static_cast<std::size_t>(kind)];
    bool safe = verified.listed[static_cast<std::size_t>(kind)];
    vx::RecorderFileInfo info{};
    int32_t listing = usb.GetDSSFileInfoFirst(code, &info);
    if (listing != VX_OK && listing != VX_END_OF_LIST) {
      fail(listing);
      safe = false;
    }
    bool any = false;
    while (safe && listing == VX_OK) {
      any = true;
      bool found = false;
      for (const TransferredRecording& r : onPc) {
        if (std::memcmp(&r.info, &info, sizeof info) == 0 &&
            vx::VoiceFileWriter::MatchesRecorderFile(std::filesystem::path(QFile::encodeName(r.path).toStdString()), info)) {
          found = true;
          break;
        }
      }
      if (!found) {
        safe = false;
        break;
      }
      listing = usb.GetDSSFileInfoNext(code, &info);
    }
    if (listing == VX_OK) {
      usb.StopKT1();  // a listing left open ends here
    }
    if (!any && safe) {
      continue;  // nothing in the folder: nothing to delete
    }
    if (!safe) {
      outcome.keptFolders.push_back(kind);
      continue;
    }
    const int32_t result = usb.DeleteKT1File(code, VX_DELETE_ALL);
    if (result != VX_OK) {
      fail(result);
    }
  }
  outcome.result = outcome.errorFlag ? 2 : 1;
  return outcome.result;
}
