/*
 * Turns the bar's buttons, the menu commands, the position slider's scrolls and its own timers
 * into calls on the one playback engine, and keeps the bar's position display in step with it. The
 * constructor wires the engine's signals, the bar's callbacks, the slider and the speed box; every
 * timer tick then arrives at OnTimer, which runs cue play, the two scans, the end poll, the follow
 * of the bar and the paging of a zoomed axis. The state shared between handlers is scanMode (0, or
 * the direction of the running scan), scanStep, rewindOnResume, the page timer fields and the
 * engine's resumeAfterScan flag. Positions are kept per loaded path when a file is stopped or
 * left, and recalled through the list hooks once a file's length is known.
 */
#include "playbacktransport.h"

#include <QApplication>
#include <QSpinBox>
#include <algorithm>

#include "appstate.h"
#include "messagebox.h"
#include "playbackfile.h"
#include "stringids.h"
#include "stringtable.h"
#include "dictationdialogbar.h"
#include "playbackids.h"
#include "playctrl.h"
#include "playpositions.h"
#include "settings.h"
#include "settingskeys.h"
#include "sliderctrlex.h"
#include "speedsteps.h"
#include "transportrules.h"

using namespace vx::play;

// The timer set calls OnTimer for every id it fires; the default beep is the system one and tests
// can replace it.
CPlaybackTransport::CPlaybackTransport(CurrentSelection& selection, TimeAxisState& timeAxis, CPlayCtrl& engine,
                                       CDictationDialogBar& bar, QObject* parent)
    : QObject(parent),
      selection_(selection),
      timeAxis_(timeAxis),
      engine_(engine),
      bar_(bar),
      timers_([this](int id) { OnTimer(id); }),
      beep_([] { QApplication::beep(); }) {
  // The engine gets this same timer set, so any timer it starts there also ticks into OnTimer.
  engine_.SetTimers(&timers_);
  connect(&engine_, &CPlayCtrl::statusUpdate, this, &CPlaybackTransport::statusUpdate);
  connect(&engine_, &CPlayCtrl::playReachedEnd, this, &CPlaybackTransport::OnPlayReachedEnd);
  // STOP always stops; PLAY acts only while the engine is stopped. The second callback tells the
  // bar whether a scan is running.
  bar_.SetTransport(
      [this](int id) {
        if (id == IDC_STOP) OnStop();
        if (id == IDC_PLAY && engine_.state().stopped) OnPlay();
      },
      [this] { return scanMode != 0; });
  // A scan starts and ends from the event loop, after the press or release
  // that asked for it has been handled.
  connect(&bar_, &CDictationDialogBar::scanStart, this, &CPlaybackTransport::OnScanStart, Qt::QueuedConnection);
  connect(&bar_, &CDictationDialogBar::scanEnd, this, &CPlaybackTransport::OnScanEnd, Qt::QueuedConnection);
  connect(&bar_, &CDictationDialogBar::positionScroll, this, &CPlaybackTransport::OnPositionScroll);
  CSliderCtrlEx* slider = bar_.PositionSlider();
  connect(slider, &CSliderCtrlEx::dragStarted, this, &CPlaybackTransport::OnDragStarted);
  connect(slider, &CSliderCtrlEx::wheelTurned, this, &CPlaybackTransport::OnWheelTurned);
  MakeHooks();
  namespace s = vx::settings;
  // The stored speed goes to the engine before the speed box is filled from it.
  engine_.SetSpeed(vx::ReadUserInt(s::kPlaybackSection, s::kPlaybackSpeed, s::kDefaultPlaybackSpeed));
  if (QSpinBox* box = bar_.SpeedBox()) {
    // Blocked so that showing the stored value does not call setSpeed and write it back.
    const QSignalBlocker block(box);
    box->setValue(engine_.Speed());
    connect(box, &QSpinBox::valueChanged, this, [this](int percent) { setSpeed(percent); });
  }
  // Keeps the box in step when the speed changes elsewhere (the menu commands); the value check
  // and the blocker stop a loop back into setSpeed.
  connect(this, &CPlaybackTransport::speedChanged, this, [this](int percent) {
    if (QSpinBox* box = bar_.SpeedBox(); box != nullptr && box->value() != percent) {
      const QSignalBlocker block(box);
      box->setValue(percent);
    }
  });
}

