#include "playctrl.h"

#include <algorithm>

#include "alsaplaybackdevice.h"
#include "appstate.h"
#include "playbackids.h"
#include "settings.h"
#include "speedsteps.h"
#include "timers.h"
#include "waveprobe.h"
#include "windowmessages.h"

std::unique_ptr<vx::PlaybackDevice> CPlayCtrl::MakeDefaultDevice() {
  return std::make_unique<vx::AlsaPlaybackDevice>(vx::AudioDeviceName());
}

CPlayCtrl::CPlayCtrl(AppState& app, DeviceFactory factory) : app_(app), factory_(std::move(factory)) {}

CPlayCtrl::~CPlayCtrl() = default;

void CPlayCtrl::SetFrame(QObject* frame, vx::TimerSet* timers) {
  frame_ = frame;
  timers_ = timers;
}

bool CPlayCtrl::CreateDevice() {
  if (!media && factory_) {
    media = factory_();
    if (media) {
      output_.ApplyTo(*media);
      media->SetSpeed(speed_);
    }
  }
  return media != nullptr;
}

void CPlayCtrl::Report(int code) { vx::SendWindowMessage(frame_, WM_USER_STATUS_UPDATE, 0, code); }

QString CPlayCtrl::CurrentPath() const { return app_.currentFolderPath + QLatin1Char('/') + app_.currentFileName; }

uint32_t CPlayCtrl::MeasureLength(const QString& path) {
  if (!CreateDevice()) {
    return 0;
  }
  return vx::WaveLength(std::filesystem::path(path.toStdString()));
}

bool CPlayCtrl::LoadCurrentLength() {
  length = MeasureLength(CurrentPath());
  return true;
}

bool CPlayCtrl::Play() {
  if (app_.currentFolderPath.isEmpty() || app_.currentFileName.isEmpty()) {
    return false;
  }
  if (app_.currentFolderKind == FolderKind::None ||
      (app_.currentFolderKind == FolderKind::Recorder && app_.currentRecorderItem == 255)) {
    return false;
  }
  const QString path = CurrentPath();
  // A finished file plays again from the start.
  if (CheckEnd()) {
    position = 0;
  }
  ended = false;
  if (!CreateDevice()) {
    return false;
  }
  if (!media->Open(std::filesystem::path(path.toStdString())) || !media->Play(position)) {
    return false;
  }
  stopped = false;
  Report(vx::kStatusPlaying);
  return true;
}

bool CPlayCtrl::Stop() {
  if (stopped) {
    return true;
  }
  Suspend();
  stopped = true;
  if (resumeAfterScan) {
    return true;  // the scan or drag starts playback again
  }
  Report(vx::kStatusFileCount);
  return true;
}

bool CPlayCtrl::Suspend() {
  if (!media) {
    return false;
  }
  if (media->IsPlaying()) {
    if (!media->Pause()) {
      return false;
    }
    position = media->PositionMs();
    media->Seek(position);
    return true;
  }
  if (!stopped) {
    // The file ran out before the end poll noticed: keep its position.
    if (media->AtEnd()) {
      position = media->PositionMs();
      return true;
    }
    return media->Resume();
  }
  return false;
}

void CPlayCtrl::SetPosition(uint32_t ms, bool close) {
  position = ms;
  if (close && media) {
    media->Close();
  }
}

uint32_t CPlayCtrl::GetPosition() {
  if (stopped) {
    lastPosition = position;
    return position;
  }
  // Compressed files can decode a few ms more than their header's length;
  // the position shown never goes beyond the length.
  return media ? std::min(media->PositionMs(), length) : position;
}

bool CPlayCtrl::CheckEnd() {
  const uint32_t p = GetPosition();
  // A damaged file can hold less audio than its header promises: the device
  // having played all there is counts as the end too.
  const bool deviceDone = !stopped && media && media->AtEnd();
  if (p < length && !deviceDone) {
    if (timers_) {
      timers_->Start(vx::play::kEndPollTimer, vx::play::kEndPollPeriodMs);
    }
    return false;
  }
  if (media) {
    media->Close();
  }
  position = length;
  stopped = true;
  ended = true;
  if (cuePlay && timers_) {
    timers_->Start(vx::play::kCueTimer, vx::play::kCueAfterEndMs);
  }
  Report(vx::kStatusFileCount);
  return true;
}

bool CPlayCtrl::Step(int direction, uint32_t ms) {
  uint32_t next = position;
  if (direction == vx::play::kBack) {
    if (position < ms) {
      position = 0;
      resumeAfterScan = false;
      stopped = true;
      return false;
    }
    next = position - ms;
  } else if (direction == vx::play::kForward) {
    if (static_cast<uint64_t>(position) + ms > length) {
      resumeAfterScan = false;
      position = length;
      ended = true;
      stopped = true;
      return false;
    }
    next = position + ms;
  } else {
    return true;
  }
  position = next;
  ended = false;
  if (!stopped && media) {
    media->Seek(position);
    media->Resume();
  }
  return true;
}

void CPlayCtrl::CloseMedia() {
  if (media) {
    media->Stop();
    media->Close();
  }
}

void CPlayCtrl::SetSpeed(int percent) {
  speed_ = vx::play::ClampSpeed(percent);
  if (media) {
    media->SetSpeed(speed_);
  }
}

void CPlayCtrl::Output::SetLevel(std::uint16_t amplitude) {
  level_ = amplitude;
  if (engine_.media) {
    engine_.media->SetLevel(amplitude);
  }
}

void CPlayCtrl::Output::SetMuted(bool muted) {
  muted_ = muted;
  if (engine_.media) {
    engine_.media->SetMuted(muted);
  }
}

void CPlayCtrl::Output::ApplyTo(vx::PlaybackDevice& device) const {
  device.SetLevel(level_);
  device.SetMuted(muted_);
}
