/*
 * Runs a recorder-to-PC transfer from the command line, with no window. It parses the options,
 * loads the resampling function from a runtime library and opens the recorder session. It then
 * chooses and creates the message store, waits for the lock per store and per recorder, and runs
 * the transfer job with console progress. It prints what was and was not transferred, optionally
 * deletes recordings, and closes the port. Exit status is 2 for bad options, 3 when no recorder is
 * present, 1 for any other failure or partial result, and 0 otherwise.
 */
#include "transfercli.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "appstate.h"
#include "dssdevicectrl.h"
#include "interrupts.h"
#include "messagebox.h"
#include "messagestore.h"
#include "ratebridge.h"
#include "recordererror.h"
#include "runtimelibrary.h"
#include "settingskeys.h"
#include "storesetup.h"
#include "stringids.h"
#include "stringtable.h"
#include "transferjob.h"
#include "transferlock.h"
#include "voicefilewriter.h"

namespace vx::app {
namespace {

// Used in recorder messages, and as the recorder's name when it is not mounted as a drive.
constexpr char kRecorderModel[] = "QL-73";

void PrintError(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fprintf(stderr, "vxp: %s\n", bytes.constData());
}

// The message the window would show for a recorder result, as text.
QString RecorderErrorText(uint16_t kind, int32_t code) {
  return RecorderResultText(kind, code, QLatin1String(kRecorderModel));
}

// Progress on the terminal: one line redrawn in place on a terminal, a line
// per finished file otherwise.
class ConsoleContext : public JobContext {
 public:
  // With terminal false no bar is ever drawn; only destination lines and per-file "ok" lines
  // appear.
  explicit ConsoleContext(bool terminal) : terminal_(terminal) {}
  // Ends a drawn bar with a newline, so later output starts on a fresh line.
  ~ConsoleContext() override { EndLine(); }

  void SetLine(Line line, const QString& text) override {
    // Every entry point takes lock_, so calls from any thread see one consistent line state.
    std::lock_guard guard(lock_);
    // A new destination ends any bar and is printed once on its own line; the same text again
    // prints nothing.
    if (line == kLine102 && text != destination_) {
      EndLineLocked();
      destination_ = text;
      Print(text + QLatin1Char('\n'));
    } else if (line == kLine103 && text != file_) {
      EndLineLocked();
      file_ = text;
      progress_ = 0;
    } else if (line == kLine105) {
      left_ = text;
      Draw();
    }
  }
  void SetProgress(int percent) override {
    std::lock_guard guard(lock_);
    progress_ = percent;
  }
  // "ok" only for a recording whose voice file is filed, never for one that
  // reached its last block and then failed.
  void FileFiled(const QString& name) override {
    std::lock_guard guard(lock_);
    // Over a drawn bar the line is rewritten in place as "  name: ok" and finished; otherwise a
    // plain line is printed.
    if (drawn_) {
      Print(QStringLiteral("\r  %1: ok\x1b[K\n").arg(name));
      drawn_ = false;
    } else {
      Print(name + QStringLiteral(": ok\n"));
    }
    // Cleared so Draw shows nothing until the next file is named.
    file_.clear();
  }
  bool JobCancelled() override { return vx::Interrupted(); }

  void EndLine() {
    std::lock_guard guard(lock_);
    EndLineLocked();
  }

 private:
  void Print(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
  }
  void Draw() {
    if (!terminal_ || file_.isEmpty()) return;
    constexpr int kWidth = 30;
    // With progress 45, filled is 45 * 30 / 100 = 13: thirteen '#' and seventeen '.'.
    const int filled = progress_ * kWidth / 100;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(kWidth - filled, QLatin1Char('.'));
    // \r returns to the start of the line, and ESC [K clears whatever an earlier, longer line left
    // behind.
    Print(QStringLiteral("\r  %1 [%2] %3%  %4\x1b[K").arg(file_, bar).arg(progress_, 3).arg(left_));
    drawn_ = true;
  }
  // Callers already hold lock_; EndLine is the locking form.
  void EndLineLocked() {
    if (drawn_) {
      Print(QStringLiteral("\n"));
      drawn_ = false;
    }
    file_.clear();
  }

