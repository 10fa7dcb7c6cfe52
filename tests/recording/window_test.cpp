// The recording window offscreen against the virtual recorder: Rec, Pause,
// Stop and Close with the real thread, the refusals and their messages, the
// disk running out, recorder changes, a window that cannot open, and stops
// that take a while (the recorder slow to end its stream, another job holding
// the recorder library) with the window closed or destroyed meanwhile.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "childprocess.h"
#include "guitesttools.h"
#include "bitbutton256.h"
#include "hdspacedialog.h"
#include "messagebox.h"
#include "qtwavefiles.h"
#include "recorderstate.h"
#include "recordingrig.h"
#include "settings.h"
#include "settingskeys.h"
#include "staticex.h"
#include "waveprobe.h"
#include "wavefilerecdialog.h"
#include "windowmessages.h"

namespace {

namespace fs = std::filesystem;

// Records the notice codes the window asks itself to show, in order.
class NoticeSpy : public QObject {
 public:
  std::vector<std::uintptr_t> codes;
  void Watch(CWaveFileRecDialog& dialog) {
    connect(&dialog, &CWaveFileRecDialog::recNotice, this, [this](quintptr code, qintptr) { codes.push_back(code); });
  }
};

double DecodedSeconds(const QString& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (f == nullptr) return -1;
  sf_close(f);
  return static_cast<double>(info.frames) / info.samplerate;
}

// Another job of the recorder library (as a device check's enumeration would
// be): it takes the library the moment the recording lets go of it, holds it
// for `holdMs` and ends on a worker thread through the library's StopKT1,
// which clears busy and reports idle. With holdMs < 0 it holds the library
// until End(). Made while recording (busy set).
class LibraryJob {
 public:
  LibraryJob(CDssDeviceCtrl& session, int holdMs) : session_(session), holdMs_(holdMs) {
    RecorderState& state = session_.state();
    state.setBusyWatcher([this, &state] {
      if (state.busy.load() == 0 && !taken_.exchange(true)) state.busy = 1;
    });
    worker_ = std::thread([this] { Run(); });
  }
  ~LibraryJob() {
    End();
    worker_.join();
    session_.state().setBusyWatcher({});
  }
  LibraryJob(const LibraryJob&) = delete;
  LibraryJob& operator=(const LibraryJob&) = delete;
  void End() { end_ = true; }
  bool taken() const { return taken_.load(); }
  bool ended() const { return ended_.load(); }

 private:
  void Run() {
    using namespace std::chrono;
    const auto limit = steady_clock::now() + seconds(30);
    while (!taken_.load() && !end_.load() && steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    if (!taken_.load()) return;
    const auto until = steady_clock::now() + milliseconds(holdMs_);
    while (!end_.load() && steady_clock::now() < limit && (holdMs_ < 0 || steady_clock::now() < until)) {
      std::this_thread::sleep_for(1ms);
    }
    session_.usb().StopKT1();
    ended_ = true;
  }

  CDssDeviceCtrl& session_;
  const int holdMs_;
  std::atomic<bool> taken_{false}, end_{false}, ended_{false};
  std::thread worker_;
};

class RecordingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    card_ = temp_.filePath(QStringLiteral("card"));
    store_ = temp_.filePath(QStringLiteral("Message"));
    recording_ = store_ + QStringLiteral("/Recording");
    ASSERT_TRUE(QDir().mkpath(recording_));
    QString error;
    ASSERT_TRUE(RecordingRig::MakeCard(card_, temp_.filePath("mic.wav"), 12.0,
                                       kSpeed, &error))
        << error.toStdString();
    qputenv("VOXTIDE_CARD", QFile::encodeName(card_));
    rig_ = std::make_unique<RecordingRig>(QStringLiteral(VX_TEST_RECORDER_LIB_DIR),
                                          QStringLiteral(VX_TEST_RATEBRIDGE_DIR));
    ASSERT_TRUE(rig_->ready());
    rig_->session().state().present = 1;
    vx::WriteUserString(vx::settings::kInstallSection, vx::settings::kDownloadPath, store_);
    vx::SetMessageResponder([this](const vx::MessageRequest& request) {
      messages_.push_back(request);
      return vx::MessageResult::Ok;
    });
  }
  void TearDown() override {
    dialog_.reset();
    vx::SetMessageResponder({});
    if (rig_) {
      rig_->session().usb().StopKT1();
      rig_->session().usb().CloseUSBPort(0);
    }
    qunsetenv("VOXTIDE_CARD");
    QSettings(vx::UserSettingsPath(), QSettings::NativeFormat).clear();
  }

