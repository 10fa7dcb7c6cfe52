// The main window's playback: the play control bar in its place, the file
// list's selection, double-click and the playback commands driving the engine
// on the ALSA "null" device, the bar's show/hide command, the end message and
// the timers on close.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLayout>
#include <QSplitter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolBar>

#include "apptestenv.h"
#include "guitesttools.h"
#include "commandids.h"
#include "desktopmixerspy.h"
#include "dssmaker.h"
#include "handedoverfile.h"
#include "dictationdialogbar.h"
#include "dictationlistview.h"
#include "filelistmodel.h"
#include "listviewex.h"
#include "messagebox.h"
#include "playbackids.h"
#include "playbacktransport.h"
#include "playctrl.h"
#include "settingskeys.h"
#include "sliderctrlex.h"
#include "stringids.h"
#include "stringtable.h"
#include "testaudio.h"
#include "transportrules.h"
#include "waveprobe.h"

namespace {

class PlaybackFrameTest : public FrameTest {
 protected:
  struct VoiceFile {
    const char* name;
    double seconds;
  };
  // The voice files of folder A at the start.
  virtual std::vector<VoiceFile> Files() const { return {{"a.wav", 3.0}, {"b.wav", 8.0}}; }
  // Anything else the folder holds before the start; the count of its rows.
  virtual int MoreFiles() { return 0; }
  void SetUp() override {
    folder_ = env_.root() + QStringLiteral("/data/Brightwell/Voxtide/Message/FolderA");
    ASSERT_TRUE(QDir().mkpath(folder_));
    for (const VoiceFile& file : Files()) ASSERT_TRUE(playtest::WriteVoiceFile(Path(file.name), file.seconds));
    const int rows = static_cast<int>(Files().size()) + MoreFiles();
    StartProgram();
    list_ = qobject_cast<CDictationListView*>(frame_->FileList());
    ASSERT_NE(list_, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this, rows] { return list_->model()->rowCount() == rows; }, 3000));
    player_ = frame_->Player();
    bar_ = frame_->PlayControlBar();
    ASSERT_NE(player_, nullptr);
    ASSERT_NE(bar_, nullptr);
  }
  std::filesystem::path Path(const char* name) const {
    return std::filesystem::path((folder_ + QLatin1Char('/') + QLatin1String(name)).toStdString());
  }
  int Row(const char* name) const { return list_->model()->RowOfName(QLatin1String(name), Qt::CaseSensitive); }
  QString PlayingText() const {
    return vx::LoadString(vx::ids::IDS_STATUS_PLAYING).replace(QStringLiteral("%s"), QStringLiteral("WAV"));
  }

  QString folder_;
  CDictationListView* list_ = nullptr;
  CPlayCtrl* player_ = nullptr;
  CDictationDialogBar* bar_ = nullptr;
};

TEST_F(PlaybackFrameTest, TheBarSitsInThePlayBarPlace) {
  EXPECT_EQ(bar_->parentWidget(), frame_->PlayBar());
  EXPECT_TRUE(bar_->isVisible());
  EXPECT_EQ(frame_->PlayBar()->property("vxControlId").toInt(), 103);
}

