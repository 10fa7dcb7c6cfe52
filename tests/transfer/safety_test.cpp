// What a transfer promises whatever happens to it: a voice file under its
// real name is always complete, a killed run leaves nothing that a later run
// mistakes for a copy, the recorder loses only recordings that are on the PC,
// one transfer runs at a time, a recorder that stops making progress is an
// error, and whatever stays untransferred is named.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <thread>

#include "fileopedlg.h"
#include "transferfixture.h"
#include "transferlock.h"
#include "waveprobe.h"

namespace {

using namespace vxtransfertest;

bool IsPartialName(const QString& file) {
  return file.section(QLatin1Char('/'), -1).startsWith(QLatin1String(vx::voicefile::kPartialFilePrefix));
}

class TransferSafetyTest : public TransferTest {
 protected:
  // How many of the store's files (partial files aside) are complete copies
  // of `info`; files that are copies of no recording in `known` go to `strays`.
  std::map<int, int> CopiesIn(const std::vector<vx::RecorderFileInfo>& known, QStringList* strays,
                              QStringList* partials) {
    std::map<int, int> copies;
    for (const QString& file : StoreFiles()) {
      if (file.startsWith(QLatin1Char('.'))) continue;  // the store's lock file
      if (IsPartialName(file)) {
        if (partials != nullptr) *partials << file;
        continue;
      }
      bool matched = false;
      for (std::size_t i = 0; i < known.size(); ++i) {
        if (vx::VoiceFileWriter::MatchesRecorderFile(Fs(store_ + QLatin1Char('/') + file), known[i])) {
          ++copies[static_cast<int>(i)];
          matched = true;
          break;
        }
      }
      if (!matched && strays != nullptr) *strays << file;
    }
    return copies;
  }

  QProcessEnvironment CommandLineEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VOXTIDE_CARD"), card_);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), temp_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none-such"));
    return environment;
  }
  void StartVxp(QProcess& vxp, const QStringList& extra = {}) {
    vxp.setProcessEnvironment(CommandLineEnvironment());
    vxp.setProcessChannelMode(QProcess::MergedChannels);
    // VX_SOAK_VXP runs another build's vxp against these checks.
    const QString program = qEnvironmentVariableIsSet("VX_SOAK_VXP") ? qEnvironmentVariable("VX_SOAK_VXP")
                                                                      : QStringLiteral(VX_TEST_VXP);
    vxp.start(program,
              QStringList{QStringLiteral("--transfer"), QStringLiteral("all"), QStringLiteral("--to"), store_} + extra);
    ASSERT_TRUE(vxp.waitForStarted(10000));
  }
  // Runs `vxp --transfer all --to <store>` with `extra` to its end.
  int RunVxp(const QStringList& extra, QString* output) {
    QProcess vxp;
    StartVxp(vxp, extra);
    EXPECT_TRUE(vxp.waitForFinished(120000));
    if (output != nullptr) *output = QString::fromLocal8Bit(vxp.readAll());
    return vxp.exitStatus() == QProcess::NormalExit ? vxp.exitCode() : -1;
  }
  bool PartialFileExists() {
    const QStringList files = StoreFiles();
    return std::any_of(files.begin(), files.end(), IsPartialName);
  }

  QTemporaryDir runtime_;
};

// While a recording is being written, only its partial file holds it: every
// file under a voice file name is a complete copy at every moment.
TEST_F(TransferSafetyTest, AVoiceFileUnderItsNameIsCompleteAtEveryMoment) {
  for (int i = 0; i < 3; ++i) Add({"--folder", "A"}, Source(2.0, 20));
  const std::vector<vx::RecorderFileInfo> known = Listing(1);
  RecordingContext context;
  int checks = 0, partialSeen = 0;
  QStringList incomplete;
  context.cancelWhen = [&](RecordingContext&) {
    QStringList strays;
    QStringList partials;
    CopiesIn(known, &strays, &partials);
    incomplete << strays;
    partialSeen += partials.isEmpty() ? 0 : 1;
    ++checks;
    return false;
  };
  const TransferOutcome outcome = Transfer(TransferFolders::A, &context);
  EXPECT_EQ(outcome.result, JobResult::Succeeded);
  EXPECT_GT(checks, 20);
  EXPECT_GT(partialSeen, 10) << "the recordings were not written under a partial name";
  EXPECT_TRUE(incomplete.isEmpty()) << incomplete.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(StoreFiles(), (QStringList{"FolderA/VX_A0001.wav", "FolderA/VX_A0002.wav", "FolderA/VX_A0003.wav"}));
}

