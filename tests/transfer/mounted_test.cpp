// Transfers from a recorder mounted as a drive: a folder stands for the drive
// (VOXTIDE_DRIVE) with .dss recordings made by the test file builder, the
// virtual recorder's card unplugged. The job, the converter's voice file
// writer and the delete job are the real ones.
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>

#include "dssmaker.h"
#include "fileopedlg.h"
#include "mountedrecorder.h"
#include "transferfixture.h"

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
// quality and length in its `cd  ` chunk and the rate of its quality; a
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
    qToLittleEndian(static_cast<quint32>(header.lengthMs), cd.data() + 8);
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

}  // namespace
}  // namespace vxtransfertest