TEST_F(PlaybackFrameTest, SelectionLoadsTheFileAndTheCommandsPlayAndStop) {
  vx::CommandRegistry& commands = frame_->Commands();
  // The refresh selected the first row: the engine knows its length and the bar shows it.
  const QString first = app_->selection.fileName();
  ASSERT_FALSE(first.isEmpty());
  const uint32_t length = vx::WaveLength(Path(first.toUtf8().constData()));
  EXPECT_EQ(player_->state().length, length);
  EXPECT_GT(length, 2000u);
  EXPECT_NE(bar_->LengthText()->text(), QStringLiteral("0H00M00S"));
  EXPECT_TRUE(bar_->PositionSlider()->isEnabled());

  ASSERT_TRUE(commands.Execute(vx::cmd::ID_PLAY));
  EXPECT_FALSE(player_->state().stopped);
  EXPECT_EQ(frame_->StatusPane()->text(), PlayingText());
  EXPECT_FALSE(commands.Action(vx::cmd::ID_PLAY)->isEnabled()) << "play is enabled only while stopped";
  EXPECT_TRUE(frame_->Transport()->Timers().IsActive(vx::play::kEndPollTimer));
  EXPECT_TRUE(frame_->Transport()->Timers().IsActive(vx::play::kFollowTimer));

  // Moving to the other row while playing plays the new file.
  const int other = first == QLatin1String("a.wav") ? Row("b.wav") : Row("a.wav");
  list_->listControl()->setFocus();
  QTest::keyClick(list_->listControl(), other > list_->listControl()->currentIndex().row() ? Qt::Key_Down : Qt::Key_Up);
  EXPECT_NE(app_->selection.fileName(), first);
  EXPECT_EQ(player_->state().length, vx::WaveLength(Path(app_->selection.fileName().toUtf8().constData())));
  EXPECT_FALSE(player_->state().stopped) << "the list restarts playback on the new file";

  ASSERT_TRUE(commands.Execute(vx::cmd::ID_STOP));
  EXPECT_TRUE(player_->state().stopped);
  EXPECT_EQ(frame_->StatusPane()->text(),
            vx::LoadString(vx::ids::IDS_STATUS_FILE_COUNT).replace(QStringLiteral("%d"), QStringLiteral("2")));
  commands.Update(vx::cmd::ID_PLAY);
  EXPECT_TRUE(commands.Action(vx::cmd::ID_PLAY)->isEnabled());

  // A double-click plays a row while stopped.
  const QRect rect = list_->listControl()->visualRect(list_->model()->index(Row("a.wav"), 0));
  QTest::mouseClick(list_->listControl()->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(list_->listControl()->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(app_->selection.fileName(), QStringLiteral("a.wav"));
  EXPECT_FALSE(player_->state().stopped) << player_->state().position << "/" << player_->state().length << " "
                                 << frame_->StatusPane()->text().toStdString() << " row " << rect.y();
  commands.Execute(vx::cmd::ID_STOP);
}

// The menu's fast forward and rewind have no release to wait for: each is
// one step of a scan, which ends at once; while playing, playing goes on.
TEST_F(PlaybackFrameTest, FastForwardAndRewindCommandsStepOnce) {
  vx::CommandRegistry& commands = frame_->Commands();
  ASSERT_TRUE(commands.Execute(vx::cmd::ID_REWIND));
  EXPECT_EQ(player_->state().position, 0u) << "rewind at 0 does nothing";
  ASSERT_TRUE(commands.Execute(vx::cmd::ID_FAST_FORWARD));
  EXPECT_EQ(player_->state().position, 600u);
  ASSERT_TRUE(commands.Execute(vx::cmd::ID_FAST_FORWARD));
  EXPECT_EQ(player_->state().position, 1200u);
  ASSERT_TRUE(commands.Execute(vx::cmd::ID_REWIND));
  EXPECT_EQ(player_->state().position, 600u);
  QTest::qWait(400);
  EXPECT_EQ(frame_->Transport()->scanMode, 0);
  EXPECT_EQ(player_->state().position, 600u) << "no scan runs on";
  EXPECT_FALSE(frame_->Transport()->Timers().IsActive(vx::play::kFastForwardTimer));
  EXPECT_FALSE(frame_->Transport()->Timers().IsActive(vx::play::kRewindTimer));
  EXPECT_TRUE(player_->state().stopped);

  ASSERT_TRUE(commands.Execute(vx::cmd::ID_PLAY));
  QTest::qWait(300);
  ASSERT_TRUE(commands.Execute(vx::cmd::ID_REWIND));
  EXPECT_FALSE(player_->state().stopped) << "playing goes on after the step";
  EXPECT_EQ(frame_->StatusPane()->text(), PlayingText());
  EXPECT_LT(player_->GetPosition(), 600u + 300u);
  commands.Execute(vx::cmd::ID_STOP);
}

// F10 and F9 act as the bar's FF and REW held down: a tap moves a short step
// and stops, a key held (the keyboard repeating it) scans with growing steps
// until it is let go; while playing, playing goes on from the new place.
class ScanKeysFrameTest : public PlaybackFrameTest {
 protected:
  std::vector<VoiceFile> Files() const override { return {{"long.wav", 120.0}}; }
  QWidget* Focus() const { return list_->listControl(); }
  void Down(Qt::Key key) { QTest::simulateEvent(Focus(), true, key, Qt::NoModifier, QString(), false); }
  void Repeat(Qt::Key key) {
    // What the keyboard sends while a key is held: a release and a press, both marked as repeats.
    QTest::simulateEvent(Focus(), false, key, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(Focus(), true, key, Qt::NoModifier, QString(), true);
  }
  void Up(Qt::Key key) { QTest::simulateEvent(Focus(), false, key, Qt::NoModifier, QString(), false); }
  // Holds `key` for `ms`, repeating it every 30 ms as a keyboard does.
  void Hold(Qt::Key key, int ms) {
    Down(key);
    for (int waited = 0; waited < ms; waited += 30) {
      QTest::qWait(30);
      Repeat(key);
    }
    Up(key);
  }
  bool ScanEnded() const { return vx::testing::WaitFor([this] { return frame_->Transport()->scanMode == 0; }, 2000); }
};

TEST_F(ScanKeysFrameTest, ATapStepsAHoldScansAndTheReleaseStops) {
  CPlaybackTransport* transport = frame_->Transport();
  Focus()->setFocus();
  ASSERT_EQ(app_->selection.fileName(), QStringLiteral("long.wav"));
  const struct {
    const char* what;
    Qt::Key key;
    int holdMs;
    bool forward;
    uint32_t least, most;  // how far it moves
  } steps[] = {
      {"F10 tapped", Qt::Key_F10, 150, true, 600, 2500},
      {"F10 held", Qt::Key_F10, 900, true, 8000, 40000},
      {"F9 tapped", Qt::Key_F9, 150, false, 600, 2500},
      {"F9 held", Qt::Key_F9, 600, false, 4000, 30000},
      {"media fast forward tapped", Qt::Key_AudioForward, 100, true, 600, 2500},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const uint32_t before = player_->state().position;
    Hold(step.key, step.holdMs);
    ASSERT_TRUE(ScanEnded()) << "the release ends the scan";
    const uint32_t after = player_->state().position;
    QTest::qWait(500);
    EXPECT_EQ(player_->state().position, after) << "nothing moves after the release";
    EXPECT_FALSE(transport->Timers().IsActive(vx::play::kFastForwardTimer));
    EXPECT_FALSE(transport->Timers().IsActive(vx::play::kRewindTimer));
    const uint32_t moved = step.forward ? after - before : before - after;
    EXPECT_GE(moved, step.least) << before << " -> " << after;
    EXPECT_LE(moved, step.most) << before << " -> " << after;
    EXPECT_TRUE(player_->state().stopped) << "a scan from a stop stays stopped";
  }

  // A tap of F9 while playing: back a little, and playing goes on.
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_PLAY));
  QTest::qWait(1500);
  const uint32_t playing = player_->GetPosition();
  Hold(Qt::Key_F9, 100);
  ASSERT_TRUE(ScanEnded());
  ASSERT_TRUE(vx::testing::WaitFor([this] { return !player_->state().stopped; }, 2000)) << "playing goes on";
  EXPECT_LT(player_->GetPosition(), playing);
  EXPECT_GT(player_->GetPosition() + 2500, playing) << "a short step back, not the start";
  frame_->Commands().Execute(vx::cmd::ID_STOP);
}

// The window losing the keyboard while a scan key is down ends that scan: its
// release goes elsewhere.
TEST_F(ScanKeysFrameTest, AScanKeyHeldWhenTheWindowLosesTheKeyboardStops) {
  Focus()->setFocus();
  Down(Qt::Key_F10);
  ASSERT_TRUE(vx::testing::WaitFor([this] { return frame_->Transport()->scanMode == vx::play::kForward; }));
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(frame_, &deactivate);
  ASSERT_TRUE(ScanEnded());
  const uint32_t after = player_->state().position;
  QTest::qWait(300);
  EXPECT_EQ(player_->state().position, after);
  Up(Qt::Key_F10);
}

// A .dss recording in the store plays like a voice file: the engine knows
// its length, the play command plays it and the position moves. A .dss that
// cannot be decoded says so when it is played.
class DssFrameTest : public PlaybackFrameTest {
 protected:
  std::vector<VoiceFile> Files() const override { return {{"a.wav", 3.0}}; }
  int MoreFiles() override {
    const auto write = [this](const char* name, const std::vector<std::uint8_t>& bytes) {
      EXPECT_TRUE(vx::testing::WriteFileBytes(Path(name).string(), bytes));
    };
    write("memo.dss", vx::testing::MakeDss({}, vx::testing::MakeSpFrames(250, 6)));  // 5.99 s
    std::vector<std::uint8_t> damaged = vx::testing::MakeDss({}, vx::testing::MakeSpFrames(250, 6));
    std::fill(damaged.begin(), damaged.begin() + 64, std::uint8_t{0x5a});  // no DSS header
    write("damaged.dss", damaged);
    return 2;
  }
};

TEST_F(DssFrameTest, ADssRecordingPlaysAndADamagedOneSaysSo) {
  std::vector<vx::MessageRequest> messages;
  vx::SetMessageResponder([&](const vx::MessageRequest& request) {
    messages.push_back(request);
    return vx::MessageResult::Ok;
  });
  list_->SelectRow(Row("memo.dss"));
  ASSERT_EQ(app_->selection.fileName(), QStringLiteral("memo.dss"));
  EXPECT_EQ(player_->state().length, 250u * 264u * 1000u / 11025u);
  EXPECT_TRUE(bar_->PositionSlider()->isEnabled());
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_PLAY));
  EXPECT_FALSE(player_->state().stopped);
  ASSERT_TRUE(vx::testing::WaitFor([this] { return player_->GetPosition() >= 500; }, 3000)) << "the position moves";
  EXPECT_FALSE(player_->state().stopped);
  frame_->Commands().Execute(vx::cmd::ID_STOP);
  EXPECT_TRUE(messages.empty());

  list_->SelectRow(Row("damaged.dss"));
  ASSERT_EQ(app_->selection.fileName(), QStringLiteral("damaged.dss"));
  frame_->Commands().Execute(vx::cmd::ID_PLAY);
  EXPECT_TRUE(player_->state().stopped);
  ASSERT_EQ(messages.size(), 1u) << "an unplayable file is named, not met with silence";
  EXPECT_EQ(messages[0].text, vx::FormatMessage(vx::LoadString(vx::ids::IDS_CANNOT_PLAY_FILE), QStringLiteral("damaged.dss")));
  EXPECT_EQ(messages[0].icon, vx::MessageIcon::Error);
  vx::SetMessageResponder({});
}