  CWaveFileRecDialog::Services Services() {
    CWaveFileRecDialog::Services services;
    services.messageRoot = store_;
    services.usb = &rig_->session().usb();
    services.recorder = &rig_->session().state();
    services.writer = &rig_->writer;
    services.resampling = rig_->resampling();
    services.freeSpace = freeSpace_;
    services.mainWindow = &mainWindow_;
    services.deviceChecks = &mainWindow_.deviceChecks;
    return services;
  }
  CWaveFileRecDialog& Open() {
    dialog_ = std::make_unique<CWaveFileRecDialog>(Services());
    EXPECT_TRUE(dialog_->Initialize());
    dialog_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    return *dialog_;
  }
  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  QString Elapsed() const { return dialog_->ElapsedField()->text(); }
  // A stop runs on after Stop returns: it has finished once the thread's
  // outcome is there and `stopping` is clear again.
  bool WaitStopped(int ms = 10000) {
    return vx::testing::WaitFor([this] { return dialog_->lastOutcome().has_value() && !dialog_->stopping; }, ms);
  }
  // `vxcard fault <card> <arguments>`: "add DECLARATION" or "clear".
  void CardFaults(const QStringList& arguments) {
    const vx::test::ChildRun tool = vx::test::RunCardTool(QStringList{QStringLiteral("fault"), card_} + arguments);
    ASSERT_TRUE(tool.finished);
    ASSERT_EQ(tool.exitCode, 0);
  }
  // A file the recording thread closed and finalised, with `minSeconds` of audio at least.
  void ExpectCompleteRecording(const QString& path, double minSeconds) {
    const vx::WaveSummary summary = vx::ReadWaveSummary(fs::path(QFile::encodeName(path).toStdString()));
    EXPECT_EQ(summary.riffDeclaredSize + 8u, summary.fileLength);
    EXPECT_EQ(summary.dataDeclaredSize, summary.dataSize);
    EXPECT_EQ(summary.recordingInfo.recorderValue, summary.dataDeclaredSize);
    EXPECT_GE(DecodedSeconds(path), minSeconds);
  }
  // Opens the window with `fault` injected into the recorder (empty: none),
  // records for a second and then, with `jobHoldMs` (see LibraryJob), lets
  // another job take the recorder library: what each stop test starts from.
  // `path` is the file being recorded.
  void RecordASecond(const char* fault, int jobHoldMs, QString& path, std::unique_ptr<LibraryJob>& job) {
    if (*fault != '\0') {
      ASSERT_NO_FATAL_FAILURE(CardFaults({QStringLiteral("add"), QString::fromLatin1(fault)}));
    }
    CWaveFileRecDialog& dialog = Open();
    path = recording_ + QLatin1Char('/') + dialog.NameEdit()->text() + QStringLiteral(".wav");
    Click(dialog.RecButton());
    ASSERT_TRUE(dialog.threadRunning());
    ASSERT_TRUE(vx::testing::WaitFor([&] { return Elapsed() == QStringLiteral("00H00M01S"); }, 10000));
    if (jobHoldMs != 0) job = std::make_unique<LibraryJob>(rig_->session(), jobHoldMs);
  }
  void Touch(const QString& name) {
    QFile f(recording_ + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  static constexpr double kSpeed = 4.0;
  QTemporaryDir temp_;
  QString card_, store_, recording_;
  std::unique_ptr<RecordingRig> rig_;
  MessageLog mainWindow_;
  CRecordingThread::FreeSpaceQuery freeSpace_;
  std::vector<vx::MessageRequest> messages_;
  std::unique_ptr<CWaveFileRecDialog> dialog_;
};

TEST_F(RecordingWindowTest, RecPauseStopClose) {
  for (const char* name : {"VX_R0001.wav", "VX_R0002.wav", "vx_r0003.WAV"}) Touch(QString::fromLatin1(name));
  CWaveFileRecDialog& dialog = Open();
  dialog.SetQuality(1);
  EXPECT_EQ(dialog.recordingFolder, recording_);
  EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("VX_R0004"));
  EXPECT_EQ(Elapsed(), QStringLiteral("00H00M00S"));
  EXPECT_FALSE(dialog.recordLocked());

  Click(dialog.RecButton());
  const QString path = recording_ + QStringLiteral("/VX_R0004.wav");
  EXPECT_EQ(dialog.filePath, path);
  EXPECT_EQ(dialog.recordingFileName, QStringLiteral("VX_R0004.wav"));
  EXPECT_TRUE(dialog.threadRunning());
  EXPECT_TRUE(dialog.recordLocked());
  EXPECT_FALSE(dialog.NameEdit()->isEnabled());
  EXPECT_FALSE(dialog.QualityButton(0)->isEnabled());
  EXPECT_FALSE(dialog.CloseButton()->isEnabled());
  EXPECT_TRUE(dialog.StopButton()->hasFocus());
  // Rec is drawn disabled while recording, with the image set's disabled image.
  CBitButton256Dictation images;
  images.Load(dialog.palette().color(QPalette::Button));
  EXPECT_EQ(dialog.RecButton()->CurrentImage(), images.Image(vx::play::IDB_REC_DISABLED));
  // Closing the window is refused while recording; so is the cancel key.
  dialog.close();
  EXPECT_TRUE(dialog.isVisible());
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());

