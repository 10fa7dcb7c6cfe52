// The playing speed on the real back end with a capturing output in place of
// the sound card: how much audio a 60 s voice file hands to the device at
// each speed, that the pitch of a steady tone stays where it was, that the
// position is the file's own time, and that 100 % hands over the decoded
// samples untouched.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "alsaplaybackdevice.h"
#include "pcmoutput.h"
#include "playbackfile.h"
#include "speedsteps.h"
#include "testaudio.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes every sample as fast as it comes (no clock of its own), keeping them.
// With a limit set it stops taking once it holds that many frames, as a full
// sound card would, until the limit is lifted.
class CaptureOutput : public vx::PcmOutput {
 public:
  struct Shared {
    std::mutex mutex;
    std::vector<short> samples;
    int rate = 0;
    int channels = 0;
    std::int64_t limit = -1;
  };
  explicit CaptureOutput(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  bool Open(int rate, int channels, std::int64_t) override {
    std::lock_guard lock(shared_->mutex);
    shared_->rate = rate;
    shared_->channels = channels;
    return true;
  }
  void Close() override {}
  void Drop() override {}
  bool Restart() override { return true; }
  std::int64_t Room() override {
    std::lock_guard lock(shared_->mutex);
    if (shared_->limit < 0) return 1 << 20;
    return std::max<std::int64_t>(0, shared_->limit - Frames());
  }
  void WaitForRoom(std::int64_t, int wakeFd, int timeoutMs) override {
    pollfd fd{wakeFd, POLLIN, 0};
    poll(&fd, 1, std::min(timeoutMs, 20));
  }
  std::int64_t Write(const short* samples, std::int64_t frames) override {
    std::lock_guard lock(shared_->mutex);
    shared_->samples.insert(shared_->samples.end(), samples, samples + frames * shared_->channels);
    return frames;
  }
  std::int64_t Delay() override { return 0; }
  bool RealTime() const override { return false; }

 private:
  std::int64_t Frames() const { return static_cast<std::int64_t>(shared_->samples.size()) / std::max(shared_->channels, 1); }
  std::shared_ptr<Shared> shared_;
};

class CaptureSpeedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    ASSERT_TRUE(dir_->isValid());
    ASSERT_TRUE(playtest::WriteVoiceFile(VoiceFile(), 60.0));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::filesystem::path VoiceFile() { return std::filesystem::path(dir_->path().toStdString()) / "sixty.wav"; }