// A file outside the store handed over (vxp -O while the program runs)
// plays, its length known; a link beside it in that folder does not.
TEST_F(PlaybackFrameTest, AFileGivenFromOutsideTheStorePlays) {
  const QString outside = env_.root() + QStringLiteral("/outside");
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(playtest::WriteVoiceFile((outside + QStringLiteral("/o.wav")).toStdString(), 4.0));
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/o.wav"), outside + QStringLiteral("/link.wav")));
  ASSERT_TRUE(vx::app::OpenHandedOverFile(*frame_, *app_, outside + QStringLiteral("/o.wav")));
  ASSERT_EQ(app_->selection.folderPath(), outside);
  ASSERT_EQ(app_->selection.fileName(), QStringLiteral("o.wav"));
  EXPECT_GT(player_->state().length, 3900u);
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_PLAY));
  EXPECT_FALSE(player_->state().stopped);
  EXPECT_EQ(frame_->StatusPane()->text(), PlayingText());
  EXPECT_TRUE(vx::testing::WaitFor([this] { return player_->GetPosition() >= 300; }, 3000));
  frame_->Commands().Execute(vx::cmd::ID_STOP);

  const int link = Row("link.wav");
  ASSERT_GE(link, 0);
  list_->SelectRow(link);
  ASSERT_EQ(app_->selection.fileName(), QStringLiteral("link.wav"));
  frame_->Commands().Execute(vx::cmd::ID_PLAY);
  EXPECT_TRUE(player_->state().stopped) << "a link is not followed";
}

