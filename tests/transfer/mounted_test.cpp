// Transfers from a recorder mounted as a drive: a folder stands for the drive
// (VOXTIDE_DRIVE) with .dss recordings made by the test file builder, the
// virtual recorder's card unplugged. The job, the converter's voice file
// writer and the delete job are the real ones.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <cstring>
#include <set>

#include "dssimport.h"
#include "dssmaker.h"
#include "fileopedlg.h"
#include "mountedrecorder.h"
#include "transferfixture.h"
#include "waveprobe.h"

namespace vxtransfertest {
namespace {

using vx::MountedRecorder;

// One recording to lay on the drive.
struct Recording {
  const char* path;  // relative to the drive
  bool longPlay;
  std::array<int, 6> start;
  int seconds;
};

class MountedTransferTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    ASSERT_TRUE(RunCardTool({QStringLiteral("unplug"), card_}).ok());
    drive_ = temp_.filePath(QStringLiteral("VOICEDRIVE"));
    for (const char* folder : {"DSS_FLDA", "DSS_FLDB", "DSS_FLDC"}) {
      ASSERT_TRUE(QDir().mkpath(drive_ + QLatin1Char('/') + QLatin1String(folder)));
    }
    qputenv(MountedRecorder::kDriveVariable, QFile::encodeName(drive_));
  }
  void TearDown() override {
    MountedRecorder::SetDeleteHooks({});
    TransferTest::TearDown();
    qunsetenv(MountedRecorder::kDriveVariable);
  }

  // The bytes of a .dss recording of about `seconds`.
  std::vector<std::uint8_t> DssBytes(bool longPlay, const std::array<int, 6>& start, int seconds, uint32_t seed) {
    vx::testing::DssRecipe recipe;
    recipe.longPlay = longPlay;
    std::copy(start.begin(), start.end(), recipe.start);
    vx::testing::DssStream stream;
    if (longPlay) {
      // G.723.1 frames of a tone, 30 ms each.
      const vx::testing::DssStream& tone = LpTone();
      stream = vx::testing::Repeat(tone, static_cast<std::size_t>(std::max(1, seconds)));
    } else {
      std::size_t frames = 1;
      while (vx::testing::DssFramesMs(false, frames) < seconds * 1000) frames *= 2;
      stream = vx::testing::MakeSpFrames(frames, seed);
    }
    return vx::testing::MakeDss(recipe, stream);
  }
  void Put(const Recording& r, uint32_t seed = 1) {
    const QString path = drive_ + QLatin1Char('/') + QLatin1String(r.path);
    ASSERT_TRUE(vx::testing::WriteFileBytes(Fs(path).string(), DssBytes(r.longPlay, r.start, r.seconds, seed)))
        << r.path;
  }
  // One second of G.723.1 frames, made once by FFmpeg's encoder.
  const vx::testing::DssStream& LpTone() {
    static vx::testing::DssStream tone;
    if (tone.frameStarts.empty()) {
      const QString raw = temp_.filePath(QStringLiteral("tone.g723"));
      const int status = QProcess::execute(
          QStringLiteral("ffmpeg"),
          {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
           QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-ar"), QStringLiteral("8000"),
           QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("g723_1"),
           QStringLiteral("-b:a"), QStringLiteral("6300"), QStringLiteral("-f"), QStringLiteral("g723_1"), raw});
      EXPECT_EQ(status, 0) << "ffmpeg could not make G.723.1 frames";
      std::vector<std::uint8_t> bytes;
      EXPECT_TRUE(vx::testing::ReadFileBytes(Fs(raw).string(), &bytes));
      tone = vx::testing::ParseLpFrames(bytes);
    }
    return tone;
  }
  // The session finds the drive as its recorder.
  void PlugDrive() {
    ASSERT_EQ(session_->Poll(), CDssDeviceCtrl::kPresent);
    ASSERT_NE(session_->usb().Mounted(), nullptr);
    ASSERT_TRUE(session_->identifier().startsWith(QStringLiteral("DRV"))) << session_->identifier().toStdString();
  }
  QString DrivePath(const char* relative) const { return drive_ + QLatin1Char('/') + QLatin1String(relative); }
  static bool Present(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
  }
  // Bytes of a voice file at `offset`.
  static QByteArray BytesAt(const QString& path, qint64 offset, qint64 count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) return QByteArray();
    return file.read(count);
  }
  // What the header of a drive recording says.
  vx::dss::DssInfo HeaderOf(const char* relative) {
    vx::dss::DssInfo info;
    vx::dss::DssError error = vx::dss::DssError::None;
    EXPECT_TRUE(vx::dss::ProbeDssHeader(DrivePath(relative), &info, &error)) << relative;
    return info;
  }
  // The content fingerprint of a file (what its voice file's `cd  ` value holds).
  static std::uint32_t FingerprintOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    std::uint32_t fingerprint = 0;
    EXPECT_TRUE(fd >= 0 && vx::dss::ContentFingerprint(fd, &fingerprint)) << path.toStdString();
    if (fd >= 0) ::close(fd);
    return fingerprint;
  }
  // The `cd  ` value of a voice file.
  static quint32 ValueOf(const QString& voiceFile) {
    return qFromLittleEndian<quint32>(BytesAt(voiceFile, 68, 4).constData());
  }
  // Rewrites a file in place (same inode) with other bytes.
  static void Rewrite(const QString& path, const std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  JobResult DeleteAll(const TransferOutcome& verified, DeleteOutcome& deleted) {
    RecordingContext context;
    return RunDeleteJob(TransferFolders::All, session_->usb(), nullptr, verified, context, deleted);
  }

  QString drive_;
};

