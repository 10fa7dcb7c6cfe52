// Transfers from the virtual recorder into a message store: the job with the
// real recorder library stand-in, the real converter and the voice file
// writer; the progress dialog offscreen; the command-line transfer.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <condition_variable>
#include <optional>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>

#include "childprocess.h"
#include "audiotools.h"
#include "dssdevicectrl.h"
#include "fileopedlg.h"
#include "filedownloader.h"
#include "ratebridge.h"
#include "runtimelibrary.h"
#include "transferjob.h"
#include "transferfixture.h"
#include "voicefilewriter.h"

namespace {

using namespace vxtransfertest;


// Four recordings across folders A, B and S, with one source reused for three of them. The first
// transfer must name each file after its folder letter and number, and a repeat transfer must find
// all of them already present.
TEST_F(TransferTest, AllFoldersAreFiledWithTheRecordersInformationAndASecondTransferWritesNothing) {
  const QString src = Source(2.0, 1);
  // The two A recordings differ in source, length and quality, so each A file below is checked
  // against its own listing entry.
  Add({"--folder", "A", "--quality", "SP", "--date", "2024-03-09", "--time", "10:11:12"}, src);
  Add({"--folder", "A", "--quality", "HQ"}, Source(1.5, 2));
  // With --number 7 the file is named VX_B0007.wav although it is the only B recording, so the
  // name comes from the recording's number and not from its position in the folder.
  Add({"--folder", "B", "--quality", "LP", "--number", "7"}, src);
  // Worked case: recorded 2005-12-12 with schedule 01-05. January 5 comes before December 12, so
  // the date folder is 20060105.
  Add({"--folder", "S", "--date", "2005-12-12", "--time", "09:00:00", "--schedule", "01-05"}, src);
  // Listings are taken before the transfer by index 1, 2 and 3 for folders A, B and S, to compare
  // each written file with what the recorder reported.
  const auto listingA = Listing(1);
  const auto listingB = Listing(2);
  const auto listingS = Listing(3);
  ASSERT_EQ(listingA.size(), 2u);

  RecordingContext context;
  const TransferOutcome first = Transfer(TransferFolders::All, &context);
  EXPECT_EQ(first.result, JobResult::Succeeded);
  // Counts are per folder in the order A, B, S: two A files, one B file and one schedule file.
  EXPECT_EQ(first.counts, (std::array<int, 3>{2, 1, 1}));
  EXPECT_TRUE(first.renamed.isEmpty());
  EXPECT_EQ(StoreFiles(), (QStringList{"FolderA/VX_A0001.wav", "FolderA/VX_A0002.wav", "FolderB/VX_B0007.wav",
                                       "Schedule/20060105/VX_S0001.wav"}));
  // The schedule date lies before the recording's: the next year's folder.
  EXPECT_EQ(context.dateFolders, std::vector<QString>{store_ + QStringLiteral("/Schedule/20060105")});
  // Each store path is paired with the listing entry it must match, in listing order, so VX_A0001
  // belongs to listingA[0].
  const struct {
    QString file;
    vx::RecorderFileInfo info;
  } expected[] = {{"FolderA/VX_A0001.wav", listingA[0]},
                  {"FolderA/VX_A0002.wav", listingA[1]},
                  {"FolderB/VX_B0007.wav", listingB[0]},
                  {"Schedule/20060105/VX_S0001.wav", listingS[0]}};
  for (const auto& e : expected) {
    EXPECT_TRUE(vx::VoiceFileWriter::MatchesRecorderFile(Fs(store_ + QLatin1Char('/') + e.file), e.info))
        << e.file.toStdString();
  }
  // The first destination line reported is folder A's, so A is transferred before the others.
  EXPECT_EQ(context.destinations.front(), QStringLiteral("'A ﾌｫﾙﾀﾞｰ' へ"));
  // The last progress report is the full 100.
  EXPECT_EQ(context.progress.back(), 100);
  EXPECT_EQ(context.lastLeft, QStringLiteral("残り 0 Kバイト"));

  // Everything is on the PC already: nothing is written or counted.
  const QDateTime before = QFileInfo(store_ + QStringLiteral("/FolderA/VX_A0001.wav")).lastModified();
  const TransferOutcome second = Transfer();
  EXPECT_EQ(second.result, JobResult::Succeeded);
  EXPECT_EQ(second.counts, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(StoreFiles().size(), 4);
  // An unchanged modification time shows the existing file was not rewritten, which a zero count
  // alone would not prove.
  EXPECT_EQ(QFileInfo(store_ + QStringLiteral("/FolderA/VX_A0001.wav")).lastModified(), before);
  // Both A recordings are still reported as present on the PC although nothing was copied.
  EXPECT_EQ(second.onPc[0].size(), 2u);
}

// A symlink sits where the schedule date folder would go and points to a directory outside the
// store; the job must not write through it.
TEST_F(TransferTest, ALinkInTheDateFoldersPlaceIsNotWrittenThrough) {
  // Schedule/20060105 leads out of the store: the recording stays in the store.
  const QString outside = temp_.filePath(QStringLiteral("outside"));
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                      QFile::encodeName(store_ + QStringLiteral("/Schedule/20060105")).constData()),
            0);
  Add({"--folder", "S", "--date", "2005-12-12", "--time", "09:00:00", "--schedule", "01-05"}, Source(0.5, 1));
  RecordingContext context;
  const TransferOutcome outcome = Transfer(TransferFolders::S, &context);
  EXPECT_EQ(outcome.result, JobResult::Succeeded);
  EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
  // The recording falls back to the Schedule folder itself instead of the date folder.
  EXPECT_TRUE(QFileInfo(store_ + QStringLiteral("/Schedule/VX_S0001.wav")).isFile());
  // The link itself is left in place, not replaced by a real directory.
  EXPECT_TRUE(QFileInfo(store_ + QStringLiteral("/Schedule/20060105")).isSymLink());
}