// The keyboard's play/pause key plays while stopped and pauses while playing
// (the position is kept: the next play goes on there).
TEST_F(PlaybackFrameTest, ThePlayPauseKeyPlaysAndPauses) {
  QWidget* focus = list_->listControl();
  focus->setFocus();
  for (const Qt::Key key : {Qt::Key_MediaPlay, Qt::Key_MediaTogglePlayPause}) {
    SCOPED_TRACE(key);
    QTest::sendKeyEvent(QTest::Click, focus, key, QString(), Qt::NoModifier);
    ASSERT_FALSE(player_->state().stopped) << "plays";
    QTest::qWait(400);
    QTest::sendKeyEvent(QTest::Click, focus, key, QString(), Qt::NoModifier);
    ASSERT_TRUE(player_->state().stopped) << "pauses";
    EXPECT_GE(player_->state().position, 300u) << "where it paused";
  }
}

// Cue play started while a file plays cues that file from its start, not
// from the place the stop before it remembered.
TEST_F(PlaybackFrameTest, CuePlayFromAPlayingFileStartsItAtZero) {
  const int row = Row("b.wav");
  list_->SelectRow(row);
  frame_->Transport()->SeekTo(4000);
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_PLAY));
  QTest::qWait(300);
  ASSERT_FALSE(player_->state().stopped);
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_CUE_PLAY));
  EXPECT_TRUE(player_->state().cuePlay);
  EXPECT_FALSE(player_->state().stopped);
  EXPECT_EQ(app_->selection.fileName(), QStringLiteral("b.wav"));
  EXPECT_LT(player_->GetPosition(), 1000u) << "cue play starts the file at 0";
  frame_->Commands().Execute(vx::cmd::ID_STOP);
  EXPECT_FALSE(player_->state().cuePlay);
}