const std::array<Recording, 5> kLayout = {{
    {"DSS_FLDA/REC0013.dss", false, {2026, 3, 4, 9, 10, 11}, 2},
    {"DSS_FLDA/REC0014.DSS", true, {2026, 3, 4, 10, 0, 0}, 2},
    {"ROOT0021.dss", false, {2025, 12, 31, 23, 59, 58}, 1},
    {"DSS_FLDB/DICT0002.dss", true, {2026, 2, 1, 8, 0, 0}, 3},
    {"DSS_FLDC/SCHED0005.dss", false, {2026, 5, 6, 7, 8, 9}, 1},
}};

// Every recording becomes a voice file under its number, in its folder (the
// schedule folder's in the date folder), with the header's date, time,
// quality and the .dss file's content fingerprint in its `cd  ` chunk and the rate of its quality; a
// second transfer finds them all and writes nothing.
TEST_F(MountedTransferTest, TransferAllWritesNumberedVoiceFilesWithTheirFactsOnceOnly) {
  for (const Recording& r : kLayout) Put(r);
  PlugDrive();

  const TransferOutcome first = Transfer();
  EXPECT_TRUE(first.notTransferred.isEmpty()) << first.notTransferred.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(first.counts, (std::array<int, 3>{3, 1, 1}));
  const QStringList expected = {QStringLiteral("FolderA/VX_A0013.wav"), QStringLiteral("FolderA/VX_A0014.wav"),
                                QStringLiteral("FolderA/VX_A0021.wav"), QStringLiteral("FolderB/VX_B0002.wav"),
                                QStringLiteral("Schedule/20260506/VX_S0005.wav")};
  ASSERT_EQ(StoreFiles(), expected);

  const std::array<QString, 5> voiceFiles = {expected[0], expected[1], expected[2], expected[3], expected[4]};
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const Recording& r = kLayout[i];
    SCOPED_TRACE(r.path);
    const QString voice = store_ + QLatin1Char('/') + voiceFiles[i];
    const vx::dss::DssInfo header = HeaderOf(r.path);
    QByteArray cd(12, '\0');
    cd[0] = static_cast<char>(r.start[0] - 2000);
    for (int k = 1; k < 6; ++k) cd[k] = static_cast<char>(r.start[static_cast<std::size_t>(k)]);
    cd[6] = static_cast<char>(r.longPlay ? 1 : 0);  // LongPlay : Standard
    qToLittleEndian(static_cast<quint32>(FingerprintOf(DrivePath(r.path))), cd.data() + 8);
    EXPECT_EQ(BytesAt(voice, 52, 4), QByteArray("cd  "));
    EXPECT_EQ(BytesAt(voice, 60, 12).toHex(' '), cd.toHex(' '));
    const quint32 rate = qFromLittleEndian<quint32>(BytesAt(voice, 24, 4).constData());
    EXPECT_EQ(rate, r.longPlay ? 8000u : 11025u);
    // The speech is all there: at least the header's length, at most one
    // converter block and one IMA block more.
    const quint32 samples = qFromLittleEndian<quint32>(BytesAt(voice, 48, 4).constData());
    vx::dss::DssError error = vx::dss::DssError::None;
    const std::unique_ptr<vx::dss::DssFile> decoded = vx::dss::DssFile::Open(DrivePath(r.path), &error);
    ASSERT_NE(decoded, nullptr);
    const std::int64_t wanted =
        decoded->expectedSamples() >= 0 ? decoded->expectedSamples() : header.lengthMs * rate / 1000;
    EXPECT_GE(static_cast<std::int64_t>(samples), wanted * 95 / 100);
    EXPECT_LE(static_cast<std::int64_t>(samples), wanted + 2752 + 1017);
  }

  std::vector<QDateTime> times;
  for (const QString& file : expected) times.push_back(QFileInfo(store_ + QLatin1Char('/') + file).lastModified());
  const TransferOutcome second = Transfer();
  EXPECT_EQ(second.counts, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(second.result, JobResult::Succeeded);
  EXPECT_EQ(StoreFiles(), expected);
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_EQ(QFileInfo(store_ + QLatin1Char('/') + expected[static_cast<qsizetype>(i)]).lastModified(), times[i]);
  }
  EXPECT_EQ(second.onPc[0].size() + second.onPc[1].size() + second.onPc[2].size(), 5u);
  // The drive is untouched by transfers.
  for (const Recording& r : kLayout) EXPECT_TRUE(Present(DrivePath(r.path))) << r.path;
}

// The delete after a transfer unlinks from the drive only the recordings
// whose voice files are complete copies: not one that came after the
// transfer, not one whose voice file was cut off since.
TEST_F(MountedTransferTest, DeleteAfterTransferRemovesOnlyRecordingsWithCompleteVoiceFiles) {
  Put({"DSS_FLDA/REC0001.dss", false, {2026, 1, 2, 3, 4, 5}, 1});
  Put({"DSS_FLDA/REC0002.dss", true, {2026, 1, 2, 3, 5, 0}, 1});
  Put({"DSS_FLDB/REC0003.dss", false, {2026, 1, 3, 3, 4, 5}, 1});
  Put({"DSS_FLDC/REC0004.dss", true, {2026, 1, 4, 3, 4, 5}, 1});
  PlugDrive();
  const TransferOutcome outcome = Transfer();
  ASSERT_EQ(outcome.result, JobResult::Succeeded);
  ASSERT_EQ(outcome.counts, (std::array<int, 3>{2, 1, 1}));

  Put({"DSS_FLDA/REC0009.dss", false, {2026, 1, 9, 3, 4, 5}, 1});  // came later
  const QString cut = store_ + QStringLiteral("/FolderB/VX_B0003.wav");
  ASSERT_EQ(::truncate(QFile::encodeName(cut).constData(), QFileInfo(cut).size() / 2), 0);

  DeleteOutcome deleted;
  DeleteAll(outcome, deleted);
  EXPECT_EQ(deleted.deleted, (std::array<int, 3>{2, 0, 1}));
  EXPECT_FALSE(Present(DrivePath("DSS_FLDA/REC0001.dss")));
  EXPECT_FALSE(Present(DrivePath("DSS_FLDA/REC0002.dss")));
  EXPECT_FALSE(Present(DrivePath("DSS_FLDC/REC0004.dss")));
  EXPECT_TRUE(Present(DrivePath("DSS_FLDA/REC0009.dss")));
  EXPECT_TRUE(Present(DrivePath("DSS_FLDB/REC0003.dss")));
  EXPECT_NE(std::find(deleted.keptFolders.begin(), deleted.keptFolders.end(), RecorderFolder::A), deleted.keptFolders.end());
  EXPECT_NE(std::find(deleted.keptFolders.begin(), deleted.keptFolders.end(), RecorderFolder::B), deleted.keptFolders.end());
}