  std::mutex lock_;
  bool terminal_;
  bool drawn_ = false;
  QString destination_, file_, left_;
  int progress_ = 0;
};

// A job context that shows nothing and stops on the same signals.
class QuietContext : public JobContext {
 public:
  void SetLine(Line, const QString&) override {}
  void SetProgress(int) override {}
  bool JobCancelled() override { return vx::Interrupted(); }
};

// Defaults: every folder, the installation's message root, no deletion.
struct Options {
  TransferFolders folders = TransferFolders::All;
  QString to;
  bool deleteAfter = false;
};

// Walks the arguments once, and --transfer and --to each consume the argument after them. The
// folder letter is matched case-insensitively, so "B" gives folder B. Fails on the first unknown
// argument, and at the end unless --transfer was seen, filling problem in either case.
bool ParseOptions(const QStringList& arguments, Options& options, QString& problem) {
  bool sawTransfer = false;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (arg == QLatin1String("--transfer")) {
      if (i + 1 >= arguments.size()) {
        problem = vx::LoadString(vx::ids::IDS_CLI_TRANSFER_NEEDS);
        return false;
      }
      const QString which = arguments[++i].toLower();
      if (which == QLatin1String("a")) {
        options.folders = TransferFolders::A;
      } else if (which == QLatin1String("b")) {
        options.folders = TransferFolders::B;
      } else if (which == QLatin1String("s")) {
        options.folders = TransferFolders::S;
      } else if (which == QLatin1String("all")) {
        options.folders = TransferFolders::All;
      } else {
        problem = vx::FormatMessage(vx::LoadString(vx::ids::IDS_CLI_TRANSFER_WHICH), arguments[i]);
        return false;
      }
      sawTransfer = true;
    } else if (arg == QLatin1String("--to")) {
      if (i + 1 >= arguments.size()) {
        problem = vx::LoadString(vx::ids::IDS_CLI_TO_NEEDS);
        return false;
      }
      options.to = arguments[++i];
    } else if (arg == QLatin1String("--delete-after")) {
      options.deleteAfter = true;
    } else {
      problem = vx::FormatMessage(vx::LoadString(vx::ids::IDS_CLI_UNKNOWN_ARGUMENT), arg);
      return false;
    }
  }
  if (!sawTransfer) {
    problem = vx::LoadString(vx::ids::IDS_CLI_TRANSFER_MISSING);
  }
  return sawTransfer;
}

}  // namespace

bool IsTransferCommandLine(const QStringList& arguments) {
  // Only an exact --transfer argument counts, wherever it stands.
  return arguments.contains(QStringLiteral("--transfer"));
}