// What killed runs of this and older versions left is cleared up or
// recognised, so that the recording is filed once under its own name.
TEST_F(TransferSafetyTest, LeftoversOfInterruptedTransfersAreClearedOrRecognised) {
  Add({"--folder", "A"}, Source(1.0, 21));
  const QString folder = store_ + QStringLiteral("/FolderA/");
  ASSERT_EQ(Transfer(TransferFolders::A).result, JobResult::Succeeded);
  const QString good = folder + QStringLiteral("VX_A0001.wav");
  QFile file(good);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray complete = file.readAll();
  file.close();
  const vx::RecorderFileInfo info = Listing(1)[0];

  auto write = [](const QString& path, const QByteArray& bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  };
  QByteArray cutOff = complete.left(complete.size() / 2);
  QByteArray neverFinalised = complete;
  std::memset(neverFinalised.data() + 48, 0, 4);  // the fact count FinalizeVoiceFile writes

  const struct {
    const char* what;
    QStringList before;             // files made beside the card's recording
    std::vector<QByteArray> bytes;  // their contents
    QStringList after;              // FolderA after the next transfer
    QString copy;                   // the file holding the recording then
  } cases[] = {
      {"a partial file of this version", {".vxpart-VX_A0001.wav-k3x9"}, {cutOff}, {"VX_A0001.wav"}, "VX_A0001.wav"},
      {"closed but never finalised", {"VX_A0001.wav"}, {neverFinalised}, {"VX_A0001.wav"}, "VX_A0001.wav"},
      {"cut off under a numbered name",
       {"VX_A0001.wav", "VX_A0001_1.wav"},
       {QByteArray("someone else's"), cutOff},
       {"VX_A0001.wav", "VX_A0001_1.wav"},
       "VX_A0001_1.wav"},
      {"a complete copy under a numbered name",
       {"VX_A0001.wav", "VX_A0001_1.wav"},
       {QByteArray("someone else's"), complete},
       {"VX_A0001.wav", "VX_A0001_1.wav"},
       "VX_A0001_1.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) QFile::remove(folder + name);
    for (int i = 0; i < c.before.size(); ++i) write(folder + c.before[i], c.bytes[static_cast<std::size_t>(i)]);
    ASSERT_FALSE(vx::VoiceFileWriter::MatchesRecorderFile(Fs(folder + QStringLiteral("VX_A0001.wav")), info));
    const TransferOutcome outcome = Transfer(TransferFolders::A);
    EXPECT_EQ(outcome.result, JobResult::Succeeded);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.after);
    EXPECT_TRUE(vx::VoiceFileWriter::MatchesRecorderFile(Fs(folder + c.copy), info));
  }
}

// The check before the delete must see the whole folder: any failure of the
// listing, or a listing that does not end, and nothing in it is deleted.
TEST_F(TransferSafetyTest, NothingIsDeletedWhenTheListingBeforeTheDeleteFails) {
  const QString src = Source(0.5, 22);
  Add({"--folder", "A"}, src);
  Add({"--folder", "A"}, src);
  const TransferOutcome outcome = Transfer(TransferFolders::A);
  ASSERT_EQ(outcome.result, JobResult::Succeeded);
  Add({"--folder", "A"}, src);  // made after the transfer: not on the PC
  for (const char* fault : {"GetDSSFileInfoNext 4 after 2 once", "GetDSSFileNum 4", "GetDSSFileInfoFirst 3",
                            "GetDSSFileInfoNext 2"}) {
    SCOPED_TRACE(fault);
    ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).ok());
    ASSERT_EQ(Listing(1).size(), 3u);
    Fault(QLatin1String(fault));
    RecordingContext context;
    DeleteOutcome deleted;
    EXPECT_EQ(RunDeleteJob(TransferFolders::A, session_->usb(), nullptr, outcome, context, deleted), JobResult::Failed);
    EXPECT_EQ(deleted.uncheckedFolders, std::vector<RecorderFolder>{RecorderFolder::A});
    EXPECT_EQ(deleted.deleted[0], 0);
    ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).ok());
    EXPECT_EQ(Listing(1).size(), 3u) << "a recording was deleted without a full check";
  }
}

// A recording that appears while the recorder deletes stays: recordings go
// one by one, and only those on the PC.
TEST_F(TransferSafetyTest, ARecordingMadeWhileTheDeleteRunsStays) {
  const QString src = Source(0.5, 23);
  Add({"--folder", "A"}, src);
  Add({"--folder", "A"}, src);
  const TransferOutcome outcome = Transfer(TransferFolders::A);
  ASSERT_EQ(outcome.result, JobResult::Succeeded);
  Fault(QStringLiteral("slow DeleteKT1File 1500ms"));
  std::thread newcomer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    RunCardTool({QStringLiteral("add"), card_, QStringLiteral("--folder"), QStringLiteral("A"), QStringLiteral("--number"),
            QStringLiteral("9"), src}).ok();
  });
  RecordingContext context;
  DeleteOutcome deleted;
  const JobResult result = RunDeleteJob(TransferFolders::A, session_->usb(), nullptr, outcome, context, deleted);
  newcomer.join();
  EXPECT_EQ(result, JobResult::Succeeded);
  EXPECT_EQ(deleted.deleted[0], 2);
  ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).ok());
  const std::vector<vx::RecorderFileInfo> left = Listing(1);
  ASSERT_EQ(left.size(), 1u) << "the recording made during the delete was deleted";
  EXPECT_EQ(left[0].fileNumber, 9);
}