// One 3-second source is recorded at three qualities, and each decoded file is compared with the
// source by normalised correlation.
TEST_F(TransferTest, TheVoiceFilesDecodeToTheSourceAudio) {
  const QString src = Source(3.0, 5);
  for (const char* quality : {"SP", "LP", "HQ"}) {
    Add({"--folder", "A", "--quality", quality}, src);
  }
  ASSERT_EQ(Transfer(TransferFolders::A).result, JobResult::Succeeded);
  std::vector<float> source;
  double sourceRate = 0;
  ASSERT_TRUE(vxcard::LoadMono(Fs(src), source, sourceRate));
  // Expected sample rates in the order the files were added: SP 11025, LP 8000, HQ 22050 Hz.
  const int rates[] = {11025, 8000, 22050};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QString path = store_ + QStringLiteral("/FolderA/VX_A000%1.wav").arg(i + 1);
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, rates[i]);
    EXPECT_EQ(info.channels, 1);
    // The subformat mask strips the container bits, leaving only the encoding, which must be IMA
    // ADPCM.
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_IMA_ADPCM);
    std::vector<float> decoded(static_cast<std::size_t>(info.frames));
    sf_readf_float(file, decoded.data(), info.frames);
    sf_close(file);
    // Compare with the source at the file's rate (nearest sample), searching a
    // small lag for the converter's delay.
    double best = 0;
    // For each lag from 0 to 199 decoded samples the coefficient sxy / sqrt(sxx·syy) is computed;
    // 1 means the same shape up to scale, and only the best lag counts.
    for (int lag = 0; lag < 200; ++lag) {
      double sxy = 0, sxx = 0, syy = 0;
      for (std::size_t n = 0; n + static_cast<std::size_t>(lag) < decoded.size(); ++n) {
        // Maps decoded sample n to the nearest source sample. For example, with a 44100 Hz source
        // and an 11025 Hz file, n = 10 reads source sample 40.
        const auto s = static_cast<std::size_t>(std::llround(static_cast<double>(n) * sourceRate / info.samplerate));
        // Stops at the end of the source rather than reading past it when the decoded file runs
        // longer.
        if (s >= source.size()) break;
        const double x = source[s], y = decoded[n + static_cast<std::size_t>(lag)];
        sxy += x * y;
        sxx += x * x;
        syy += y * y;
      }
      // If either sum of squares is zero the coefficient is undefined, so that lag is skipped
      // instead of dividing by zero.
      if (sxx > 0 && syy > 0) best = std::max(best, sxy / std::sqrt(sxx * syy));
    }
    EXPECT_GE(best, 0.9);
  }
}

