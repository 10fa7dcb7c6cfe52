#include "alsaplaybackdevice.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <vector>

namespace vx {
namespace {

using Clock = std::chrono::steady_clock;

// ALSA keeps about this much audio queued; a device without a clock of its
// own is never fed further ahead of the wall clock than this.
constexpr unsigned kLatencyUs = 100000;
constexpr std::int64_t kAheadMs = 100;
// One write: 20 ms of audio, so that a pause waits at most that long for the
// playback thread to let go of the device.
constexpr int kChunksPerSecond = 50;

std::int64_t FramesIn(Clock::duration d, int rate) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d).count() * rate / 1000000;
}

}  // namespace

AlsaPlaybackDevice::AlsaPlaybackDevice(QString device) : deviceName_(std::move(device)) {
  thread_ = std::thread([this] { ThreadMain(); });
}

AlsaPlaybackDevice::~AlsaPlaybackDevice() {
  {
    std::unique_lock lock(mutex_);
    CloseLocked(lock);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool AlsaPlaybackDevice::Open(const std::filesystem::path& path) {
  std::unique_lock lock(mutex_);
  CloseLocked(lock);
  std::unique_ptr<PlaybackFile> file = PlaybackFile::Open(path);
  if (!file) {
    return false;
  }
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, deviceName_.toLocal8Bit().constData(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    return false;
  }
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                         static_cast<unsigned>(file->Channels()), static_cast<unsigned>(file->Rate()),
                         1, kLatencyUs) < 0) {
    snd_pcm_close(pcm);
    return false;
  }
  rate_ = file->Rate();
  channels_ = file->Channels();
  frames_ = file->Frames();
  file_ = std::move(file);
  pcm_ = pcm;
  heldFrame_ = 0;
  endFrame_ = -1;
  atEnd_ = false;
  return true;
}

bool AlsaPlaybackDevice::IsOpen() const {
  std::lock_guard lock(mutex_);
  return file_ != nullptr;
}

bool AlsaPlaybackDevice::StartLocked(std::int64_t frame, std::unique_lock<std::mutex>& lock) {
  HaltLocked(lock);
  if (file_ == nullptr) {
    return false;
  }
  const std::int64_t last = endFrame_ >= 0 ? endFrame_ : frames_;
  frame = std::clamp<std::int64_t>(frame, 0, last);
  if (!file_->Seek(frame)) {
    // Beyond what a damaged file really holds: nothing is left to play.
    endFrame_ = std::min(frame, last);
    frame = endFrame_;
    heldFrame_ = frame;
    atEnd_ = true;
    return true;
  }
  snd_pcm_drop(pcm_);
  if (snd_pcm_prepare(pcm_) < 0) {
    return false;
  }
  startFrame_ = frame;
  writtenFrames_ = 0;
  lastDelay_ = 0;
  drained_ = false;
  atEnd_ = false;
  runStart_ = Clock::now();
  lastDelayTime_ = runStart_;
  firstWrite_ = {};
  playing_ = true;
  wake_.notify_all();
  return true;
}

void AlsaPlaybackDevice::HaltLocked(std::unique_lock<std::mutex>& lock) {
  if (!playing_) {
    idle_.wait(lock, [this] { return !writing_; });
    return;
  }
  playing_ = false;
  idle_.wait(lock, [this] { return !writing_; });
  // What has been played up to now; the rest queued in ALSA is dropped.
  playing_ = true;
  heldFrame_ = PlayedFramesLocked();
  playing_ = false;
  if (pcm_ != nullptr) {
    snd_pcm_drop(pcm_);
  }
  if (file_ != nullptr) {
    file_->Seek(heldFrame_);
  }
}

void AlsaPlaybackDevice::CloseLocked(std::unique_lock<std::mutex>& lock) {
  HaltLocked(lock);
  if (pcm_ != nullptr) {
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }
  file_.reset();
  rate_ = 0;
  channels_ = 0;
  frames_ = 0;
  heldFrame_ = 0;
  endFrame_ = -1;
  atEnd_ = false;
}

std::int64_t AlsaPlaybackDevice::PlayedFramesLocked() const {
  if (!playing_) {
    return heldFrame_;
  }
  const Clock::time_point now = Clock::now();
  const std::int64_t written = startFrame_ + writtenFrames_;
  // What the device says it has played, carried forward to now.
  std::int64_t played = written - lastDelay_ + FramesIn(now - lastDelayTime_, rate_);
  // Never ahead of the wall clock (a device without a clock of its own), never
  // beyond what was handed over.
  played = std::min({played, written, startFrame_ + FramesIn(now - runStart_, rate_)});
  return std::max(played, startFrame_);
}

bool AlsaPlaybackDevice::Play(std::uint32_t ms) {
  std::unique_lock lock(mutex_);
  if (file_ == nullptr) {
    return false;
  }
  return StartLocked(static_cast<std::int64_t>(ms) * rate_ / 1000, lock);
}

bool AlsaPlaybackDevice::Resume() {
  std::unique_lock lock(mutex_);
  if (file_ == nullptr) {
    return false;
  }
  if (playing_) {
    return true;
  }
  return StartLocked(heldFrame_, lock);
}