TEST_F(PlaybackFrameTest, DeviceDetectedShowsTheFileCount) {
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_PLAY));
  ASSERT_EQ(frame_->StatusPane()->text(), PlayingText());
  emit frame_->deviceDetected();
  EXPECT_EQ(frame_->StatusPane()->text(),
            vx::LoadString(vx::ids::IDS_STATUS_FILE_COUNT).replace(QStringLiteral("%d"), QStringLiteral("2")));
  frame_->Commands().Execute(vx::cmd::ID_STOP);
}

TEST_F(PlaybackFrameTest, DoubleClickWhilePlayingDoesNotRestart) {
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_PLAY));
  QTest::qWait(300);
  const QString playing = app_->selection.fileName();
  const QRect rect = list_->listControl()->visualRect(list_->listControl()->currentIndex());
  QTest::mouseDClick(list_->listControl()->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(app_->selection.fileName(), playing);
  EXPECT_FALSE(player_->state().stopped);
  EXPECT_GE(player_->GetPosition(), 200u) << "not started again from 0";
  frame_->Commands().Execute(vx::cmd::ID_STOP);
}

TEST_F(PlaybackFrameTest, PlayControllerCommandShowsAndHidesTheBar) {
  vx::CommandRegistry& commands = frame_->Commands();
  QAction* action = commands.Action(vx::cmd::ID_VIEW_PLAY_BAR);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(commands.Execute(vx::cmd::ID_VIEW_PLAY_BAR));
  EXPECT_FALSE(frame_->PlayBar()->isVisible());
  EXPECT_FALSE(action->isChecked());
  EXPECT_EQ(frame_->playBarVisible, 0);
  ASSERT_TRUE(commands.Execute(vx::cmd::ID_VIEW_PLAY_BAR));
  EXPECT_TRUE(frame_->PlayBar()->isVisible());
  EXPECT_TRUE(action->isChecked());
  EXPECT_EQ(frame_->playBarVisible, 1);
}

TEST_F(PlaybackFrameTest, PlayReachedEndStopsAtTheEndThenReturnsToZero) {
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_PLAY));
  ASSERT_FALSE(player_->state().stopped);
  emit player_->playReachedEnd();
  EXPECT_TRUE(player_->state().stopped);
  EXPECT_TRUE(player_->state().ended);
  EXPECT_TRUE(player_->state().wheelPending);
  EXPECT_FALSE(player_->state().resumeAfterScan);
  EXPECT_EQ(player_->state().position, 0u);
}

