#include "playctrl.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include "alsaplaybackdevice.h"
#include "currentselection.h"
#include "dssfile.h"
#include "playbackfile.h"
#include "playbackids.h"
#include "settings.h"
#include "speedsteps.h"
#include "timers.h"
#include "waveprobe.h"
#include "windowmessages.h"

std::unique_ptr<vx::PlaybackDevice> CPlayCtrl::MakeDefaultDevice() {
  return std::make_unique<vx::AlsaPlaybackDevice>(vx::AudioDeviceName());
}

CPlayCtrl::CPlayCtrl(CurrentSelection& selection, DeviceFactory factory, QObject* parent)
    : QObject(parent), selection_(selection), factory_(std::move(factory)) {}

CPlayCtrl::~CPlayCtrl() = default;

CPlayCtrl::Change::Change(CPlayCtrl& engine) : engine_(engine), before_(engine.state_) { ++engine_.changeDepth_; }

CPlayCtrl::Change::~Change() {
  if (--engine_.changeDepth_ == 0 && engine_.state_ != before_) {
    emit engine_.stateChanged(engine_.state_);
  }
}

void CPlayCtrl::SetTimers(vx::TimerSet* timers) { timers_ = timers; }

bool CPlayCtrl::CreateDevice() {
  if (!media_ && factory_) {
    media_ = factory_();
    if (media_) {
      output_.ApplyTo(*media_);
      media_->SetSpeed(speed_);
    }
  }
  return media_ != nullptr;
}

QString CPlayCtrl::CurrentPath() const {
  return selection_.folderPath() + QLatin1Char('/') + selection_.fileName();
}

uint32_t CPlayCtrl::MeasureLength(const QString& path) {
  if (!CreateDevice()) {
    return 0;
  }
  // A .dss recording is as long as the speech its reader delivers: the
  // player's own count of it, so that the end is where the sound ends.
  if (vx::dss::HasDssSuffix(path)) {
    const auto file = vx::PlaybackFile::Open(std::filesystem::path(path.toStdString()));
    if (!file || file->Rate() <= 0 || file->Frames() <= 0) {
      return 0;
    }
    return static_cast<uint32_t>(std::min<std::int64_t>(file->Frames() * 1000 / file->Rate(), UINT32_MAX));
  }
  return vx::WaveLength(std::filesystem::path(path.toStdString()));
}

void CPlayCtrl::NoteLoadedFile(const QString& path) {
  const FolderKind kind = selection_.folderKind();
  const bool storeFile = !selection_.folderPath().isEmpty() && !selection_.fileName().isEmpty() &&
                         kind != FolderKind::None && !IsRecorderFolder(kind);
  loadedPath_ = storeFile ? path : QString();
}

bool CPlayCtrl::LoadCurrentLength() {
  const QString path = CurrentPath();
  NoteLoadedFile(path);
  SetLength(MeasureLength(path));
  return true;
}

void CPlayCtrl::SetLength(uint32_t ms) {
  const Change change(*this);
  state_.length = ms;
}

bool CPlayCtrl::IsGivenFile(const QString& path) {
  // The top item and the tray clear the folder path; a folder path with no
  // folder of the store selected is that of a file given at the start
  // (vxp -O), outside the store's folders. It plays when it is what such a
  // file must be: a clean absolute path naming a regular file, not a link.
  if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)) || QDir::cleanPath(path) != path) {
    return false;
  }
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CPlayCtrl::Play() {
  playFailed_ = false;
  if (selection_.folderPath().isEmpty() || selection_.fileName().isEmpty()) {
    return false;
  }
  if ((selection_.folderKind() == FolderKind::None && !IsGivenFile(CurrentPath())) ||
      (selection_.folderKind() == FolderKind::Recorder && selection_.recorderItem() == 255)) {
    return false;
  }
  const Change change(*this);
  const QString path = CurrentPath();
  NoteLoadedFile(path);
  // A finished file plays again from the start.
  if (CheckEnd()) {
    state_.position = 0;
  }
  state_.ended = false;
  if (!CreateDevice() || !media_->Open(std::filesystem::path(path.toStdString())) || !media_->Play(state_.position)) {
    playFailed_ = true;
    return false;
  }
  state_.stopped = false;
  emit statusUpdate(vx::Status::Playing);
  return true;
}