  ASSERT_TRUE(vx::testing::WaitFor([&] { return (Elapsed()) == (QStringLiteral("00H00M02S")); }, 10000));
  ASSERT_TRUE(vx::testing::WaitFor([&] { return dialog.LevelMeter()->bars() > 0; }, 5000));
  dialog.grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR "/recording_window.png"));

  // Pause for two seconds: the fields blink, the time and the file stand still.
  Click(dialog.PauseButton());
  ASSERT_NE(dialog.pauseState(), 0);
  // The field keeps what it showed at the click, even when a group already
  // converted still lands in the count afterwards.
  const QString shownAtPause = Elapsed();
  QTest::qWait(200);  // a group already converted may still land
  const int secondsAtPause = dialog.elapsedSeconds;
  const qint64 sizeAtPause = QFileInfo(path).size();
  bool sawEmpty = false, sawText = false;
  for (int i = 0; i < 20; ++i) {
    QTest::qWait(100);
    const QString shown = dialog.ElapsedField()->text();
    if (shown.isEmpty()) sawEmpty = true;
    if (!shown.isEmpty()) {
      sawText = true;
      EXPECT_EQ(shown, shownAtPause);
    }
    EXPECT_EQ(dialog.elapsedSeconds, secondsAtPause);
    EXPECT_EQ(QFileInfo(path).size(), sizeAtPause);
  }
  EXPECT_TRUE(sawEmpty);
  EXPECT_TRUE(sawText);
  dialog.grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR "/recording_window_paused.png"));

  Click(dialog.PauseButton());
  EXPECT_EQ(dialog.pauseState(), 0);
  EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("VX_R0004"));
  const QString resumeTarget = QStringLiteral("00H00M%1S").arg(secondsAtPause + 2, 2, 10, QLatin1Char('0'));
  ASSERT_TRUE(vx::testing::WaitFor([&] { return (Elapsed()) == (resumeTarget); }, 10000));
  EXPECT_GT(QFileInfo(path).size(), sizeAtPause);

  Click(dialog.StopButton());
  ASSERT_TRUE(WaitStopped());
  EXPECT_FALSE(dialog.threadRunning());
  EXPECT_FALSE(dialog.recordLocked());
  ASSERT_TRUE(dialog.lastOutcome().has_value());
  EXPECT_FALSE(dialog.lastOutcome()->failed);
  EXPECT_EQ(rig_->session().state().busy.load(), 0);
  EXPECT_TRUE(dialog.NameEdit()->isEnabled());
  EXPECT_TRUE(dialog.CloseButton()->isEnabled());
  EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("VX_R0005"));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Elapsed(), QStringLiteral("00H00M00S"));
  EXPECT_EQ(dialog.LevelMeter()->bars(), 0);

  // The file holds the recorded time, not the paused time (8 s of the stream
  // at four times real time): within a second and a group of the clock.
  const double seconds = DecodedSeconds(path);
  EXPECT_GE(seconds, secondsAtPause + 2 - 0.2);
  EXPECT_LE(seconds, secondsAtPause + 2 + 1.2);
  const vx::WaveSummary summary = vx::ReadWaveSummary(fs::path(QFile::encodeName(path).toStdString()));
  EXPECT_EQ(summary.recordingInfo.recorderValue, summary.dataDeclaredSize);
  EXPECT_EQ(summary.recordingInfo.quality, static_cast<std::uint8_t>(vx::QualityMode::Standard));
  EXPECT_TRUE(messages_.empty());

  Click(dialog.CloseButton());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(dialog.quality(), 1);
}