// Other programs read the voice files too: ffmpeg and sox decode them to as
// many samples as libsndfile does (skipped where they are not installed;
// scripts/install-deps.sh --bench installs both).
TEST_F(TransferTest, FfmpegAndSoxDecodeTheVoiceFiles) {
  // findExecutable returns an empty string for a program not on PATH; the test runs with either
  // decoder alone.
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
  if (ffmpeg.isEmpty() && sox.isEmpty()) GTEST_SKIP() << "neither ffmpeg nor sox is installed";
  for (const char* quality : {"SP", "LP", "HQ"}) Add({"--folder", "B", "--quality", quality}, Source(2.0, 15));
  ASSERT_EQ(Transfer(TransferFolders::B).result, JobResult::Succeeded);
  for (int i = 1; i <= 3; ++i) {
    const QString path = store_ + QStringLiteral("/FolderB/VX_B000%1.wav").arg(i);
    SF_INFO info{};
    // The file is opened only to read libsndfile's frame count, which is the reference both
    // decoders are measured against.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    sf_close(file);
    const QString out = temp_.filePath(QStringLiteral("decoded%1.raw").arg(i));
    QProcess peer;
    if (!ffmpeg.isEmpty()) {
      // Decodes to raw mono signed 16-bit little-endian, two bytes per sample, so half the output
      // size is the sample count.
      peer.start(ffmpeg, {"-nostdin", "-loglevel", "error", "-y", "-i", path, "-f", "s16le", "-ac", "1", out});
      // waitForFinished returns false after 60 seconds, failing the case instead of hanging.
      ASSERT_TRUE(peer.waitForFinished(60000));
      EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
      // Within one IMA block of libsndfile's count.
      EXPECT_NEAR(static_cast<double>(QFileInfo(out).size() / 2), static_cast<double>(info.frames), 1017.0);
    }
    if (!sox.isEmpty()) {
      // sox writes the same raw signed 16-bit layout to the same output path, so its size is
      // compared the same way.
      peer.start(sox, {path, "-t", "raw", "-e", "signed", "-b", "16", out});
      ASSERT_TRUE(peer.waitForFinished(60000));
      EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
      EXPECT_NEAR(static_cast<double>(QFileInfo(out).size() / 2), static_cast<double>(info.frames), 1017.0);
    }
  }
}

