// The play control bar and the transport driven through their real widgets,
// offscreen, with the engine on the ALSA "null" device: press-and-hold scans,
// resuming after a scan, the position slider, the wheel, the zoom slider,
// cue play through a real file list, and a screenshot of a zoomed axis.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <chrono>
#include <ostream>
#include <utility>

#include "alsaplaybackdevice.h"
#include "appstate.h"
#include "dictationdialogbar.h"
#include "dictationdoc.h"
#include "desktopmixerspy.h"
#include "dictationlistview.h"
#include "filelistmodel.h"
#include "listviewex.h"
#include "mainwindow.h"
#include "playbackids.h"
#include "playbacktransport.h"
#include "playctrl.h"
#include "sliderctrlex.h"
#include "sortdata.h"
#include "stringids.h"
#include "stringtable.h"
#include "testaudio.h"
#include "transportbutton.h"
#include "transportrules.h"
#include "windowmessages.h"

// Lets GoogleTest print a QString in failure messages as quoted UTF-8 text instead of raw bytes;
// being in the global namespace, it is found for QString arguments.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace vx::play;
constexpr auto kStatusFastForwarding = vx::Status::FastForwarding;
constexpr auto kStatusFileCount = vx::Status::FileCount;
constexpr auto kStatusPlaying = vx::Status::Playing;
constexpr auto kStatusRewinding = vx::Status::Rewinding;
using Clock = std::chrono::steady_clock;

// Device factory handed to each CPlayCtrl: every engine in these tests opens the ALSA "null" PCM,
// which takes and discards samples, so playback timing runs without sound hardware.
std::unique_ptr<vx::PlaybackDevice> NullDevice() {
  return std::make_unique<vx::AlsaPlaybackDevice>(QStringLiteral("null"));
}

// Stands for the main window: keeps the status codes the transport reports.
class FrameStandIn : public QWidget {
 public:
  // Every status the transport emits, in arrival order; the tests read back() for the latest one
  // or scan from an index for new ones.
  std::vector<vx::Status> statuses;
};

class BarTest : public ::testing::Test {
 protected:
  // The order matters: the folder is set before anything reads the selection, and the bar is built
  // before the transport because the transport holds a reference to it.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    app_.selection.SetFolderPath(dir_.path());
    app_.selection.SetFolderKind(FolderKind::Other);
    auto* layout = new QVBoxLayout(&frame_);
    bar_ = new CDictationDialogBar(app_.audio, app_.timeAxis, engine_, &frame_);
    layout->addWidget(bar_);
    layout->addStretch();
    transport_ = std::make_unique<CPlaybackTransport>(app_.selection, app_.timeAxis, engine_, *bar_);
    // Statuses are captured through the transport's signal rather than by polling, so short-lived
    // states such as a scan status are not missed.
    QObject::connect(transport_.get(), &CPlaybackTransport::statusUpdate, &frame_,
                     [this](vx::Status code) { frame_.statuses.push_back(code); });
    // Makes frame_ the main window for the code under test for the fixture's lifetime; TearDown
    // clears it again so no later test sees a destroyed widget.
    vx::SetMainWindow(&frame_);
    frame_.resize(900, 100);
    frame_.show();
    // Waiting for exposure gives the slider its real width, which SliderX and the click points
    // depend on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_));
  }
  void TearDown() override {
    vx::SetMainWindow(nullptr);
  }

  // Makes `name` the current file (a PCM file of `seconds`) and loads it as
  // the file list does.
  void Load(const char* name, double seconds) {
    // Each call writes a new PCM file into the temporary folder; the same name can be reused
    // across calls, as the space-key test does per case.
    const auto path = std::filesystem::path(dir_.path().toStdString()) / name;
    ASSERT_TRUE(playtest::WritePcmSeconds(path, seconds));
    app_.selection.SetFileName(QLatin1String(name));
    const LibraryPlaybackHooks& hooks = transport_->ListHooks();
    // Goes through the same hooks the file list uses: close the device, read the new length, then
    // show it, so the bar's axis and zoom range are rebuilt as for a real selection.
    hooks.closeDevice();
    const uint32_t ms = hooks.loadLength(QString());
    // The text gets whole seconds only: a length of 60000 ms shows as 60 s.
    hooks.showLength(PlayTimeText(ms / 1000), ms);
    // Checks that the engine really loaded the file, e.g. 60 seconds gives a length of 60000 ms.
    ASSERT_EQ(engine_.state().length, static_cast<uint32_t>(seconds * 1000));
  }
  // The slider's x for `ms` on the current axis.
  int SliderX(uint32_t ms) {
    int left = 0;
    int span = 1;
    // Only the left edge of the thumb's travel is used here; span is filled in but not needed.
    bar_->PositionSlider()->TravelSpan(left, span);
    // The axis maps a time to an offset within the travel, so the sum is a pixel x inside the
    // slider widget, valid for the current zoom and page.
    return left + bar_->Axis().PositionToSlider(ms);
  }
  // Vertical middle of the slider, so presses land on the groove.
  QPoint SliderPoint(uint32_t ms) { return {SliderX(ms), bar_->PositionSlider()->height() / 2}; }

  // Declaration order is construction order: engine_ needs app_.selection, so app_ precedes it; in
  // reverse, transport_ is destroyed first, then frame_ (deleting bar_ as its child), then the
  // engine.
  QTemporaryDir dir_;
  AppState app_;
  CPlayCtrl engine_{app_.selection, &NullDevice};
  FrameStandIn frame_;
  // Owned by frame_ through the layout, so it is not deleted here.
  CDictationDialogBar* bar_ = nullptr;
  std::unique_ptr<CPlaybackTransport> transport_;
};