// A recording of a test card with the length of the sound it was made from.
struct MadeRecording {
  vx::RecorderFileInfo info{};
  double seconds = 0;
  bool removedByTest = false;
};

// After a transfer and the delete after it: every recording the card no
// longer holds (but for those the test removed itself) has a voice file, and
// every voice file made from a recording holds that recording's audio: its
// quality and its length. Returns the lines of what is wrong.
QStringList Unsafe(const std::vector<MadeRecording>& made, const std::vector<vx::RecorderFileInfo>& onCard,
                   const QString& store, const QStringList& files) {
  QStringList problems;
  for (const MadeRecording& recording : made) {
    const bool carded = std::any_of(onCard.begin(), onCard.end(), [&](const vx::RecorderFileInfo& c) {
      return std::memcmp(&c, &recording.info, sizeof c) == 0;
    });
    int copies = 0;
    for (const QString& file : files) {
      const QString path = store + QLatin1Char('/') + file;
      if (!vx::VoiceFileWriter::MatchesRecorderFile(Fs(path), recording.info)) continue;
      ++copies;
      const double seconds = vx::WaveLength(Fs(path)) / 1000.0;
      // A long-play block alone is 0.35 s: the lengths of the test's
      // recordings lie two seconds apart.
      if (std::abs(seconds - recording.seconds) > 0.8) {
        problems << QStringLiteral("%1 holds %2 s, its recording %3 s").arg(file).arg(seconds).arg(recording.seconds);
      }
    }
    if (!carded && copies == 0 && !recording.removedByTest) {
      problems << QStringLiteral("recording number %1 lost").arg(recording.info.fileNumber);
    }
  }
  return problems;
}

// A recording is read, named, checked and deleted as the very entry that was
// listed, whatever the library's listing does meanwhile: an entry the library
// answers without filling, a recording that appears before the others, one
// that goes away, while the transfer runs.
TEST_F(TransferSafetyTest, ARecordingIsFiledAndDeletedOnlyAsTheEntryThatWasListed) {
  struct Case {
    const char* what;
    const char* fault;
    int insertNumber;  // added before the others while the second recording is read (0: none)
    int removeNumber;  // removed from the card then (0: none)
  };
  const Case cases[] = {
      {"an entry the library answers without filling", "GetDSSFileInfoNext 2 after 0 once", 0, 0},
      {"a recording inserted before the others", "", 5, 0},
      {"a recording removed", "", 0, 10},
      {"an entry left unfilled every time", "GetDSSFileInfoNext 2 after 0", 0, 0},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A card and a store of its own for each case.
    card_ = temp_.filePath(QStringLiteral("card%1").arg(round));
    store_ = temp_.filePath(QStringLiteral("store%1").arg(round));
    ++round;
    for (const char* sub : {"", "/FolderA", "/FolderB", "/Schedule"}) ASSERT_TRUE(QDir().mkpath(store_ + QLatin1String(sub)));
    ASSERT_TRUE(RunCardTool({QStringLiteral("create"), card_}).ok());
    qputenv("VOXTIDE_CARD", QFile::encodeName(card_));
    const std::pair<int, const char*> recordings[] = {{10, "SP"}, {20, "LP"}, {30, "HQ"}};
    std::vector<MadeRecording> made;
    double seconds = 1.5;
    for (const auto& [number, quality] : recordings) {
      Add({"--folder", "A", "--number", QString::number(number), "--quality", quality, "--time",
           QStringLiteral("09:00:%1").arg(number)},
          Source(seconds, static_cast<uint32_t>(40 + number)));
      made.push_back({Listing(1).back(), seconds});
      seconds += 2.0;
    }
    if (*c.fault != 0) Fault(QLatin1String(c.fault));
    bool happened = false;
    RecordingContext context;
    context.cancelWhen = [&](RecordingContext& ctx) {
      if (happened || ctx.files.size() < 2) return false;
      happened = true;
      if (c.insertNumber != 0) {
        EXPECT_TRUE(RunCardTool({QStringLiteral("add"), card_, QStringLiteral("--folder"), QStringLiteral("A"),
                                 QStringLiteral("--number"), QString::number(c.insertNumber), QStringLiteral("--time"),
                                 QStringLiteral("08:00:00"), Source(8.0, 49)})
                        .ok());
      }
      if (c.removeNumber != 0) {
        EXPECT_TRUE(QFile::remove(card_ + QStringLiteral("/DSS_FLDA/%1.dss").arg(c.removeNumber, 5, 10, QLatin1Char('0'))));
        for (MadeRecording& m : made) m.removedByTest |= m.info.fileNumber == c.removeNumber;
      }
      return false;
    };
    const TransferOutcome outcome = Transfer(TransferFolders::A, &context);
    if (c.insertNumber != 0) {
      ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).ok());
      made.push_back({Listing(1).front(), 8.0});
      ASSERT_EQ(made.back().info.fileNumber, c.insertNumber);
      made.back().removedByTest = true;  // made after the listing: it may or may not be transferred
    }
    RecordingContext deleting;
    DeleteOutcome deleted;
    RunDeleteJob(TransferFolders::A, session_->usb(), nullptr, outcome, deleting, deleted);
    ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).ok());
    const QStringList problems = Unsafe(made, Listing(1), store_, StoreFiles());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
    if (std::string_view(c.fault) == "GetDSSFileInfoNext 2 after 0") {
      // Entries the library never fills are named, never written.
      EXPECT_EQ(outcome.notTransferred.size(), 2) << outcome.notTransferred.join(QStringLiteral("; ")).toStdString();
      EXPECT_EQ(outcome.counts[0], 1);
    }
    session_->usb().CloseUSBPort(0);
  }
}

