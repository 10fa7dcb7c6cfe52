#include "remotecontrol.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "commandids.h"
#include "dictationdialogbar.h"
#include "dictationdoc.h"
#include "mainframe.h"
#include "mediaplayerservice.h"
#include "messagebox.h"
#include "playbackdevice.h"
#include "playbackids.h"
#include "playbacktransport.h"
#include "playctrl.h"
#include "settings.h"
#include "settingskeys.h"
#include "streamvolume.h"
#include "stringids.h"
#include "stringtable.h"

namespace vx::app {

namespace {

CRemoteControl* g_instance = nullptr;

}  // namespace

CRemoteControl::CRemoteControl(CMainFrame& frame) : QObject(&frame), frame_(frame) {
  setObjectName(QLatin1String(kObjectName));
  g_instance = this;

  pedal_ = new vx::FootPedal(this);
  connect(pedal_, &vx::FootPedal::pressed, this, &CRemoteControl::OnPedalPressed);
  connect(pedal_, &vx::FootPedal::released, this, &CRemoteControl::OnPedalReleased);
  connect(pedal_, &vx::FootPedal::deviceFailed, this, &CRemoteControl::OnDeviceFailed);

  vx::PlayerHooks hooks;
  hooks.state = [this] {
    vx::PlayerState state;
    CPlayCtrl* engine = frame_.Player();
    QString path;
    if (engine == nullptr || !frame_.GetCurrentFilePath(path)) {
      return state;
    }
    state.path = path;
    state.lengthUs = static_cast<qint64>(engine->state().length) * 1000;
    const uint32_t position = engine->PeekPosition();
    state.positionUs = static_cast<qint64>(position) * 1000;
    // A stopped engine keeps its position: that is a pause unless it stands
    // at the start.
    state.status = !engine->state().stopped ? vx::PlayerStatus::Playing
                   : position > 0   ? vx::PlayerStatus::Paused
                                    : vx::PlayerStatus::Stopped;
    return state;
  };
  hooks.play = [this] {
    if (CPlayCtrl* engine = frame_.Player(); engine != nullptr && engine->state().stopped) {
      frame_.Commands().Execute(vx::cmd::ID_BAR_PLAY);
    }
  };
  hooks.pause = [this] {
    if (CPlayCtrl* engine = frame_.Player(); engine != nullptr && !engine->state().stopped) {
      frame_.Commands().Execute(vx::cmd::ID_BAR_STOP);
    }
  };
  hooks.stop = [this] {
    frame_.Commands().Execute(vx::cmd::ID_BAR_STOP);
    if (CPlaybackTransport* transport = frame_.Transport()) transport->SeekTo(0);
  };
  hooks.setPosition = [this](qint64 us) {
    if (CPlaybackTransport* transport = frame_.Transport()) {
      transport->SeekTo(static_cast<uint32_t>(std::clamp<qint64>(us / 1000, 0, UINT32_MAX)));
    }
  };
  hooks.raise = [this] {
    frame_.showNormal();
    frame_.raise();
    frame_.activateWindow();
  };
  hooks.quit = [this] { frame_.close(); };
  hooks.volume = [this] {
    CPlayCtrl* engine = frame_.Player();
    return engine != nullptr ? engine->OutputVolume().Level() / 65535.0 : 1.0;
  };
  player_ = new vx::MediaPlayerService(std::move(hooks), this);

  // Playback reports its changes as status updates, and so do the views and
  // the jobs (through the frame); a new current file changes the document's
  // title.
  if (CPlaybackTransport* transport = frame_.Transport()) {
    connect(transport, &CPlaybackTransport::statusUpdate, this, [this] { RefreshSoon(); });
  }
  connect(&frame_, &CMainFrame::statusUpdate, this, [this] { RefreshSoon(); });
  if (CDictationDoc* document = frame_.Document()) {
    connect(document, &CDictationDoc::titleChanged, player_, &vx::MediaPlayerService::Refresh);
  }
}

CRemoteControl::~CRemoteControl() {
  // The frame may be half taken down here: its filter list forgets us by itself.
  if (g_instance == this) g_instance = nullptr;
}

CRemoteControl* CRemoteControl::Instance() { return g_instance; }

void CRemoteControl::Start(const QString& inputDir) {
  pedal_->SetChoice(vx::ReadUserString(vx::settings::kFootPedalSection, vx::settings::kFootPedalDevice, {}));
  pedal_->Start(inputDir);
  // The player's Rate is the transport's playing speed (percent / 100).
  if (CPlaybackTransport* transport = frame_.Transport()) {
    SetRateHooks([transport] { return transport->speed() / 100.0; },
                 [transport](double rate) { transport->setSpeed(static_cast<int>(std::lround(rate * 100.0))); });
    connect(transport, &CPlaybackTransport::speedChanged, player_, &vx::MediaPlayerService::Refresh);
  }
  player_->Register();
}

void CRemoteControl::SetPedalChoice(const QString& choice) { pedal_->SetChoice(choice); }

void CRemoteControl::SetRateHooks(std::function<double()> rate, std::function<void(double)> setRate) {
  player_->SetRateHooks(std::move(rate), std::move(setRate));
}

int CRemoteControl::ScanButtonOf(vx::Pedal pedal) {
  return pedal == vx::Pedal::Left ? vx::play::IDC_REW : vx::play::IDC_FF;
}

void CRemoteControl::OnPedalPressed(vx::Pedal pedal) {
  CPlayCtrl* engine = frame_.Player();
  CDictationDialogBar* bar = frame_.PlayControlBar();
  if (engine == nullptr || bar == nullptr) {
    return;
  }
  if (pedal == vx::Pedal::Middle) {
    // The bar's PLAY: only while stopped (its enabling says so too).
    if (engine->state().stopped) frame_.Commands().Execute(vx::cmd::ID_BAR_PLAY);
    return;
  }
  // The bar's REW or FF held down. A hold already running (the mouse on a
  // button, the other pedal) keeps it; this pedal then does nothing.
  const int button = ScanButtonOf(pedal);
  const bool wasHeld = bar->holdActive;
  bar->ScanButtonPressed(button);
  if (!wasHeld && bar->holdActive) {
    heldScan_ = button;
  }
}

void CRemoteControl::OnPedalReleased(vx::Pedal pedal) {
  CPlayCtrl* engine = frame_.Player();
  CDictationDialogBar* bar = frame_.PlayControlBar();
  if (engine == nullptr || bar == nullptr) {
    return;
  }
  if (pedal == vx::Pedal::Middle) {
    // The bar's STOP, which keeps the position: the next play goes on there.
    if (!engine->state().stopped) frame_.Commands().Execute(vx::cmd::ID_BAR_STOP);
    return;
  }
  // Only the pedal whose press started the hold ends it.
  const int button = ScanButtonOf(pedal);
  if (heldScan_ != button) {
    return;
  }
  heldScan_ = 0;
  if (bar->holdActive) {
    bar->ScanButtonReleased(button);
  }
}

void CRemoteControl::OnDeviceFailed(const QString& path, const QString& name, bool permission,
                                    const QString& reason) {
  const QString shownName = name.isEmpty() ? path : name;
  const QString text =
      permission ? vx::FormatMessage(vx::LoadString(vx::ids::IDS_PEDAL_NO_PERMISSION), {shownName, path})
                 : vx::FormatMessage(vx::LoadString(vx::ids::IDS_PEDAL_OPEN_FAILED), {shownName, reason});
  // Shown from the event loop, not from inside the device scan.
  QTimer::singleShot(0, this, [this, text] {
    vx::ShowMessage(&frame_, text, vx::MessageIcon::Warning);
  });
}

void CRemoteControl::RefreshSoon() {
  // The engine has changed its state by now or does so before the event
  // loop turns: look then.
  QTimer::singleShot(0, player_, &vx::MediaPlayerService::Refresh);
}

CRemoteControl* StartRemoteControl(CMainFrame& frame) {
  if (auto* existing = frame.findChild<CRemoteControl*>(QLatin1String(CRemoteControl::kObjectName),
                                                        Qt::FindDirectChildrenOnly)) {
    return existing;
  }
  auto* control = new CRemoteControl(frame);
  control->Start();
  return control;
}

}  // namespace vx::app