TEST_F(BarTest, ControlsCaptionsAndTips) {
  // Before any file is loaded both time displays show zero.
  EXPECT_EQ(bar_->PositionText()->text(), QStringLiteral("0H00M00S"));
  EXPECT_EQ(bar_->LengthText()->text(), QStringLiteral("0H00M00S"));
  const QPalette palette = bar_->PositionText()->palette();
  EXPECT_EQ(palette.color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(palette.color(QPalette::WindowText), QColor(0, 255, 0));
  for (const char* caption : {"再生位置", "録音時間", "音量"}) {
    bool found = false;
    // Each of the three captions must be the text of at least one QLabel anywhere inside the bar.
    for (QLabel* label : bar_->findChildren<QLabel*>()) found = found || label->text() == QString::fromUtf8(caption);
    EXPECT_TRUE(found) << caption;
  }
  struct Tip {
    QWidget* control;
    int string;
  };
  const Tip tips[] = {{bar_->Button(IDC_REW), vx::ids::IDS_TIP_REWIND},
                      {bar_->Button(IDC_STOP), vx::ids::IDS_TIP_STOP},
                      {bar_->Button(IDC_PLAY), vx::ids::IDS_TIP_PLAY},
                      {bar_->Button(IDC_FF), vx::ids::IDS_TIP_FAST_FORWARD},
                      {bar_->VolumeSlider(), vx::ids::IDS_TIP_VOLUME},
                      {bar_->PositionSlider(), vx::ids::IDS_TIP_TIME_AXIS},
                      {bar_->ZoomSlider(), vx::ids::IDS_TIP_ZOOM}};
  for (const Tip& tip : tips) {
    // Each control's tooltip must equal the string-table entry, compared as loaded text rather
    // than a literal.
    EXPECT_EQ(tip.control->toolTip(), vx::LoadString(tip.string));
  }
  // Each button shows its own image for each state, and the disabled image when disabled.
  CTransportButton* play = bar_->Button(IDC_PLAY);
  play->setEnabled(false);
  EXPECT_EQ(play->CurrentImage(), bar_->images.ButtonImage(IDC_PLAY, CBitButton256::State::Disabled));
  play->setEnabled(true);
  EXPECT_EQ(play->CurrentImage(), bar_->images.ButtonImage(IDC_PLAY, CBitButton256::State::Normal));
  // The pressed image must differ from the normal one, or a held button would give no visual
  // feedback.
  EXPECT_NE(bar_->images.ButtonImage(IDC_PLAY, CBitButton256::State::Normal),
            bar_->images.ButtonImage(IDC_PLAY, CBitButton256::State::Pressed));
}

TEST_F(BarTest, ButtonImagesFollowTheButtonFaceColour) {
  CBitButton256Dictation grey;
  // Two loads with different face colours; the pixel at (5, 5) is expected to be face, so it takes
  // exactly the colour passed in.
  grey.Load(QColor(192, 192, 192));
  CBitButton256Dictation warm;
  warm.Load(QColor(212, 200, 180));
  const QImage a = grey.Image(IDB_FF);
  const QImage b = warm.Image(IDB_FF);
  ASSERT_FALSE(a.isNull());
  // The face pixel moves by (+20, +8, -12); black glyph pixels clamp at 0 where they go below.
  EXPECT_EQ(QColor(a.pixel(5, 5)), QColor(192, 192, 192));
  EXPECT_EQ(QColor(b.pixel(5, 5)), QColor(212, 200, 180));
  QImage clear(1, 1, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  // A fully transparent pixel keeps alpha 0 even against a white face.
  EXPECT_EQ(qAlpha(CBitButton256::ShiftToFace(clear, QColor(255, 255, 255)).pixel(0, 0)), 0)
      << "transparent pixels stay transparent";
  QImage one(1, 1, QImage::Format_ARGB32);
  one.fill(QColor(250, 10, 100));
  // The expectation fits adding face minus (192, 192, 192) per channel and clamping: (250+20,
  // 10−12, 100+0) gives (255, 0, 100).
  EXPECT_EQ(QColor(CBitButton256::ShiftToFace(one, QColor(212, 180, 192)).pixel(0, 0)), QColor(255, 0, 100));
}

TEST_F(BarTest, HoldingFastForwardFromZeroStepsByTheGrowingStep) {
  Load("sixty.wav", 60);
  std::vector<uint32_t> positions;
  // Records the position at each fast-forward timer tick, so the list holds the steps taken after
  // the initial one made on the press.
  QObject::connect(&transport_->Timers(), &vx::TimerSet::timeout, [&](int id) {
    if (id == kFastForwardTimer) positions.push_back(engine_.state().position);
  });
  CTransportButton* ff = bar_->Button(IDC_FF);
  QTest::mousePress(ff, Qt::LeftButton);
  // The scan starts from the press itself, before any tick, which is why the position is already
  // 600 below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return transport_->scanMode == kForward; }, 2000)) << "transport_->scanMode";
  EXPECT_EQ(engine_.state().position, 600u) << "the first step on the press";
  EXPECT_EQ(frame_.statuses.back(), kStatusFastForwarding);
  ASSERT_TRUE(QTest::qWaitFor([&] { return positions.size() >= 4; }, 3000)) << "positions.size() >= 4";
  QTest::mouseRelease(ff, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return transport_->scanMode == 0; }, 2000)) << "transport_->scanMode";
  // The expected steps each grow by a factor of 1.2, rounded down: 600×1.2 = 720, 864×1.2 = 1036.8
  // gives 1036, 1036×1.2 = 1243.2 gives 1243.
  const std::vector<uint32_t> expected = {600 + 720, 600 + 720 + 864, 600 + 720 + 864 + 1036,
                                          600 + 720 + 864 + 1036 + 1243};
  // Only the first four ticks are compared; more may arrive before the release is processed.
  EXPECT_EQ(std::vector<uint32_t>(positions.begin(), positions.begin() + 4), expected);
  EXPECT_FALSE(transport_->Timers().IsActive(kFastForwardTimer));
  EXPECT_TRUE(engine_.state().stopped) << "it was idle: no resume";
  EXPECT_EQ(frame_.statuses.back(), kStatusFileCount);
  // After the scan the display shows the final position in whole seconds.
  EXPECT_EQ(bar_->PositionText()->text(), PlayTimeText(engine_.state().position / 1000));
}

