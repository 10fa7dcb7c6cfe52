// The recording thread with the virtual recorder's file microphone, the real
// converter and the voice file writer: lengths in every quality, the `cd  `
// chunk, the audio against the microphone, a recorder failing mid-stream, a
// disk too full to write on, and a process killed while recording.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <ctime>

#include "childprocess.h"
#include "audiotools.h"
#include "recorderstate.h"
#include "recordingrig.h"
#include "resampler.h"
#include "waveprobe.h"
#include "wavefacts.h"
#include "windowmessages.h"

namespace {

namespace fs = std::filesystem;

fs::path Fs(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// Samples a peer library decodes from a file (empty when it cannot).
std::vector<float> DecodeWithLibsndfile(const QString& path, int* rate = nullptr) {
  SF_INFO info{};
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (f == nullptr) return {};
  std::vector<float> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  const sf_count_t got = sf_readf_float(f, samples.data(), info.frames);
  sf_close(f);
  samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(got, 0)));
  if (rate != nullptr) *rate = info.samplerate;
  return samples;
}

// Best normalised correlation of `a` against `b` shifted by -maxLag ... maxLag.
double BestCorrelation(const std::vector<float>& a, const std::vector<float>& b, int maxLag) {
  double best = -1;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const long j = static_cast<long>(i) + lag;
      if (j < 0 || j >= static_cast<long>(b.size())) continue;
      sab += a[i] * b[static_cast<std::size_t>(j)];
      saa += a[i] * a[i];
      sbb += b[static_cast<std::size_t>(j)] * b[static_cast<std::size_t>(j)];
    }
    const double c = saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
    best = std::max(best, c);
  }
  return best;
}

// Seconds of audio one 512-byte group carries (1349 samples at the codec's rate).
double GroupSeconds(vx::QualityMode mode) {
  constexpr double kDecodedRate[] = {10360.8, 3907.0, 15627.7};
  return 1349.0 / kDecodedRate[static_cast<int>(mode)];
}

// The decoded length of a file that `groups` groups went into: all of them,
// then the converter's flushed tail, which the writer pads to a whole staging
// buffer, and the last IMA ADPCM block counted whole by decoders.
void ExpectLengthOfGroups(double seconds, std::uint64_t groups, vx::QualityMode mode) {
  const vx::QualityParams& p = vx::QualityParamsOf(mode);
  const double audio = static_cast<double>(groups) * GroupSeconds(mode);
  const double tail = (p.stagingBytes / 2.0 + p.samplesPerBlock) / p.sampleRate;
  EXPECT_GE(seconds, audio - static_cast<double>(p.samplesPerBlock) / p.sampleRate);
  EXPECT_LE(seconds, audio + tail);
}

class RecordingThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    card_ = temp_.filePath(QStringLiteral("card"));
    mic_ = temp_.filePath(QStringLiteral("mic.wav"));
    store_ = temp_.filePath(QStringLiteral("Recording"));
    ASSERT_TRUE(QDir().mkpath(store_));
    QString error;
    ASSERT_TRUE(RecordingRig::MakeCard(card_, mic_, 12.0, kSpeed, &error))
        << error.toStdString();
    qputenv("VOXTIDE_CARD", QFile::encodeName(card_));
    rig_ = std::make_unique<RecordingRig>(QStringLiteral(VX_TEST_RECORDER_LIB_DIR),
                                          QStringLiteral(VX_TEST_RATEBRIDGE_DIR));
    ASSERT_TRUE(rig_->ready());
  }
  void TearDown() override {
    if (rig_) {
      rig_->thread.reset();
      rig_->session().usb().StopKT1();
      rig_->session().usb().CloseUSBPort(0);
    }
    qunsetenv("VOXTIDE_CARD");
  }
  void Vxcard(const QStringList& arguments) {
    vx::test::ChildOptions options;
    options.timeoutMs = 60000;
    const vx::test::ChildRun run = vx::test::RunCardTool(arguments, options);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  }

  // The microphone streams this many times faster than real time, so that
  // ten seconds of audio take a few.
  static constexpr double kSpeed = 4.0;
  QTemporaryDir temp_;
  QString card_, mic_, store_;
  std::unique_ptr<RecordingRig> rig_;
};