// No timer may fire into a transport that is gone.
CPlaybackTransport::~CPlaybackTransport() { timers_.KillAll(); }

int CPlaybackTransport::speed() const { return engine_.Speed(); }

// Clamped first, so a value out of range or between steps is compared in its stored form; an
// unchanged speed is neither written nor announced.
void CPlaybackTransport::setSpeed(int percent) {
  percent = vx::play::ClampSpeed(percent);
  if (percent == engine_.Speed()) {
    return;
  }
  engine_.SetSpeed(percent);
  vx::WriteUserInt(vx::settings::kPlaybackSection, vx::settings::kPlaybackSpeed, percent);
  emit speedChanged(percent);
}

void CPlaybackTransport::OnSpeedSlower() { setSpeed(vx::play::StepSpeed(speed(), -1)); }

void CPlaybackTransport::OnSpeedFaster() { setSpeed(vx::play::StepSpeed(speed(), +1)); }

void CPlaybackTransport::OnSpeedNormal() { setSpeed(vx::play::kNormalSpeed); }

void CPlaybackTransport::RememberPosition() {
  // The position belongs to the file the engine loaded, not to what the
  // selection names now: the folder may have changed under a loaded file.
  const QString path = engine_.LoadedPath();
  if (path.isEmpty() || engine_.state().length == 0) {
    return;
  }
  // Playing with the device closed: only the engine's stopped position would be left, and it is
  // not this file's.
  if (!engine_.state().stopped && (engine_.Device() == nullptr || !engine_.Device()->IsOpen())) {
    return;  // the device let go of the file already: its position is gone
  }
  // Ended files keep 0, stopped ones the engine's stored position, playing ones the live position;
  // one at or past the length is kept as 0 (length 60000, at 60000 gives 0).
  const uint32_t at = engine_.state().ended ? 0 : engine_.state().stopped ? engine_.state().position : engine_.GetPosition();
  vx::positions::Remember(path, at >= engine_.state().length ? 0 : at);
}

void CPlaybackTransport::RecallPosition(uint32_t length) {
  // A newly loaded file never inherits the rewind of the last stop.
  rewindOnResume = false;
  if (engine_.state().cuePlay || length == 0 || selection_.fileName().isEmpty() ||
      IsRecorderFolder(selection_.folderKind())) {
    return;
  }
  const uint32_t at = vx::positions::Recall(engine_.LoadedPath());
  // 0 means nothing to restore; a position past the length (the file got shorter) is dropped.
  if (at == 0 || at >= length) {
    return;
  }
  engine_.SetPosition(at);
  engine_.SetEnded(false);
  bar_.ShowPosition(length, at);
}

void CPlaybackTransport::Report(vx::Status code) { emit statusUpdate(code); }

void CPlaybackTransport::ShowEngine() { bar_.ShowPosition(engine_.state().length, engine_.GetPosition()); }

void CPlaybackTransport::KillTimers() {
  timers_.KillAll();
  RememberPosition();
}

void CPlaybackTransport::OnStop() {
  timers_.Kill(kRewindTimer);
  timers_.Kill(kFastForwardTimer);
  timers_.Kill(kFollowTimer);
  engine_.SetResumeAfterScan(false);
  // A stop of playing audio (not of a scan) rewinds the next Play a little.
  rewindOnResume = !engine_.state().stopped && scanMode == 0;
  if (!engine_.state().stopped) {
    focusPlayButton = true;
  }
  // During a scan the place it reached is read first and set again after Stop.
  if (scanMode != 0) {
    const uint32_t p = engine_.GetPosition();
    engine_.Stop();
    engine_.SetPosition(p, false);
  } else {
    engine_.Stop();
  }
  scanMode = 0;
  timers_.Kill(kCueTimer);
  timers_.Kill(kEndPollTimer);
  engine_.SetCuePlay(false);
  ShowEngine();
  // Kept only when real playing was stopped, the same case that rewinds the next Play.
  if (rewindOnResume) {
    RememberPosition();
  }
}

