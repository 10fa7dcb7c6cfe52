// The engine's state machine over a scripted device: what Play, Stop, Step,
// CheckEnd and SetPosition do to the stored position and the flags, what they
// report to the main window and which of its timers they arm.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "appstate.h"
#include "playbackids.h"
#include "playctrl.h"
#include "timers.h"
#include "windowmessages.h"

namespace {

// A device that does what it is told at once and records the calls.
class ScriptedDevice : public vx::PlaybackDevice {
 public:
  // Shared between the fixture and every ScriptedDevice the engine creates, so a test can set
  // failures and read the calls, position and volume after the engine owns the device.
  struct State {
    std::vector<std::string> calls;
    // When set, Open still records the call but leaves the device closed and returns false.
    bool openFails = false;
    // When set, Play records the call and returns false without moving the position or starting
    // playback.
    bool playFails = false;
    bool playing = false;
    // Only read through AtEnd and never set by the device itself, so a test sets it to mimic a
    // device that ran out of audio.
    bool atEnd = false;
    bool open = false;
    // Milliseconds; Play and Seek set it, and tests set it directly to mimic playback moving on.
    uint32_t position = 0;
    uint16_t level = 65535;
    bool muted = false;
  };
  explicit ScriptedDevice(std::shared_ptr<State> state) : s_(std::move(state)) {}
  bool Open(const std::filesystem::path& path) override {
    s_->calls.push_back("open " + path.filename().string());
    s_->open = !s_->openFails;
    return s_->open;
  }
  bool IsOpen() const override { return s_->open; }
  bool Play(uint32_t ms) override {
    s_->calls.push_back("play " + std::to_string(ms));
    if (s_->playFails) return false;
    s_->position = ms;
    s_->playing = true;
    return true;
  }
  bool Resume() override { s_->calls.push_back("resume"); s_->playing = true; return true; }
  bool Pause() override { s_->calls.push_back("pause"); s_->playing = false; return true; }
  bool IsPlaying() const override { return s_->playing; }
  bool AtEnd() const override { return s_->atEnd; }
  uint32_t PositionMs() const override { return s_->position; }
  // Seeking also clears playing, so a Stop that ends with a seek leaves the device paused.
  bool Seek(uint32_t ms) override {
    s_->calls.push_back("seek " + std::to_string(ms));
    s_->position = ms;
    s_->playing = false;
    return true;
  }
  void Stop() override { s_->calls.push_back("stop"); s_->playing = false; }
  void Close() override { s_->calls.push_back("close"); s_->open = false; s_->playing = false; }
  // Volume calls are not logged in calls, so they never disturb the call sequences the tests
  // compare.
  void SetLevel(uint16_t amplitude) override { s_->level = amplitude; }
  void SetMuted(bool muted) override { s_->muted = muted; }