// Stops after `ms` of audio counted by the ticks.
std::function<bool(const MessageLog&)> StopAfterAudio(std::uint32_t msPerGroup, std::uint32_t ms) {
  return [=](const MessageLog& log) {
    return static_cast<std::uint32_t>(log.Count(MessageLog::kRecTick)) * msPerGroup < ms;
  };
}

TEST_F(RecordingThreadTest, TenSecondsInEachQuality) {
  const struct {
    int radio;
    const char* name;
    double rate;
  } cases[] = {{0, "HQ", 22050}, {1, "SP", 11025}, {2, "LP", 8000}};
  std::vector<float> stored;
  double storedRate = 0;
  ASSERT_TRUE(vxcard::LoadMono(Fs(mic_), stored, storedRate));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const vx::rec::RecordingQuality& quality = vx::rec::QualityOfRadio(c.radio);
    const QString path = store_ + QStringLiteral("/VX_R000%1.wav").arg(c.radio + 1);
    const std::time_t before = std::time(nullptr);
    QString step;
    ASSERT_TRUE(rig_->Begin(c.radio, path, &step)) << step.toStdString();
    const std::time_t after = std::time(nullptr);
    rig_->window.entries.clear();
    rig_->window.finished = 0;
    rig_->RunThread(StopAfterAudio(quality.msPerGroup, 10000));

    const CRecordingThread::Outcome& outcome = rig_->thread->outcome();
    EXPECT_FALSE(outcome.failed);
    EXPECT_TRUE(outcome.closed);
    EXPECT_TRUE(outcome.finalized);
    EXPECT_EQ(outcome.lastResult == VX_DATA_DELIVERED || outcome.lastResult == VX_NO_DATA_YET, true);
    EXPECT_EQ(rig_->session().state().busy.load(), 0) << "StopKT1 ends the stream";
    EXPECT_TRUE(rig_->errors.empty());
    EXPECT_EQ(rig_->mainWindow.entries.size(), 0u);

    // One tick per group written; the thread ends with an empty meter.
    const int ticks = rig_->window.Count(MessageLog::kRecTick);
    EXPECT_EQ(static_cast<std::uint64_t>(ticks), outcome.groupsWritten);
    EXPECT_GE(ticks * quality.msPerGroup, 10000u);
    EXPECT_LT(ticks * quality.msPerGroup, 10000u + 2 * quality.msPerGroup);
    ASSERT_FALSE(rig_->window.entries.empty());
    EXPECT_EQ(rig_->window.entries.back().message, MessageLog::kRecLevel);
    EXPECT_EQ(rig_->window.entries.back().wParam, 0u);
    EXPECT_EQ(rig_->window.entries.back().lParam, 0);
    EXPECT_EQ(rig_->window.Count(MessageLog::kRecFailed), 0);
    // `finished` comes once, after everything else.
    EXPECT_EQ(rig_->window.finished, 1);
    EXPECT_EQ(rig_->window.entriesAtFinish, rig_->window.entries.size());
    // Ticks count whole seconds: the accumulator stays below 2000.
    for (const auto& e : rig_->window.entries) {
      if (e.message == MessageLog::kRecTick) {
        EXPECT_LT(e.wParam, 1000u + quality.msPerGroup);
      }
    }

    // The file: right length within one group, sizes that agree, `cd  ` with
    // the PC's time and the data size as the recorder value.
    const vx::WaveSummary summary = vx::ReadWaveSummary(Fs(path));
    ASSERT_TRUE(summary.hasData);
    EXPECT_EQ(summary.riffDeclaredSize + 8u, summary.fileLength);
    EXPECT_EQ(summary.dataDeclaredSize, summary.dataSize);
    ASSERT_TRUE(summary.hasRecordingInfo);
    EXPECT_EQ(summary.recordingInfo.recorderValue, summary.dataDeclaredSize);
    EXPECT_EQ(summary.recordingInfo.quality, static_cast<std::uint8_t>(quality.mode));
    std::tm start{};
    start.tm_year = summary.recordingInfo.year + 100;
    start.tm_mon = summary.recordingInfo.month - 1;
    start.tm_mday = summary.recordingInfo.day;
    start.tm_hour = summary.recordingInfo.hour;
    start.tm_min = summary.recordingInfo.minute;
    start.tm_sec = summary.recordingInfo.second;
    start.tm_isdst = -1;
    const std::time_t stamped = std::mktime(&start);
    EXPECT_GE(stamped, before - 1);
    EXPECT_LE(stamped, after + 1);

    int rate = 0;
    const std::vector<float> decoded = DecodeWithLibsndfile(path, &rate);
    EXPECT_EQ(rate, static_cast<int>(c.rate));
    const double seconds = static_cast<double>(decoded.size()) / c.rate;
    ExpectLengthOfGroups(seconds, outcome.groupsWritten, quality.mode);
    // Ten seconds counted by the ticks: at most one group more went in.
    const double audio = static_cast<double>(outcome.groupsWritten) * GroupSeconds(quality.mode);
    EXPECT_GE(audio, 9.95);
    EXPECT_LT(audio, 10.0 + GroupSeconds(quality.mode) + 0.05);

    // What was recorded is what the microphone heard, from its start.
    const std::vector<float> reference = vxcard::Resample(stored, storedRate, c.rate);
    const std::size_t n = std::min(decoded.size(), reference.size());
    const double correlation = BestCorrelation(std::vector<float>(reference.begin(), reference.begin() + n),
                                               std::vector<float>(decoded.begin(), decoded.begin() + n), 200);
    EXPECT_GE(correlation, 0.85);
    std::printf("%s: %.3f s in %llu groups, correlation %.3f\n", c.name, seconds,
                static_cast<unsigned long long>(outcome.groupsWritten), correlation);
  }
}