void CPlaybackTransport::OnPlay() {
  // Play during a scan ends the scan and plays from its place, without the rewind.
  if (scanMode != 0) {
    OnStop();
    rewindOnResume = false;
  }
  if (engine_.state().ended) {
    bar_.ResetAxisPosition(0);
  }
  // Rewinds by the setting's seconds, clamped to 0 ... kMaxRewindOnResume: with 3 s, position
  // 10000 becomes 7000, position 2000 becomes 0 (the comparison keeps the unsigned value from
  // wrapping).
  if (rewindOnResume && engine_.state().stopped && !engine_.state().ended && !engine_.state().cuePlay) {
    namespace s = vx::settings;
    const int seconds = std::clamp(vx::ReadUserInt(s::kPlaybackSection, s::kRewindOnResume, s::kDefaultRewindOnResume),
                                   0, s::kMaxRewindOnResume);
    const uint32_t back = static_cast<uint32_t>(seconds) * 1000;
    engine_.SetPosition(engine_.state().position > back ? engine_.state().position - back : 0);
  }
  rewindOnResume = false;
  engine_.Play();
  // The end poll starts on each play; it stops itself once CheckEnd reports the end.
  timers_.Start(kEndPollTimer, kEndPollPeriodMs);
  // An engine still stopped after Play did not start.
  if (engine_.state().stopped) {
    // Cue play goes on to the next file by itself; a play the user asked for
    // says why nothing is heard.
    if (engine_.PlayFailed() && !engine_.state().cuePlay) {
      SayCannotPlay();
    }
    return;
  }
  bar_.FocusButton(IDC_STOP);
  timers_.Start(kFollowTimer, kFollowPeriodMs);
  // While playing the stored position is not used; 1 lets rewind start at once.
  engine_.SetPosition(1);
}

void CPlaybackTransport::SayCannotPlay() {
  // The file itself, or the sound output: the file is opened once more to tell.
  const QString path = engine_.CurrentPath();
  // A null Open means the file does not decode; the opened file is let go at once.
  const bool fileReads = vx::PlaybackFile::Open(std::filesystem::path(path.toStdString())) != nullptr;
  if (fileReads) {
    vx::ShowMessage(bar_.window(), vx::LoadString(vx::ids::IDS_NO_WAVE_OUTPUT), vx::MessageIcon::Error);
  } else {
    vx::ShowMessage(bar_.window(), vx::LoadString(vx::ids::IDS_CANNOT_PLAY_FILE), selection_.fileName(),
                    vx::MessageIcon::Error);
  }
}

bool CPlaybackTransport::UpdatePlay() {
  // Set by a stop of playing audio and used once, on the next enabling check.
  if (focusPlayButton) {
    focusPlayButton = false;
    bar_.FocusButton(IDC_PLAY);
  }
  return engine_.state().stopped;
}

void CPlaybackTransport::OnPlayCommand() {
  // The list takes the focus before and after, so it keeps it although OnPlay focuses the bar's
  // STOP button.
  if (list_.focus) list_.focus();
  OnPlay();
  if (list_.focus) list_.focus();
}

void CPlaybackTransport::OnStopCommand() {
  if (list_.focus) list_.focus();
  OnStop();
  if (list_.focus) list_.focus();
}

void CPlaybackTransport::OnPlayPause() {
  if (engine_.state().stopped) {
    OnPlayCommand();
  } else {
    OnStopCommand();
  }
}

void CPlaybackTransport::OnFastForwardCommand() {
  // Already at the end: no step forward.
  if (engine_.state().position == engine_.state().length) {
    return;
  }
  if (list_.focus) list_.focus();
  StepCommand(kForward);
  if (list_.focus) list_.focus();
}

void CPlaybackTransport::OnRewindCommand() {
  // Already at the start: no step back.
  if (engine_.state().position == 0) {
    return;
  }
  if (list_.focus) list_.focus();
  StepCommand(kBack);
  if (list_.focus) list_.focus();
}

void CPlaybackTransport::StepCommand(int direction) {
  // A command has no release to wait for: it is a scan of one step, which
  // ends at once (playing goes on from the new place). During a scan held
  // elsewhere it only starts that scan's steps afresh.
  if (scanMode != 0) {
    scanStep = kFirstScanStepMs;
    return;
  }
  OnScanStart(direction);
  OnScanEnd(direction);
}

