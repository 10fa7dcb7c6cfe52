#include "playbacktransport.h"

#include <QApplication>
#include <QSpinBox>
#include <algorithm>

#include "appstate.h"
#include "dictationdialogbar.h"
#include "playbackids.h"
#include "playctrl.h"
#include "playpositions.h"
#include "settings.h"
#include "settingskeys.h"
#include "sliderctrlex.h"
#include "speedsteps.h"
#include "transportrules.h"
#include "windowmessages.h"

using namespace vx::play;

CPlaybackTransport::CPlaybackTransport(AppState& app, CPlayCtrl& engine, CDictationDialogBar& bar, QObject* frame,
                                       QObject* parent)
    : QObject(parent),
      app_(app),
      engine_(engine),
      bar_(bar),
      frame_(frame),
      timers_([this](int id) { OnTimer(id); }),
      beep_([] { QApplication::beep(); }) {
  engine_.SetFrame(frame, &timers_);
  bar_.SetFrame(
      frame, &timers_,
      [this](int id) {
        if (id == IDC_STOP) OnStop();
        if (id == IDC_PLAY && engine_.stopped) OnPlay();
      },
      [this] { return scanMode != 0; });
  MakeHooks();
  namespace s = vx::settings;
  engine_.SetSpeed(vx::ReadUserInt(s::kPlaybackSection, s::kPlaybackSpeed, s::kDefaultPlaybackSpeed));
  if (QSpinBox* box = bar_.SpeedBox()) {
    const QSignalBlocker block(box);
    box->setValue(engine_.Speed());
    connect(box, &QSpinBox::valueChanged, this, [this](int percent) { setSpeed(percent); });
  }
  connect(this, &CPlaybackTransport::speedChanged, this, [this](int percent) {
    if (QSpinBox* box = bar_.SpeedBox(); box != nullptr && box->value() != percent) {
      const QSignalBlocker block(box);
      box->setValue(percent);
    }
  });
}

CPlaybackTransport::~CPlaybackTransport() { timers_.KillAll(); }

int CPlaybackTransport::speed() const { return engine_.Speed(); }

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
  if (app_.currentFileName.isEmpty() || app_.currentFolderPath.isEmpty() || engine_.length == 0 ||
      app_.currentFolderKind == FolderKind::None || IsRecorderFolder(app_.currentFolderKind)) {
    return;
  }
  if (!engine_.stopped && (engine_.Device() == nullptr || !engine_.Device()->IsOpen())) {
    return;  // the device let go of the file already: its position is gone
  }
  const uint32_t at = engine_.ended ? 0 : engine_.stopped ? engine_.position : engine_.GetPosition();
  vx::positions::Remember(engine_.CurrentPath(), at >= engine_.length ? 0 : at);
}

void CPlaybackTransport::RecallPosition(uint32_t length) {
  rewindOnResume = false;
  if (engine_.cuePlay || length == 0 || app_.currentFileName.isEmpty() ||
      IsRecorderFolder(app_.currentFolderKind)) {
    return;
  }
  const uint32_t at = vx::positions::Recall(engine_.CurrentPath());
  if (at == 0 || at >= length) {
    return;
  }
  engine_.position = at;
  engine_.ended = false;
  bar_.ShowPosition(length, at);
}

void CPlaybackTransport::Report(int code) { vx::SendWindowMessage(frame_, WM_USER_STATUS_UPDATE, 0, code); }

void CPlaybackTransport::ShowEngine() { bar_.ShowPosition(engine_.length, engine_.GetPosition()); }

void CPlaybackTransport::KillTimers() {
  timers_.KillAll();
  RememberPosition();
}

void CPlaybackTransport::OnStop() {
  timers_.Kill(kRewindTimer);
  timers_.Kill(kFastForwardTimer);
  timers_.Kill(kFollowTimer);
  engine_.resumeAfterScan = false;
  // A stop of playing audio (not of a scan) rewinds the next Play a little.
  rewindOnResume = !engine_.stopped && scanMode == 0;
  if (!engine_.stopped) {
    focusPlayButton = true;
  }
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
  engine_.cuePlay = false;
  ShowEngine();
  if (rewindOnResume) {
    RememberPosition();
  }
}