TEST_F(RecordingWindowTest, NameRulesAndRefusals) {
  Touch(QStringLiteral("memo.wav"));
  CWaveFileRecDialog& dialog = Open();
  EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("VX_R0001"));

  // Forbidden characters: the message, then the cleaned text.
  dialog.NameEdit()->clear();
  QTest::keyClicks(dialog.NameEdit(), QStringLiteral("a,b"));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, QStringLiteral("入力できない文字が含まれています。"));
  EXPECT_EQ(messages_[0].icon, vx::MessageIcon::Error);
  EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("ab"));

  const struct {
    const char* name;
    const char* message;
  } refusals[] = {
      {"", "ﾌｧｲﾙの名前を入力してください。"},
      {"memo", "同じ名前のﾌｧｲﾙが存在します。"},
      {"memo.wav", "同じ名前のﾌｧｲﾙが存在します。"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    messages_.clear();
    dialog.NameEdit()->setText(QString::fromUtf8(r.name));
    Click(dialog.RecButton());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, QString::fromUtf8(r.message));
    EXPECT_TRUE(dialog.NameEdit()->hasFocus());
    EXPECT_FALSE(dialog.threadRunning());
    EXPECT_EQ(rig_->session().state().busy.load(), 0);
  }
  // A link with the name holds it too, and is left alone.
  ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent"), recording_ + QStringLiteral("/linked.wav")));
  messages_.clear();
  dialog.NameEdit()->setText(QStringLiteral("linked"));
  Click(dialog.RecButton());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(QFileInfo(recording_ + QStringLiteral("/linked.wav")).isSymLink());

  // Without a recorder Rec does nothing, and the window can be closed.
  messages_.clear();
  rig_->session().state().present = 0;
  dialog.OnRecorderChanged();
  EXPECT_TRUE(dialog.recordLocked());
  dialog.NameEdit()->setText(QStringLiteral("new"));
  Click(dialog.RecButton());
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(QFileInfo::exists(recording_ + QStringLiteral("/new.wav")));
  rig_->session().state().present = 1;
  dialog.OnRecorderChanged();
  EXPECT_FALSE(dialog.recordLocked());
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(RecordingWindowTest, DiskRunningOutGivesTheNoticesInOrderAndStops) {
  // The disk loses 20 s of recordable time at every space check of the
  // recording (those ask about the voice file's path); the other questions
  // (opening, the thread's checks, after the stop) see the same disk.
  std::atomic<long long> secondsLeft{420};
  const std::uint64_t rate = 11100;
  freeSpace_ = [&](const QString& path) -> std::optional<std::uint64_t> {
    const long long left = path.endsWith(QStringLiteral(".wav")) ? secondsLeft -= 20 : secondsLeft.load();
    return left >= 0 ? (20ull << 20) + static_cast<std::uint64_t>(left) * rate : (20ull << 20) - 1;
  };
  CWaveFileRecDialog& dialog = Open();
  NoticeSpy spy;
  spy.Watch(dialog);
  const QString path = recording_ + QStringLiteral("/VX_R0001.wav");
  Click(dialog.RecButton());
  ASSERT_TRUE(dialog.threadRunning());
  ASSERT_TRUE(vx::testing::WaitFor([&] { return dialog.notice() != nullptr; }, 10000));
  EXPECT_EQ(dialog.notice()->windowTitle(), QStringLiteral("ﾀﾞｲﾚｸﾄ録音"));
  EXPECT_EQ(dialog.notice()->Text(), QStringLiteral("録音可能時間が残り5分になりました"));
  dialog.notice()->grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR "/recording_notice.png"));
  ASSERT_TRUE(vx::testing::WaitFor([&] { return !dialog.threadRunning(); }, 20000));
  ASSERT_TRUE(WaitStopped());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(spy.codes, (std::vector<std::uintptr_t>{5, 3, 30, 0}));
  EXPECT_EQ(dialog.warningsGiven, 0x1111);
  // Stopped and locked: less than 20 MiB is left.
  EXPECT_TRUE(dialog.recordLocked());
  EXPECT_EQ(rig_->session().state().busy.load(), 0);
  const vx::WaveSummary summary = vx::ReadWaveSummary(fs::path(QFile::encodeName(path).toStdString()));
  EXPECT_EQ(summary.riffDeclaredSize + 8u, summary.fileLength);
  EXPECT_EQ(summary.recordingInfo.recorderValue, summary.dataDeclaredSize);
  EXPECT_GT(summary.dataDeclaredSize, 0u);
  // The notice shown closes itself after two seconds.
  ASSERT_TRUE(vx::testing::WaitFor([&] { return dialog.notice() == nullptr; }, 4000));
}