// A recording read while it was still short (being copied onto the card, or
// damaged) is no copy of the whole recording: the delete keeps the recording
// once it has grown, and the next transfer writes the whole of it.
TEST_F(TransferSafetyTest, ACopyReadWhileTheRecordingWasShortDoesNotCountOnceItIsWhole) {
  Add({"--folder", "A", "--number", "1"}, Source(4.0, 51));
  const QString dss = card_ + QStringLiteral("/DSS_FLDA/00001.dss");
  QFile file(dss);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray whole = file.readAll();
  file.close();
  const qsizetype blocks = (whole.size() - 32) / 512;
  ASSERT_GT(blocks, 10);
  auto write = [&](const QByteArray& bytes) {
    QFile out(dss);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(bytes), bytes.size());
  };
  write(whole.left(32 + blocks / 2 * 512));
  const TransferOutcome first = Transfer(TransferFolders::A);
  ASSERT_EQ(first.counts[0], 1);
  write(whole);
  RecordingContext context;
  DeleteOutcome deleted;
  RunDeleteJob(TransferFolders::A, session_->usb(), nullptr, first, context, deleted);
  EXPECT_EQ(deleted.deleted[0], 0) << "the recording went with only half of it on the PC";
  ASSERT_EQ(Listing(1).size(), 1u);
  const TransferOutcome second = Transfer(TransferFolders::A);
  EXPECT_EQ(second.counts[0], 1) << "the half copy counted as the recording";
  DeleteOutcome after;
  RunDeleteJob(TransferFolders::A, session_->usb(), nullptr, second, context, after);
  EXPECT_EQ(after.deleted[0], 1);
  bool wholeCopy = false;
  for (const QString& f : StoreFiles()) wholeCopy |= std::abs(vx::WaveLength(Fs(store_ + QLatin1Char('/') + f)) - 4000.0) < 400;
  EXPECT_TRUE(wholeCopy) << StoreFiles().join(QLatin1Char(' ')).toStdString();
}

// A library that answers "done" without delivering anything: an error after
// the stall limit, not an endless file.
TEST_F(TransferSafetyTest, ARecorderThatStopsDeliveringIsAnErrorNotAnEndlessFile) {
  Add({"--folder", "A"}, Source(2.0, 24));
  Fault(QStringLiteral("ReadKT1File 2 after 3"));
  stallLimit_ = std::chrono::milliseconds(300);
  QElapsedTimer clock;
  clock.start();
  std::pair<CFileDownloader::ErrorKind, int32_t> error;
  const TransferOutcome outcome = Transfer(TransferFolders::A, nullptr, &error);
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_EQ(outcome.result, JobResult::Failed);
  EXPECT_EQ(error, std::make_pair(CFileDownloader::ErrorKind::Recorder, int32_t{VX_NO_RESPONSE}));
  EXPECT_TRUE(StoreFiles().isEmpty()) << StoreFiles().join(QLatin1Char(' ')).toStdString();
  ASSERT_EQ(outcome.notTransferred.size(), 1);
  EXPECT_TRUE(outcome.notTransferred[0].startsWith(QStringLiteral("VX_A0001.wav: ")));
}

// A listing that breaks off part way: what it listed is transferred, the rest
// of the folder is named, and the transfer does not count as a success.
TEST_F(TransferSafetyTest, AListingThatBreaksOffFailsAndNamesWhatItMissed) {
  const QString src = Source(0.3, 25);
  for (int i = 0; i < 6; ++i) Add({"--folder", "A"}, src);
  Fault(QStringLiteral("GetDSSFileInfoNext 4 after 2 once"));
  std::pair<CFileDownloader::ErrorKind, int32_t> error;
  const TransferOutcome outcome = Transfer(TransferFolders::A, nullptr, &error);
  EXPECT_EQ(outcome.result, JobResult::Failed);
  EXPECT_EQ(outcome.counts[0], 3);
  EXPECT_FALSE(outcome.listed[0]);
  EXPECT_EQ(error, std::make_pair(CFileDownloader::ErrorKind::Recorder, int32_t{VX_COMM_ERROR}));
  ASSERT_EQ(outcome.notTransferred.size(), 1);
  EXPECT_TRUE(outcome.notTransferred[0].contains(QStringLiteral("残りの録音 3 件"))) << outcome.notTransferred[0].toStdString();
  EXPECT_TRUE(outcome.notTransferred[0].contains(QStringLiteral("一覧を読めませんでした")));
}