int RunTransferCommandLine(const QStringList& arguments) {
  Options options;
  QString problem;
  // Option problems exit with 2, before the library, the recorder or the store is touched.
  if (!ParseOptions(arguments, options, problem)) {
    PrintError(problem + QLatin1Char(' ') + vx::LoadString(vx::ids::IDS_CLI_SEE_HELP));
    return 2;
  }

  vx::RuntimeLibrary converter;
  ResamplingFunction resampling = nullptr;
  // Both the library and its Resampling symbol are needed; if either is missing the run exits with
  // 1.
  if (!converter.Load(QString(), QStringLiteral("libratebridge.so")) || !converter.Bind("Resampling", resampling)) {
    PrintError(vx::FormatMessage(vx::LoadString(vx::ids::IDS_CLI_NO_CONVERTER), vx::ProgramLibraryFolder()));
    return 1;
  }

  CDssDeviceCtrl session;
  session.Init(nullptr);
  // Without a recorder present the run exits with 3, the only place that status is used.
  if (session.state().present == 0) {
    PrintError(RecorderErrorText(1, VX_NOT_CONNECTED));
    return 3;
  }

  AppState app;
  app.folders.LoadNames();
  app.install.Load();
  QString storeRoot = app.install.messageRoot;
  // --to names the store root, made absolute and cleaned; without it the installation's root is
  // used and the program's own store is created as well.
  if (!options.to.isEmpty()) {
    storeRoot = QDir::cleanPath(QFileInfo(options.to).absoluteFilePath());
  } else {
    vx::app::CreateProgramMessageStore(app);
  }
  // The chosen root must already exist on disk or be creatable, or the run exits with 1.
  if (!vx::MessageStore(storeRoot).CreateOnDisk()) {
    PrintError(vx::FormatMessage(vx::LoadString(vx::ids::IDS_CLI_NO_STORE), storeRoot));
    return 1;
  }

  // One transfer at a time per store and per recorder: a second one waits.
  vx::TransferLock lock;
  const QString recorderId = QString::fromLatin1(session.state().identifier.data());
  bool told = false;
  // Polls every 200 ms. Acquired goes on and Failed exits with the system error text. Any other
  // status waits, saying so once and giving up on an interrupt.
  for (;;) {
    const vx::TransferLock::Status status = lock.TryAcquire(storeRoot, recorderId);
    if (status == vx::TransferLock::Status::Acquired) break;
    if (status == vx::TransferLock::Status::Failed) {
      PrintError(vx::FormatMessage(vx::LoadString(vx::ids::IDS_CLI_NO_LOCK),
                                   {storeRoot, QString::fromLocal8Bit(std::strerror(lock.ErrorNumber()))}));
      return 1;
    }
    if (!told) {
      PrintError(vx::LoadString(vx::ids::IDS_TRANSFER_WAITING) +
                 (lock.HolderPid() > 0 ? QStringLiteral(" (pid %1)").arg(lock.HolderPid()) : QString()));
      told = true;
    }
    if (vx::Interrupted()) {
      PrintError(vx::LoadString(vx::ids::IDS_CLI_INTERRUPTED_WAITING));
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  vx::VoiceFileWriter writer;
  CFileDownloader::Services services;
  services.usb = &session.usb();
  services.writer = &writer;
  services.resampling = resampling;
  // Date folders are made under the store's fixed schedule folder.
  services.dateFolderParent = vx::MessageStore(storeRoot).FixedPath(vx::StoreFolderKind::Schedule);
  CFileDownloader downloader(services);

  TransferJobSetup setup;
  setup.folders = options.folders;
  // Both A and All file into folder A; B and S go to their own folders.
  setup.destination = options.folders == TransferFolders::B   ? TransferDestination::FolderB
                      : options.folders == TransferFolders::S ? TransferDestination::Schedule
                                                              : TransferDestination::FolderA;
  setup.storeRoot = storeRoot;
  // Without the window the fixed folders go by their names on disk.
  setup.folderAName = vx::MessageStore::FixedFolderName(vx::StoreFolderKind::FolderA);
  setup.folderBName = vx::MessageStore::FixedFolderName(vx::StoreFolderKind::FolderB);
  setup.folderSName = vx::MessageStore::FixedFolderName(vx::StoreFolderKind::Schedule);
  // A recorder mounted as a drive goes by its drive's name.
  const QString drive = session.MountedDriveName();
  // With no mounted drive the recorder goes by the fixed model name; with a drive named "X", the
  // string table's drive-recorder name is formatted with "X".
  setup.recorderModel = drive.isEmpty() ? QLatin1String(kRecorderModel)
                                        : vx::FormatMessage(vx::LoadString(vx::ids::IDS_DRIVE_RECORDER_NAME), drive);

  // Progress bars are drawn only when standard output is a terminal.
  ConsoleContext context(::isatty(STDOUT_FILENO) != 0);
  TransferOutcome outcome;
  const JobResult result = RunTransferJob(setup, downloader, context, outcome);
  // Closes a drawn bar before any summary or error line is printed.
  context.EndLine();

  int status = 0;
  // A failed job reports one cause: a cancellation first, then the downloader's own failure, and
  // otherwise a generic error.
  if (result != JobResult::Succeeded) {
    status = 1;
    if (outcome.cancelled) {
      PrintError(vx::LoadString(vx::ids::IDS_CLI_INTERRUPTED));
    } else if (downloader.Failed()) {
      PrintError(TransferFailureText(downloader, setup.recorderModel));
    } else {
      PrintError(vx::LoadString(vx::ids::IDS_TRANSFER_ERROR));
    }
  }
  // Leftover and unreachable recordings set status 1 even when the job succeeded.
  if (!outcome.notTransferred.isEmpty()) {
    status = 1;  // also for unreadable recordings a drive recorder's transfer went past
    PrintError(vx::LoadString(vx::ids::IDS_NOT_TRANSFERRED));
    for (const QString& line : outcome.notTransferred) PrintError(QStringLiteral("  ") + line);
  }
  if (outcome.unreachable > 0) {
    status = 1;
    PrintError(vx::FormatMessage(vx::LoadString(vx::ids::IDS_RECORDINGS_UNREACHABLE),
                                 QString::number(outcome.unreachable)));
  }
  // The total adds the three counts, and each renamed pair is listed beneath it.
  const int counted = outcome.counts[0] + outcome.counts[1] + outcome.counts[2];
  QString summary = vx::FormatMessage(vx::LoadString(vx::ids::IDS_CLI_TRANSFERRED), QString::number(counted));
  for (const auto& pair : outcome.renamed) {
    summary += QStringLiteral("\n  ") + vx::FormatMessage(vx::LoadString(vx::ids::IDS_CLI_SAVED_AS), {pair.first, pair.second});
  }
  std::printf("%s\n", summary.toLocal8Bit().constData());
  std::fflush(stdout);

  // Asked to delete after the transfer: every recording that is on the PC
  // goes, also when this run found them all transferred already (a card
  // left full by an earlier failed delete is emptied this way).
  if (options.deleteAfter && result == JobResult::Succeeded && outcome.unreachable == 0 && !vx::Interrupted()) {
    DeleteOutcome deleted;
    QuietContext quiet;  // what was deleted is said per folder below
    const JobResult removed = RunDeleteJob(options.folders, session.usb(), nullptr, outcome, quiet, deleted);
    // A line is printed for each folder in FoldersOf order, skipping folders where nothing was
    // deleted.
    for (const RecorderFolder folder : FoldersOf(TransferFolders::All)) {
      if (deleted.deleted[FolderIndex(folder)] > 0) {
        const QByteArray line = vx::FormatMessage(vx::LoadString(vx::ids::IDS_RECORDER_FILES_DELETED),
                                                  {RecorderFolderName(folder),
                                                   QString::number(deleted.deleted[FolderIndex(folder)])})
                                    .toLocal8Bit();
        std::printf("%s\n", line.constData());
      }
    }
    std::fflush(stdout);
    // A delete error is printed only when the job failed with a code other than VX_OK.
    if (removed != JobResult::Succeeded && deleted.errorCode != VX_OK) {
      PrintError(RecorderErrorText(deleted.errorKind, deleted.errorCode));
      status = 1;
    }
    // Each recording left behind, and each folder that was unchecked, changed or kept, sets status
    // 1.
    for (const QString& line : deleted.notDeleted) {
      PrintError(line);
      status = 1;
    }
    if (!deleted.uncheckedFolders.empty()) {
      PrintError(vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_UNCHECKED), RecorderFolderNames(deleted.uncheckedFolders)));
      status = 1;
    }
    if (!deleted.changedFolders.empty()) {
      PrintError(vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_CHANGED), RecorderFolderNames(deleted.changedFolders)));
      status = 1;
    }
    if (!deleted.keptFolders.empty()) {
      PrintError(vx::FormatMessage(vx::LoadString(vx::ids::IDS_RECORDER_FILES_KEPT), RecorderFolderNames(deleted.keptFolders)));
      status = 1;
    }
  }
  // Closed last, after any deletion, whatever the status.
  session.usb().CloseUSBPort(0);
  return status;
}

}  // namespace vx::app