void CPlaybackTransport::OnPlay() {
  if (scanMode != 0) {
    OnStop();
    rewindOnResume = false;
  }
  if (engine_.ended) {
    bar_.ResetAxisPosition(0);
  }
  if (rewindOnResume && engine_.stopped && !engine_.ended && !engine_.cuePlay) {
    namespace s = vx::settings;
    const int seconds = std::clamp(vx::ReadUserInt(s::kPlaybackSection, s::kRewindOnResume, s::kDefaultRewindOnResume),
                                   0, s::kMaxRewindOnResume);
    const uint32_t back = static_cast<uint32_t>(seconds) * 1000;
    engine_.position = engine_.position > back ? engine_.position - back : 0;
  }
  rewindOnResume = false;
  engine_.Play();
  timers_.Start(kEndPollTimer, kEndPollPeriodMs);
  if (engine_.stopped) {
    return;
  }
  bar_.FocusButton(IDC_STOP);
  timers_.Start(kFollowTimer, kFollowPeriodMs);
  // While playing the stored position is not used; 1 lets rewind start at once.
  engine_.position = 1;
}

bool CPlaybackTransport::UpdatePlay() {
  if (focusPlayButton) {
    focusPlayButton = false;
    bar_.FocusButton(IDC_PLAY);
  }
  return engine_.stopped;
}

void CPlaybackTransport::OnPlayCommand() {
  if (list_.focus) list_.focus();
  OnPlay();
  if (list_.focus) list_.focus();
}

void CPlaybackTransport::OnStopCommand() {
  if (list_.focus) list_.focus();
  OnStop();
  if (list_.focus) list_.focus();
}

void CPlaybackTransport::OnFastForwardCommand() {
  if (engine_.position == engine_.length) {
    return;
  }
  if (list_.focus) list_.focus();
  OnScanStart(kForward);
  if (list_.focus) list_.focus();
}

void CPlaybackTransport::OnRewindCommand() {
  if (engine_.position == 0) {
    return;
  }
  if (list_.focus) list_.focus();
  OnScanStart(kBack);
  if (list_.focus) list_.focus();
}

void CPlaybackTransport::OnScanStart(int direction) {
  rewindOnResume = false;
  if (!engine_.stopped) {
    engine_.resumeAfterScan = true;
  }
  if (scanMode == 0) {
    engine_.Stop();
  }
  scanStep = kFirstScanStepMs;
  if (scanMode != direction) {
    timers_.Kill(direction == kBack ? kFastForwardTimer : kRewindTimer);
    Report(direction);
    engine_.Step(direction, kFirstScanStepMs);
    ShowEngine();
    timers_.Start(direction == kBack ? kRewindTimer : kFastForwardTimer, kScanPeriodMs);
    scanMode = direction;
  }
}

void CPlaybackTransport::OnScanEnd(int direction) {
  if (direction == kBack || direction == kForward) {
    ShowEngine();
    timers_.Kill(direction == kBack ? kRewindTimer : kFastForwardTimer);
    scanMode = 0;
  }
  if (!engine_.resumeAfterScan || bar_.PositionSlider()->dragging) {
    Report(vx::kStatusFileCount);
  } else {
    engine_.Play();
    engine_.resumeAfterScan = false;
  }
}