// A destination that cannot take the file: the file and the system's reason
// are named, not a bare "an error occurred".
TEST_F(TransferSafetyTest, AFileThatCannotBeMadeIsNamedWithTheReason) {
  Add({"--folder", "A"}, Source(0.3, 31));
  const QString folder = store_ + QStringLiteral("/FolderA");
  ASSERT_TRUE(QDir().rmdir(folder));
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  RecordingContext context;
  CFileDownloader downloader(Services());
  TransferOutcome outcome;
  EXPECT_EQ(RunTransferJob(JobSetup(TransferFolders::A), downloader, context, outcome), JobResult::Failed);
  EXPECT_EQ(downloader.errorKind, CFileDownloader::ErrorKind::File);
  EXPECT_EQ(downloader.errorCode, ENOTDIR);
  const QString text = TransferFailureText(downloader, QStringLiteral("QL-73"));
  EXPECT_TRUE(text.contains(folder + QStringLiteral("/VX_A0001.wav")) &&
              text.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))))
      << text.toStdString();
  ASSERT_EQ(outcome.notTransferred.size(), 1);
  EXPECT_EQ(outcome.notTransferred[0], QStringLiteral("VX_A0001.wav: ") + text);
}

// The progress window's job reports a failure in words before it ends as
// failed; the window closes with that result.
TEST_F(TransferSafetyTest, TheDialogsJobReportsItsFailureAndEndsFailed) {
  Add({"--folder", "A"}, Source(0.3, 32));
  const QString folder = store_ + QStringLiteral("/FolderA");
  ASSERT_TRUE(QDir().rmdir(folder));
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  CDownloadDlg dialog(JobSetup(TransferFolders::A), Services());
  // Taken on the job's thread (no receiver); read after DoModal has joined it.
  QStringList errors;
  std::vector<JobResult> ends;
  QObject::connect(&dialog.Signals(), &JobSignals::error, [&errors](const QString& text) { errors << text; });
  QObject::connect(&dialog.Signals(), &JobSignals::finished, [&ends](JobResult result) { ends.push_back(result); });
  EXPECT_EQ(dialog.DoModal(), JobResult::Failed);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], TransferFailureText(dialog.Downloader(), QString()));
  EXPECT_TRUE(errors[0].contains(folder + QStringLiteral("/VX_A0001.wav"))) << errors[0].toStdString();
  EXPECT_EQ(ends, std::vector<JobResult>{JobResult::Failed});
}