void CPlaybackTransport::OnScanStart(int direction) {
  rewindOnResume = false;
  // A playing engine resumes when the scan ends.
  if (!engine_.state().stopped) {
    engine_.SetResumeAfterScan(true);
  }
  // Only the first scan start stops the engine; a start during a scan does not stop it again.
  if (scanMode == 0) {
    engine_.Stop();
  }
  scanStep = kFirstScanStepMs;
  // A repeated start in the same direction only resets the step; a new direction kills the other
  // scan timer, makes the first 600 ms step at once and ticks every 100 ms.
  if (scanMode != direction) {
    timers_.Kill(direction == kBack ? kFastForwardTimer : kRewindTimer);
    Report(direction == kBack ? vx::Status::Rewinding : vx::Status::FastForwarding);
    engine_.Step(direction, kFirstScanStepMs);
    ShowEngine();
    timers_.Start(direction == kBack ? kRewindTimer : kFastForwardTimer, kScanPeriodMs);
    scanMode = direction;
  }
}

void CPlaybackTransport::OnScanEnd(int direction) {
  // Only a real direction ends the scan timers, so OnScanEnd can be called for the resume part
  // alone.
  if (direction == kBack || direction == kForward) {
    ShowEngine();
    timers_.Kill(direction == kBack ? kRewindTimer : kFastForwardTimer);
    scanMode = 0;
  }
  // No resume while the user drags the slider: the release resumes instead.
  if (!engine_.state().resumeAfterScan || bar_.PositionSlider()->dragging) {
    Report(vx::Status::FileCount);
  } else {
    engine_.Play();
    engine_.SetResumeAfterScan(false);
  }
}

void CPlaybackTransport::OnTimer(int id) {
  // Advanced on each tick of any timer, not only the scan timers; a scan start resets it.
  scanStep = NextScanStep(scanStep);
  switch (id) {
    case kCueTimer: {
      timers_.Kill(kCueTimer);
      // A file under 5000 ms that has not ended is checked again after 1050 ms, so it plays to its
      // end.
      if (engine_.state().length < static_cast<uint32_t>(kCueShortFileMs) && !engine_.state().ended) {
        timers_.Start(kCueTimer, kCueShortFileRetryMs);  // a short file plays to its end first
        return;
      }
      if (!engine_.state().stopped) {
        engine_.Stop();
      }
      // Wraps to the first file: with 5 files and item 4 current, next is 5 and becomes 0.
      const int count = list_.fileCount ? list_.fileCount() : 0;
      int next = (list_.currentItem ? list_.currentItem() : 0) + 1;
      if (next >= count) {
        next = 0;
      }
      // Back at the file cue play began with: every file was played, so it beeps and cue play
      // ends.
      if (next == cueStartIndex) {
        if (beep_) beep_();
        engine_.SetCuePlay(false);
        engine_.SetResumeAfterScan(false);
        timers_.Kill(kFollowTimer);
        return;
      }
      // The list loads the selected file; the next file follows in 5500 ms.
      if (list_.selectOnly) list_.selectOnly(next);
      timers_.Start(kCueTimer, kCuePeriodMs);
      OnPlay();
      return;
    }
    case kRewindTimer:
      // A scan that reaches either bound ends there as if released.
      if (engine_.state().position == 0) {
        OnScanEnd(kBack);
      } else {
        engine_.Step(kBack, scanStep);
      }
      ShowEngine();
      return;
    case kFastForwardTimer:
      if (engine_.state().position == engine_.state().length) {
        OnScanEnd(kForward);
      } else {
        engine_.Step(kForward, scanStep);
      }
      ShowEngine();
      return;
    case kEndPollTimer:
      if (engine_.CheckEnd()) {
        timers_.Kill(kEndPollTimer);
        RememberPosition();  // played to its end: it starts from 0 next time
      }
      return;
    case kFollowTimer:
      // Following stops once the engine has ended; the bar shows the final place.
      if (engine_.state().ended) {
        bar_.FollowEngine(false);
        timers_.Kill(kFollowTimer);
      } else {
        bar_.FollowEngine(true);
      }
      return;
    case kPageTimer:
      // Restarted with a period taken from the tick count: ticks 1 and 2 wait 800 ms, 3 and 4 wait
      // 400, 5 and 6 wait 200, later ones 100.
      timers_.Kill(kPageTimer);
      timers_.Start(kPageTimer, PageTimerPeriod(pageTimerCount));
      bar_.PageStep();
      ++pageTimerCount;
      return;
    default:
      return;
  }
}