TEST_F(RecordingThreadTest, PauseWritesNothingAndStopsTheTime) {
  const vx::rec::RecordingQuality& quality = vx::rec::QualityOfRadio(1);
  const double group = GroupSeconds(quality.mode);
  const QString path = store_ + QStringLiteral("/paused.wav");
  ASSERT_TRUE(rig_->Begin(1, path, nullptr));
  // 3 s recorded, 2 s of the stream paused (0.5 s at four times real time),
  // then on to 6 s of recorded time.
  QElapsedTimer pausedFor;
  int levelsWhilePaused = 0;
  int ticksWhilePaused = 0;
  rig_->RunThread([&](const MessageLog& log) {
    const std::uint32_t recordedMs = static_cast<std::uint32_t>(log.Count(MessageLog::kRecTick)) * quality.msPerGroup;
    if (!pausedFor.isValid() && recordedMs >= 3000) {
      rig_->flags.pauseState = 2;
      pausedFor.start();
      levelsWhilePaused = -log.Count(MessageLog::kRecLevel);
      ticksWhilePaused = -log.Count(MessageLog::kRecTick);
    } else if (rig_->flags.pauseState != 0 && pausedFor.elapsed() >= static_cast<qint64>(2000 / kSpeed)) {
      rig_->flags.pauseState = 0;
      levelsWhilePaused += log.Count(MessageLog::kRecLevel);
      ticksWhilePaused += log.Count(MessageLog::kRecTick);
    }
    return recordedMs < 6000;
  });
  const CRecordingThread::Outcome& outcome = rig_->thread->outcome();
  EXPECT_FALSE(outcome.failed);
  // The meter kept moving while paused, the time stood still.
  EXPECT_GE(levelsWhilePaused, static_cast<int>(1.5 / group));
  EXPECT_LE(ticksWhilePaused, 1);  // a group already converted before the pause was seen
  EXPECT_GE(outcome.groupsFetched, outcome.groupsWritten + static_cast<std::uint64_t>(1.5 / group));
  const std::vector<float> decoded = DecodeWithLibsndfile(path);
  const double seconds = static_cast<double>(decoded.size()) / 11025.0;
  ExpectLengthOfGroups(seconds, outcome.groupsWritten, quality.mode);
  // Six seconds counted by the ticks, not the eight of the stream.
  EXPECT_LT(static_cast<double>(outcome.groupsWritten) * group, 6.0 + 2 * group);
}