TEST(TransferFailureText, SaysTheOperationAndTheReasonInWords) {
  CFileDownloader::Services none;
  CFileDownloader downloader(none);
  EXPECT_TRUE(TransferFailureText(downloader, QStringLiteral("QL-73")).isEmpty());
  const struct {
    CFileDownloader::ErrorKind kind;
    int32_t code;
    CFileDownloader::Operation operation;
    const char* expected;
  } cases[] = {
      {CFileDownloader::ErrorKind::Recorder, VX_BAD_REQUEST, CFileDownloader::Operation::ReadRecording, "ﾚｺｰﾀﾞｰの録音を読めませんでした。ﾚｺｰﾀﾞｰが予期しない応答 (8) を返しました。"},
      {CFileDownloader::ErrorKind::Recorder, VX_END_OF_LIST, CFileDownloader::Operation::List, "ﾚｺｰﾀﾞｰの録音一覧を読めませんでした。ﾚｺｰﾀﾞｰが予期しない応答 (6) を返しました。"},
      {CFileDownloader::ErrorKind::Recorder, VX_NO_RESPONSE, CFileDownloader::Operation::OpenRecording, "ﾚｺｰﾀﾞｰの録音を開けませんでした。Vocanto(QL-73)から応答がありません。"},
      {CFileDownloader::ErrorKind::File, ENOSPC, CFileDownloader::Operation::WriteFile, nullptr},
  };
  for (const auto& c : cases) {
    downloader.errorKind = c.kind;
    downloader.errorCode = c.code;
    downloader.failedOperation = c.operation;
    downloader.failedPath = QStringLiteral("/store/FolderA/VX_A0001.wav");
    const QString text = TransferFailureText(downloader, QStringLiteral("QL-73"));
    if (c.expected != nullptr) {
      EXPECT_EQ(text, QString::fromUtf8(c.expected));
    } else {
      EXPECT_TRUE(text.contains(QStringLiteral("/store/FolderA/VX_A0001.wav")) &&
                  text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
          << text.toStdString();
    }
  }
}

TEST(TransferLockTest, OneHolderPerStoreAndPerRecorder) {
  QTemporaryDir storeA, storeB, runtime;
  const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  vx::TransferLock first;
  ASSERT_EQ(first.TryAcquire(storeA.path(), QStringLiteral("QL7300A1")), vx::TransferLock::Status::Acquired);
  vx::TransferLock second;
  // The same store with another recorder, and another store with the same recorder.
  EXPECT_EQ(second.TryAcquire(storeA.path(), QStringLiteral("QL7300B2")), vx::TransferLock::Status::Busy);
  EXPECT_EQ(second.HolderPid(), static_cast<long>(::getpid()));
  EXPECT_EQ(second.TryAcquire(storeB.path(), QStringLiteral("QL7300A1")), vx::TransferLock::Status::Busy);
  EXPECT_FALSE(second.IsHeld());
  // A name that would leave the folder is no path.
  EXPECT_EQ(second.TryAcquire(storeB.path(), QStringLiteral("../../x")), vx::TransferLock::Status::Acquired);
  EXPECT_TRUE(QDir(runtime.path() + QStringLiteral("/voxtide")).entryList(QDir::Files).size() == 2);
  second.Release();
  first.Release();
  EXPECT_EQ(second.TryAcquire(storeB.path(), QStringLiteral("QL7300A1")), vx::TransferLock::Status::Acquired);
  qputenv("XDG_RUNTIME_DIR", runtimeBefore);
}

// Two command-line transfers at once: the second waits for the first and
// then finds everything transferred.
TEST_F(TransferSafetyTest, TwoCommandLineTransfersAtOnceFileEveryRecordingOnce) {
  for (int i = 0; i < 3; ++i) {
    Add({"--folder", "A", "--date", "2024-03-09", "--time", QStringLiteral("10:0%1:00").arg(i)}, Source(3.0, 26));
  }
  Add({"--folder", "S", "--date", "2005-12-12", "--time", "09:00:00", "--schedule", "01-05"}, Source(3.0, 27));
  const std::vector<vx::RecorderFileInfo> a = Listing(1), s = Listing(3);
  Fault(QStringLiteral("slow ReadKT1File 4ms"));
  QProcess one, two;
  StartVxp(one);
  StartVxp(two);
  ASSERT_TRUE(one.waitForFinished(120000));
  ASSERT_TRUE(two.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(one.readAll()) + QString::fromLocal8Bit(two.readAll());
  EXPECT_EQ(one.exitCode(), 0) << output.toStdString();
  EXPECT_EQ(two.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("別の転送が終わるのを待っています"))) << output.toStdString();
  QStringList strays;
  std::vector<vx::RecorderFileInfo> known = a;
  known.insert(known.end(), s.begin(), s.end());
  const std::map<int, int> copies = CopiesIn(known, &strays, nullptr);
  EXPECT_TRUE(strays.isEmpty()) << strays.join(QLatin1Char(' ')).toStdString();
  ASSERT_EQ(copies.size(), known.size());
  for (const auto& [index, count] : copies) EXPECT_EQ(count, 1) << "recording " << index;
}

// SIGTERM and SIGHUP end a command-line transfer like Ctrl+C: at the next
// block, the file being written removed.
TEST_F(TransferSafetyTest, TermAndHangupStopTheCommandLineLikeCtrlC) {
  Add({"--folder", "A"}, Source(8.0, 28));
  Fault(QStringLiteral("slow ReadKT1File 20ms"));
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    QProcess vxp;
    StartVxp(vxp);
    QElapsedTimer waited;
    waited.start();
    while (!PartialFileExists() && waited.elapsed() < 30000) QThread::msleep(10);
    ASSERT_TRUE(PartialFileExists());
    ::kill(static_cast<pid_t>(vxp.processId()), signal);
    ASSERT_TRUE(vxp.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(vxp.readAll());
    EXPECT_EQ(vxp.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vxp.exitCode(), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("中断しました"))) << output.toStdString();
    EXPECT_FALSE(PartialFileExists());
    EXPECT_FALSE(QFile::exists(store_ + QStringLiteral("/FolderA/VX_A0001.wav")));
  }
}