 private:
  std::shared_ptr<State> s_;
};

// Stands for the main window: records the status codes the engine reports.
struct StatusSink {
  std::vector<vx::Status> codes;
};

// Each test gets a fresh engine bound to app_.selection, with a device factory that counts its
// calls and wraps the shared device_ state.
class EngineTest : public ::testing::Test {
 protected:
  // Selects a store folder and file, so Play passes its checks unless a test changes the
  // selection.
  void SetUp() override {
    app_.selection.SetFolderPath(QStringLiteral("/store/FolderA"));
    app_.selection.SetFileName(QStringLiteral("VX_A0001.wav"));
    app_.selection.SetFolderKind(FolderKind::FolderA);
    engine_.SetTimers(&timers_);
    // Collecting the statusUpdate codes lets tests check which report a call sends to the main
    // window and that refusals send none.
    QObject::connect(&engine_, &CPlayCtrl::statusUpdate, [this](vx::Status code) { sink_.codes.push_back(code); });
  }
  // device_ and devicesMade_ are declared before engine_, so they are built before, and destroyed
  // after, the engine whose factory uses them.
  std::shared_ptr<ScriptedDevice::State> device_ = std::make_shared<ScriptedDevice::State>();
  int devicesMade_ = 0;
  AppState app_;
  StatusSink sink_;
  vx::TimerSet timers_;
  // The factory is called lazily: a fresh engine has no device, and the first measure creates one
  // that later calls share.
  CPlayCtrl engine_{app_.selection, [this] {
                      ++devicesMade_;
                      return std::make_unique<ScriptedDevice>(device_);
                    }};
};

TEST_F(EngineTest, StartsIdleWithNothingCreated) {
  EXPECT_TRUE(engine_.state().stopped);
  EXPECT_FALSE(engine_.state().ended);
  EXPECT_FALSE(engine_.state().resumeAfterScan);
  EXPECT_FALSE(engine_.state().cuePlay);
  EXPECT_FALSE(engine_.state().wheelPending);
  EXPECT_EQ(engine_.state().position, 0u);
  EXPECT_EQ(engine_.state().length, 0u);
  EXPECT_EQ(engine_.Device(), nullptr);
}

TEST_F(EngineTest, TheFirstMeasureCreatesTheDeviceOnce) {
  // Measuring a file that does not exist still creates the device and yields a length of 0.
  EXPECT_EQ(engine_.MeasureLength(QStringLiteral("/nonexistent.wav")), 0u) << "not a readable WAVE file";
  EXPECT_EQ(devicesMade_, 1);
  // LoadCurrentLength and a second measure reuse that same device, so the count stays at 1.
  engine_.LoadCurrentLength();
  engine_.MeasureLength(QStringLiteral("/other.wav"));
  EXPECT_EQ(devicesMade_, 1);
}

// The refused cases all use recorderItem 255, while the recorder case below passes once the item
// is set to 0.
struct RefusedPlay {
  const char* what;
  const char* folder;
  const char* file;
  FolderKind kind;
  int16_t recorderItem;
};

TEST_F(EngineTest, PlayIsRefusedWithoutAFileOrFolderAndReportsNothing) {
  const RefusedPlay cases[] = {
      {"empty file name", "/store/FolderA", "", FolderKind::FolderA, 255},
      {"empty folder path", "", "a.wav", FolderKind::FolderA, 255},
      {"no folder selected", "/store", "a.wav", FolderKind::None, 255},
      {"the recorder root", "/rec", "a.wav", FolderKind::Recorder, 255},
  };
  // The whole selection is rewritten on each pass, so a case never inherits the previous case's
  // folder kind or item.
  for (const RefusedPlay& c : cases) {
    app_.selection.SetFolderPath(QLatin1String(c.folder));
    app_.selection.SetFileName(QLatin1String(c.file));
    app_.selection.SetFolderKind(c.kind);
    app_.selection.SetRecorderItem(c.recorderItem);
    EXPECT_FALSE(engine_.Play()) << c.what;
    EXPECT_TRUE(engine_.state().stopped) << c.what;
  }
  // Refusal comes before the device is touched: no status, and not even an open call.
  EXPECT_TRUE(sink_.codes.empty());
  EXPECT_TRUE(device_->calls.empty());
  // A recorder folder with an item selected passes the check.
  app_.selection.SetFolderPath(QStringLiteral("/rec"));
  // The folder kind is still Recorder from the last case, so only the item differs from the
  // refused recorder case.
  app_.selection.SetFileName(QStringLiteral("a.wav"));
  app_.selection.SetRecorderItem(0);
  EXPECT_TRUE(engine_.Play());
}

// Without a folder of the store selected, only a file given at the start
// (vxp -O, outside the store's folders) plays: an existing regular file
// named by a clean absolute path, never a link.
TEST_F(EngineTest, WithoutAStoreFolderOnlyAGivenRegularFilePlays) {
  // Builds a real temporary folder with an empty regular file, a symlink to it and a subfolder,
  // because this check looks at the file system.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath(QStringLiteral("given.wav")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("given.wav")), dir.filePath(QStringLiteral("link.wav"))));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  const struct {
    const char* what;
    QString folder;
    const char* file;
    bool plays;
  } cases[] = {
      {"a link", dir.path(), "link.wav", false},
      {"no such file", dir.path(), "none.wav", false},
      {"a folder", dir.path(), "sub", false},
      {"a path with ..", dir.path() + QStringLiteral("/sub/.."), "given.wav", false},
      {"a regular file", dir.path(), "given.wav", true},
  };
  engine_.SetLength(10'000);
  // FolderKind::None is the case in which only a file given at the start may play.
  app_.selection.SetFolderKind(FolderKind::None);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app_.selection.SetFolderPath(c.folder);
    app_.selection.SetFileName(QLatin1String(c.file));
    EXPECT_EQ(engine_.Play(), c.plays);
    EXPECT_EQ(engine_.state().stopped, !c.plays);
    EXPECT_FALSE(engine_.PlayFailed()) << "a refusal is no failure to play";
  }
  // The scripted device never fails here, so the two calls are the open and play of the one
  // accepted case; a refused case reaching the device would raise the count.
  EXPECT_EQ(device_->calls.size(), 2u) << "only the regular file was opened and played";
}