TEST_F(RecordingThreadTest, RecorderFailingMidStreamKeepsAndFinalisesTheFile) {
  // The card goes away after 40 blocks have been streamed.
  Vxcard({QStringLiteral("fault"), card_, QStringLiteral("add"), QStringLiteral("vanish after-blocks 40")});
  const QString path = store_ + QStringLiteral("/VX_R0001.wav");
  ASSERT_TRUE(rig_->Begin(0, path, nullptr));
  rig_->RunThread([](const MessageLog&) { return true; });

  const CRecordingThread::Outcome& outcome = rig_->thread->outcome();
  EXPECT_TRUE(outcome.failed);
  EXPECT_NE(outcome.lastResult, VX_DATA_DELIVERED);
  EXPECT_NE(outcome.lastResult, VX_NO_DATA_YET);
  ASSERT_EQ(rig_->errors.size(), 1u);
  EXPECT_EQ(rig_->errors[0], outcome.lastResult);
  // The window hears of the failure once, after which the meter empties; the
  // main window gets a device check; the session is no longer busy.
  ASSERT_EQ(rig_->window.Count(MessageLog::kRecFailed), 1);
  ASSERT_GE(rig_->window.entries.size(), 2u);
  EXPECT_EQ(rig_->window.entries[rig_->window.entries.size() - 2].message, MessageLog::kRecFailed);
  EXPECT_EQ(rig_->window.entries.back().message, MessageLog::kRecLevel);
  EXPECT_EQ(rig_->window.finished, 1);
  EXPECT_EQ(rig_->window.entriesAtFinish, rig_->window.entries.size());
  ASSERT_EQ(rig_->mainWindow.entries.size(), 1u);
  EXPECT_EQ(rig_->mainWindow.entries[0].message, MessageLog::kDeviceCheck);
  EXPECT_EQ(rig_->session().state().busy.load(), 0);

  // What came before the failure is kept, whole and finalised.
  EXPECT_GE(outcome.groupsWritten, 35u);
  EXPECT_LE(outcome.groupsWritten, 40u);
  const vx::WaveSummary summary = vx::ReadWaveSummary(Fs(path));
  EXPECT_EQ(summary.riffDeclaredSize + 8u, summary.fileLength);
  EXPECT_EQ(summary.dataDeclaredSize, summary.dataSize);
  EXPECT_EQ(summary.recordingInfo.recorderValue, summary.dataDeclaredSize);
  const double seconds = static_cast<double>(DecodeWithLibsndfile(path).size()) / 22050.0;
  ExpectLengthOfGroups(seconds, outcome.groupsWritten, vx::QualityMode::HighQuality);
}

TEST_F(RecordingThreadTest, FullDiskWritesNothingMoreButKeepsTheFile) {
  // The disk fills up after two seconds of audio: from then on the free space
  // is smaller than one conversion's output.
  const vx::rec::RecordingQuality& quality = vx::rec::QualityOfRadio(0);
  std::atomic<int> queries{0};
  const int groupsBeforeFull = static_cast<int>(2000 / quality.msPerGroup);
  rig_->freeSpace = [&](const QString&) -> std::optional<std::uint64_t> {
    return ++queries <= groupsBeforeFull ? std::optional<std::uint64_t>(1ull << 30) : std::optional<std::uint64_t>(100);
  };
  const QString path = store_ + QStringLiteral("/full.wav");
  ASSERT_TRUE(rig_->Begin(0, path, nullptr));
  // The window would stop at its next space check; here after one more second.
  rig_->RunThread(StopAfterAudio(quality.msPerGroup, 3000));
  const CRecordingThread::Outcome& outcome = rig_->thread->outcome();
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(rig_->window.Count(MessageLog::kRecFailed), 1);
  EXPECT_TRUE(rig_->errors.empty());
  EXPECT_GT(outcome.groupsFetched, outcome.groupsWritten);
  EXPECT_TRUE(outcome.finalized);
  const vx::WaveSummary summary = vx::ReadWaveSummary(Fs(path));
  EXPECT_EQ(summary.riffDeclaredSize + 8u, summary.fileLength);
  EXPECT_EQ(summary.recordingInfo.recorderValue, summary.dataDeclaredSize);
  const double seconds = static_cast<double>(DecodeWithLibsndfile(path).size()) / 22050.0;
  EXPECT_NEAR(seconds, groupsBeforeFull * GroupSeconds(vx::QualityMode::HighQuality),
              1.5 * GroupSeconds(vx::QualityMode::HighQuality));
  // The recorder's stream was ended normally.
  EXPECT_EQ(rig_->session().state().busy.load(), 0);
  EXPECT_TRUE(rig_->mainWindow.entries.empty());
}

}  // namespace