bool AlsaPlaybackDevice::Pause() {
  std::unique_lock lock(mutex_);
  if (file_ == nullptr) {
    return false;
  }
  HaltLocked(lock);
  return true;
}

bool AlsaPlaybackDevice::IsPlaying() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

bool AlsaPlaybackDevice::AtEnd() const {
  std::lock_guard lock(mutex_);
  return atEnd_;
}

std::uint32_t AlsaPlaybackDevice::PositionMs() const {
  std::lock_guard lock(mutex_);
  if (file_ == nullptr || rate_ == 0) {
    return 0;
  }
  std::int64_t frame = PlayedFramesLocked();
  if (endFrame_ >= 0) {
    frame = std::min(frame, endFrame_);
  }
  return static_cast<std::uint32_t>(std::min<std::int64_t>(frame * 1000 / rate_, UINT32_MAX));
}

bool AlsaPlaybackDevice::Seek(std::uint32_t ms) {
  std::unique_lock lock(mutex_);
  HaltLocked(lock);
  if (file_ == nullptr) {
    return false;
  }
  const std::int64_t last = endFrame_ >= 0 ? endFrame_ : frames_;
  const std::int64_t frame = std::clamp<std::int64_t>(static_cast<std::int64_t>(ms) * rate_ / 1000, 0, last);
  heldFrame_ = frame;
  atEnd_ = frame >= last;
  file_->Seek(frame);
  return true;
}

void AlsaPlaybackDevice::Stop() {
  std::unique_lock lock(mutex_);
  HaltLocked(lock);
}

void AlsaPlaybackDevice::Close() {
  std::unique_lock lock(mutex_);
  CloseLocked(lock);
}

void AlsaPlaybackDevice::SetLevel(std::uint16_t amplitude) {
  std::lock_guard lock(mutex_);
  level_ = amplitude;
}

void AlsaPlaybackDevice::SetMuted(bool muted) {
  std::lock_guard lock(mutex_);
  muted_ = muted;
}

std::int64_t AlsaPlaybackDevice::FrameCount() const {
  std::lock_guard lock(mutex_);
  return endFrame_ >= 0 ? endFrame_ : frames_;
}

int AlsaPlaybackDevice::SampleRate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

int AlsaPlaybackDevice::Channels() const {
  std::lock_guard lock(mutex_);
  return channels_;
}

std::chrono::steady_clock::time_point AlsaPlaybackDevice::FirstWriteTime() const {
  std::lock_guard lock(mutex_);
  return firstWrite_;
}

void AlsaPlaybackDevice::ThreadMain() {
  std::vector<short> buffer;
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!playing_) {
      idle_.notify_all();
      wake_.wait(lock, [this] { return quit_ || playing_; });
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (drained_) {
      // Everything is queued: wait until the device has played it.
      snd_pcm_sframes_t delay = 0;
      if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) {
        delay = 0;
      }
      lastDelay_ = delay;
      lastDelayTime_ = now;
      if (PlayedFramesLocked() >= startFrame_ + writtenFrames_) {
        heldFrame_ = startFrame_ + writtenFrames_;
        playing_ = false;
        atEnd_ = true;
        continue;
      }
      wake_.wait_for(lock, std::chrono::milliseconds(5));
      continue;
    }
    const std::int64_t clockFrames = FramesIn(now - runStart_, rate_);
    if (writtenFrames_ > clockFrames + kAheadMs * rate_ / 1000) {
      wake_.wait_for(lock, std::chrono::milliseconds(5));
      continue;
    }
    const int chunk = std::max(1, rate_ / kChunksPerSecond);
    const int channels = channels_;
    // Muted, the file is still read (the position moves on) but scaled to silence.
    const std::uint16_t level = muted_ ? 0 : level_;
    PlaybackFile* file = file_.get();
    snd_pcm_t* pcm = pcm_;
    buffer.resize(static_cast<std::size_t>(chunk) * static_cast<std::size_t>(channels));
    writing_ = true;
    lock.unlock();

    const std::int64_t read = file->Read(buffer.data(), chunk, level);
    std::int64_t done = 0;
    bool failed = false;
    const Clock::time_point writeStart = Clock::now();
    while (done < read) {
      const snd_pcm_sframes_t n =
          snd_pcm_writei(pcm, buffer.data() + done * channels, static_cast<snd_pcm_uframes_t>(read - done));
      if (n >= 0) {
        done += n;
      } else if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) {
        failed = true;
        break;
      }
    }
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm, &delay) < 0 || delay < 0) {
      delay = 0;
    }

    lock.lock();
    writing_ = false;
    if (firstWrite_ == Clock::time_point{} && read > 0) {
      firstWrite_ = writeStart;
    }
    writtenFrames_ += done;
    lastDelay_ = delay;
    lastDelayTime_ = Clock::now();
    if (read < chunk || failed) {
      // The decoder has nothing more: this is the real end of the audio.
      drained_ = true;
      endFrame_ = startFrame_ + writtenFrames_;
    }
    idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace vx