TEST_F(RecordingWindowTest, ElapsedTimeCountsWholeSecondsAndTellsTheFreeTimeEveryTenMinutes) {
  freeSpace_ = [](const QString&) -> std::optional<std::uint64_t> { return 100ull << 20; };
  CWaveFileRecDialog& dialog = Open();
  NoticeSpy spy;
  spy.Watch(dialog);
  Click(dialog.RecButton());
  ASSERT_TRUE(dialog.threadRunning());
  // The recording thread's own ticks stop while paused; an hour, a minute
  // and a second of ticks follow, each as the thread posts them.
  Click(dialog.PauseButton());
  QTest::qWait(100);
  QCoreApplication::sendPostedEvents();
  const int before = dialog.elapsedHours * 3600 + dialog.elapsedMinutes * 60 + dialog.elapsedSeconds;
  for (int i = 0; i < 3661; ++i) {
    dialog.OnTick(1000 + static_cast<quintptr>(i % 86));
    dialog.OnTick(500);  // not yet a second
  }
  const int after = dialog.elapsedHours * 3600 + dialog.elapsedMinutes * 60 + dialog.elapsedSeconds;
  EXPECT_EQ(after - before, 3661);
  EXPECT_LE(dialog.elapsedMinutes, 59);
  EXPECT_LE(dialog.elapsedSeconds, 59);
  // Resumed: the field shows what it showed when paused until the next tick.
  Click(dialog.PauseButton());
  EXPECT_EQ(Elapsed(), vx::rec::ElapsedText(0, 0, before));
  dialog.OnTick(500);
  EXPECT_EQ(Elapsed(), vx::rec::ElapsedText(dialog.elapsedHours, dialog.elapsedMinutes, dialog.elapsedSeconds));
  QCoreApplication::sendPostedEvents();
  // Minutes 10, 20, ... 60: six free-time notices, the first one shown.
  EXPECT_EQ(std::count(spy.codes.begin(), spy.codes.end(), vx::rec::kNoticeFreeTime), 6);
  ASSERT_NE(dialog.notice(), nullptr);
  EXPECT_EQ(dialog.notice()->Text(), QStringLiteral("録音可能時間が残り2時間5分になりました"));
  QTest::mouseClick(dialog.notice()->OkButton(), Qt::LeftButton);
  ASSERT_TRUE(vx::testing::WaitFor([&] { return dialog.notice() == nullptr; }, 2000));
  Click(dialog.StopButton());
  ASSERT_TRUE(WaitStopped());
  EXPECT_EQ(Elapsed(), QStringLiteral("00H00M00S"));
}