// Two recordings whose default names are already taken in the store.
TEST_F(TransferTest, NamesTakenByOtherRecordingsGiveNumberedNamesAndPairs) {
  const QString src = Source(1.0, 3);
  Add({"--folder", "A"}, src);
  Add({"--folder", "A"}, src);
  // Files of other recordings (and a dangling link) already hold the names.
  QFile foreign(store_ + QStringLiteral("/FolderA/VX_A0001.wav"));
  ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
  foreign.write("not this recording");
  foreign.close();
  // The copy occupies the first suffixed name as well, so the first recording must skip to _2.
  ASSERT_TRUE(QFile::copy(store_ + QStringLiteral("/FolderA/VX_A0001.wav"), store_ + QStringLiteral("/FolderA/VX_A0001_1.wav")));
  // A dangling symlink counts as taken even though the file it names does not exist; the second
  // recording must get _1.
  ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent"), store_ + QStringLiteral("/FolderA/VX_A0002.wav")));

  const TransferOutcome outcome = Transfer(TransferFolders::A);
  EXPECT_EQ(outcome.result, JobResult::Succeeded);
  EXPECT_EQ(outcome.counts[0], 2);
  ASSERT_EQ(outcome.renamed.size(), 2);
  // Each renamed pair holds the default name and the name actually used, in transfer order.
  EXPECT_EQ(outcome.renamed[0], qMakePair(QStringLiteral("VX_A0001.wav"), QStringLiteral("VX_A0001_2.wav")));
  EXPECT_EQ(outcome.renamed[1], qMakePair(QStringLiteral("VX_A0002.wav"), QStringLiteral("VX_A0002_1.wav")));
  QFile kept(store_ + QStringLiteral("/FolderA/VX_A0001.wav"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("not this recording")) << "an existing file was overwritten";
  // The dangling link is left as it was, not replaced.
  EXPECT_TRUE(QFileInfo(store_ + QStringLiteral("/FolderA/VX_A0002.wav")).isSymLink());
}

// The first transfer writes a valid file, which is then damaged to look interrupted; the second
// transfer must overwrite it under the same name.
TEST_F(TransferTest, ACutOffCopyOfTheSameRecordingIsReplacedNotKeptBesideANewOne) {
  Add({"--folder", "B"}, Source(1.0, 4));
  ASSERT_EQ(Transfer(TransferFolders::B).result, JobResult::Succeeded);
  const QString path = store_ + QStringLiteral("/FolderB/VX_B0001.wav");
  // What a transfer killed mid-file leaves: the header's sizes never written.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // Zeroes four bytes at offset 4 (the RIFF chunk size of a WAV header) and four at offset 76,
  // then cuts the file to half its length.
  ASSERT_TRUE(file.seek(4));
  file.write(QByteArray(4, '\0'));
  ASSERT_TRUE(file.seek(76));
  file.write(QByteArray(4, '\0'));
  file.resize(file.size() / 2);
  file.close();
  // Listing(2)[0] is the single B recording, which the damaged file must no longer match.
  ASSERT_FALSE(vx::VoiceFileWriter::MatchesRecorderFile(Fs(path), Listing(2)[0]));

  const TransferOutcome again = Transfer(TransferFolders::B);
  EXPECT_EQ(again.result, JobResult::Succeeded);
  // No rename is reported: the damaged file of the same recording is not treated as someone else's
  // file holding the name.
  EXPECT_TRUE(again.renamed.isEmpty());
  EXPECT_EQ(StoreFiles(), QStringList{"FolderB/VX_B0001.wav"});
  EXPECT_TRUE(vx::VoiceFileWriter::MatchesRecorderFile(Fs(path), Listing(2)[0]));
}

// Four 4-second recordings; the cancel predicate is consulted with the context as the job reports.
TEST_F(TransferTest, CancellingDuringTheThirdFileKeepsTheFirstTwoAndRemovesTheThird) {
  const QString src = Source(4.0, 6);
  for (int i = 0; i < 4; ++i) Add({"--folder", "A"}, src);
  RecordingContext context;
  int progressAtThird = 0;
  // Counts the file names reported so far that start with VX_.
  context.cancelWhen = [&progressAtThird](RecordingContext& c) {
    const auto names = std::count_if(c.files.begin(), c.files.end(),
                                     [](const QString& f) { return f.startsWith(QStringLiteral("VX_")); });
    // Before the third name appears, nothing is cancelled.
    if (names < 3) return false;
    // Counting from the call that first sees the third name, the sixth such call returns true.
    return ++progressAtThird > 5;  // a few blocks into the third file
  };
  const TransferOutcome outcome = Transfer(TransferFolders::A, &context);
  EXPECT_EQ(outcome.result, JobResult::Failed);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(StoreFiles(), (QStringList{"FolderA/VX_A0001.wav", "FolderA/VX_A0002.wav"}));
  // busy must be zero, so the recorder file opened for the third recording was closed on cancel.
  EXPECT_EQ(session_->state().busy, 0) << "the recorder was left with an open file";
}

// Each failure of the recorder ends the transfer with its result and leaves
// no partly written file.
TEST_F(TransferTest, RecorderFaultsEndWithTheirResultAndNoPartialFile) {
  // Two recordings; each case injects one recorder fault and expects the job to fail with that
  // fault's code.
  const QString src = Source(3.0, 8);
  Add({"--folder", "A"}, src);
  Add({"--folder", "A"}, src);
  const struct {
    const char* fault;
    int32_t code;
    int filesLeft;
  } cases[] = {
      {"InitUSBPortEx 3", 3, 0},
      {"GetDSSFileNum 4", 4, 0},
      {"GetDSSFileInfoFirst 4", 4, 0},
      {"OpenKT1File 255 after 1 once", 255, 1},
      {"ReadKT1File 4 after 40", 4, 1},
      {"vanish after-blocks 30", 4, 1},
  };
  // Each case starts from an empty store and a cleared fault list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    for (const QString& file : StoreFiles()) QFile::remove(store_ + QLatin1Char('/') + file);
    ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).ok());
    // Restores VXCARD.ID if an earlier case left it under the .unplugged name; with no such file
    // the rename fails and that result is ignored.
    QFile::rename(card_ + QStringLiteral("/VXCARD.ID.unplugged"), card_ + QStringLiteral("/VXCARD.ID"));
    // The library knows the card before the fault is declared.
    const std::vector<vx::RecorderFileInfo> listing = Listing(1);
    ASSERT_EQ(listing.size(), 2u);
    // Cases with filesLeft 1 let the first recording finish before the fault strikes; cases with 0
    // fail before any file is kept.
    Fault(QLatin1String(c.fault));
    std::pair<CFileDownloader::ErrorKind, int32_t> error;
    const TransferOutcome outcome = Transfer(TransferFolders::A, nullptr, &error);
    EXPECT_EQ(outcome.result, JobResult::Failed);
    // The job reports a recorder error carrying the code from the case table.
    EXPECT_EQ(error, std::make_pair(CFileDownloader::ErrorKind::Recorder, c.code));
    const QStringList files = StoreFiles();
    EXPECT_EQ(files.size(), c.filesLeft);
    for (const QString& file : files) {
      // Any file left must match the first recording completely.
      EXPECT_TRUE(vx::VoiceFileWriter::MatchesRecorderFile(Fs(store_ + QLatin1Char('/') + file), listing[0]))
          << "a partial file was left: " << file.toStdString();
    }
  }
}

