// The transfer tests' fixture: a virtual recorder card in a temporary
// folder, a message store beside it, the real recorder library stand-in,
// converter and voice file writer, and runners for the job and vxcard.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "audiotools.h"
#include "childprocess.h"
#include "dssdevicectrl.h"
#include "filedownloader.h"
#include "ratebridge.h"
#include "runtimelibrary.h"
#include "transferjob.h"
#include "voicefilewriter.h"

namespace vxtransfertest {


namespace fs = std::filesystem;

// Converts through QFile::encodeName, so the std::filesystem path holds the same bytes Qt itself
// would use for a name with non-ASCII characters.
inline fs::path Fs(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

using vx::test::RunCardTool;

// A job context without a window: records what the job shows and can ask the
// job to stop when a condition holds.
class RecordingContext : public JobContext {
 public:
  // Only non-empty kLine103 texts are collected; kLine105 keeps just the latest text; every
  // kLine102 text is kept, empty or not; updates counts every call, whatever the line.
  void SetLine(Line line, const QString& text) override {
    std::lock_guard guard(lock);
    if (line == kLine103 && !text.isEmpty()) files.push_back(text);
    if (line == kLine105) lastLeft = text;
    if (line == kLine102) destinations.push_back(text);
    ++updates;
  }
  void SetProgress(int percent) override {
    std::lock_guard guard(lock);
    progress.push_back(percent);
  }
  void DateFolderAdded(const QString& path) override {
    std::lock_guard guard(lock);
    dateFolders.push_back(path);
  }
  // The predicate runs while lock is held, so it sees the fields unchanged but must not call
  // SetLine or the other overrides: std::mutex is not recursive and that would deadlock. An empty
  // cancelWhen never cancels.
  bool JobCancelled() override {
    std::lock_guard guard(lock);
    return cancelWhen && cancelWhen(*this);
  }
  // Each override takes this lock before touching the fields below; a test reading them while a
  // job is still running should take it too.
  std::mutex lock;
  std::vector<QString> files, destinations, dateFolders;
  std::vector<int> progress;
  QString lastLeft;
  int updates = 0;
  std::function<bool(RecordingContext&)> cancelWhen;
};

class TransferTest : public ::testing::Test {
 protected:
  // The store folders and the card must exist, and VOXTIDE_CARD must name the card, before the
  // session is created, which is therefore the last step.
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    card_ = temp_.filePath(QStringLiteral("card"));
    store_ = temp_.filePath(QStringLiteral("Message"));
    for (const char* sub : {"", "/FolderA", "/FolderB", "/Schedule", "/Recording"}) {
      ASSERT_TRUE(QDir().mkpath(store_ + QLatin1String(sub)));
    }
    ASSERT_TRUE(RunCardTool({QStringLiteral("create"), card_, QStringLiteral("--id"), QStringLiteral("QL7300A1")}).ok());
    qputenv("VOXTIDE_CARD", QFile::encodeName(card_));
    // The bound function lands in resampling_ and reaches the downloader only through Services().
    ASSERT_TRUE(converter_.Load(QStringLiteral(VX_TEST_RATEBRIDGE_DIR), QStringLiteral("libratebridge.so")));
    ASSERT_TRUE(converter_.Bind("Resampling", resampling_));
    session_ = std::make_unique<CDssDeviceCtrl>(QStringLiteral(VX_TEST_RECORDER_LIB_DIR));
  }
  // Stops the device and closes port 0, then removes VOXTIDE_CARD so the next test starts without
  // it.
  void TearDown() override {
    session_->usb().StopKT1();
    session_->usb().CloseUSBPort(0);
    qunsetenv("VOXTIDE_CARD");
  }

  // A speech-like source of `seconds` at 16 kHz, made once per seed.
  QString Source(double seconds, uint32_t seed) {
    // The name carries both arguments, e.g. Source(2.5, 7) gives "src_2.5_7.wav"; temp_ belongs to
    // each fixture instance, so a file is reused only within one test.
    const QString path = temp_.filePath(QStringLiteral("src_%1_%2.wav").arg(seconds).arg(seed));
    if (!QFile::exists(path)) {
      std::string error;
      // EXPECT rather than ASSERT because the function returns a value; a failed save is recorded
      // and the path is still returned.
      EXPECT_TRUE(vxcard::SaveMonoWave(Fs(path), vxcard::SynthesizeSpeech(seconds, 16000, seed), 16000, &error))
          << error;
    }
    return path;
  }
  void Add(const QStringList& options, const QString& wave) {
    vx::test::ChildOptions merged;
    // Merged output puts the tool's error text into tool.output, which the assertion prints.
    merged.mergeOutput = true;
    const vx::test::ChildRun tool = RunCardTool(QStringList{QStringLiteral("add"), card_} + options + QStringList{wave}, merged);
    ASSERT_TRUE(tool.ok()) << QString::fromLocal8Bit(tool.output).toStdString();
  }
  void Fault(const QString& declaration) {
    ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("add"), declaration}).ok());
  }

  // Built anew on each call, so freeSpace_ and stallLimit_ take effect only if a test sets them
  // before calling Transfer.
  CFileDownloader::Services Services() {
    CFileDownloader::Services services;
    services.usb = &session_->usb();
    services.writer = &writer_;
    services.resampling = resampling_;
    services.dateFolderParent = store_ + QStringLiteral("/Schedule");
    services.freeSpace = freeSpace_;
    services.stallLimit = stallLimit_;
    return services;
  }
  TransferJobSetup JobSetup(TransferFolders folders = TransferFolders::All) {
    TransferJobSetup setup;
    setup.folders = folders;
    // B goes to FolderB, S to Schedule; any other choice, All included, goes to FolderA.
    setup.destination = folders == TransferFolders::B   ? TransferDestination::FolderB
                        : folders == TransferFolders::S ? TransferDestination::Schedule
                                                        : TransferDestination::FolderA;
    setup.storeRoot = store_;
    setup.folderAName = QStringLiteral("A ﾌｫﾙﾀﾞｰ");
    setup.folderBName = QStringLiteral("B ﾌｫﾙﾀﾞｰ");
    setup.folderSName = QStringLiteral("ｽｹｼﾞｭｰﾙ");
    return setup;
  }
  // Runs a transfer job; the downloader's error goes to `error`.
  TransferOutcome Transfer(TransferFolders folders = TransferFolders::All, RecordingContext* context = nullptr,
                           std::pair<CFileDownloader::ErrorKind, int32_t>* error = nullptr) {
    // Used when the caller passes no context; a new downloader is made for each run.
    RecordingContext local;
    CFileDownloader downloader(Services());
    TransferOutcome outcome;
    RunTransferJob(JobSetup(folders), downloader, context != nullptr ? *context : local, outcome);
    if (error != nullptr) *error = {downloader.errorKind, downloader.errorCode};
    return outcome;
  }
  // Every file below the store, relative to it, sorted.
  QStringList StoreFiles() {
    QStringList files;
    QDirIterator it(store_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next().mid(store_.size() + 1);
    files.sort();
    return files;
  }
  // The recorder's listing of folder `code` (1 A, 2 B, 3 S).
  std::vector<vx::RecorderFileInfo> Listing(uint8_t code) {
    std::vector<vx::RecorderFileInfo> items;
    EXPECT_EQ(session_->usb().InitUSBPortEx(nullptr, 0), VX_OK);
    vx::RecorderFileInfo info{};
    // The loop stops at the first result other than VX_OK, so the end of the listing and a failed
    // call both simply end it.
    for (int32_t rc = session_->usb().GetDSSFileInfoFirst(code, &info); rc == VX_OK;
         rc = session_->usb().GetDSSFileInfoNext(code, &info)) {
      items.push_back(info);
    }
    return items;
  }

  // Members are destroyed in reverse order, so session_ goes before converter_ and the temporary
  // folder is removed last.
  QTemporaryDir temp_;
  QString card_, store_;
  vx::RuntimeLibrary converter_;
  ResamplingFunction resampling_ = nullptr;
  std::unique_ptr<CDssDeviceCtrl> session_;
  vx::VoiceFileWriter writer_;
  // Empty unless a test sets it; stallLimit_ defaults to ten seconds.
  CFileDownloader::FreeSpaceQuery freeSpace_;
  std::chrono::milliseconds stallLimit_{10000};
};

}  // namespace vxtransfertest