// Entries named .dss that are no readable recordings are named with their
// reason and skipped; the good recording beside them is transferred; the
// delete after it removes that one only, and no link is followed.
TEST_F(MountedTransferTest, HostileEntriesAreNamedSkippedAndNeverDeleted) {
  Put({"DSS_FLDA/GOOD0001.dss", false, {2026, 4, 1, 12, 0, 0}, 1});
  const std::vector<std::uint8_t> whole = DssBytes(false, {2026, 4, 2, 12, 0, 0}, 4, 7);
  // Cut off in the middle of its speech.
  ASSERT_TRUE(vx::testing::WriteFileBytes(Fs(DrivePath("DSS_FLDA/CUT0002.dss")).string(),
                                          std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)));
  // Its header zeroed.
  std::vector<std::uint8_t> zeroed = whole;
  std::fill(zeroed.begin(), zeroed.begin() + 1024, std::uint8_t{0});
  ASSERT_TRUE(vx::testing::WriteFileBytes(Fs(DrivePath("DSS_FLDA/ZERO0003.dss")).string(), zeroed));
  ASSERT_EQ(::mkfifo(QFile::encodeName(DrivePath("DSS_FLDB/PIPE0004.dss")).constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkdir(DrivePath("DSS_FLDB/DIR0005.dss")));
  // A link to a good recording outside the drive.
  const QString outside = temp_.filePath(QStringLiteral("outside.dss"));
  ASSERT_TRUE(vx::testing::WriteFileBytes(Fs(outside).string(), whole));
  ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(DrivePath("DSS_FLDC/LINK0006.dss")).constData()), 0);
  ASSERT_TRUE(vx::testing::WriteFileBytes(Fs(DrivePath("DSS_FLDC/EMPTY0007.dss")).string(), {}));
  PlugDrive();

  const TransferOutcome outcome = Transfer();
  EXPECT_EQ(StoreFiles(), QStringList{QStringLiteral("FolderA/VX_A0001.wav")});
  const QStringList hostile = {QStringLiteral("DSS_FLDA/CUT0002.dss"),  QStringLiteral("DSS_FLDA/ZERO0003.dss"),
                               QStringLiteral("DSS_FLDB/PIPE0004.dss"), QStringLiteral("DSS_FLDB/DIR0005.dss"),
                               QStringLiteral("DSS_FLDC/LINK0006.dss"), QStringLiteral("DSS_FLDC/EMPTY0007.dss")};
  for (const QString& name : hostile) {
    const bool named = std::any_of(outcome.notTransferred.begin(), outcome.notTransferred.end(),
                                   [&](const QString& line) { return line.startsWith(name + QStringLiteral(": ")); });
    EXPECT_TRUE(named) << name.toStdString() << " not named in:\n"
                       << outcome.notTransferred.join(QLatin1Char('\n')).toStdString();
  }
  EXPECT_EQ(outcome.notTransferred.size(), hostile.size());
  EXPECT_EQ(outcome.counts, (std::array<int, 3>{1, 0, 0}));

  DeleteOutcome deleted;
  DeleteAll(outcome, deleted);
  EXPECT_EQ(deleted.deleted, (std::array<int, 3>{1, 0, 0}));
  EXPECT_FALSE(Present(DrivePath("DSS_FLDA/GOOD0001.dss")));
  for (const QString& name : hostile) {
    EXPECT_TRUE(Present(drive_ + QLatin1Char('/') + name)) << name.toStdString();
  }
  EXPECT_TRUE(Present(outside));
  EXPECT_EQ(QFileInfo(outside).size(), static_cast<qint64>(whole.size()));
}

// File numbers come from the last four digits a name ends in (a prefix may
// hold digits of its own); names without digits share number 0 and take
// numbered names, never replacing one another, and are still recognised by a
// second transfer.
TEST_F(MountedTransferTest, NamesWithoutDigitsNeverCollideAndAreRecognisedAgain) {
  const struct {
    const char* name;
    uint16_t number;
  } kNumbers[] = {{"REC0013.dss", 13},   {"7.DSS", 7},           {"memo.dss", 0},        {"VT010013.dss", 13},
                  {"AB120014.dss", 14},  {"DS000009.dss", 9},    {"A65536.dss", 5536},   {"X00070000.dss", 0},
                  {"take2b.dss", 0},     {"0000.dss", 0},        {"DS129999.DSS", 9999}};
  for (const auto& c : kNumbers) EXPECT_EQ(MountedRecorder::FileNumberOf(QLatin1String(c.name)), c.number) << c.name;

  Put({"DSS_FLDB/memo.dss", false, {2026, 6, 1, 10, 0, 0}, 1});
  Put({"DSS_FLDB/note.dss", false, {2026, 6, 1, 11, 0, 0}, 1});
  PlugDrive();
  const TransferOutcome first = Transfer(TransferFolders::B);
  EXPECT_EQ(first.counts[1], 2);
  const QStringList expected = {QStringLiteral("FolderB/VX_B0000.wav"), QStringLiteral("FolderB/VX_B0000_1.wav")};
  EXPECT_EQ(StoreFiles(), expected);
  const TransferOutcome second = Transfer(TransferFolders::B);
  EXPECT_EQ(second.counts[1], 0);
  EXPECT_EQ(second.onPc[1].size(), 2u);
  EXPECT_EQ(StoreFiles(), expected);
}