// Free space is faked first one byte short of what is needed, then exactly at it.
TEST_F(TransferTest, TooLittleFreeSpaceStopsBeforeAnythingIsWritten) {
  Add({"--folder", "A"}, Source(2.0, 9));
  // The amount needed is kSpaceMargin plus this size.
  const uint32_t size = Listing(1)[0].recorderValue;  // the card stores the size by default
  // margin + size − 1 bytes must be refused.
  freeSpace_ = [size](const QString&) { return std::optional<uint64_t>(CFileDownloader::kSpaceMargin + size - 1); };
  std::pair<CFileDownloader::ErrorKind, int32_t> error;
  const TransferOutcome outcome = Transfer(TransferFolders::A, nullptr, &error);
  EXPECT_EQ(outcome.result, JobResult::Failed);
  // The refusal is reported as DiskFull with ENOSPC, and nothing reaches the store.
  EXPECT_EQ(error, std::make_pair(CFileDownloader::ErrorKind::DiskFull, int32_t{ENOSPC}));
  EXPECT_TRUE(StoreFiles().isEmpty());
  // Just enough: it goes through.
  freeSpace_ = [size](const QString&) { return std::optional<uint64_t>(CFileDownloader::kSpaceMargin + size); };
  EXPECT_EQ(Transfer(TransferFolders::A).result, JobResult::Succeeded);
}

// The free-space hook is used to create a foreign file at the chosen name while the job is
// running.
TEST_F(TransferTest, AFileThatTakesTheNameWhileTheRecordingIsWrittenIsKept) {
  Add({"--folder", "A"}, Source(0.5, 9));
  // Another program writes VX_A0001.wav after the name was found free, while
  // the recording is written (the free-space question falls in between).
  const QString taken = store_ + QStringLiteral("/FolderA/VX_A0001.wav");
  freeSpace_ = [taken](const QString&) {
    QFile other(taken);
    // The exists check makes only the first call write the file, and every call reports 2^40 bytes
    // free.
    if (!other.exists() && other.open(QIODevice::WriteOnly)) other.write("someone else's file");
    return std::optional<uint64_t>(uint64_t{1} << 40);
  };
  const TransferOutcome outcome = Transfer(TransferFolders::A);
  EXPECT_EQ(outcome.result, JobResult::Succeeded);
  QFile other(taken);
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  // The foreign file's content is untouched.
  EXPECT_EQ(other.readAll(), QByteArray("someone else's file"));
  // The recording took the next free name when it was complete.
  EXPECT_EQ(StoreFiles(), (QStringList{"FolderA/VX_A0001.wav", "FolderA/VX_A0001_1.wav"}));
  ASSERT_EQ(outcome.renamed.size(), 1);
  EXPECT_EQ(outcome.renamed[0].second, QStringLiteral("VX_A0001_1.wav"));
  EXPECT_TRUE(vx::VoiceFileWriter::MatchesRecorderFile(Fs(store_ + QStringLiteral("/FolderA/VX_A0001_1.wav")),
                                                       Listing(1)[0]));
}