// Space held on the focused REW or FF button scans as the mouse does: the
// scan starts on the press, its step grows while the key's auto-repeat comes
// in (which starts nothing new) and it ends on the release. Focus moving away
// while the key is down ends the scan too, as its release goes elsewhere.
TEST_F(BarTest, HoldingSpaceOnTheFocusedScanButtonScansLikeTheMouse) {
  const struct {
    int button;
    uint32_t from;
    int direction;
    int timer;
    vx::Status status;
  } cases[] = {{IDC_FF, 0, kForward, kFastForwardTimer, kStatusFastForwarding},
               {IDC_REW, 50'000, kBack, kRewindTimer, kStatusRewinding}};
  // The last argument marks the event as auto-repeat, the way a held key delivers repeated release
  // and press pairs.
  const auto sendRepeat = [](QWidget* to, QEvent::Type type) {
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(to, &event);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button);
    Load("sixty.wav", 60);
    engine_.SetPosition(c.from);
    bar_->ShowPosition(engine_.state().length, c.from);
    // Turns a distance scanned into the expected position: added for FF from 0, subtracted for REW
    // from 50000, e.g. 600 gives 49400 for REW.
    const auto at = [&c](uint32_t moved) { return c.direction == kForward ? c.from + moved : c.from - moved; };
    std::vector<uint32_t> positions;
    // The connection is kept so it can be dropped at the end of the iteration; its lambda captures
    // this iteration's positions and c by reference.
    const QMetaObject::Connection ticks = QObject::connect(&transport_->Timers(), &vx::TimerSet::timeout, [&](int id) {
      if (id == c.timer) positions.push_back(engine_.state().position);
    });
    CTransportButton* button = bar_->Button(c.button);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    QTest::keyPress(button, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transport_->scanMode == c.direction; }, 2000)) << "no scan on the press";
    EXPECT_EQ(engine_.state().position, at(600)) << "the first step on the press";
    EXPECT_EQ(frame_.statuses.back(), c.status);
    // holdActive and the button's down state show the bar itself is treating the key as a held
    // press.
    EXPECT_TRUE(bar_->holdActive);
    EXPECT_TRUE(button->isDown());
    // The key's auto-repeat, faster than the scan's ticks.
    QTimer repeat;
    // Every 30 ms a repeat release and press pair is sent, more often than the scan ticks, so any
    // restart on a repeat would reset the step to 600 and show in the positions.
    QObject::connect(&repeat, &QTimer::timeout, [&] {
      sendRepeat(button, QEvent::KeyRelease);
      sendRepeat(button, QEvent::KeyPress);
    });
    repeat.start(30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return positions.size() >= 4; }, 3000)) << positions.size() << " ticks";
    repeat.stop();
    // The repeat releases must not end the scan; only the final plain release does.
    EXPECT_EQ(transport_->scanMode, c.direction) << "still scanning while held";
    QTest::keyRelease(button, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transport_->scanMode == 0; }, 2000)) << "the release ends the scan";
    const std::vector<uint32_t> expected = {at(600 + 720), at(600 + 720 + 864), at(600 + 720 + 864 + 1036),
                                            at(600 + 720 + 864 + 1036 + 1243)};
    EXPECT_EQ(std::vector<uint32_t>(positions.begin(), positions.begin() + 4), expected)
        << "the step grows as it does for the mouse, never starting again at 600";
    EXPECT_FALSE(transport_->Timers().IsActive(c.timer));
    EXPECT_FALSE(bar_->holdActive);
    EXPECT_FALSE(button->isDown());
    // Neither case was playing before the press, so the scan leaves the engine stopped.
    EXPECT_TRUE(engine_.state().stopped) << "it was idle: no resume";
    EXPECT_EQ(frame_.statuses.back(), kStatusFileCount);

    // Held again, then the focus moves on: the scan ends.
    QTest::keyPress(button, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transport_->scanMode == c.direction; }, 2000));
    // Moving focus takes away the key's release, so the bar has to end the hold on focus loss.
    bar_->Button(IDC_STOP)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return transport_->scanMode == 0; }, 2000)) << "the focus went, the scan stays";
    EXPECT_FALSE(bar_->holdActive);
    EXPECT_FALSE(button->isDown());
    // Without this, the next iteration's ticks would call a lambda writing to this iteration's
    // destroyed locals.
    QObject::disconnect(ticks);
  }
}