// --delete-after empties the card also when every recording was transferred
// by an earlier run whose delete failed, and says what it deleted.
TEST_F(TransferSafetyTest, DeleteAfterEmptiesACardWhoseRecordingsWereTransferredBefore) {
  Add({"--folder", "A"}, Source(0.5, 29));
  Add({"--folder", "B"}, Source(0.5, 29));
  Fault(QStringLiteral("DeleteKT1File 4"));
  QString output;
  EXPECT_EQ(RunVxp({QStringLiteral("--delete-after")}, &output), 1) << output.toStdString();
  ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).ok());
  EXPECT_EQ(Listing(1).size() + Listing(2).size(), 2u);
  EXPECT_EQ(RunVxp({QStringLiteral("--delete-after")}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("0 件のﾌｧｲﾙを転送しました"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("ﾚｺｰﾀﾞｰの A ﾌｫﾙﾀﾞｰ から転送済みの録音 1 件を削除しました。")))
      << output.toStdString();
  EXPECT_TRUE(Listing(1).empty());
  EXPECT_TRUE(Listing(2).empty());
}

// The hash of a voice file's audio (its data chunk), empty when it has none.
QByteArray AudioHash(const QString& path) {
  const vx::WaveSummary summary = vx::ReadWaveSummary(Fs(path));
  QFile file(path);
  if (!summary.hasData || !file.open(QIODevice::ReadOnly) || !file.seek(static_cast<qint64>(summary.dataOffset))) {
    return {};
  }
  return QCryptographicHash::hash(file.read(static_cast<qint64>(summary.dataSize)), QCryptographicHash::Sha256);
}