// 300 recordings are placed in folder A, more than the library can reach.
TEST_F(TransferTest, RecordingsPastTheLibrarysPositionLimitAreCountedNotSkippedSilently) {
  Add({"--folder", "A"}, Source(0.3, 10));
  // 300 recordings: copies of the first with their numbers set.
  const QString folder = card_ + QStringLiteral("/DSS_FLDA/");
  QFile first(folder + QStringLiteral("00001.dss"));
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  const QByteArray bytes = first.readAll();
  first.close();
  for (int n = 2; n <= 300; ++n) {
    QByteArray copy = bytes;
    // Writes n as a little-endian 16-bit number into bytes 17 and 18; n = 300 gives 0x2C and then
    // 0x01.
    copy[17] = static_cast<char>(n & 0xFF);
    copy[18] = static_cast<char>(n >> 8);
    // Names run from 00002.dss to 00300.dss, zero-padded to five digits.
    QFile file(folder + QStringLiteral("%1.dss").arg(n, 5, 10, QLatin1Char('0')));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(copy);
  }
  const TransferOutcome outcome = Transfer(TransferFolders::A);
  // 255 are transferred and the remaining 300 − 255 = 45 are counted as unreachable.
  EXPECT_EQ(outcome.counts[0], 255);
  EXPECT_EQ(outcome.unreachable, 45);
  EXPECT_EQ(StoreFiles().size(), 255);
}

// After a full transfer, the delete job may remove only recordings whose files are still in the
// store.
TEST_F(TransferTest, OnlyTheRecordingsThatAreOnThePcAreDeletedFromTheRecorder) {
  const QString src = Source(1.0, 11);
  Add({"--folder", "A"}, src);
  Add({"--folder", "A"}, src);
  Add({"--folder", "B"}, src);
  const TransferOutcome outcome = Transfer();
  ASSERT_EQ(outcome.result, JobResult::Succeeded);
  // A recording made after the transfer, and a transferred file gone from the PC.
  Add({"--folder", "A"}, src);
  const std::vector<vx::RecorderFileInfo> before = Listing(1);
  ASSERT_EQ(before.size(), 3u);
  // With VX_A0001.wav removed, the first A recording is no longer on the PC either.
  ASSERT_TRUE(QFile::remove(store_ + QStringLiteral("/FolderA/VX_A0001.wav")));
  RecordingContext context;
  DeleteOutcome deleted;
  // The delete job gets the earlier transfer's outcome to tell which recordings are on the PC.
  EXPECT_EQ(RunDeleteJob(TransferFolders::All, session_->usb(), nullptr, outcome, context, deleted), JobResult::Succeeded);
  // Only folder A, which still holds recordings afterwards, is reported as kept.
  EXPECT_EQ(deleted.keptFolders, std::vector<RecorderFolder>{RecorderFolder::A});
  // One recording deleted from A (the second) and one from B; none from S.
  EXPECT_EQ(deleted.deleted, (std::array<int, 3>{1, 1, 0}));
  const std::vector<vx::RecorderFileInfo> after = Listing(1);
  ASSERT_EQ(after.size(), 2u) << "folder A lost a recording that is not on the PC";
  // The survivors are byte for byte the first and third entries from before: the recording whose
  // file was removed and the new one.
  EXPECT_EQ(std::memcmp(&after[0], &before[0], sizeof after[0]), 0);
  EXPECT_EQ(std::memcmp(&after[1], &before[2], sizeof after[1]), 0);
  EXPECT_EQ(Listing(2).size(), 0u);
}