TEST_F(RecordingWindowTest, RecorderFailureEndsTheRecordingWithItsMessage) {
  const vx::test::ChildRun tool = vx::test::RunCardTool(
      {QStringLiteral("fault"), card_, QStringLiteral("add"), QStringLiteral("vanish after-blocks 30")});
  ASSERT_TRUE(tool.finished);
  ASSERT_EQ(tool.exitCode, 0);
  CWaveFileRecDialog& dialog = Open();
  const QString path = recording_ + QStringLiteral("/VX_R0001.wav");
  Click(dialog.RecButton());
  ASSERT_TRUE(dialog.threadRunning());
  ASSERT_TRUE(vx::testing::WaitFor([&] { return !dialog.threadRunning() && dialog.lastOutcome().has_value(); }, 20000));
  ASSERT_TRUE(WaitStopped());
  ASSERT_TRUE(vx::testing::WaitFor([&] { return (messages_.size()) == (std::size_t{1}); }, 5000));
  EXPECT_EQ(messages_[0].icon, vx::MessageIcon::Warning);
  EXPECT_TRUE(dialog.lastOutcome()->failed);
  EXPECT_EQ(rig_->session().state().busy.load(), 0);
  EXPECT_TRUE(dialog.NameEdit()->isEnabled());
  EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("VX_R0002"));
  // The main window is asked for a device check.
  ASSERT_TRUE(vx::testing::WaitFor([&] { return mainWindow_.Count(MessageLog::kDeviceCheck) >= 1; }, 2000));
  const vx::WaveSummary summary = vx::ReadWaveSummary(fs::path(QFile::encodeName(path).toStdString()));
  EXPECT_EQ(summary.riffDeclaredSize + 8u, summary.fileLength);
  EXPECT_EQ(summary.recordingInfo.recorderValue, summary.dataDeclaredSize);
  EXPECT_GT(DecodedSeconds(path), 2.0);
}

TEST_F(RecordingWindowTest, FileThatCannotBeMadeStopsTheRecorderAndLeavesNothing) {
  CWaveFileRecDialog& dialog = Open();
  // The Recording folder is gone by the time Rec is pressed.
  ASSERT_TRUE(QDir(recording_).removeRecursively());
  Click(dialog.RecButton());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].icon, vx::MessageIcon::Error);
  EXPECT_TRUE(messages_[0].text.startsWith(QStringLiteral("録音ﾌｧｲﾙ ")));
  EXPECT_TRUE(messages_[0].text.contains(QStringLiteral("VX_R0001.wav")));
  EXPECT_FALSE(dialog.threadRunning());
  EXPECT_FALSE(dialog.recordLocked());
  EXPECT_EQ(rig_->session().state().busy.load(), 0) << "the recorder's stream was ended";
  EXPECT_TRUE(dialog.recordingFileName.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(recording_));
}

TEST_F(RecordingWindowTest, AFileThatTakesTheNameAfterTheCheckIsKept) {
  // Another program writes VX_R0001.wav after Rec checked the name and before
  // the file is made (the free-space question falls in between).
  const QString taken = recording_ + QStringLiteral("/VX_R0001.wav");
  bool armed = false;
  freeSpace_ = [&armed, taken](const QString&) {
    QFile other(taken);
    if (armed && !other.exists() && other.open(QIODevice::WriteOnly)) other.write("someone else's file");
    return std::optional<std::uint64_t>(std::uint64_t{1} << 40);
  };
  CWaveFileRecDialog& dialog = Open();
  ASSERT_EQ(dialog.NameEdit()->text(), QStringLiteral("VX_R0001"));
  armed = true;
  Click(dialog.RecButton());
  EXPECT_FALSE(dialog.threadRunning());
  EXPECT_EQ(rig_->session().state().busy.load(), 0) << "the recorder's stream was ended";
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].icon, vx::MessageIcon::Error);
  QFile other(taken);
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(other.readAll(), QByteArray("someone else's file"));
}

