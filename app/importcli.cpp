/*
 * Runs the command-line import: it parses "--import", "--to" and the source paths, picks a
 * destination folder, waits for the lock of the store that folder belongs to, gathers the files
 * and passes them one by one to the importer. It prints one line per file and a summary at the
 * end. It exits with 2 for bad arguments; with 1 for no folder, no lock, no files, an
 * interruption, nothing imported or any failure; otherwise with 0. An interruption is checked
 * while waiting for the lock, between files and in each import's progress callback.
 */
#include "importcli.h"

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "appstate.h"
#include "dssimport.h"
#include "filedownloader.h"
#include "importtext.h"
#include "interrupts.h"
#include "messagebox.h"
#include "messagestore.h"
#include "storesetup.h"
#include "stringids.h"
#include "stringtable.h"
#include "transferlock.h"

namespace vx::app {
namespace {

// How deep folders given on the command line are searched.
constexpr int kMaxDepth = 8;

void PrintError(const QString& text) { std::fprintf(stderr, "vxp: %s\n", text.toLocal8Bit().constData()); }
// Flushing right away makes each progress line appear at once, even when stdout is a pipe.
void PrintLine(const QString& text) {
  std::printf("%s\n", text.toLocal8Bit().constData());
  std::fflush(stdout);
}

// The check ignores case, so "A.DSS" counts.
bool Importable(const QString& name) {
  return name.endsWith(QLatin1String(".dss"), Qt::CaseInsensitive) ||
         name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

// The .dss and .wav files below `folder`, without following links.
void CollectFolder(const QString& folder, int depth, QStringList* files) {
  // A folder that cannot be opened is skipped without a message.
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (dir == nullptr) return;
  QStringList names;
  while (const dirent* entry = ::readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(QLatin1String(".vxpart-")))
      continue;
    names << name;
  }
  ::closedir(dir);
  // Sorting makes the import order alphabetical within each folder, whatever order readdir
  // returns.
  names.sort();
  for (const QString& name : names) {
    const QString path = folder + QLatin1Char('/') + name;
    struct stat st {};
    // lstat reports a link as neither folder nor regular file, so links to files and to folders
    // are both skipped.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
    // The given folder is depth 0, so subfolders found in a folder at depth 8 are not entered.
    if (S_ISDIR(st.st_mode) && depth < kMaxDepth) {
      CollectFolder(path, depth + 1, files);
    } else if (S_ISREG(st.st_mode) && Importable(name)) {
      *files << path;
    }
  }
}

// A real folder (not a link), made with its parents when missing.
bool UsableFolder(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    // A missing path is created with its parents and then examined again.
    if (!QDir().mkpath(path)) return false;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  }
  // An existing symbolic link fails here because lstat does not follow it.
  return S_ISDIR(st.st_mode);
}

// The store a destination folder belongs to, whose lock a transfer into it
// takes: the parent of a store's fixed folder (FolderA, FolderB, Schedule),
// the store itself for a schedule date folder; else the folder itself (no
// transfer writes there).
QString StoreRootOf(const QString& destination) {
  const QString name = destination.mid(destination.lastIndexOf(QLatin1Char('/')) + 1);
  const QString parent = QFileInfo(destination).path();
  const QString parentName = parent.mid(parent.lastIndexOf(QLatin1Char('/')) + 1);
  const QString schedule = vx::MessageStore::FixedFolderName(vx::StoreFolderKind::Schedule);
  for (const vx::StoreFolderKind kind :
       {vx::StoreFolderKind::FolderA, vx::StoreFolderKind::FolderB, vx::StoreFolderKind::Schedule}) {
    // For "<root>/<FolderA name>" this gives "<root>".
    if (name == vx::MessageStore::FixedFolderName(kind)) return parent;
  }
  // Any folder directly under the Schedule folder gives the folder above Schedule:
  // "<root>/<Schedule name>/<date>" gives "<root>".
  if (parentName == schedule) return QFileInfo(parent).path();
  return destination;
}

}  // namespace

bool IsImportCommandLine(const QStringList& arguments) { return arguments.contains(QStringLiteral("--import")); }