// Which folder is a recorder; the virtual recorder's card keeps precedence.
TEST_F(MountedTransferTest, TheDriveIsFoundByItsLayoutAndItsRecordingsNotTheVirtualCard) {
  const QString other = temp_.filePath(QStringLiteral("other"));
  ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/DSS_FLDA")));
  EXPECT_FALSE(MountedRecorder::IsRecorderDrive(other));  // one folder name alone
  ASSERT_TRUE(vx::testing::WriteFileBytes(Fs(other + QStringLiteral("/DSS_FLDA/x.dss")).string(), {1, 2, 3, 4}));
  EXPECT_FALSE(MountedRecorder::IsRecorderDrive(other));  // a .dss that is none
  Put({"DSS_FLDA/REC0001.dss", false, {2026, 1, 1, 1, 1, 1}, 1});
  ASSERT_TRUE(QFile::copy(DrivePath("DSS_FLDA/REC0001.dss"), other + QStringLiteral("/REC0001.dss")));
  EXPECT_TRUE(MountedRecorder::IsRecorderDrive(other));   // a real recording at the root
  EXPECT_TRUE(MountedRecorder::IsRecorderDrive(drive_));  // the three folders
  const QString lower = temp_.filePath(QStringLiteral("lower"));
  for (const char* f : {"dss_flda", "dss_fldb", "dss_fldc"}) ASSERT_TRUE(QDir().mkpath(lower + QLatin1Char('/') + QLatin1String(f)));
  EXPECT_TRUE(MountedRecorder::IsRecorderDrive(lower));
  EXPECT_EQ(MountedRecorder::FolderPath(lower, 3), lower + QStringLiteral("/dss_fldc"));
  // The virtual card is never a drive recorder.
  EXPECT_FALSE(MountedRecorder::IsRecorderDrive(card_));

  PlugDrive();
  EXPECT_EQ(session_->MountedDriveName(), QStringLiteral("VOICEDRIVE"));
  ASSERT_TRUE(RunCardTool({QStringLiteral("plug"), card_}).ok());
  ASSERT_EQ(session_->Poll(), CDssDeviceCtrl::kPresent);
  EXPECT_EQ(session_->usb().Mounted(), nullptr);
  EXPECT_EQ(session_->identifier(), QStringLiteral("QL7300A1"));
  ASSERT_TRUE(RunCardTool({QStringLiteral("unplug"), card_}).ok());
  PlugDrive();
  // The drive going away: no recorder.
  ASSERT_TRUE(QDir().rename(drive_, drive_ + QStringLiteral("-gone")));
  EXPECT_EQ(session_->Poll(), 0);
  EXPECT_EQ(session_->state().present, 0);
}

// Cancelling in the middle of a recording removes its partial file, keeps
// the files finished before and leaves the drive as it was.
TEST_F(MountedTransferTest, CancelRemovesThePartialFileAndKeepsTheDrive) {
  Put({"DSS_FLDA/REC0001.dss", false, {2026, 7, 1, 9, 0, 0}, 1});
  Put({"DSS_FLDA/REC0002.dss", false, {2026, 7, 1, 9, 30, 0}, 4});
  PlugDrive();
  RecordingContext context;
  std::atomic<int> seen{0};
  context.cancelWhen = [&](RecordingContext& c) {
    return !c.files.empty() && c.files.back() == QStringLiteral("VX_A0002.wav") && ++seen > 20;
  };
  const TransferOutcome outcome = Transfer(TransferFolders::A, &context);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.result, JobResult::Failed);
  EXPECT_EQ(StoreFiles(), QStringList{QStringLiteral("FolderA/VX_A0001.wav")});
  EXPECT_TRUE(Present(DrivePath("DSS_FLDA/REC0001.dss")));
  EXPECT_TRUE(Present(DrivePath("DSS_FLDA/REC0002.dss")));
  EXPECT_FALSE(session_->state().busy);
}

// The progress window shows a drive recording being converted (its voice
// file name, the kilobytes left, the progress) and Cancel stops it, leaving
// neither a voice file nor a partial file, and the drive as it was.
TEST_F(MountedTransferTest, TheProgressWindowShowsTheDriveRecordingAndCancelStopsIt) {
  Put({"DSS_FLDA/LONG0001.dss", false, {2026, 9, 1, 9, 0, 0}, 240});
  PlugDrive();
  CDownloadDlg dialog(JobSetup(TransferFolders::A), Services());
  QString line103, line105;
  int progress = -1;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (progress < 0 && dialog.isVisible() && dialog.Progress() > 0) {
      line103 = dialog.LineText(JobContext::kLine103);
      line105 = dialog.LineText(JobContext::kLine105);
      progress = dialog.Progress();
      auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancel"));
      if (cancel != nullptr) cancel->click();
    }
  });
  sampler.start(2);
  EXPECT_EQ(dialog.DoModal(), JobResult::Failed);
  EXPECT_TRUE(dialog.Outcome().cancelled);
  EXPECT_EQ(line103, QStringLiteral("VX_A0001.wav"));
  EXPECT_TRUE(line105.startsWith(QStringLiteral("残り ")) && line105.endsWith(QStringLiteral(" Kバイト")))
      << line105.toStdString();
  EXPECT_GT(progress, 0);
  EXPECT_LT(progress, 100);
  EXPECT_TRUE(StoreFiles().isEmpty()) << StoreFiles().join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(Present(DrivePath("DSS_FLDA/LONG0001.dss")));
}