// Three 3-second recordings are transferred through the dialog, which is sampled while it runs.
TEST_F(TransferTest, TheProgressDialogShowsNameProgressAndKilobytesLeft) {
  for (int i = 0; i < 3; ++i) Add({"--folder", "A"}, Source(3.0, 12));
  // Reads slowed by 5 ms keep the dialog open long enough to be sampled.
  Fault(QStringLiteral("slow ReadKT1File 5ms"));
  CDownloadDlg dialog(JobSetup(TransferFolders::A), Services());
  QString line102, line103, line105;
  int progress = -1;
  bool shot = false;
  QTimer sampler;
  // Every 20 ms, the first time the dialog is visible and past 30 percent, copies the three text
  // lines and the progress and saves a screenshot; shot stays false if the save fails.
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (dialog.isVisible() && dialog.Progress() > 30 && !shot) {
      line102 = dialog.LineText(JobContext::kLine102);
      line103 = dialog.LineText(JobContext::kLine103);
      line105 = dialog.LineText(JobContext::kLine105);
      progress = dialog.Progress();
      shot = dialog.grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR "/transfer_dialog.png"));
    }
  });
  sampler.start(20);
  // DoModal runs the event loop, so the sampler fires during the transfer.
  EXPECT_EQ(dialog.DoModal(), JobResult::Succeeded);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ファイルを転送しています"));
  EXPECT_TRUE(shot);
  EXPECT_EQ(line102, QStringLiteral("'A ﾌｫﾙﾀﾞｰ' へ"));
  EXPECT_TRUE(line103.startsWith(QStringLiteral("VX_A000"))) << line103.toStdString();
  EXPECT_TRUE(line105.startsWith(QStringLiteral("残り ")) && line105.endsWith(QStringLiteral(" Kバイト")))
      << line105.toStdString();
  EXPECT_GT(progress, 30);
  EXPECT_EQ(StoreFiles().size(), 3);
}

// The job never waits for the user-interface thread: with that thread held
// from the job's start until its end, a transfer of schedule recordings
// (whose date folders are made on the way) still completes; the window then
// takes the reports it was sent, the date folders among them.
TEST_F(TransferTest, ATransferCompletesWhileTheUserInterfaceThreadIsHeld) {
  // Two schedule recordings whose date folders fall in different years.
  const QString src = Source(0.5, 21);
  Add({"--folder", "S", "--date", "2005-12-12", "--time", "09:00:00", "--schedule", "01-05"}, src);
  // Recorded 2005-12-12 with schedule 12-20: December 20 is not before December 12, so this one
  // stays in 2005 as 20051220.
  Add({"--folder", "S", "--date", "2005-12-12", "--time", "10:00:00", "--schedule", "12-20"}, src);
  CDownloadDlg dialog(JobSetup(TransferFolders::S), Services());
  std::mutex lock;
  std::condition_variable ended;
  std::optional<JobResult> endedWith;
  // Without a receiver the call is made on the job's thread.
  QObject::connect(&dialog.Signals(), &JobSignals::finished, [&](JobResult result) {
    {
      std::lock_guard guard(lock);
      endedWith = result;
    }
    ended.notify_all();
  });
  bool endedWhileHeld = false;
  // With the dialog as receiver the lambda runs on the user-interface thread, blocking it for up
  // to 30 seconds until finished fires on the job's thread.
  QObject::connect(&dialog.Signals(), &JobSignals::started, &dialog, [&] {
    std::unique_lock wait(lock);
    // wait_for with a predicate returns true only if endedWith was set before the timeout.
    endedWhileHeld = ended.wait_for(wait, std::chrono::seconds(30), [&] { return endedWith.has_value(); });
  });
  // Collects the date folders in the order they are delivered once the user-interface thread is
  // free again.
  QStringList shown;
  QObject::connect(&dialog.Signals(), &JobSignals::dateFolderAdded, &dialog,
                   [&shown](const QString& path) { shown << path; });
  EXPECT_EQ(dialog.DoModal(), JobResult::Succeeded);
  EXPECT_TRUE(endedWhileHeld);
  EXPECT_EQ(endedWith, JobResult::Succeeded);
  EXPECT_EQ(StoreFiles(),
            (QStringList{"Schedule/20051220/VX_S0002.wav", "Schedule/20060105/VX_S0001.wav"}));
  EXPECT_EQ(shown, (QStringList{store_ + QStringLiteral("/Schedule/20060105"),
                                store_ + QStringLiteral("/Schedule/20051220")}));
  // The last file name shown is the second recording's.
  EXPECT_EQ(dialog.LineText(JobContext::kLine103), QStringLiteral("VX_S0002.wav"));
  EXPECT_EQ(dialog.Progress(), 100);
}