int RunImportCommandLine(const QStringList& arguments) {
  QStringList sources;
  QString to;
  bool sawImport = false;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (arg == QLatin1String("--import")) {
      sawImport = true;
    } else if (arg == QLatin1String("--to")) {
      // A "--to" with nothing after it is an argument error (exit 2). When "--to" is given twice,
      // the last one wins.
      if (i + 1 >= arguments.size()) {
        PrintError(LoadString(ids::IDS_CLI_TO_NEEDS) + QLatin1Char(' ') + LoadString(ids::IDS_CLI_SEE_HELP));
        return 2;
      }
      to = arguments[++i];
    } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
      PrintError(FormatMessage(LoadString(ids::IDS_CLI_UNKNOWN_ARGUMENT), arg) + QLatin1Char(' ') +
                 LoadString(ids::IDS_CLI_SEE_HELP));
      return 2;
    } else {
      sources << arg;
    }
  }
  if (!sawImport || sources.isEmpty()) {
    PrintError(LoadString(ids::IDS_IMPORT_NEEDS) + QLatin1Char(' ') + LoadString(ids::IDS_CLI_SEE_HELP));
    return 2;
  }

  QString destination;
  if (!to.isEmpty()) {
    // A relative "--to" is resolved against the current directory and then cleaned.
    destination = QDir::cleanPath(QFileInfo(to).absoluteFilePath());
  } else {
    // Without --to: folder A of the message store, where a recorder's
    // recordings are transferred to.
    AppState app;
    app.folders.LoadNames();
    app.install.Load();
    // The store is set up and created on disk before its folder A is used, so a first run also has
    // a destination.
    CreateProgramMessageStore(app);
    const vx::MessageStore store(app.install.messageRoot);
    store.CreateOnDisk();
    destination = store.FixedPath(vx::StoreFolderKind::FolderA);
  }
  if (destination.isEmpty() || !UsableFolder(destination)) {
    PrintError(FormatMessage(LoadString(ids::IDS_IMPORT_NO_FOLDER), destination));
    return 1;
  }
  // One writer at a time per store: an import and a transfer (or two
  // imports) into the same store take turns, as two transfers do.
  vx::TransferLock lock;
  const QString storeRoot = StoreRootOf(destination);
  bool told = false;
  for (;;) {
    // When StoreRootOf found no store, the folder itself is locked; otherwise the whole store is
    // locked.
    const vx::TransferLock::Status status =
        storeRoot == destination ? lock.TryAcquireFolder(destination) : lock.TryAcquireStore(storeRoot);
    if (status == vx::TransferLock::Status::Acquired) break;
    if (status == vx::TransferLock::Status::Failed) {
      PrintError(FormatMessage(LoadString(ids::IDS_CLI_NO_LOCK),
                               {storeRoot, QString::fromLocal8Bit(std::strerror(lock.ErrorNumber()))}));
      return 1;
    }
    // The waiting notice is printed only once, with the holder's pid when it is known.
    if (!told) {
      PrintError(LoadString(ids::IDS_TRANSFER_WAITING) +
                 (lock.HolderPid() > 0 ? QStringLiteral(" (pid %1)").arg(lock.HolderPid()) : QString()));
      told = true;
    }
    if (vx::Interrupted()) {
      PrintError(LoadString(ids::IDS_IMPORT_INTERRUPTED));
      return 1;
    }
    // Polls every 200 ms until the lock is acquired, the attempt fails or the user interrupts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // What a killed import or transfer left here: with the lock held, no
  // running process is writing it.
  CFileDownloader::RemovePartialFiles(destination);
  PrintLine(FormatMessage(LoadString(ids::IDS_IMPORT_DESTINATION), destination));

  QStringList files;
  for (const QString& source : sources) {
    const QString path = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    struct stat st {};
    // Only a real folder is searched. A missing path, a file or a link goes to the importer as it
    // is.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
      CollectFolder(path, 0, &files);
    } else {
      files << path;  // the importer says what is wrong with it
    }
  }
  if (files.isEmpty()) {
    PrintError(LoadString(ids::IDS_IMPORT_NO_FILES));
    return 1;
  }

  dss::DssImporter importer;
  int imported = 0, already = 0, failed = 0;
  const int count = static_cast<int>(files.size());
  // With 120 files the width is 3, so the counter reads "[  7/120] ".
  const int width = static_cast<int>(QString::number(count).size());
  for (int i = 0; i < count && !vx::Interrupted(); ++i) {
    const QString& file = files[i];
    const QString counter = QStringLiteral("[%1/%2] ").arg(i + 1, width).arg(count);
    const dss::ImportOutcome out =
        importer.Import(file, destination, [](std::int64_t, std::int64_t) { return !vx::Interrupted(); });
    switch (out.status) {
      case dss::ImportStatus::Imported:
        ++imported;
        PrintLine(counter + FormatMessage(LoadString(ids::IDS_IMPORT_IMPORTED), {file, out.path}));
        break;
      case dss::ImportStatus::AlreadyThere:
        ++already;
        PrintLine(counter + FormatMessage(LoadString(ids::IDS_IMPORT_ALREADY), {file, out.path}));
        break;
      case dss::ImportStatus::Failed:
        // A cancelled import is neither counted nor reported; the interruption is reported after
        // the loop.
        if (out.cancelled) break;
        ++failed;
        PrintError(counter + FormatMessage(LoadString(ids::IDS_IMPORT_FAILED), {file, ImportFailureText(out)}));
        break;
    }
  }
  PrintLine(FormatMessage(LoadString(ids::IDS_IMPORT_SUMMARY),
                          {QString::number(imported), QString::number(already), QString::number(failed)}));
  if (vx::Interrupted()) {
    PrintError(LoadString(ids::IDS_IMPORT_INTERRUPTED));
    return 1;
  }
  // With nothing imported, the run still succeeds when every file was already there: 0 imported, 3
  // already there and 0 failed exits with 0.
  if (imported == 0 && (failed > 0 || already == 0)) {
    PrintError(LoadString(ids::IDS_IMPORT_NOTHING));
    return 1;
  }
  // Any failure makes the exit code 1, even when other files were imported.
  return failed > 0 ? 1 : 0;
}

}  // namespace vx::app