// The command line transfers from the drive, names the unreadable file and
// deletes what it transferred.
TEST_F(MountedTransferTest, CommandLineTransfersFromTheDriveAndDeletesAfter) {
  Put({"DSS_FLDA/REC0003.dss", true, {2026, 8, 1, 9, 0, 0}, 1});
  Put({"DSS_FLDC/REC0004.dss", false, {2026, 8, 2, 9, 0, 0}, 1});
  ASSERT_TRUE(vx::testing::WriteFileBytes(Fs(DrivePath("DSS_FLDB/BAD0005.dss")).string(), {0, 0, 0}));
  const QString target = temp_.filePath(QStringLiteral("cli"));
  QProcess vxp;
  vxp.setProcessChannelMode(QProcess::MergedChannels);
  vxp.start(QStringLiteral(VX_TEST_VXP),
            {QStringLiteral("--transfer"), QStringLiteral("all"), QStringLiteral("--to"), target,
             QStringLiteral("--delete-after")});
  ASSERT_TRUE(vxp.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(vxp.readAll());
  // The unreadable file makes the status 1; what was transferred is deleted.
  EXPECT_EQ(vxp.exitCode(), 1) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("DSS_FLDB/BAD0005.dss: "))) << output.toStdString();
  EXPECT_TRUE(QFile::exists(target + QStringLiteral("/FolderA/VX_A0003.wav")));
  EXPECT_TRUE(QFile::exists(target + QStringLiteral("/Schedule/20260802/VX_S0004.wav")));
  EXPECT_FALSE(Present(DrivePath("DSS_FLDA/REC0003.dss")));
  EXPECT_FALSE(Present(DrivePath("DSS_FLDC/REC0004.dss")));
  EXPECT_TRUE(Present(DrivePath("DSS_FLDB/BAD0005.dss")));
}

// The delete goes by the verified files themselves: a recording copied onto
// the drive while the delete runs (sorting before the verified one) stays,
// and the verified one goes.
TEST_F(MountedTransferTest, TheDeleteNeverRemovesARecordingCopiedOntoTheDriveMeanwhile) {
  Put({"DSS_FLDA/REC0005.dss", false, {2026, 2, 1, 9, 0, 0}, 1});
  PlugDrive();
  const TransferOutcome outcome = Transfer(TransferFolders::A);
  ASSERT_EQ(outcome.counts[0], 1);
  int begun = 0;
  MountedRecorder::DeleteHooks hooks;
  hooks.beginDelete = [&](const QString&) {
    if (begun++ == 0) Put({"DSS_FLDA/REC0001.dss", false, {2026, 2, 2, 9, 0, 0}, 1}, 9);
    return 0;
  };
  MountedRecorder::SetDeleteHooks(hooks);
  DeleteOutcome deleted;
  RecordingContext context;
  RunDeleteJob(TransferFolders::A, session_->usb(), nullptr, outcome, context, deleted);
  EXPECT_EQ(begun, 1);
  EXPECT_TRUE(Present(DrivePath("DSS_FLDA/REC0001.dss")));
  EXPECT_FALSE(Present(DrivePath("DSS_FLDA/REC0005.dss")));
  EXPECT_EQ(deleted.deleted[0], 1);
}

// A voice file is the copy only of the very content it was made from: a
// recording rewritten in place after its transfer (same header, other
// speech) is kept, and so is the twin of a transferred recording (same
// header, other speech); the twin is transferred as a file of its own.
TEST_F(MountedTransferTest, TheDeleteKeepsSpeechThatHasNoCopy) {
  Put({"DSS_FLDA/REC0001.dss", false, {2026, 3, 1, 9, 0, 0}, 2}, 1);
  PlugDrive();
  const TransferOutcome outcome = Transfer(TransferFolders::A);
  ASSERT_EQ(outcome.counts[0], 1);
  const QString path = DrivePath("DSS_FLDA/REC0001.dss");
  const vx::dss::DssInfo header = HeaderOf("DSS_FLDA/REC0001.dss");
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
  const std::vector<std::uint8_t> newer = DssBytes(false, {2026, 3, 1, 9, 0, 0}, 2, 2);
  Rewrite(path, newer);
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(HeaderOf("DSS_FLDA/REC0001.dss").lengthMs, header.lengthMs);
  ASSERT_EQ(HeaderOf("DSS_FLDA/REC0001.dss").recorded, header.recorded);
  DeleteOutcome deleted;
  DeleteAll(outcome, deleted);
  EXPECT_EQ(deleted.deleted[0], 0);
  std::vector<std::uint8_t> kept;
  ASSERT_TRUE(vx::testing::ReadFileBytes(Fs(path).string(), &kept));
  EXPECT_EQ(kept, newer);

  // Twins: the same header in folder A and at the root.
  Put({"REC0001.dss", false, {2026, 3, 1, 9, 0, 0}, 2}, 3);
  const TransferOutcome twins = Transfer(TransferFolders::A);
  EXPECT_TRUE(twins.notTransferred.isEmpty()) << twins.notTransferred.join(QLatin1Char('\n')).toStdString();
  const QStringList files = StoreFiles();
  ASSERT_EQ(files.size(), 3) << files.join(QLatin1Char(' ')).toStdString();
  std::set<quint32> values;
  for (const QString& file : files) values.insert(ValueOf(store_ + QLatin1Char('/') + file));
  EXPECT_EQ(values, (std::set<quint32>{FingerprintOf(DrivePath("REC0001.dss")), FingerprintOf(path),
                                       outcome.onPc[0][0].info.recorderValue}));
  DeleteOutcome second;
  DeleteAll(twins, second);
  EXPECT_EQ(second.deleted[0], 2);
  EXPECT_FALSE(Present(path));
  EXPECT_FALSE(Present(DrivePath("REC0001.dss")));
}