// The dialog's cancel button stops a transfer that is still running, and no partial file is left
// behind.
TEST_F(TransferTest, CancelInTheDialogStopsTheJobAndRemovesTheFileBeingWritten) {
  for (int i = 0; i < 2; ++i) Add({"--folder", "A"}, Source(3.0, 13));
  // With 20 ms per read the transfer is still running when the button is clicked at 300 ms.
  Fault(QStringLiteral("slow ReadKT1File 20ms"));
  CDownloadDlg dialog(JobSetup(TransferFolders::A), Services());
  QTimer::singleShot(300, &dialog, [&dialog] {
    // The button is looked up by object name; if it is absent nothing is clicked, the job runs to
    // success, and the Failed expectation catches that.
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancel"));
    if (cancel != nullptr) cancel->click();
  });
  EXPECT_EQ(dialog.DoModal(), JobResult::Failed);
  EXPECT_TRUE(dialog.CancelRequested());
  EXPECT_TRUE(dialog.Outcome().cancelled);
  for (const QString& file : StoreFiles()) {
    EXPECT_TRUE(vx::VoiceFileWriter::MatchesRecorderFile(Fs(store_ + QLatin1Char('/') + file), Listing(1)[0]))
        << file.toStdString();
  }
  // Fewer than two files shows the job stopped before the second recording was complete.
  EXPECT_LT(StoreFiles().size(), 2);
}

// The program is run as a child process, with its card and settings directories pointed into the
// temporary directory.
TEST_F(TransferTest, TheCommandLineTransfersIntoAGivenStoreAndDeletesAfter) {
  const QString src = Source(1.0, 14);
  Add({"--folder", "A"}, src);
  Add({"--folder", "S", "--date", "2005-12-12", "--time", "09:00:00", "--schedule", "01-05"}, src);
  const QString target = temp_.filePath(QStringLiteral("elsewhere"));
  QProcess vxp;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // VOXTIDE_CARD names the virtual card's directory; the config and data homes are moved under the
  // temporary directory.
  environment.insert(QStringLiteral("VOXTIDE_CARD"), card_);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp_.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), temp_.filePath(QStringLiteral("data")));
  // Without DISPLAY and with a platform plugin name that does not exist, the run can only pass if
  // the command-line transfer never opens a window.
  environment.remove(QStringLiteral("DISPLAY"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none-such"));
  vxp.setProcessEnvironment(environment);
  vxp.setProcessChannelMode(QProcess::MergedChannels);
  vxp.start(QStringLiteral(VX_TEST_VXP),
            {QStringLiteral("--transfer"), QStringLiteral("all"), QStringLiteral("--to"), target, QStringLiteral("--delete-after")});
  ASSERT_TRUE(vxp.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(vxp.readAll());
  EXPECT_EQ(vxp.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("2 件のﾌｧｲﾙを転送しました"))) << output.toStdString();
  EXPECT_TRUE(QFile::exists(target + QStringLiteral("/FolderA/VX_A0001.wav")));
  EXPECT_TRUE(QFile::exists(target + QStringLiteral("/Schedule/20060105/VX_S0001.wav")));
  // Folder B has no recordings, yet its folder is still created in the store.
  EXPECT_TRUE(QDir(target + QStringLiteral("/FolderB")).exists());
  // --delete-after removed the transferred A and S recordings from the recorder.
  EXPECT_TRUE(Listing(1).empty());
  EXPECT_TRUE(Listing(3).empty());

  // Without a recorder: a message and status 3, and no store is made.
  ASSERT_TRUE(RunCardTool({QStringLiteral("unplug"), card_}).ok());
  // The environment set earlier still applies to these runs.
  const QString fresh = temp_.filePath(QStringLiteral("fresh"));
  vxp.start(QStringLiteral(VX_TEST_VXP), {QStringLiteral("--transfer"), QStringLiteral("A"), QStringLiteral("--to"), fresh});
  ASSERT_TRUE(vxp.waitForFinished(60000));
  // With the card unplugged, the program exits with status 3.
  EXPECT_EQ(vxp.exitCode(), 3);
  EXPECT_FALSE(QFileInfo::exists(fresh)) << "the store was made although there is no recorder";
  // X is not accepted as a folder, and the program exits with status 2.
  vxp.start(QStringLiteral(VX_TEST_VXP), {QStringLiteral("--transfer"), QStringLiteral("X")});
  ASSERT_TRUE(vxp.waitForFinished(60000));
  EXPECT_EQ(vxp.exitCode(), 2);
}

}  // namespace