bool CPlayCtrl::Stop() {
  if (state_.stopped) {
    return true;
  }
  const Change change(*this);
  Suspend();
  state_.stopped = true;
  if (state_.resumeAfterScan) {
    return true;  // the scan or drag starts playback again
  }
  emit statusUpdate(vx::Status::FileCount);
  return true;
}

bool CPlayCtrl::Suspend() {
  if (!media_) {
    return false;
  }
  const Change change(*this);
  if (media_->IsPlaying()) {
    if (!media_->Pause()) {
      return false;
    }
    state_.position = media_->PositionMs();
    media_->Seek(state_.position);
    return true;
  }
  if (!state_.stopped) {
    // The file ran out before the end poll noticed: keep its position.
    if (media_->AtEnd()) {
      state_.position = media_->PositionMs();
      return true;
    }
    return media_->Resume();
  }
  return false;
}

void CPlayCtrl::SetPosition(uint32_t ms, bool close) {
  const Change change(*this);
  state_.position = ms;
  if (close && media_) {
    media_->Close();
  }
}

void CPlayCtrl::SetEnded(bool ended) {
  const Change change(*this);
  state_.ended = ended;
}

void CPlayCtrl::SetResumeAfterScan(bool resume) {
  const Change change(*this);
  state_.resumeAfterScan = resume;
}

void CPlayCtrl::SetCuePlay(bool on) {
  const Change change(*this);
  state_.cuePlay = on;
}

void CPlayCtrl::SetWheelPending(bool pending) {
  const Change change(*this);
  state_.wheelPending = pending;
}

uint32_t CPlayCtrl::PeekPosition() const {
  if (state_.stopped || !media_) {
    return state_.position;
  }
  return std::min(media_->PositionMs(), state_.length);
}

uint32_t CPlayCtrl::GetPosition() {
  if (state_.stopped) {
    const Change change(*this);
    state_.lastPosition = state_.position;
    return state_.position;
  }
  // Compressed files can decode a few ms more than their header's length;
  // the position shown never goes beyond the length.
  return PeekPosition();
}

bool CPlayCtrl::CheckEnd() {
  const uint32_t p = GetPosition();
  // A damaged file can hold less audio than its header promises: the device
  // having played all there is counts as the end too.
  const bool deviceDone = !state_.stopped && media_ && media_->AtEnd();
  if (p < state_.length && !deviceDone) {
    if (timers_) {
      timers_->Start(vx::play::kEndPollTimer, vx::play::kEndPollPeriodMs);
    }
    return false;
  }
  const Change change(*this);
  if (media_) {
    media_->Close();
  }
  state_.position = state_.length;
  state_.stopped = true;
  state_.ended = true;
  if (state_.cuePlay && timers_) {
    timers_->Start(vx::play::kCueTimer, vx::play::kCueAfterEndMs);
  }
  emit statusUpdate(vx::Status::FileCount);
  return true;
}

bool CPlayCtrl::Step(int direction, uint32_t ms) {
  const Change change(*this);
  uint32_t next = state_.position;
  if (direction == vx::play::kBack) {
    if (state_.position < ms) {
      state_.position = 0;
      state_.resumeAfterScan = false;
      state_.stopped = true;
      return false;
    }
    next = state_.position - ms;
  } else if (direction == vx::play::kForward) {
    if (static_cast<uint64_t>(state_.position) + ms > state_.length) {
      state_.resumeAfterScan = false;
      state_.position = state_.length;
      state_.ended = true;
      state_.stopped = true;
      return false;
    }
    next = state_.position + ms;
  } else {
    return true;
  }
  state_.position = next;
  state_.ended = false;
  if (!state_.stopped && media_) {
    media_->Seek(state_.position);
    media_->Resume();
  }
  return true;
}

void CPlayCtrl::CloseMedia() {
  if (media_) {
    media_->Stop();
    media_->Close();
  }
}

void CPlayCtrl::SetSpeed(int percent) {
  speed_ = vx::play::ClampSpeed(percent);
  if (media_) {
    media_->SetSpeed(speed_);
  }
}

void CPlayCtrl::Output::SetLevel(std::uint16_t amplitude) {
  level_ = amplitude;
  if (engine_.media_) {
    engine_.media_->SetLevel(amplitude);
  }
}

void CPlayCtrl::Output::SetMuted(bool muted) {
  muted_ = muted;
  if (engine_.media_) {
    engine_.media_->SetMuted(muted);
  }
}

void CPlayCtrl::Output::ApplyTo(vx::PlaybackDevice& device) const {
  device.SetLevel(level_);
  device.SetMuted(muted_);
}