// A file changed after the delete moved it to its hidden name is not the
// verified file: it is moved back and kept.
TEST_F(MountedTransferTest, AFileChangedWhileBeingDeletedIsMovedBackAndKept) {
  Put({"DSS_FLDB/REC0002.dss", true, {2026, 3, 2, 9, 0, 0}, 1});
  PlugDrive();
  const TransferOutcome outcome = Transfer(TransferFolders::B);
  ASSERT_EQ(outcome.counts[1], 1);
  const std::vector<std::uint8_t> other = DssBytes(false, {2026, 3, 2, 9, 0, 0}, 1, 5);
  MountedRecorder::DeleteHooks hooks;
  int hidden = 0;
  hooks.afterHide = [&](const QString&) {
    for (const QString& name : QDir(drive_ + QStringLiteral("/DSS_FLDB")).entryList(QDir::Files | QDir::Hidden)) {
      if (name.startsWith(QStringLiteral(".vxdel-"))) {
        ++hidden;
        Rewrite(drive_ + QStringLiteral("/DSS_FLDB/") + name, other);
      }
    }
  };
  MountedRecorder::SetDeleteHooks(hooks);
  DeleteOutcome deleted;
  DeleteAll(outcome, deleted);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(deleted.deleted[1], 0);
  std::vector<std::uint8_t> kept;
  ASSERT_TRUE(vx::testing::ReadFileBytes(Fs(DrivePath("DSS_FLDB/REC0002.dss")).string(), &kept));
  EXPECT_EQ(kept, other);
  EXPECT_EQ(QDir(drive_ + QStringLiteral("/DSS_FLDB")).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("REC0002.dss")});
}

// A drive that refuses the delete: each recording is named with the system's
// reason, not with a message about the recorder library.
TEST_F(MountedTransferTest, ARefusedDeleteNamesTheFileAndTheReason) {
  Put({"DSS_FLDA/REC0001.dss", false, {2026, 4, 1, 9, 0, 0}, 1});
  Put({"DSS_FLDA/REC0002.dss", false, {2026, 4, 1, 9, 5, 0}, 1});
  PlugDrive();
  const TransferOutcome outcome = Transfer(TransferFolders::A);
  ASSERT_EQ(outcome.counts[0], 2);
  MountedRecorder::DeleteHooks hooks;
  hooks.beginDelete = [](const QString&) { return EROFS; };
  MountedRecorder::SetDeleteHooks(hooks);
  DeleteOutcome deleted;
  EXPECT_EQ(DeleteAll(outcome, deleted), JobResult::Failed);
  EXPECT_EQ(deleted.errorCode, VX_OK);
  const QString reason = QString::fromLocal8Bit(std::strerror(EROFS));
  ASSERT_EQ(deleted.notDeleted.size(), 2) << deleted.notDeleted.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(deleted.notDeleted[0].startsWith(QStringLiteral("DSS_FLDA/REC0001.dss: ")));
  EXPECT_TRUE(deleted.notDeleted[1].startsWith(QStringLiteral("DSS_FLDA/REC0002.dss: ")));
  for (const QString& line : deleted.notDeleted) EXPECT_TRUE(line.contains(reason)) << line.toStdString();
  EXPECT_TRUE(Present(DrivePath("DSS_FLDA/REC0001.dss")));
  EXPECT_TRUE(Present(DrivePath("DSS_FLDA/REC0002.dss")));
}

// A recording removed from the drive while the folder is transferred is
// named by its .dss; the recordings after it are transferred.
TEST_F(MountedTransferTest, ARecordingRemovedMidRunAffectsOnlyThatFile) {
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "DSS_FLDA/REC000" + std::to_string(i) + ".dss";
    Put({name.c_str(), false, {2026, 5, 1, 9, i, 0}, 1}, static_cast<uint32_t>(i));
  }
  PlugDrive();
  RecordingContext context;
  bool removed = false;
  context.cancelWhen = [&](RecordingContext& c) {
    if (!removed && !c.files.empty() && c.files.back() == QStringLiteral("VX_A0001.wav")) {
      removed = ::unlink(QFile::encodeName(DrivePath("DSS_FLDA/REC0002.dss")).constData()) == 0;
    }
    return false;
  };
  const TransferOutcome outcome = Transfer(TransferFolders::A, &context);
  EXPECT_TRUE(removed);
  ASSERT_EQ(outcome.notTransferred.size(), 1) << outcome.notTransferred.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(outcome.notTransferred[0].startsWith(QStringLiteral("DSS_FLDA/REC0002.dss: ")))
      << outcome.notTransferred[0].toStdString();
  EXPECT_EQ(StoreFiles(), (QStringList{QStringLiteral("FolderA/VX_A0001.wav"), QStringLiteral("FolderA/VX_A0003.wav"),
                                       QStringLiteral("FolderA/VX_A0004.wav")}));
}

// One "already filed" rule for a drive transfer and `vxp --import`: the same
// .dss transferred and imported, in either order, leaves one voice file.
TEST_F(MountedTransferTest, ATransferAndAnImportOfTheSameRecordingLeaveOneVoiceFile) {
  Put({"DSS_FLDA/REC0007.dss", false, {2026, 6, 7, 9, 0, 0}, 1}, 1);
  Put({"DSS_FLDA/REC0008.dss", true, {2026, 6, 8, 9, 0, 0}, 1}, 2);
  PlugDrive();
  const auto import = [&](const char* relative) {
    QProcess vxp;
    vxp.setProcessChannelMode(QProcess::MergedChannels);
    vxp.start(QStringLiteral(VX_TEST_VXP), {QStringLiteral("--import"), DrivePath(relative), QStringLiteral("--to"),
                                            store_ + QStringLiteral("/FolderA")});
    EXPECT_TRUE(vxp.waitForFinished(120000));
    EXPECT_EQ(vxp.exitCode(), 0) << vxp.readAll().toStdString();
  };
  // The voice files (the import leaves the store's lock file in its root).
  const auto voiceFiles = [&] { return StoreFiles().filter(QStringLiteral(".wav")); };
  // Transfer first, then the import.
  ASSERT_EQ(Transfer(TransferFolders::A).counts[0], 2);
  import("DSS_FLDA/REC0007.dss");
  EXPECT_EQ(voiceFiles(), (QStringList{QStringLiteral("FolderA/VX_A0007.wav"), QStringLiteral("FolderA/VX_A0008.wav")}));
  // The import first, then the transfer.
  ASSERT_TRUE(QFile::remove(store_ + QStringLiteral("/FolderA/VX_A0008.wav")));
  import("DSS_FLDA/REC0008.dss");
  const TransferOutcome again = Transfer(TransferFolders::A);
  EXPECT_EQ(again.counts[0], 0);
  EXPECT_EQ(again.onPc[0].size(), 2u);
  EXPECT_EQ(voiceFiles(), (QStringList{QStringLiteral("FolderA/REC0008.wav"), QStringLiteral("FolderA/VX_A0007.wav")}));
  // And the delete accepts the imported copy.
  DeleteOutcome deleted;
  DeleteAll(again, deleted);
  EXPECT_EQ(deleted.deleted[0], 2);
}