  void SetUp() override {
    shared_ = std::make_shared<CaptureOutput::Shared>();
    device_ = std::make_unique<vx::AlsaPlaybackDevice>(std::make_unique<CaptureOutput>(shared_));
    ASSERT_TRUE(device_->Open(VoiceFile()));
  }
  // Plays from 0 at `percent` until the device is at its end; the samples it handed over.
  std::vector<short> PlayAll(int percent) {
    device_->SetSpeed(percent);
    EXPECT_TRUE(device_->Play(0));
    const Clock::time_point start = Clock::now();
    while (!device_->AtEnd() && Clock::now() - start < std::chrono::seconds(60)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(device_->AtEnd()) << "at " << percent << " %";
    std::lock_guard lock(shared_->mutex);
    return shared_->samples;
  }
  std::int64_t Captured() {
    std::lock_guard lock(shared_->mutex);
    return static_cast<std::int64_t>(shared_->samples.size());
  }

  static QTemporaryDir* dir_;
  std::shared_ptr<CaptureOutput::Shared> shared_;
  std::unique_ptr<vx::AlsaPlaybackDevice> device_;
};
QTemporaryDir* CaptureSpeedTest::dir_ = nullptr;

// The frequency of a steady tone: rising crossings of the zero line (with a
// margin against the coder's noise) a second, from 1 s after the start to
// 1 s before the end.
double ToneFrequency(const std::vector<short>& samples, int rate) {
  const std::size_t from = static_cast<std::size_t>(rate);
  const std::size_t to = samples.size() > 2 * from ? samples.size() - from : from;
  int crossings = 0;
  bool low = false;
  std::size_t first = 0, last = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (samples[i] < -1000) {
      low = true;
    } else if (low && samples[i] > 1000) {
      low = false;
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first) : 0.0;
}

TEST_F(CaptureSpeedTest, EachSpeedHandsOverItsShareOfTimeAtTheSamePitch) {
  struct Case {
    int percent;
    double seconds;
  };
  double normalTone = 0;
  for (const Case c : {Case{100, 60.0}, Case{50, 120.0}, Case{150, 40.0}, Case{200, 30.0}}) {
    SCOPED_TRACE(c.percent);
    {
      std::lock_guard lock(shared_->mutex);
      shared_->samples.clear();
    }
    const std::vector<short> samples = PlayAll(c.percent);
    ASSERT_EQ(shared_->channels, 1);
    const double seconds = static_cast<double>(samples.size()) / shared_->rate;
    EXPECT_NEAR(seconds, c.seconds, c.seconds * 0.02);
    // The position stays in the file's time: the whole file, whatever the speed.
    EXPECT_NEAR(device_->PositionMs(), device_->FrameCount() * 1000.0 / device_->SampleRate(), 30.0);
    const double tone = ToneFrequency(samples, shared_->rate);
    if (c.percent == 100) {
      normalTone = tone;
      EXPECT_NEAR(tone, 440.0, 440.0 * 0.02) << "the file's own tone";
    } else {
      EXPECT_NEAR(tone, normalTone, normalTone * 0.02) << "the pitch moved";
    }
  }
}

TEST_F(CaptureSpeedTest, AtNormalSpeedTheDeviceGetsTheDecodedSamplesUntouched) {
  device_->SetSpeed(150);
  device_->SetSpeed(vx::play::kNormalSpeed);  // back to 100 %: the stretcher is left out
  const std::vector<short> played = PlayAll(vx::play::kNormalSpeed);
  std::unique_ptr<vx::PlaybackFile> file = vx::PlaybackFile::Open(VoiceFile());
  ASSERT_NE(file, nullptr);
  std::vector<short> decoded(static_cast<std::size_t>(file->Frames()));
  decoded.resize(static_cast<std::size_t>(file->Read(decoded.data(), file->Frames(), 65535)));
  ASSERT_EQ(played.size(), decoded.size());
  EXPECT_TRUE(played == decoded) << "the samples differ from the file's";
}

TEST_F(CaptureSpeedTest, ThePositionWhilePlayingIsTheFilesTime) {
  // The output takes 10 s of audio and then no more, like a full card: at
  // 200 % those 10 s are 20 s of the file.
  {
    std::lock_guard lock(shared_->mutex);
    shared_->limit = 10 * shared_->rate;
  }
  device_->SetSpeed(200);
  ASSERT_TRUE(device_->Play(5000));
  // It stops within one block (50 ms) of the limit, where room for a whole
  // block is no longer there.
  const Clock::time_point start = Clock::now();
  while (Captured() < 10 * shared_->rate - shared_->rate / 20 && Clock::now() - start < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double handedMs = Captured() * 1000.0 / shared_->rate;
  ASSERT_NEAR(handedMs, 10000.0, 60.0);
  EXPECT_TRUE(device_->IsPlaying());
  // 5 s + 2 x what was handed over, within what the stretcher holds back.
  EXPECT_NEAR(device_->PositionMs(), 5000.0 + 2 * handedMs, 150.0);
  // A pause keeps that position; a change of speed goes on from there.
  ASSERT_TRUE(device_->Pause());
  const std::uint32_t paused = device_->PositionMs();
  EXPECT_NEAR(paused, 25000.0, 150.0);
  device_->SetSpeed(50);
  EXPECT_EQ(device_->Speed(), 50);
  EXPECT_EQ(device_->PositionMs(), paused);
}

TEST(SpeedSteps, TheRangeAndTheSteps) {
  EXPECT_EQ(vx::play::ClampSpeed(10), 50);
  EXPECT_EQ(vx::play::ClampSpeed(500), 200);
  EXPECT_EQ(vx::play::ClampSpeed(102), 100);
  EXPECT_EQ(vx::play::ClampSpeed(103), 105);
  EXPECT_EQ(vx::play::StepSpeed(100, -1), 95);
  EXPECT_EQ(vx::play::StepSpeed(200, +1), 200);
  EXPECT_EQ(vx::play::StepSpeed(50, -1), 50);
}

}  // namespace