void CPlaybackTransport::OnCuePlay() {
  // A second cue play command turns it off and leaves the file playing.
  if (engine_.state().cuePlay) {
    engine_.SetCuePlay(false);
    timers_.Kill(kCueTimer);
    return;
  }
  OnStop();
  if (!list_.fileCount || list_.fileCount() == 0) {
    return;
  }
  // A current item of -1 (none) starts from file 0.
  cueStartIndex = list_.currentItem ? std::max(list_.currentItem(), 0) : 0;
  // Cue play is on before the list loads the file, so that the position the
  // stop just remembered is not recalled: each file plays from its start.
  engine_.SetCuePlay(true);
  if (list_.selectOnly) list_.selectOnly(cueStartIndex);
  engine_.SetPosition(0);
  bar_.ShowPosition(engine_.state().length, 0);
  timers_.Start(kCueTimer, kCuePeriodMs);
  // Marked ended so that OnPlay resets the axis to 0 and does not rewind.
  engine_.SetEnded(true);
  OnPlay();
}

void CPlaybackTransport::OnPositionScroll(int code, int position) {
  rewindOnResume = false;
  // Stopping the page timer also resets its tick count, so the next hold starts slow again.
  const auto stopPageTimer = [this] {
    if (pageTimerRunning) {
      timers_.Kill(kPageTimer);
      pageTimerCount = 1;
      pageTimerRunning = false;
    }
  };
  // On a zoomed axis, holding the thumb at either end of the slider pages the axis by the page
  // timer; a track anywhere else stops it and is not a move. Other codes stop it and go on below.
  if (timeAxis_.timeAxisScale != 1) {
    if (code == SB_THUMBTRACK) {
      CSliderCtrlEx* slider = bar_.PositionSlider();
      if (position == slider->minimum() || position == slider->maximum()) {
        if (!pageTimerRunning) {
          timers_.Start(kPageTimer, kFirstPageTimerMs);
        }
        pageTimerRunning = true;
      } else {
        stopPageTimer();
      }
      return;
    }
    stopPageTimer();
  }
  switch (code) {
    case SB_LINELEFT:
    case SB_LINERIGHT:
    case SB_LEFT:
    case SB_RIGHT:
      // Line, home and end steps pause a playing engine with resume asked, so the end of the
      // scroll plays again.
      if (!engine_.state().stopped) {
        timers_.Kill(kEndPollTimer);
        timers_.Kill(kFollowTimer);
        engine_.Stop();
        engine_.SetResumeAfterScan(true);
      }
      // SB_LEFT goes to 0 and SB_RIGHT to the length at once; line steps move only at
      // SB_ENDSCROLL.
      if (code == SB_LEFT) engine_.SetPosition(0, false);
      if (code == SB_RIGHT) engine_.SetPosition(engine_.state().length, false);
      return;
    case SB_ENDSCROLL: {
      pageTimerCount = 1;
      if (engine_.state().ended) {
        engine_.SetResumeAfterScan(false);
      }
      bar_.UpdatePositionDisplay();
      // The slider value is turned into milliseconds by the bar's axis, which knows the zoom.
      EndScrollAt(bar_.Axis().SliderToPosition(position));
      return;
    }
    default:
      return;
  }
}

void CPlaybackTransport::EndScrollAt(uint32_t ms) {
  engine_.SetPosition(ms, false);
  // A place before the end clears ended; the end itself marks ended and cancels the resume, since
  // nothing is left to play.
  if (ms < engine_.state().length) {
    engine_.SetEnded(false);
  } else {
    engine_.SetEnded(true);
    engine_.SetResumeAfterScan(false);
  }
  if (engine_.state().resumeAfterScan) {
    // During a scan only the follow timer starts; the scan's end resumes playing.
    if (scanMode == 0) {
      engine_.Play();
      engine_.SetResumeAfterScan(false);
    }
    timers_.Start(kFollowTimer, kFollowPeriodMs);
  }
}