// The audio of a voice file (its data chunk), empty when it has none.
QByteArray AudioOf(const QString& path) {
  const vx::WaveSummary summary = vx::ReadWaveSummary(Fs(path));
  if (!summary.hasData) return QByteArray();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(static_cast<qint64>(summary.dataOffset))) return QByteArray();
  return file.read(static_cast<qint64>(summary.dataSize));
}

// Kill soak of `vxp --transfer all --delete-after` from a drive: recordings
// are added, removed, cut off and rewritten in place while the runs go on,
// and most runs are killed at a random moment. After every run each
// recording's speech (known by its content fingerprint) is on the drive or
// once in the store, every voice file holds the audio a clean import of its
// recording gives, and a run that ends by itself leaves no partial or hidden
// file behind. VX_SOAK_CYCLES sets the runs (scripts/transfer-soak.sh --drive
// runs 200), VX_SOAK_SEED the seed.
TEST_F(MountedTransferTest, KilledDriveTransfersLoseNoSpeechAndFileNoneTwice) {
  const int cycles = qEnvironmentVariableIsSet("VX_SOAK_CYCLES") ? qEnvironmentVariableIntValue("VX_SOAK_CYCLES") : 12;
  const quint32 seed = qEnvironmentVariableIsSet("VX_SOAK_SEED")
                           ? static_cast<quint32>(qEnvironmentVariableIntValue("VX_SOAK_SEED"))
                           : 20261218u;
  std::printf("drive soak: %d cycles, seed %u\n", cycles, seed);
  QRandomGenerator random(seed);
  const QString target = temp_.filePath(QStringLiteral("soakstore"));
  const QString reference = temp_.filePath(QStringLiteral("reference"));
  ASSERT_TRUE(QDir().mkpath(reference));
  const char* const folders[] = {"DSS_FLDA", "DSS_FLDB", "DSS_FLDC"};

  std::map<std::uint32_t, QByteArray> audioOf;  // every content made: the audio a clean import gives
  std::map<QString, std::uint32_t> present;     // what the test left at each name (and did not take back)
  int made = 0;
  // Learns the audio a clean import of `bytes` gives; false when they are no
  // recording (a cut-off file may still be one, a shorter one).
  int references = 0;
  auto learn = [&](const std::vector<std::uint8_t>& bytes, std::uint32_t* fingerprint) {
    ++references;
    const QString file = reference + QStringLiteral("/r%1.dss").arg(references);
    EXPECT_TRUE(vx::testing::WriteFileBytes(Fs(file).string(), bytes));
    *fingerprint = FingerprintOf(file);
    const QString folder = reference + QStringLiteral("/%1").arg(references);
    EXPECT_TRUE(QDir().mkpath(folder));
    const vx::dss::ImportOutcome imported = vx::dss::DssImporter().ImportDss(file, folder);
    if (imported.status != vx::dss::ImportStatus::Imported) return false;
    audioOf[*fingerprint] = AudioOf(imported.path);
    return true;
  };
  // A new recording's bytes and its fingerprint.
  auto newContent = [&](std::vector<std::uint8_t>* bytes) {
    ++made;
    const bool longPlay = random.bounded(4) == 0;
    *bytes = DssBytes(longPlay, {2026, 1 + made % 12, 1 + made % 28, made % 24, made % 60, 0}, 1,
                      static_cast<uint32_t>(made));
    std::uint32_t fingerprint = 0;
    EXPECT_TRUE(learn(*bytes, &fingerprint));
    return fingerprint;
  };
  auto nameFor = [&](int n) {
    return drive_ + QLatin1Char('/') + QLatin1String(folders[n % 3]) + QStringLiteral("/R%1.dss").arg(n, 4, 10, QLatin1Char('0'));
  };
  auto add = [&]() {
    std::vector<std::uint8_t> bytes;
    const std::uint32_t fingerprint = newContent(&bytes);
    const QString path = nameFor(made);
    if (vx::testing::WriteFileBytes(Fs(path).string(), bytes)) present[path] = fingerprint;
  };
  for (int i = 0; i < 6; ++i) add();

  int kills = 0, finished = 0, lost = 0, doubled = 0, foreign = 0, debris = 0, lateWrites = 0;
  int added = 0, removed = 0, cut = 0, rewritten = 0;
  // One change to the drive, as a person or the recorder makes it.
  auto change = [&]() {
    if (present.empty() || random.bounded(4) == 0) {
      add();
      ++added;
      return;
    }
    QStringList onDriveNow;
    for (const auto& entry : present) {
      if (Present(entry.first)) onDriveNow << entry.first;
    }
    if (onDriveNow.isEmpty()) {
      add();
      ++added;
      return;
    }
    const QString path = onDriveNow[random.bounded(static_cast<int>(onDriveNow.size()))];
    const QByteArray native = QFile::encodeName(path);
    switch (random.bounded(3)) {
      case 0:  // removed: its speech is the person's to lose
        if (::unlink(native.constData()) == 0) {
          present.erase(path);
          ++removed;
        }
        break;
      case 1: {  // cut off
        const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
          struct stat st {};
          if (::fstat(fd, &st) == 0 && ::ftruncate(fd, st.st_size / 2) == 0) {
            present.erase(path);
            ++cut;
            // What is left may still read as a (shorter) recording.
            std::vector<std::uint8_t> left;
            std::uint32_t fingerprint = 0;
            struct stat now {};
            if (::fstat(fd, &now) == 0 && now.st_nlink > 0 && vx::testing::ReadFileBytes(Fs(path).string(), &left) &&
                static_cast<off_t>(left.size()) == now.st_size && learn(left, &fingerprint)) {
              present[path] = fingerprint;
            }
          }
          ::close(fd);
        }
        break;
      }
      default: {  // rewritten in place with other speech
        std::vector<std::uint8_t> bytes;
        const std::uint32_t fingerprint = newContent(&bytes);
        const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) break;
        present.erase(path);
        const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        struct stat st {};
        // Written into a file the delete had already verified and unlinked:
        // the window the delete leaves to a writer that opened it before.
        const bool unlinked = ::fstat(fd, &st) == 0 && st.st_nlink == 0;
        ::close(fd);
        if (unlinked) ++lateWrites;
        if (written && !unlinked) present[path] = fingerprint;
        ++rewritten;
        break;
      }
    }
  };

  // The contents on the drive now (hidden files of a killed delete too).
  auto onDrive = [&]() {
    std::map<std::uint32_t, int> found;
    QStringList places{drive_};
    for (const char* folder : folders) places << drive_ + QLatin1Char('/') + QLatin1String(folder);
    for (const QString& place : places) {
      for (const QString& name : QDir(place).entryList(QDir::Files | QDir::Hidden)) {
        if (name.endsWith(QStringLiteral(".dss"), Qt::CaseInsensitive)) ++found[FingerprintOf(place + QLatin1Char('/') + name)];
      }
    }
    return found;
  };
  auto check = [&](bool ended) {
    std::map<std::uint32_t, int> stored;
    QStringList leftovers;
    QDirIterator it(target, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      if (QFileInfo(file).fileName().startsWith(QStringLiteral(".vxpart-"))) {
        leftovers << file;
        continue;
      }
      if (!file.endsWith(QStringLiteral(".wav"))) continue;
      const quint32 value = ValueOf(file);
      const auto known = audioOf.find(value);
      const bool ours = known != audioOf.end() && AudioOf(file) == known->second;
      if (!ours) ++foreign;
      EXPECT_TRUE(ours) << file.toStdString() << " holds audio of no recording (value " << value
                        << (known == audioOf.end() ? ", made by no recording)" : ", other audio)");
      ++stored[value];
    }
    const std::map<std::uint32_t, int> drive = onDrive();
    for (const auto& [path, fingerprint] : present) {
      const bool kept = drive.count(fingerprint) > 0 || stored.count(fingerprint) > 0;
      if (!kept) ++lost;
      EXPECT_TRUE(kept) << path.toStdString() << " lost";
    }
    for (const auto& [fingerprint, count] : stored) {
      if (count > 1) ++doubled;
      EXPECT_LE(count, 1) << "speech " << fingerprint << " filed " << count << " times";
    }
    if (ended) {
      QDirIterator hidden(drive_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (hidden.hasNext()) {
        const QString file = hidden.next();
        if (QFileInfo(file).fileName().startsWith(QStringLiteral(".vxdel-"))) leftovers << file;
      }
      debris += static_cast<int>(leftovers.size());
      EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
    }
  };

  for (int cycle = 0; cycle < cycles; ++cycle) {
    SCOPED_TRACE(cycle);
    for (int n = static_cast<int>(random.bounded(3)); n > 0; --n) add();
    QProcess vxp;
    vxp.setProcessChannelMode(QProcess::MergedChannels);
    vxp.start(QStringLiteral(VX_TEST_VXP), {QStringLiteral("--transfer"), QStringLiteral("all"), QStringLiteral("--to"),
                                            target, QStringLiteral("--delete-after")});
    ASSERT_TRUE(vxp.waitForStarted(30000));
    // Changes while it runs, then a kill at a random moment (or none).
    const int changes = 1 + static_cast<int>(random.bounded(3));
    bool ended = false;
    for (int c = 0; c < changes; ++c) {
      if (!ended) ended = vxp.waitForFinished(static_cast<int>(random.bounded(60)));
      change();
    }
    const bool kill = random.bounded(4) != 0;
    if (!ended) ended = vxp.waitForFinished(kill ? 5 + static_cast<int>(random.bounded(200)) : 120000);
    if (!ended) {
      ::kill(static_cast<pid_t>(vxp.processId()), random.bounded(4) == 0 ? SIGTERM : SIGKILL);
      ASSERT_TRUE(vxp.waitForFinished(30000));
      ++kills;
    } else {
      ++finished;
    }
    check(ended && vxp.exitStatus() == QProcess::NormalExit);
  }
  // A run to its end clears what the kills left.
  QProcess last;
  last.setProcessChannelMode(QProcess::MergedChannels);
  last.start(QStringLiteral(VX_TEST_VXP), {QStringLiteral("--transfer"), QStringLiteral("all"), QStringLiteral("--to"),
                                           target, QStringLiteral("--delete-after")});
  ASSERT_TRUE(last.waitForFinished(120000));
  check(true);
  std::printf("drive soak: %d kills, %d runs ended by themselves, %d recordings made (%d added, %d removed, %d cut off, "
              "%d rewritten in place, while or between runs), %d lost, %d filed twice, %d voice files of no recording, %d debris, "
              "%d writes into a file already deleted\n",
              kills, finished, made, added, removed, cut, rewritten, lost, doubled, foreign, debris, lateWrites);
}

}  // namespace
}  // namespace vxtransfertest