void CPlaybackTransport::OnTimer(int id) {
  scanStep = NextScanStep(scanStep);
  switch (id) {
    case kCueTimer: {
      timers_.Kill(kCueTimer);
      if (engine_.length < static_cast<uint32_t>(kCueShortFileMs) && !engine_.ended) {
        timers_.Start(kCueTimer, kCueShortFileRetryMs);  // a short file plays to its end first
        return;
      }
      if (!engine_.stopped) {
        engine_.Stop();
      }
      const int count = list_.fileCount ? list_.fileCount() : 0;
      int next = (list_.currentItem ? list_.currentItem() : 0) + 1;
      if (next >= count) {
        next = 0;
      }
      if (next == cueStartIndex) {
        if (beep_) beep_();
        engine_.cuePlay = false;
        engine_.resumeAfterScan = false;
        timers_.Kill(kFollowTimer);
        return;
      }
      if (list_.selectOnly) list_.selectOnly(next);
      timers_.Start(kCueTimer, kCuePeriodMs);
      OnPlay();
      return;
    }
    case kRewindTimer:
      if (engine_.position == 0) {
        OnScanEnd(kBack);
      } else {
        engine_.Step(kBack, scanStep);
      }
      ShowEngine();
      return;
    case kFastForwardTimer:
      if (engine_.position == engine_.length) {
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
      if (engine_.ended) {
        bar_.FollowEngine(false);
        timers_.Kill(kFollowTimer);
      } else {
        bar_.FollowEngine(true);
      }
      return;
    case kPageTimer:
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
  if (engine_.cuePlay) {
    engine_.cuePlay = false;
    timers_.Kill(kCueTimer);
    return;
  }
  OnStop();
  if (!list_.fileCount || list_.fileCount() == 0) {
    return;
  }
  cueStartIndex = list_.currentItem ? std::max(list_.currentItem(), 0) : 0;
  if (list_.selectOnly) list_.selectOnly(cueStartIndex);
  engine_.cuePlay = true;
  timers_.Start(kCueTimer, kCuePeriodMs);
  engine_.ended = true;
  OnPlay();
}

void CPlaybackTransport::OnPositionScroll(int code, int position) {
  rewindOnResume = false;
  const auto stopPageTimer = [this] {
    if (pageTimerRunning) {
      timers_.Kill(kPageTimer);
      pageTimerCount = 1;
      pageTimerRunning = false;
    }
  };
  if (app_.timeAxisScale != 1) {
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
      if (!engine_.stopped) {
        timers_.Kill(kEndPollTimer);
        timers_.Kill(kFollowTimer);
        engine_.Stop();
        engine_.resumeAfterScan = true;
      }
      if (code == SB_LEFT) engine_.SetPosition(0, false);
      if (code == SB_RIGHT) engine_.SetPosition(engine_.length, false);
      return;
    case SB_ENDSCROLL: {
      pageTimerCount = 1;
      if (engine_.ended) {
        engine_.resumeAfterScan = false;
      }
      bar_.UpdatePositionDisplay();
      EndScrollAt(bar_.Axis().SliderToPosition(position));
      return;
    }
    default:
      return;
  }
}

void CPlaybackTransport::EndScrollAt(uint32_t ms) {
  engine_.SetPosition(ms, false);
  if (ms < engine_.length) {
    engine_.ended = false;
  } else {
    engine_.ended = true;
    engine_.resumeAfterScan = false;
  }
  if (engine_.resumeAfterScan) {
    if (scanMode == 0) {
      engine_.Play();
      engine_.resumeAfterScan = false;
    }
    timers_.Start(kFollowTimer, kFollowPeriodMs);
  }
}

void CPlaybackTransport::SeekTo(uint32_t ms) {
  // The position slider's steps: a line step stops a playing engine to
  // resume it after the move, the end of the scroll moves and resumes.
  OnPositionScroll(SB_LINELEFT, 0);
  pageTimerCount = 1;
  if (engine_.ended) {
    engine_.resumeAfterScan = false;
  }
  EndScrollAt(std::min(ms, engine_.length));
  ShowEngine();
}

void CPlaybackTransport::OnPlayReachedEnd() {
  rewindOnResume = false;
  engine_.position = engine_.length;
  engine_.ended = true;
  engine_.wheelPending = true;
  engine_.resumeAfterScan = false;
  OnStop();
  rewindOnResume = false;
  engine_.position = 0;
  RememberPosition();
}

bool CPlaybackTransport::HandleMessage(QEvent* event) {
  const auto* message = dynamic_cast<vx::WindowMessageEvent*>(event);
  if (message == nullptr) {
    return false;
  }
  switch (message->message()) {
    case WM_USER_SCAN_START:
      OnScanStart(static_cast<int>(message->lParam()));
      return true;
    case WM_USER_SCAN_END:
      OnScanEnd(static_cast<int>(message->lParam()));
      return true;
    case WM_USER_POSITION_SCROLL:
      OnPositionScroll(static_cast<int>(message->wParam()), static_cast<int>(message->lParam()));
      return true;
    case WM_USER_PLAY_REACHED_END:
      OnPlayReachedEnd();
      return true;
    default:
      return false;
  }
}

void CPlaybackTransport::MakeHooks() {
  hooks_.isStopped = [this] { return engine_.stopped; };
  hooks_.isCuePlay = [this] { return engine_.cuePlay; };
  hooks_.stopCuePlay = [this] {
    engine_.cuePlay = false;
    timers_.Kill(kCueTimer);
  };
  hooks_.stop = [this] {
    RememberPosition();
    engine_.Stop();
  };
  hooks_.closeDevice = [this] {
    if (engine_.stopped) {
      RememberPosition();  // the file being left (stopped: its position is kept)
    }
    rewindOnResume = false;
    engine_.SetPosition(0, true);
    bar_.ResetAxisPosition(0);
  };
  hooks_.resetPlayBar = [this] { bar_.ResetDisplays(); };
  hooks_.updatePlayBar = [this] { bar_.RedrawAxis(); };
  hooks_.loadLength = [this](const QString&) {
    engine_.LoadCurrentLength();
    return engine_.GetLength();
  };
  hooks_.setLength = [this](uint32_t ms) {
    engine_.length = ms;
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