void CPlaybackTransport::SeekTo(uint32_t ms) {
  // The position slider's steps: a line step stops a playing engine to
  // resume it after the move, the end of the scroll moves and resumes.
  OnPositionScroll(SB_LINELEFT, 0);
  pageTimerCount = 1;
  if (engine_.state().ended) {
    engine_.SetResumeAfterScan(false);
  }
  // Clamped to the length: with 90000 ms, a seek to 120000 lands at the end and marks the file
  // ended.
  EndScrollAt(std::min(ms, engine_.state().length));
  ShowEngine();
}

void CPlaybackTransport::OnPlayReachedEnd() {
  rewindOnResume = false;
  // The end is marked before OnStop, so OnStop sees a stop of playing audio; the rewind it then
  // sets is cleared again.
  engine_.SetPosition(engine_.state().length);
  engine_.SetEnded(true);
  engine_.SetWheelPending(true);
  engine_.SetResumeAfterScan(false);
  OnStop();
  rewindOnResume = false;
  engine_.SetPosition(0);
  // Ended makes RememberPosition keep 0, so the file starts over next time.
  RememberPosition();
}

void CPlaybackTransport::OnDragStarted(int position) {
  // The press puts the position where it is; playing stops until the release.
  OnPositionScroll(SB_ENDSCROLL, position);
  if (!engine_.state().stopped) {
    timers_.Kill(kEndPollTimer);
    timers_.Kill(kFollowTimer);
    engine_.Stop();
    engine_.SetResumeAfterScan(true);
    // The slider is told the pause came from the drag.
    bar_.PositionSlider()->pausedForDrag = true;
  }
}

void CPlaybackTransport::OnWheelTurned(int steps) {
  engine_.SetWheelPending(true);
  if (engine_.state().stopped) {
    // The slider moves with the wheel and reports it like any other move.
    bar_.PositionSlider()->StepBy(steps);
    return;
  }
  // Playing: the turn is dropped, and the next scroll the bar sees is ignored once.
  engine_.GetPosition();
  // The bar ignores its next scroll report once, since the dropped turn still moves the slider.
  bar_.ShowDroppedWheel();
}

void CPlaybackTransport::MakeHooks() {
  // Each hook captures this transport, the engine and the bar by reference.
  hooks_.isStopped = [this] { return engine_.state().stopped; };
  hooks_.isCuePlay = [this] { return engine_.state().cuePlay; };
  hooks_.stopCuePlay = [this] {
    engine_.SetCuePlay(false);
    timers_.Kill(kCueTimer);
  };
  hooks_.stop = [this] {
    RememberPosition();
    engine_.Stop();
  };
  hooks_.closeDevice = [this] {
    if (engine_.state().stopped) {
      RememberPosition();  // the file being left (stopped: its position is kept)
    }
    engine_.ReleaseLoadedFile();  // its position is kept now, or was by the stop before
    rewindOnResume = false;
    engine_.SetPosition(0, true);
    bar_.ResetAxisPosition(0);
  };
  hooks_.resetPlayBar = [this] { bar_.ResetDisplays(); };
  hooks_.updatePlayBar = [this] { bar_.RedrawAxis(); };
  // The path is not used: the length is that of the engine's current file.
  hooks_.loadLength = [this](const QString&) {
    engine_.LoadCurrentLength();
    return engine_.GetLength();
  };
  // Also sets the engine's length; showLength below sets the length text instead. Both enable the
  // slider only for a length above 0 and restore the remembered place.
  hooks_.setLength = [this](uint32_t ms) {
    engine_.SetLength(ms);
    bar_.LoadFile(ms);
    bar_.EnablePositionSlider(ms != 0);
    RecallPosition(ms);
  };
  hooks_.showLength = [this](const QString& text, uint32_t ms) {
    bar_.SetLengthText(text);
    bar_.LoadFile(ms);
    bar_.EnablePositionSlider(ms != 0);
    RecallPosition(ms);
  };
  hooks_.play = [this] { engine_.Play(); };
}