TEST_F(RecordingWindowTest, WithoutTheStoreSettingTheWindowClosesAtOnce) {
  QSettings(vx::UserSettingsPath(), QSettings::NativeFormat).clear();
  CWaveFileRecDialog dialog(Services());
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(RecordingWindowTest, TooLittleSpaceLocksRecording) {
  freeSpace_ = [](const QString&) -> std::optional<std::uint64_t> { return (20ull << 20) - 1; };
  CWaveFileRecDialog& dialog = Open();
  EXPECT_TRUE(dialog.recordLocked());
  Click(dialog.RecButton());
  EXPECT_FALSE(dialog.threadRunning());
  EXPECT_FALSE(QFileInfo::exists(recording_ + QStringLiteral("/VX_R0001.wav")));
}

}  // namespace

namespace {

// A stop that takes a while keeps the window responsive and Rec, Pause and
// Stop locked, and gives the controls back only once the recorder library is
// idle, or when the bound has passed with the library still busy.
TEST_F(RecordingWindowTest, SlowStopKeepsTheWindowResponsiveAndTheControlsLocked) {
  const struct {
    const char* name;
    const char* fault;  // injected into the virtual recorder (empty: none)
    int jobHoldMs;      // another job takes the library after the stream (0: none; < 0: held on)
  } cases[] = {
      {"the recorder ends its stream slowly", "slow StopKT1 700ms", 0},
      {"another job holds the library for a while", "", 400},
      {"another job holds the library past the bound", "", -1},
  };
  CBitButton256Dictation images;
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString path;
    std::unique_ptr<LibraryJob> job;
    ASSERT_NO_FATAL_FAILURE(RecordASecond(c.fault, c.jobHoldMs, path, job));
    CWaveFileRecDialog& dialog = *dialog_;
    images.Load(dialog.palette().color(QPalette::Button));

    QElapsedTimer clock;
    clock.start();
    Click(dialog.StopButton());
    // The click came back at once: a timer queued now fires while the stop is still on.
    bool firedDuringStop = false, fired = false;
    QTimer::singleShot(0, &dialog, [&] {
      fired = true;
      firedDuringStop = dialog.stopping;
    });
    ASSERT_TRUE(vx::testing::WaitFor([&] { return fired; }, 2000));
    EXPECT_TRUE(firedDuringStop);
    ASSERT_TRUE(dialog.stopping);

    // Meanwhile Rec, Pause and Stop are drawn disabled and do nothing.
    EXPECT_TRUE(dialog.recordLocked());
    EXPECT_EQ(dialog.RecButton()->CurrentImage(), images.Image(vx::play::IDB_REC_DISABLED));
    EXPECT_EQ(dialog.StopButton()->CurrentImage(), images.Image(vx::play::IDB_STOP_DISABLED));
    const QString typed = QStringLiteral("during-stop-%1").arg(++round);
    const QString nextName = recording_ + QLatin1Char('/') + typed + QStringLiteral(".wav");
    dialog.NameEdit()->setText(typed);
    Click(dialog.RecButton());
    Click(dialog.PauseButton());
    Click(dialog.StopButton());
    EXPECT_FALSE(dialog.threadRunning());
    EXPECT_EQ(dialog.pauseState(), 0);
    EXPECT_FALSE(QFileInfo::exists(nextName));
    EXPECT_TRUE(dialog.stopping);

    // The stop ends, and with it the lock: after the library went idle, or at the bound.
    bool busyAtEnd = true, jobEndedAtEnd = false;
    qint64 endedAfterMs = -1;
    ASSERT_TRUE(vx::testing::WaitFor([&] {
      if (dialog.stopping) return false;
      endedAfterMs = clock.elapsed();
      busyAtEnd = rig_->session().state().busy.load() != 0;
      jobEndedAtEnd = job && job->ended();
      return true;
    }, 10000));
    if (c.jobHoldMs < 0) {
      EXPECT_TRUE(busyAtEnd);
      EXPECT_GE(endedAfterMs, CWaveFileRecDialog::kIdleBoundMs);
      ASSERT_TRUE(job->taken());
    } else {
      EXPECT_FALSE(busyAtEnd);
      if (job) {
        EXPECT_TRUE(jobEndedAtEnd);
      }
      // The library's idle report ended the wait, not the bound.
      EXPECT_LT(endedAfterMs, CWaveFileRecDialog::kIdleBoundMs);
      EXPECT_GE(endedAfterMs, *c.fault != '\0' ? 700 : c.jobHoldMs);
    }
    EXPECT_FALSE(dialog.recordLocked());
    EXPECT_NE(dialog.RecButton()->CurrentImage(), images.Image(vx::play::IDB_REC_DISABLED));
    EXPECT_NE(dialog.StopButton()->CurrentImage(), images.Image(vx::play::IDB_STOP_DISABLED));
    EXPECT_TRUE(dialog.CloseButton()->isEnabled());
    EXPECT_EQ(Elapsed(), QStringLiteral("00H00M00S"));
    ASSERT_TRUE(dialog.lastOutcome().has_value());
    EXPECT_FALSE(dialog.lastOutcome()->failed);
    ExpectCompleteRecording(path, 1.0);
    EXPECT_EQ(dialog.NameEdit()->text(), dialog.FreshName());
    job.reset();
    EXPECT_EQ(rig_->session().state().busy.load(), 0);
    // A new recording can start.
    dialog.NameEdit()->setText(typed);
    Click(dialog.RecButton());
    EXPECT_TRUE(dialog.threadRunning());
    Click(dialog.StopButton());
    ASSERT_TRUE(WaitStopped());
    EXPECT_TRUE(QFileInfo(nextName).isFile());
    dialog_.reset();
    CardFaults({QStringLiteral("clear")});
  }
}