// The file ending by itself (no command run, no input) still reaches the
// window: the status bar shows the file count and PLAY is enabled again.
TEST_F(PlaybackFrameTest, TheEndOfTheFileShowsTheCountAndEnablesPlay) {
  vx::CommandRegistry& commands = frame_->Commands();
  QAction* play = commands.Action(vx::cmd::ID_PLAY);
  ASSERT_NE(play, nullptr);
  player_->SetPosition(player_->state().length - 300);
  ASSERT_TRUE(commands.Execute(vx::cmd::ID_PLAY));
  ASSERT_FALSE(player_->state().stopped);
  ASSERT_TRUE(vx::testing::WaitFor([&] { return !play->isEnabled(); })) << "play is disabled while playing";
  ASSERT_TRUE(vx::testing::WaitFor([&] { return player_->state().ended; })) << "the end poll finds the end";
  EXPECT_TRUE(vx::testing::WaitFor([&] { return play->isEnabled(); })) << "play enabled once it ended";
  EXPECT_EQ(frame_->StatusPane()->text(),
            vx::LoadString(vx::ids::IDS_STATUS_FILE_COUNT).replace(QStringLiteral("%d"), QStringLiteral("2")));
}

TEST_F(PlaybackFrameTest, ClosingKillsThePlaybackTimersAndReleasesTheFile) {
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_PLAY));
  ASSERT_TRUE(frame_->Transport()->Timers().IsActive(vx::play::kEndPollTimer));
  const auto path = Path(app_->selection.fileName().toUtf8().constData());
  EXPECT_TRUE(playtest::IsOpenInProcess(path));
  frame_->close();
  for (int id = vx::play::kCueTimer; id <= vx::play::kPageTimer; ++id) {
    EXPECT_FALSE(frame_->Transport()->Timers().IsActive(id)) << "timer " << id;
  }
  EXPECT_FALSE(playtest::IsOpenInProcess(path));
}

// The program from its start to its end, with the user setting the volume
// and playing: nothing reaches the desktop's mixer, and the volume is there
// again at the next start.
class VolumeFrameTest : public PlaybackFrameTest {
 protected:
  void SetUp() override {
    playtest::ClearDesktopMixerCalls();
    PlaybackFrameTest::SetUp();
  }
};

TEST_F(VolumeFrameTest, TheVolumeNeverReachesTheDesktopMixerAndIsRemembered) {
  QSlider* volume = bar_->VolumeSlider();
  EXPECT_EQ(volume->value(), 7) << "the default Volume";
  volume->setFocus();
  QTest::keyClick(volume, Qt::Key_PageDown);
  QTest::keyClick(volume, Qt::Key_Down);
  const int chosen = volume->value();
  EXPECT_NE(chosen, 7);
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_PLAY));
  EXPECT_FALSE(player_->state().stopped);
  QTest::qWait(200);
  QTest::keyClick(volume, Qt::Key_Up);
  const int last = volume->value();
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_STOP));
  TearDown();
  EXPECT_EQ(env_.ReadUserSetting(vx::settings::kAnotherSection, vx::settings::kVolume).toInt(), last);
  EXPECT_EQ(playtest::DesktopMixerCalls(), std::vector<std::string>{}) << "the desktop's mixer was reached";

  StartProgram();
  EXPECT_EQ(frame_->PlayControlBar()->VolumeSlider()->value(), last);
  EXPECT_EQ(playtest::DesktopMixerCalls(), std::vector<std::string>{});
}

// The main window at the size it first opens with, where a newcomer meets it.
class FirstWindowTest : public PlaybackFrameTest {
 protected:
  void SetUp() override {
    PlaybackFrameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(frame_->height(), LayoutSettings::FirstSize(frame_->screen()->availableGeometry()).height());
  }
};