// The command line killed at random moments, with recorder faults and new
// recordings between runs: no recording is ever lost, none is filed twice,
// no voice file holds another recording's audio, and the run after the kills
// leaves no partial file. VX_SOAK_CYCLES sets the number of runs
// (scripts/transfer-soak.sh runs 200), VX_SOAK_SEED the seed.
TEST_F(TransferSafetyTest, KilledTransfersLoseNothingFileNothingTwiceAndLeaveNoDebris) {
  const int cycles = qEnvironmentVariableIsSet("VX_SOAK_CYCLES") ? qEnvironmentVariableIntValue("VX_SOAK_CYCLES") : 12;
  const quint32 seed = qEnvironmentVariableIsSet("VX_SOAK_SEED")
                           ? static_cast<quint32>(qEnvironmentVariableIntValue("VX_SOAK_SEED"))
                           : 20261217u;
  std::printf("soak: %d cycles, seed %u\n", cycles, seed);
  QRandomGenerator random(seed);
  // Recordings of five lengths and sounds, so that a voice file holding the
  // audio of another recording than its own shows.
  constexpr int kSources = 5;
  auto sourceOf = [](int n) { return n % kSources; };
  auto addRecording = [&](int n) {
    const char* folder = n % 3 == 0 ? "S" : (n % 3 == 1 ? "A" : "B");
    Add({"--folder", folder, "--date", "2024-03-09",
         "--time", QStringLiteral("%1:%2:00").arg(10 + n / 60).arg(n % 60, 2, 10, QLatin1Char('0')), "--schedule", "03-10"},
        Source(2.0 + 0.7 * sourceOf(n), 30 + static_cast<uint32_t>(sourceOf(n))));
  };
  // The recording number a listed recording was added as (its start time).
  auto numberOf = [](const vx::RecorderFileInfo& info) { return (info.hour - 10) * 60 + info.minute; };
  int made = 0;
  for (; made < kSources; ++made) addRecording(made);
  std::vector<vx::RecorderFileInfo> known;
  // Recordings differ in their start time: the voice file's information
  // holds no file number.
  auto learn = [&]() {
    for (uint8_t code = 1; code <= 3; ++code) {
      for (const vx::RecorderFileInfo& info : Listing(code)) {
        const bool seen = std::any_of(known.begin(), known.end(), [&](const vx::RecorderFileInfo& k) {
          return std::memcmp(&k, &info, sizeof info) == 0;
        });
        if (!seen) known.push_back(info);
      }
    }
    session_->usb().CloseUSBPort(0);
  };
  learn();
  // What a clean transfer makes of each sound: the first recordings, one of
  // each, transferred with no fault.
  ASSERT_EQ(Transfer().result, JobResult::Succeeded);
  std::map<int, QByteArray> reference;
  for (const QString& file : StoreFiles()) {
    for (const vx::RecorderFileInfo& info : known) {
      if (vx::VoiceFileWriter::MatchesRecorderFile(Fs(store_ + QLatin1Char('/') + file), info)) {
        reference[sourceOf(numberOf(info))] = AudioHash(store_ + QLatin1Char('/') + file);
      }
    }
  }
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kSources));
  struct Declared {
    const char* declaration;
    int range;  // the placeholder's values: 0 to range - 1
    int base;
  };
  const Declared faults[] = {
      {"", 0, 0},
      {"", 0, 0},
      {"ReadKT1File 4 after %1 once", 80, 1},
      {"GetDSSFileInfoNext 4 after %1 once", 6, 0},
      {"GetDSSFileInfoNext 2 after %1 once", 6, 0},  // an entry left unfilled
      {"OpenKT1File 255 after %1 once", 6, 0},
      {"slow DeleteKT1File 300ms", 0, 0},
      {"DeleteKT1File 4 after %1 once", 6, 0},
      {"vanish after-blocks %1", 80, 1},
  };
  const QString firedFile = card_ + QStringLiteral("/faults.fired");
  int kills = 0, finished = 0, lost = 0, doubled = 0, wrongAudio = 0, declared = 0, fired = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).ok());
    QFile::rename(card_ + QStringLiteral("/VXCARD.ID.unplugged"), card_ + QStringLiteral("/VXCARD.ID"));
    // New recordings keep coming, as they do on a recorder in use.
    for (int n = static_cast<int>(random.bounded(3)); n > 0; --n) addRecording(made++);
    learn();
    Fault(QStringLiteral("slow ReadKT1File 8ms"));
    QFile::remove(firedFile);
    const Declared& pick = faults[random.bounded(static_cast<int>(std::size(faults)))];
    QString fault = QString::fromLatin1(pick.declaration);
    if (pick.range > 0) fault = fault.arg(pick.base + static_cast<int>(random.bounded(pick.range)));
    if (!fault.isEmpty()) {
      Fault(fault);
      ++declared;
    }
    QProcess vxp;
    StartVxp(vxp, {QStringLiteral("--delete-after")});
    // Two runs in three are killed at a random moment; the third runs to its
    // end, so that faults of the listing and the delete fire too.
    const int delay = random.bounded(3) == 0 ? 60000 : 20 + static_cast<int>(random.bounded(600));
    if (!vxp.waitForFinished(delay)) {
      ::kill(static_cast<pid_t>(vxp.processId()), random.bounded(4) == 0 ? SIGTERM : SIGKILL);
      ASSERT_TRUE(vxp.waitForFinished(30000));
      ++kills;
    } else {
      ++finished;
    }
    QFile record(firedFile);
    if (!fault.isEmpty() && record.open(QIODevice::ReadOnly) && !record.readAll().isEmpty()) ++fired;
    QFile::rename(card_ + QStringLiteral("/VXCARD.ID.unplugged"), card_ + QStringLiteral("/VXCARD.ID"));
    ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).ok());
    // Every recording is on the card or in the store; none is in the store
    // twice; every voice file holds its own recording's audio.
    std::vector<vx::RecorderFileInfo> onCard;
    for (uint8_t code = 1; code <= 3; ++code) {
      const auto listing = Listing(code);
      onCard.insert(onCard.end(), listing.begin(), listing.end());
    }
    session_->usb().CloseUSBPort(0);
    QStringList strays;
    const std::map<int, int> copies = CopiesIn(known, &strays, nullptr);
    EXPECT_TRUE(strays.isEmpty()) << "after \"" << fault.toStdString() << "\": " << strays.join(QLatin1Char(' ')).toStdString();
    for (const QString& file : StoreFiles()) {
      if (file.startsWith(QLatin1Char('.')) || IsPartialName(file)) continue;
      for (const vx::RecorderFileInfo& info : known) {
        if (vx::VoiceFileWriter::MatchesRecorderFile(Fs(store_ + QLatin1Char('/') + file), info) &&
            AudioHash(store_ + QLatin1Char('/') + file) != reference[sourceOf(numberOf(info))]) {
          ++wrongAudio;
          ADD_FAILURE() << file.toStdString() << " does not hold its recording's audio after \"" << fault.toStdString()
                        << "\"";
        }
      }
    }
    for (std::size_t i = 0; i < known.size(); ++i) {
      const bool carded = std::any_of(onCard.begin(), onCard.end(), [&](const vx::RecorderFileInfo& c) {
        return std::memcmp(&c, &known[i], sizeof c) == 0;
      });
      const auto found = copies.find(static_cast<int>(i));
      const int stored = found == copies.end() ? 0 : found->second;
      if (!carded && stored == 0) ++lost;
      if (stored > 1) ++doubled;
      EXPECT_TRUE(carded || stored > 0) << "recording " << i << " lost after \"" << fault.toStdString() << "\"";
      EXPECT_LE(stored, 1) << "recording " << i << " filed twice";
    }
  }
  // A run to its end clears what the kills left and empties the card.
  QString output;
  EXPECT_EQ(RunVxp({QStringLiteral("--delete-after")}, &output), 0) << output.toStdString();
  QStringList strays, partials;
  const std::map<int, int> copies = CopiesIn(known, &strays, &partials);
  EXPECT_TRUE(partials.isEmpty()) << partials.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(strays.isEmpty()) << strays.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(copies.size(), known.size());
  for (uint8_t code = 1; code <= 3; ++code) EXPECT_TRUE(Listing(code).empty());
  std::printf("soak: %d faults declared, %d of them fired; %d kills, %d runs ended by themselves, %zu recordings, "
              "%d lost, %d filed twice, %d with another's audio, %lld debris\n",
              declared, fired, kills, finished, known.size(), lost, doubled, wrongAudio,
              static_cast<long long>(partials.size() + strays.size()));
}

}  // namespace