TEST_F(BarTest, FastForwardIntoTheEndEndsTheScanAtTheNextTick) {
  Load("five.wav", 5);
  CTransportButton* ff = bar_->Button(IDC_FF);
  QTest::mousePress(ff, Qt::LeftButton);
  // 600, 1320, 2184, 3220, 4463, then 4463 + 1491 passes the end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine_.state().position == 5000 && transport_->scanMode == 0; }, 3000)) << "engine_.state().position == 5000 && transport_->scanMode == 0";
  EXPECT_TRUE(engine_.state().ended);
  // The scan stops on reaching the end even though the mouse is still down.
  EXPECT_FALSE(transport_->Timers().IsActive(kFastForwardTimer)) << "ended while the button is still held";
  EXPECT_EQ(frame_.statuses.back(), kStatusFileCount);
  QTest::mouseRelease(ff, Qt::LeftButton);
  // Lets the release be handled before checking the stopped state.
  QCoreApplication::processEvents();
  EXPECT_TRUE(engine_.state().stopped);
  // Pressing FF at the end starts nothing.
  frame_.statuses.clear();
  QTest::mousePress(ff, Qt::LeftButton);
  // A quarter second leaves room for a press step or a tick to run if the transport had started a
  // scan.
  QTest::qWait(250);
  EXPECT_EQ(transport_->scanMode, 0);
  EXPECT_TRUE(frame_.statuses.empty());
  QTest::mouseRelease(ff, Qt::LeftButton);
}

TEST_F(BarTest, RewindAtZeroStartsNothing) {
  Load("ten.wav", 10);
  // At position 0 there is nothing to rewind into, so no scan, no hold and no status are expected.
  QTest::mousePress(bar_->Button(IDC_REW), Qt::LeftButton);
  QTest::qWait(250);
  EXPECT_EQ(transport_->scanMode, 0);
  EXPECT_FALSE(bar_->holdActive);
  EXPECT_TRUE(frame_.statuses.empty());
  QTest::mouseRelease(bar_->Button(IDC_REW), Qt::LeftButton);
}

TEST_F(BarTest, ReleasingRewindWhilePlayingResumesAtTheNewPosition) {
  Load("sixty.wav", 60);
  engine_.SetPosition(40'000);
  QTest::mouseClick(bar_->Button(IDC_PLAY), Qt::LeftButton);
  ASSERT_FALSE(engine_.state().stopped);
  EXPECT_EQ(engine_.state().position, 1u) << "the play command's stored position";
  // Lets playback run for about 0.6 s so the engine is mid-file when the scan starts.
  QTest::qWait(600);
  CTransportButton* rew = bar_->Button(IDC_REW);
  QTest::mousePress(rew, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return transport_->scanMode == kBack; }, 2000)) << "transport_->scanMode";
  // Starting the scan stops playback and marks it to resume when the scan ends.
  EXPECT_TRUE(engine_.state().stopped);
  EXPECT_TRUE(engine_.state().resumeAfterScan);
  EXPECT_EQ(frame_.statuses.back(), kStatusRewinding);
  // A second of rewinding; from about 40600 ms the first few steps alone, 600+720+864 = 2184,
  // already bring it below 38000.
  QTest::qWait(1000);
  QTest::mouseRelease(rew, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return transport_->scanMode == 0; }, 2000)) << "transport_->scanMode";
  const uint32_t scannedTo = engine_.state().position;
  EXPECT_LT(scannedTo, 38'000u);
  EXPECT_GT(scannedTo, 0u);
  // Releasing resumes play from the scanned position, not from where playback had been.
  EXPECT_FALSE(engine_.state().stopped) << "playback resumed";
  EXPECT_FALSE(engine_.state().resumeAfterScan);
  EXPECT_EQ(frame_.statuses.back(), kStatusPlaying);
  QTest::qWait(300);
  const uint32_t live = engine_.GetPosition();
  EXPECT_GE(live, scannedTo);
  // After 300 ms of play the live position lies past the scan point but well under 600 ms beyond
  // it.
  EXPECT_LT(live, scannedTo + 600);
  QTest::mouseClick(bar_->Button(IDC_STOP), Qt::LeftButton);
  EXPECT_TRUE(engine_.state().stopped);
}