namespace {

// Samples an outside decoder program writes as 16-bit PCM; -1 when it fails.
long long DecodeWithTool(const QString& program, const QStringList& arguments) {
  const QString executable = QStandardPaths::findExecutable(program);
  if (executable.isEmpty()) {
    std::printf("%s is not installed: not tried\n", program.toLocal8Bit().constData());
    return -2;
  }
  vx::test::ChildOptions options;
  options.timeoutMs = 60000;
  const vx::test::ChildRun run = vx::test::RunChild(executable, arguments, options);
  if (!run.ok()) return -1;
  return run.output.size() / 2;
}

TEST_F(RecordingThreadTest, KilledMidRecordingLeavesAReadableFile) {
  const QString path = store_ + QStringLiteral("/VX_R0001.wav");
  QProcess child;
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(QStringLiteral(VX_TEST_KILL_CHILD),
              {QStringLiteral(VX_TEST_RECORDER_LIB_DIR), QStringLiteral(VX_TEST_RATEBRIDGE_DIR), path,
               QStringLiteral("0")});
  ASSERT_TRUE(child.waitForStarted());
  ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
  // Killed after about three seconds of audio have been written (four times
  // real time), at a moment that has nothing to do with the groups.
  const std::uint64_t target = 80 + 3 * 11100;
  QElapsedTimer waited;
  waited.start();
  while (static_cast<std::uint64_t>(QFileInfo(path).size()) < target && waited.elapsed() < 30000) {
    QThread::msleep(3);
  }
  QThread::msleep(37);
  ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
  ASSERT_TRUE(child.waitForFinished(10000));
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  // The recorder of the killed process goes on streaming into the void; the
  // card's library state died with the process.

  const vx::WaveSummary summary = vx::ReadWaveSummary(Fs(path));
  const std::uint64_t written = summary.fileLength - 80;
  ASSERT_GE(summary.fileLength, target);
  ASSERT_TRUE(summary.hasData);
  // The header counts what was written, at most one group short (a group
  // makes at most two blocks in HQ), and never more.
  const std::uint32_t blockAlign = 512, samplesPerBlock = 1017;
  EXPECT_LE(summary.dataDeclaredSize, written);
  EXPECT_LE(written - summary.dataDeclaredSize, 2u * blockAlign);
  EXPECT_EQ(summary.riffDeclaredSize, summary.dataDeclaredSize + 72u);
  const long long expectedSamples = static_cast<long long>(summary.dataDeclaredSize / blockAlign) * samplesPerBlock;

  // The store's scan reads it as a voice file with a playing time.
  const WaveFacts facts = ReadWaveFacts(Fs(path));
  EXPECT_TRUE(facts.formatOk);
  EXPECT_TRUE(facts.infoOk);
  EXPECT_GE(facts.lengthMs, 2900u);

  // Peers decode it up to what was written.
  const long long bySndfile = static_cast<long long>(DecodeWithLibsndfile(path).size());
  EXPECT_GE(bySndfile, expectedSamples - samplesPerBlock);
  EXPECT_LE(bySndfile, expectedSamples + samplesPerBlock);
  const QString raw = QStringLiteral("-");
  const long long bySox = DecodeWithTool(QStringLiteral("sox"), {path, QStringLiteral("-t"), QStringLiteral("s16"), raw});
  if (bySox != -2) {
    EXPECT_GE(bySox, expectedSamples - samplesPerBlock);
    EXPECT_LE(bySox, expectedSamples + samplesPerBlock);
  }
  const long long byFfmpeg = DecodeWithTool(
      QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                 QStringLiteral("-f"), QStringLiteral("s16le"), raw});
  if (byFfmpeg != -2) {
    EXPECT_GE(byFfmpeg, expectedSamples - samplesPerBlock);
    EXPECT_LE(byFfmpeg, expectedSamples + samplesPerBlock);
  }
  std::printf("killed at %llu bytes written; header %u; libsndfile %lld, sox %lld, ffmpeg %lld samples\n",
              static_cast<unsigned long long>(written), summary.dataDeclaredSize, bySndfile, bySox, byFfmpeg);
}

}  // namespace