// Closing the window during a stop closes it once the stop has finished;
// destroying it during a stop still ends the recording. Either way the file
// is closed and complete.
TEST_F(RecordingWindowTest, ClosingDuringAStopKeepsTheRecording) {
  enum class Close { Button, Window, Destroy };
  const struct {
    const char* name;
    Close how;
    const char* fault;
    int jobHoldMs;
  } cases[] = {
      // Close is enabled again once the thread has ended, while the library is still busy.
      {"the Close button while the library is busy", Close::Button, "", 500},
      {"the window's close while the stream ends", Close::Window, "slow StopKT1 500ms", 0},
      {"the window destroyed while the stream ends", Close::Destroy, "slow StopKT1 500ms", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString path;
    std::unique_ptr<LibraryJob> job;
    ASSERT_NO_FATAL_FAILURE(RecordASecond(c.fault, c.jobHoldMs, path, job));
    CWaveFileRecDialog& dialog = *dialog_;
    Click(dialog.StopButton());
    ASSERT_TRUE(dialog.stopping);

    switch (c.how) {
      case Close::Button:
        ASSERT_TRUE(vx::testing::WaitFor([&] { return dialog.CloseButton()->isEnabled(); }, 5000));
        ASSERT_TRUE(dialog.stopping);
        Click(dialog.CloseButton());
        break;
      case Close::Window:
        dialog.close();
        break;
      case Close::Destroy:
        dialog_.reset();
        // Nothing left queued for the window may trip over it.
        QTest::qWait(100);
        break;
    }
    if (c.how != Close::Destroy) {
      EXPECT_TRUE(dialog.isVisible()) << "closes only once the stop has finished";
      EXPECT_TRUE(dialog.stopping);
      ASSERT_TRUE(vx::testing::WaitFor([&] { return !dialog.isVisible(); }, 10000));
      EXPECT_FALSE(dialog.stopping);
      EXPECT_EQ(dialog.result(), QDialog::Rejected);
      ASSERT_TRUE(dialog.lastOutcome().has_value());
      EXPECT_FALSE(dialog.lastOutcome()->failed);
      if (job) {
        EXPECT_TRUE(job->ended());
      }
    }
    ExpectCompleteRecording(path, 1.0);
    job.reset();
    EXPECT_EQ(rig_->session().state().busy.load(), 0);
    dialog_.reset();
    CardFaults({QStringLiteral("clear")});
  }
}

}  // namespace