TEST_F(EngineTest, PlayOpensAndPlaysFromThePositionAndReportsPlaying) {
  engine_.SetLength(10'000);
  engine_.SetPosition(2'500);
  // ended is set beforehand to show that a successful Play clears it.
  engine_.SetEnded(true);
  ASSERT_TRUE(engine_.Play());
  EXPECT_FALSE(engine_.state().stopped);
  EXPECT_FALSE(engine_.state().ended);
  // Open comes before play, and play starts at the stored position of 2500 ms.
  EXPECT_EQ(device_->calls, (std::vector<std::string>{"open VX_A0001.wav", "play 2500"}));
  EXPECT_EQ(sink_.codes, std::vector<vx::Status>{vx::Status::Playing});
  EXPECT_TRUE(timers_.IsActive(vx::play::kEndPollTimer)) << "the end poll runs";
}

// With the position equal to the length, Play restarts from 0 instead of starting at the end.
TEST_F(EngineTest, PlayAtTheEndStartsAgainFromZero) {
  engine_.SetLength(10'000);
  engine_.SetPosition(10'000);
  ASSERT_TRUE(engine_.Play());
  EXPECT_EQ(device_->calls.back(), "play 0");
  EXPECT_EQ(sink_.codes.back(), vx::Status::Playing);
}

// Each failure is set alone: first the open, then the play after a successful open; neither leaves
// the engine playing or sends a status.
TEST_F(EngineTest, AFailedOpenOrPlayChangesNothingAndReportsNothing) {
  engine_.SetLength(10'000);
  device_->openFails = true;
  EXPECT_FALSE(engine_.Play());
  device_->openFails = false;
  device_->playFails = true;
  EXPECT_FALSE(engine_.Play());
  EXPECT_TRUE(engine_.state().stopped);
  EXPECT_TRUE(sink_.codes.empty());
}

TEST_F(EngineTest, StopPausesRemembersThePositionAndReportsOnce) {
  engine_.SetLength(10'000);
  ASSERT_TRUE(engine_.Play());
  // Moving the scripted position stands for playback having advanced, which Stop must read back
  // from the device.
  device_->position = 4'321;
  sink_.codes.clear();
  EXPECT_TRUE(engine_.Stop());
  EXPECT_TRUE(engine_.state().stopped);
  EXPECT_EQ(engine_.state().position, 4'321u);
  // Stop ends by seeking the device to the 4321 ms it read.
  EXPECT_EQ(device_->calls.back(), "seek 4321");
  // Stop reports FileCount, not Playing.
  EXPECT_EQ(sink_.codes, std::vector<vx::Status>{vx::Status::FileCount});
  // A second Stop still returns true but sends nothing.
  EXPECT_TRUE(engine_.Stop());
  EXPECT_EQ(sink_.codes.size(), 1u) << "Stop on a stopped engine sends no report";
}

TEST_F(EngineTest, StopDuringAScanOrDragDoesNotReport) {
  engine_.SetLength(10'000);
  ASSERT_TRUE(engine_.Play());
  sink_.codes.clear();
  // resumeAfterScan set while playing stands for a scan or drag, during which Stop stops without
  // telling the main window.
  engine_.SetResumeAfterScan(true);
  engine_.Stop();
  EXPECT_TRUE(engine_.state().stopped);
  EXPECT_TRUE(sink_.codes.empty());
}

TEST_F(EngineTest, GetPositionIsLiveWhilePlayingAndStoredWhileStopped) {
  engine_.SetLength(10'000);
  engine_.SetPosition(700);
  EXPECT_EQ(engine_.GetPosition(), 700u);
  EXPECT_EQ(engine_.state().lastPosition, 700u);
  ASSERT_TRUE(engine_.Play());
  // SetPosition while playing changes neither what GetPosition reports nor lastPosition;
  // GetPosition follows the device.
  engine_.SetPosition(1);  // what the play command does
  device_->position = 1'900;
  EXPECT_EQ(engine_.GetPosition(), 1'900u);
  // The 10008 ms exceed the 10000 ms length, and GetPosition clamps the result to the length.
  device_->position = 10'008;  // a little more audio than the header's length
  EXPECT_EQ(engine_.GetPosition(), 10'000u);
  // lastPosition keeps the 700 taken by the stopped read; reads while playing do not update it.
  EXPECT_EQ(engine_.state().lastPosition, 700u) << "only taken while stopped";
}

TEST_F(EngineTest, CheckEndBelowTheLengthReArmsTheEndPoll) {
  engine_.SetLength(10'000);
  ASSERT_TRUE(engine_.Play());
  // The end poll is killed first, to show that CheckEnd itself re-arms it when 9999 is below
  // 10000.
  timers_.Kill(vx::play::kEndPollTimer);
  device_->position = 9'999;
  EXPECT_FALSE(engine_.CheckEnd());
  EXPECT_TRUE(timers_.IsActive(vx::play::kEndPollTimer));
  EXPECT_FALSE(engine_.state().stopped);
}

TEST_F(EngineTest, CheckEndAtTheLengthEndsClosesAndReports) {
  engine_.SetLength(10'000);
  // cuePlay is set before playing so that the end path can be seen arming the cue timer.
  engine_.SetCuePlay(true);
  ASSERT_TRUE(engine_.Play());
  sink_.codes.clear();
  // Reaching the length triggers the end: the position is stored as 10000, and the device is
  // closed last.
  device_->position = 10'000;
  EXPECT_TRUE(engine_.CheckEnd());
  EXPECT_TRUE(engine_.state().stopped);
  EXPECT_TRUE(engine_.state().ended);
  EXPECT_EQ(engine_.state().position, 10'000u);
  EXPECT_EQ(device_->calls.back(), "close");
  EXPECT_EQ(sink_.codes, std::vector<vx::Status>{vx::Status::FileCount});
  EXPECT_TRUE(timers_.IsActive(vx::play::kCueTimer)) << "cue play moves on at once";
}

TEST_F(EngineTest, CheckEndNoticesADeviceThatRanOutBeforeTheLength) {
  // A damaged file holds less audio than its header promises.
  engine_.SetLength(10'000);
  ASSERT_TRUE(engine_.Play());
  device_->position = 6'000;
  device_->playing = false;
  // With playing false and atEnd true, playback ends even though 6000 is below the length, and the
  // stored position moves to the full 10000.
  device_->atEnd = true;
  EXPECT_TRUE(engine_.CheckEnd());
  EXPECT_TRUE(engine_.state().ended);
  EXPECT_EQ(engine_.state().position, 10'000u);
}

// One row per Step call: the length, start position, direction and step in ms, then the expected
// return value, position and flags afterwards.
struct StepCase {
  const char* what;
  uint32_t length;
  uint32_t from;
  int direction;
  uint32_t ms;
  bool result;
  uint32_t position;
  bool ended;
  bool stopped;
  bool resume;
};

TEST_F(EngineTest, StepsAndTheirEnds) {
  // Every case starts stopped, ended and with resumeAfterScan set; only a
  // successful step clears ended.
  const StepCase cases[] = {
      {"rewind within the file", 10'000, 5'000, vx::play::kBack, 600, true, 4'400, false, true, true},
      {"rewind of 600 from 400 stops at 0", 10'000, 400, vx::play::kBack, 600, false, 0, true, true, false},
      {"rewind to exactly 0", 10'000, 600, vx::play::kBack, 600, true, 0, false, true, true},
      {"forward within the file", 10'000, 5'000, vx::play::kForward, 600, true, 5'600, false, true, true},
      {"forward of 600 from 500 before the end", 10'000, 9'500, vx::play::kForward, 600, false, 10'000, true, true,
       false},
      {"forward to exactly the end", 10'000, 9'400, vx::play::kForward, 600, true, 10'000, false, true, true},
      {"another direction changes nothing", 10'000, 5'000, 7, 600, true, 5'000, true, true, true},
  };
  // Traced: a rewind of 600 from 400 would pass 0, so Step clamps to 0, returns false, keeps ended
  // and clears resumeAfterScan, while a forward step of 600 from 9400 lands exactly on 10000 and
  // still counts as a success.
  for (const StepCase& c : cases) {
    engine_.SetLength(c.length);
    engine_.SetPosition(c.from);
    // The same engine serves every case, so the flags are reset on each pass; nothing plays in
    // this test.
    ASSERT_TRUE(engine_.state().stopped) << "nothing plays here";
    engine_.SetEnded(true);
    engine_.SetResumeAfterScan(true);
    // A direction other than kBack or kForward returns true and leaves the position and flags
    // unchanged.
    EXPECT_EQ(engine_.Step(c.direction, c.ms), c.result) << c.what;
    EXPECT_EQ(engine_.state().position, c.position) << c.what;
    EXPECT_EQ(engine_.state().ended, c.ended) << c.what;
    EXPECT_EQ(engine_.state().stopped, c.stopped) << c.what;
    EXPECT_EQ(engine_.state().resumeAfterScan, c.resume) << c.what;
  }
}

TEST_F(EngineTest, SetPositionWithCloseClosesTheFileAndCloseMediaStopsFirst) {
  engine_.LoadCurrentLength();
  // With false, the position is only stored, without any seek on the device.
  engine_.SetPosition(1'234, false);
  EXPECT_EQ(engine_.state().position, 1'234u);
  EXPECT_TRUE(device_->calls.empty()) << "no seek";
  // With true, the open file is closed, again without a seek.
  engine_.SetPosition(0, true);
  EXPECT_EQ(device_->calls, std::vector<std::string>{"close"});
  device_->calls.clear();
  // CloseMedia stops the device before closing it.
  engine_.CloseMedia();
  EXPECT_EQ(device_->calls, (std::vector<std::string>{"stop", "close"}));
}

// Others follow the engine by stateChanged alone: each call that changes
// the state says so once, with the state as it is after the call, and a call
// that changes nothing says nothing.
TEST_F(EngineTest, StateChangedComesOnceForEachCallThatChangesTheState) {
  std::vector<vx::EngineState> seen;
  // Each signal is compared with engine_.state() inside the handler, so the engine must update its
  // state before it emits.
  QObject::connect(&engine_, &CPlayCtrl::stateChanged, [&](const vx::EngineState& state) {
    EXPECT_EQ(state, engine_.state()) << "the state after the call";
    seen.push_back(state);
  });
  engine_.SetLength(10'000);
  engine_.SetPosition(2'000);
  // SetLength and SetPosition each emit once.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.back().position, 2'000u);

  // The cases run in order on one engine, so each starts from the state the previous one left: the
  // second GetPosition reports nothing because the first already stored lastPosition.
  const struct {
    const char* what;
    std::function<void()> call;
    std::size_t reports;
  } cases[] = {
      {"the same position again", [&] { engine_.SetPosition(2'000); }, 0},
      {"the same flag again", [&] { engine_.SetEnded(false); }, 0},
      {"stop while stopped", [&] { engine_.Stop(); }, 0},
      {"reading the position while stopped, as read before", [&] { engine_.GetPosition(); }, 1},
      {"reading it again", [&] { engine_.GetPosition(); }, 0},
      {"play (which checks the end first)", [&] { ASSERT_TRUE(engine_.Play()); }, 1},
      {"a step while playing", [&] { engine_.Step(vx::play::kForward, 600); }, 1},
      {"stop while playing", [&] { engine_.Stop(); }, 1},
      {"a step past the end", [&] { engine_.Step(vx::play::kForward, 20'000); }, 1},
      {"the wheel flag", [&] { engine_.SetWheelPending(true); }, 1},
      {"cue play", [&] { engine_.SetCuePlay(true); }, 1},
  };
  for (const auto& c : cases) {
    const std::size_t before = seen.size();
    c.call();
    EXPECT_EQ(seen.size() - before, c.reports) << c.what;
  }
  // The final state reflects the last three calls: cue play, the wheel flag, and the step past the
  // end, which clamped the position at 10000 and set ended.
  EXPECT_TRUE(seen.back().cuePlay);
  EXPECT_TRUE(seen.back().wheelPending);
  EXPECT_TRUE(seen.back().ended);
  EXPECT_EQ(seen.back().position, 10'000u);
}

TEST_F(EngineTest, OutputVolumeReachesTheDeviceMadeLater) {
  vx::StreamVolume& output = engine_.OutputVolume();
  output.SetLevel(4369);
  output.SetMuted(true);
  // Levels set before the device exists are applied when LoadCurrentLength creates it, and later
  // changes reach the device directly.
  engine_.LoadCurrentLength();
  EXPECT_EQ(device_->level, 4369);
  EXPECT_TRUE(device_->muted);
  output.SetLevel(0);
  output.SetMuted(false);
  EXPECT_EQ(device_->level, 0);
  EXPECT_FALSE(device_->muted);
  // The volume object keeps its own values, which can be read back after they have been passed to
  // the device.
  EXPECT_EQ(output.Level(), 0);
  EXPECT_FALSE(output.Muted());
}

}  // namespace