// On the narrow axis of the first window no label is drawn over another,
// whatever the length; a label is left out only where it would have
// touched the one before it, and the axis always keeps some.
TEST_F(FirstWindowTest, TimeAxisLabelsNeverOverlap) {
  const QFontMetrics metrics(CTimeAxis::LabelFont(), bar_->AxisArea());
  const int space = metrics.horizontalAdvance(QLatin1Char(' '));
  for (const uint32_t length : {5'000u, 2'000u, 6'000u, 30'000u, 20u * 60'000u, 2u * 3'600'000u, 6u * 3'600'000u}) {
    SCOPED_TRACE(testing::Message() << length << " ms");
    bar_->LoadFile(length);
    QCoreApplication::processEvents();
    const QRect area = bar_->AxisDrawRect();
    const std::vector<CTimeAxis::PlacedLabel> labels = bar_->Axis().PlaceLabels(metrics, area);
    ASSERT_FALSE(labels.empty());
    EXPECT_TRUE(labels.front().drawn) << "the start is always labelled";
    std::vector<QRect> drawn;
    for (const CTimeAxis::PlacedLabel& label : labels) {
      SCOPED_TRACE(label.text.toStdString());
      EXPECT_GE(label.rect.left(), area.left());
      EXPECT_LE(label.rect.right(), area.right());
      if (!label.drawn) {
        ASSERT_FALSE(drawn.empty());
        EXPECT_LE(label.rect.left(), drawn.back().right() + space) << "left out with room to spare";
        continue;
      }
      for (const QRect& other : drawn) {
        EXPECT_FALSE(label.rect.intersects(other));
        EXPECT_GE(label.rect.left() - other.right(), 2) << "touches the label before it";
      }
      drawn.push_back(label.rect);
    }
    EXPECT_GE(drawn.size(), 2u);
    if (length == 5'000u) {
      EXPECT_TRUE(bar_->AxisArea()->grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR "/axis_590_5s.png")));
    }
  }
}

// The volume slider's handle is drawn whole at every position, in each style
// the desktop may use: inside the slider, and the slider inside the bar.
TEST_F(FirstWindowTest, TheVolumeHandleIsWholeAtEveryPosition) {
  QSlider* slider = bar_->VolumeSlider();
  for (const QString& name : QStyleFactory::keys()) {
    SCOPED_TRACE(name.toStdString());
    const std::unique_ptr<QStyle> style(QStyleFactory::create(name));
    ASSERT_NE(style, nullptr);
    slider->setStyle(style.get());
    bar_->layout()->activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(slider->visibleRegion(), QRegion(slider->rect())) << "the slider is cut by the bar";
    for (int position = slider->minimum(); position <= slider->maximum(); ++position) {
      slider->setValue(position);
      QStyleOptionSlider option;
      option.initFrom(slider);
      option.subControls = QStyle::SC_All;
      option.orientation = slider->orientation();
      option.minimum = slider->minimum();
      option.maximum = slider->maximum();
      option.tickPosition = slider->tickPosition();
      option.tickInterval = slider->tickInterval();
      option.upsideDown = !slider->invertedAppearance();  // vertical sliders count from the bottom
      option.sliderPosition = position;
      option.sliderValue = position;
      option.singleStep = slider->singleStep();
      option.pageStep = slider->pageStep();
      const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
      EXPECT_TRUE(slider->rect().contains(handle))
          << "position " << position << ": handle " << handle.x() << "," << handle.y() << " " << handle.width()
          << "x" << handle.height() << " in " << slider->width() << "x" << slider->height();
    }
    slider->setStyle(nullptr);
  }
}

// The bars between the panes are wide enough to take hold of, and a drag
// from their outermost pixel moves them.
TEST_F(FirstWindowTest, TheSplittersAreEasyToGrab) {
  for (QSplitter* splitter : {frame_->OuterSplitter(), frame_->InnerSplitter()}) {
    SCOPED_TRACE(splitter->objectName().toStdString());
    const bool across = splitter->orientation() == Qt::Horizontal;
    QSplitterHandle* handle = splitter->handle(1);
    ASSERT_NE(handle, nullptr);
    EXPECT_GE(splitter->handleWidth(), 8);
    EXPECT_GE(across ? handle->width() : handle->height(), 8);
    const int before = splitter->sizes().front();
    const QPoint edge = across ? QPoint(0, handle->height() / 2) : QPoint(handle->width() / 2, 0);
    const QPoint moved = edge + (across ? QPoint(30, 0) : QPoint(0, 30));
    EXPECT_EQ(frame_->childAt(handle->mapTo(frame_, edge)), handle);
    QTest::mousePress(handle, Qt::LeftButton, {}, edge);
    QTest::mouseMove(handle, moved);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, moved);
    EXPECT_EQ(splitter->sizes().front(), before + 30);
  }
}

}  // namespace