TEST_F(BarTest, ClickingTheSliderWhilePlayingPausesAndTheReleaseGoesOnThere) {
  Load("sixty.wav", 60);
  engine_.SetPosition(10'000);
  QTest::mouseClick(bar_->Button(IDC_PLAY), Qt::LeftButton);
  ASSERT_FALSE(engine_.state().stopped);
  CSliderCtrlEx* slider = bar_->PositionSlider();
  ASSERT_TRUE(slider->isEnabled());
  // The press jumps the thumb to 20 s and pauses playback for the drag, stopping the follow timer
  // so it does not pull the thumb back.
  QTest::mousePress(slider, Qt::LeftButton, {}, SliderPoint(20'000));
  EXPECT_TRUE(engine_.state().stopped) << "held: paused";
  EXPECT_TRUE(engine_.state().resumeAfterScan);
  EXPECT_TRUE(slider->pausedForDrag);
  EXPECT_FALSE(transport_->Timers().IsActive(kFollowTimer));
  QTest::mouseMove(slider, SliderPoint(23'000));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, SliderPoint(23'000));
  EXPECT_FALSE(engine_.state().stopped) << "released: playing again";
  // Milliseconds per slider unit at full scale; the tolerance allows a unit of rounding each way
  // plus about 100 ms of play after the release.
  const double step = 60'000.0 / bar_->Axis().sliderMax;
  EXPECT_NEAR(static_cast<double>(engine_.GetPosition()), 23'000.0, 2 * step + 100);
  // Following resumes with playback.
  EXPECT_TRUE(transport_->Timers().IsActive(kFollowTimer));

  // Released at the right end of the full-scale axis: ended at the end.
  QTest::mousePress(slider, Qt::LeftButton, {}, SliderPoint(30'000));
  // The far right of a full-scale axis is the end of the file, so the release ends play there
  // instead of resuming.
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
  EXPECT_TRUE(engine_.state().stopped);
  EXPECT_TRUE(engine_.state().ended);
  EXPECT_EQ(engine_.state().position, 60'000u);
  // 60000 ms shows as one minute.
  EXPECT_EQ(bar_->PositionText()->text(), QStringLiteral("0H01M00S"));
}

TEST_F(BarTest, TheWheelMovesThePositionOnlyWhileStopped) {
  Load("sixty.wav", 60);
  CSliderCtrlEx* slider = bar_->PositionSlider();
  const auto turn = [slider](int delta) {
    // The wheel event goes to the middle of the slider, with only a vertical angle delta and no
    // pixel delta.
    const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
    QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
  };
  engine_.SetPosition(30'000);
  bar_->ShowPosition(engine_.state().length, 30'000);
  const int before = slider->value();
  // A delta of −120 is one notch.
  turn(-120);
  EXPECT_NE(slider->value(), before);
  EXPECT_NE(engine_.state().position, 30'000u) << "stopped: the wheel moves the position";
  // The turn is applied at once while stopped, leaving nothing pending.
  EXPECT_FALSE(engine_.state().wheelPending);

  QTest::mouseClick(bar_->Button(IDC_PLAY), Qt::LeftButton);
  ASSERT_FALSE(engine_.state().stopped);
  const int playingAt = slider->value();
  turn(-120);
  // While playing the turn must not move the thumb, or it would fight the follow timer.
  EXPECT_EQ(slider->value(), playingAt) << "playing: the turn is dropped";
  EXPECT_FALSE(engine_.state().stopped);
  QTest::mouseClick(bar_->Button(IDC_STOP), Qt::LeftButton);
}

// The position slider on its own, with no engine anywhere: a press, a wheel
// turn and a step are only reported; the wheel moves nothing by itself.
TEST(PositionSlider, ReportsWhatTheUserDidAndMovesOnlyWhenTold) {
  QWidget window;
  auto* slider = new CSliderCtrlEx(&window);
  slider->setGeometry(0, 0, 300, 22);
  slider->setRange(0, 100);
  // Makes a press jump the thumb to the clicked value instead of paging toward it.
  slider->jumpOnClick = true;
  window.resize(300, 22);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  std::vector<int> drags;
  std::vector<int> turns;
  std::vector<std::pair<int, int>> scrolls;
  QObject::connect(slider, &CSliderCtrlEx::dragStarted, [&](int at) { drags.push_back(at); });
  QObject::connect(slider, &CSliderCtrlEx::wheelTurned, [&](int steps) { turns.push_back(steps); });
  QObject::connect(slider, &CSliderCtrlEx::scrolled, [&](int code, int at) { scrolls.emplace_back(code, at); });

  int left = 0;
  int span = 1;
  slider->TravelSpan(left, span);
  // A point two fifths along the thumb's travel, on the slider's vertical middle.
  const QPoint at(left + span * 2 / 5, 11);
  const int clicked = slider->ValueAtX(at.x());
  QTest::mousePress(slider, Qt::LeftButton, {}, at);
  EXPECT_EQ(drags, std::vector<int>{clicked}) << "the press reports where it put the thumb";
  EXPECT_TRUE(slider->dragging);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
  EXPECT_FALSE(slider->dragging);
  ASSERT_GE(scrolls.size(), 2u);
  // The release reports at least two scroll codes, the last being the end of the scroll at the
  // clicked value.
  EXPECT_EQ(scrolls.back(), std::make_pair(static_cast<int>(SB_ENDSCROLL), clicked));

  scrolls.clear();
  const QPointF middle(150, 11);
  QWheelEvent wheel(middle, slider->mapToGlobal(middle), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(slider, &wheel);
  // Two notches of −120 are reported as −2 times the system's wheel scroll lines: the sign is kept
  // and nothing is applied.
  EXPECT_EQ(turns, std::vector<int>{-2 * QApplication::wheelScrollLines()});
  EXPECT_EQ(slider->value(), clicked) << "the wheel alone moves nothing";
  EXPECT_TRUE(scrolls.empty());

  const struct {
    int steps;
    int value;
  } steps[] = {{5, clicked + 5}, {-3, clicked + 2}, {500, 100}, {-500, 0}};
  for (const auto& c : steps) {
    scrolls.clear();
    slider->StepBy(c.steps);
    EXPECT_EQ(slider->value(), c.value) << c.steps;
    // The thumb moves as a drag would move it, then the scroll ends there.
    EXPECT_EQ(scrolls, (std::vector<std::pair<int, int>>{
                           {SB_THUMBTRACK, c.value}, {SB_THUMBPOSITION, c.value}, {SB_ENDSCROLL, c.value}}))
        << c.steps;
  }
  scrolls.clear();
  slider->StepBy(0);
  // A zero step changes nothing and emits no scroll codes.
  EXPECT_TRUE(scrolls.empty()) << "no step, no report";
}

TEST_F(BarTest, ZoomSliderOffersTheScalesOfTheLengthAndNamesThemWhileMoving) {
  Load("short.wav", 45);
  // A 45-second file gives no zoom choice and uses a major interval of 10000 ms.
  EXPECT_FALSE(bar_->ZoomSlider()->isEnabled());
  EXPECT_EQ(bar_->Axis().majorInterval, 10'000u);
  Load("long.wav", 20 * 60);
  QSlider* zoom = bar_->ZoomSlider();
  EXPECT_TRUE(zoom->isEnabled());
  EXPECT_EQ(zoom->minimum(), 1);
  // A 20-minute file offers three scales, starting at full scale.
  EXPECT_EQ(zoom->maximum(), 3);
  EXPECT_EQ(zoom->value(), 1);
  zoom->setFocus();
  // End moves the zoom to its maximum, the one-minute scale; once the move is done the tooltip is
  // plain again.
  QTest::keyClick(zoom, Qt::Key_End);
  EXPECT_EQ(app_.timeAxis.timeAxisScale, kScaleOneMinute);
  EXPECT_EQ(bar_->ZoomTip(), vx::LoadString(vx::ids::IDS_TIP_ZOOM)) << "back to the plain tip after the move";
  // Stepping down one position gives the ten-minute scale.
  zoom->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(zoom->value(), 2);
  EXPECT_EQ(app_.timeAxis.timeAxisScale, kScaleTenMinutes);
  // While the thumb is dragged the tip names the scale.
  zoom->setSliderDown(true);
  // With the thumb held down the tip names the scale under the thumb while it moves.
  zoom->setSliderPosition(3);
  EXPECT_EQ(bar_->ZoomTip(), vx::LoadString(vx::ids::IDS_ZOOM_1MIN));
  zoom->setSliderPosition(1);
  EXPECT_EQ(bar_->ZoomTip(), vx::LoadString(vx::ids::IDS_ZOOM_FULL));
  zoom->setSliderDown(false);
  EXPECT_EQ(bar_->ZoomTip(), vx::LoadString(vx::ids::IDS_TIP_ZOOM));
  // The release applies the position it was left at, 1, which is full scale.
  EXPECT_EQ(app_.timeAxis.timeAxisScale, kScaleFull);
  // A new file returns to full scale.
  zoom->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(app_.timeAxis.timeAxisScale, kScaleOneMinute);
  Load("other.wav", 15 * 60);
  // Loading another file resets both the scale and the slider to full.
  EXPECT_EQ(app_.timeAxis.timeAxisScale, kScaleFull);
  EXPECT_EQ(zoom->value(), 1);
}

TEST_F(BarTest, ScreenshotOfTheLastWindowOfATwentyMinuteFile) {
  Load("twenty.wav", 20 * 60);
  QSlider* zoom = bar_->ZoomSlider();
  // One step up from full scale gives the ten-minute scale.
  zoom->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_EQ(app_.timeAxis.timeAxisScale, kScaleTenMinutes);
  CSliderCtrlEx* slider = bar_->PositionSlider();
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_End);  // right end: the end of the file
  EXPECT_EQ(engine_.state().position, 1'200'000u);
  // At ten-minute windows a 20-minute file has pages 0 and 1, and the end of the file lies on the
  // last one.
  EXPECT_EQ(app_.timeAxis.timeAxisPage, 1);
  EXPECT_EQ(app_.timeAxis.timeAxisLastPage, 1);
  EXPECT_EQ(slider->value(), bar_->Axis().sliderMax);
  EXPECT_EQ(bar_->PositionText()->text(), QStringLiteral("0H20M00S"));
  QCoreApplication::processEvents();
  const QImage shot = bar_->grab().toImage();
  // The image is written into the test output folder given by the build's macro.
  const QString path = QStringLiteral(VX_TEST_OUTPUT_DIR "/playbar_last_window.png");
  ASSERT_TRUE(shot.save(path));
  // The base line of the last window is dark red.
  const QImage axis = bar_->AxisArea()->grab().toImage();
  const int baseY = 22 + 2;
  // A pixel of the base line on the last page is expected in dark red.
  EXPECT_EQ(QColor(axis.pixel(bar_->Axis().AxisLeft() + 20, baseY)), QColor(128, 0, 0));
  // Page 0 of the same file has the plain dark line.
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_EQ(app_.timeAxis.timeAxisPage, 0);
  const QImage first = bar_->AxisArea()->grab().toImage();
  // Home returns to the start of the file, page 0, whose base line must not be that red.
  EXPECT_NE(QColor(first.pixel(bar_->Axis().AxisLeft() + 20, baseY)), QColor(128, 0, 0));
}

TEST_F(BarTest, PageTimerStepsThroughWindowsWhileTheThumbIsHeldAtAnEnd) {
  Load("thirty.wav", 30 * 60);  // exactly 30 min: full, ten minutes, one minute
  bar_->ZoomSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_EQ(app_.timeAxis.timeAxisScale, kScaleTenMinutes);
  CSliderCtrlEx* slider = bar_->PositionSlider();
  // Presses at 5 minutes, inside page 0, then drags the thumb to the right edge.
  QTest::mousePress(slider, Qt::LeftButton, {}, SliderPoint(300'000));
  QTest::mouseMove(slider, QPoint(slider->width() - 1, slider->height() / 2));
  // Holding the thumb at an end starts the page timer, which moves on to the next window.
  ASSERT_TRUE(QTest::qWaitFor([&] { return transport_->pageTimerRunning; }, 1000)) << "transport_->pageTimerRunning";
  ASSERT_TRUE(QTest::qWaitFor([&] { return app_.timeAxis.timeAxisPage == 1; }, 2000)) << "app_.timeAxis.timeAxisPage";
  // Page 1 at ten-minute windows ends at 20 minutes, 1200000 ms, where the position is placed.
  EXPECT_EQ(engine_.state().position, 1'200'000u) << "the next window up to its end";
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
  // The release stops the page timer, and its timer entry is no longer active.
  EXPECT_FALSE(transport_->pageTimerRunning);
  EXPECT_FALSE(transport_->Timers().IsActive(kPageTimer));
}

// The volume slider sets our own stream: its level for every position the
// user can reach, an unmute when the bar is set up, the Volume setting kept
// when the bar goes, and not one call that would reach the desktop's mixer.
TEST_F(BarTest, VolumeSliderSetsOurOwnStreamAndNeverTheDesktopMixer) {
  playtest::ClearDesktopMixerCalls();
  Load("ten.wav", 10);
  // A bar of its own over an engine whose stream starts muted.
  CPlayCtrl engine(app_.selection, &NullDevice);
  engine.OutputVolume().SetMuted(true);
  app_.audio.volumeSetting = 12;
  {
    // Scoped so the bar's destructor runs before the saved setting is checked below.
    CDictationDialogBar bar(app_.audio, app_.timeAxis, engine);
    QSlider* slider = bar.VolumeSlider();
    EXPECT_EQ(slider->value(), 12);
    EXPECT_FALSE(engine.OutputVolume().Muted()) << "set up: the stream is heard";
    // The expected levels fit 65535 × (16 − position) / 15, rounded down: position 12 gives 17476,
    // position 16 gives 0, so a higher slider position means a quieter stream.
    EXPECT_EQ(engine.OutputVolume().Level(), 17476) << "level 5 of the Volume setting";
    const struct {
      QAbstractSlider::SliderAction action;
      int position;
      uint16_t level;
    } moves[] = {{QAbstractSlider::SliderToMinimum, 1, 65535},
                 {QAbstractSlider::SliderPageStepAdd, 4, 52428},
                 {QAbstractSlider::SliderSingleStepAdd, 5, 48059},
                 {QAbstractSlider::SliderToMaximum, 16, 0},
                 {QAbstractSlider::SliderPageStepSub, 13, 13107}};
    for (const auto& move : moves) {
      slider->triggerAction(move.action);
      EXPECT_EQ(slider->value(), move.position);
      EXPECT_EQ(engine.OutputVolume().Level(), move.level) << "position " << move.position;
      // The output level carries the same 16-bit value in both halves, e.g. 13107 gives 13107 ×
      // 65536 + 13107.
      EXPECT_EQ(bar.volume.outputLevel, (uint32_t{move.level} << 16) | move.level);
    }
    // Playing and stopping leave the level as the slider set it.
    ASSERT_TRUE(engine.LoadCurrentLength());
    ASSERT_TRUE(engine.Play());
    engine.Stop();
    // The last slider move, position 13, is still in force after a play and a stop.
    EXPECT_EQ(engine.OutputVolume().Level(), 13107);
  }
  EXPECT_EQ(app_.audio.volumeSetting, 13) << "remembered when the bar goes";
  // No call may have gone to the desktop's mixer during the whole test.
  EXPECT_EQ(playtest::DesktopMixerCalls(), std::vector<std::string>{});
}

// Cue play through a real file list: 5.5 s of the first file, the short
// second file to its end, 5.5 s of the third, then a beep and the end.
TEST_F(BarTest, CuePlayThroughThreeFiles) {
  const struct {
    const char* name;
    double seconds;
  } files[] = {{"c1.wav", 10}, {"c2.wav", 3}, {"c3.wav", 8}};
  for (const auto& f : files) {
    // A 10 s, a 3 s and an 8 s file, so the second is shorter than the cue span and plays to its
    // end.
    ASSERT_TRUE(playtest::WriteVoiceFile(std::filesystem::path(dir_.path().toStdString()) / f.name, f.seconds));
  }
  CDictationDoc doc(app_.Library());
  app_.list.Load();
  auto* list = new CDictationListView(app_.Library(), doc, &frame_);
  frame_.layout()->addWidget(list);
  list->SetPlaybackHooks(&transport_->ListHooks());
  list->Initialize();
  list->Refresh();
  const int nameColumn = list->model()->PositionOf(COL_NAME);
  ASSERT_GE(nameColumn, 0);
  // The sort is tried up to twice, checked after each call; the assertions below then need c1.wav
  // first and c3.wav third.
  if (list->model()->CellText(0, nameColumn) != QLatin1String("c1.wav")) list->SortByColumn(nameColumn);
  if (list->model()->CellText(0, nameColumn) != QLatin1String("c1.wav")) list->SortByColumn(nameColumn);
  ASSERT_EQ(list->model()->CellText(0, nameColumn), QStringLiteral("c1.wav"));
  ASSERT_EQ(list->model()->CellText(2, nameColumn), QStringLiteral("c3.wav"));
  // Four callbacks, in order: the list's current row, the document's file count, selecting a row,
  // and focusing the list.
  transport_->SetList({[list] { return list->listControl()->currentIndex().row(); }, [&doc] { return doc.fileCount; },
                       [list](int row) { list->SelectRow(row); }, [list] { list->setFocus(); }});
  list->SelectRow(0);

  struct Event {
    QString file;
    int64_t atMs;
  };
  std::vector<Event> plays;
  int64_t beepAt = -1;
  const Clock::time_point start = Clock::now();
  const auto since = [&start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  // The beep marks the end of cue play; its time is taken from the same clock as the plays.
  transport_->SetBeep([&] { beepAt = since(); });
  size_t seen = 0;
  QTimer watch;
  // Polls every 5 ms for new statuses, recording each Playing status with the file selected at
  // that moment; seen keeps statuses from being counted twice.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (; seen < frame_.statuses.size(); ++seen) {
      if (frame_.statuses[seen] == kStatusPlaying) plays.push_back({app_.selection.fileName(), since()});
    }
  });
  watch.start(5);
  transport_->OnCuePlay();
  EXPECT_TRUE(engine_.state().cuePlay);
  // Allows up to 20 seconds for all three files; on failure the trace below lists what played and
  // when.
  const bool beeped = QTest::qWaitFor([&] { return beepAt >= 0; }, 20'000);
  std::string trace;
  for (const Event& e : plays) trace += e.file.toStdString() + "@" + std::to_string(e.atMs) + " ";
  ASSERT_TRUE(beeped) << "plays: " << trace << " cue " << engine_.state().cuePlay
                      << " stopped " << engine_.state().stopped << " file " << app_.selection.fileName().toStdString();
  watch.stop();
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[0].file, QStringLiteral("c1.wav"));
  EXPECT_EQ(plays[1].file, QStringLiteral("c2.wav"));
  EXPECT_EQ(plays[2].file, QStringLiteral("c3.wav"));
  // The first file plays for about 5.5 s before the second starts.
  EXPECT_NEAR(static_cast<double>(plays[1].atMs - plays[0].atMs), 5500.0, 300.0);
  const int64_t second = plays[2].atMs - plays[1].atMs;  // 3 s to its end, then the poll and 10 ms
  EXPECT_GE(second, 2900);
  EXPECT_LE(second, 3700);
  // The beep comes about 5.5 s into the third file, which is 8 s long, so it is cut off by the cue
  // span, not its end.
  EXPECT_NEAR(static_cast<double>(beepAt - plays[2].atMs), 5500.0, 300.0);
  EXPECT_FALSE(engine_.state().cuePlay);
  EXPECT_TRUE(engine_.state().stopped);
  // Cue play leaves the selection on the last file, with both its timers stopped.
  EXPECT_EQ(list->listControl()->currentIndex().row(), 2) << "stopped on the last file";
  EXPECT_FALSE(transport_->Timers().IsActive(kCueTimer));
  EXPECT_FALSE(transport_->Timers().IsActive(kFollowTimer));
  // The list was parented to frame_ but is deleted here, before doc goes out of scope at the end
  // of the test.
  delete list;
}

TEST_F(BarTest, CuePlayOnAnEmptyFolderOnlyStops) {
  // An empty list: no current row, no files, and any selection fails the test; the focus callback
  // is left empty.
  transport_->SetList({[] { return -1; }, [] { return 0; }, [](int) { FAIL() << "nothing to select"; }, {}});
  Load("ten.wav", 10);
  QTest::mouseClick(bar_->Button(IDC_PLAY), Qt::LeftButton);
  ASSERT_FALSE(engine_.state().stopped);
  // With nothing to cue, the call only stops the playing file and starts no cue timer.
  transport_->OnCuePlay();
  EXPECT_TRUE(engine_.state().stopped);
  EXPECT_FALSE(engine_.state().cuePlay);
  EXPECT_FALSE(transport_->Timers().IsActive(kCueTimer));
}

}  // namespace
