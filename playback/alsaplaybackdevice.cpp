#include "alsaplaybackdevice.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "speedsteps.h"

namespace vx {
namespace {

using Clock = std::chrono::steady_clock;

// The output keeps about this much audio queued; a device without a clock of
// its own is never fed further ahead of the wall clock than this.
constexpr std::int64_t kAheadMs = 100;
// One write: 50 ms of audio, so that a device with a 100 ms queue is topped
// up about 20 times a second and never waits for more than one block.
constexpr std::int64_t kBlockMs = 50;
// The longest wait for room on the device before the thread looks again (a
// device that stopped waking its descriptors).
constexpr int kRoomWaitMs = 200;

std::int64_t FramesIn(Clock::duration d, int rate) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d).count() * rate / 1000000;
}

Clock::duration DurationOf(std::int64_t frames, int rate) {
  return std::chrono::microseconds(rate > 0 ? frames * 1000000 / rate : 0);
}

}  // namespace

AlsaPlaybackDevice::AlsaPlaybackDevice(QString device)
    : AlsaPlaybackDevice(std::make_unique<AlsaPcmOutput>(std::move(device))) {}

AlsaPlaybackDevice::AlsaPlaybackDevice(std::unique_ptr<PcmOutput> output)
    : output_(std::move(output)), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  thread_ = std::thread([this] { ThreadMain(); });
}

AlsaPlaybackDevice::~AlsaPlaybackDevice() {
  {
    std::unique_lock lock(mutex_);
    CloseLocked(lock);
    quit_ = true;
    KickLocked();
  }
  thread_.join();
  if (wakeFd_ >= 0) {
    close(wakeFd_);
  }
}

void AlsaPlaybackDevice::KickLocked() {
  wake_.notify_all();
  if (wakeFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
  }
}

bool AlsaPlaybackDevice::Open(const std::filesystem::path& path) {
  std::unique_lock lock(mutex_);
  CloseLocked(lock);
  std::unique_ptr<PlaybackFile> file = PlaybackFile::Open(path);
  if (!file) {
    return false;
  }
  if (!output_->Open(file->Rate(), file->Channels(), kAheadMs * file->Rate() / 1000)) {
    return false;
  }
  outputOpen_ = true;
  rate_ = file->Rate();
  channels_ = file->Channels();
  frames_ = file->Frames();
  file_ = std::move(file);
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
  if (!output_->Restart()) {
    return false;
  }
  startFrame_ = frame;
  writtenFrames_ = 0;
  readFrames_ = 0;
  runSpeed_ = speed_;
  pending_.clear();
  if (runSpeed_ != 100) {
    stretch_.Reset(rate_, channels_, runSpeed_);
  }
  lastDelay_ = 0;
  drained_ = false;
  atEnd_ = false;
  runStart_ = Clock::now();
  lastDelayTime_ = runStart_;
  firstWrite_ = {};
  playing_ = true;
  KickLocked();
  return true;
}

void AlsaPlaybackDevice::HaltLocked(std::unique_lock<std::mutex>& lock) {
  if (!playing_) {
    idle_.wait(lock, [this] { return !writing_; });
    return;
  }
  playing_ = false;
  KickLocked();
  idle_.wait(lock, [this] { return !writing_; });
  // What has been played up to now; the rest queued in the output is dropped.
  playing_ = true;
  heldFrame_ = PlayedFramesLocked();
  playing_ = false;
  if (outputOpen_) {
    output_->Drop();
  }
  if (file_ != nullptr) {
    file_->Seek(heldFrame_);
  }
}

void AlsaPlaybackDevice::CloseLocked(std::unique_lock<std::mutex>& lock) {
  HaltLocked(lock);
  if (outputOpen_) {
    output_->Close();
    outputOpen_ = false;
  }
  file_.reset();
  rate_ = 0;
  channels_ = 0;
  frames_ = 0;
  heldFrame_ = 0;
  endFrame_ = -1;
  atEnd_ = false;
}

std::int64_t AlsaPlaybackDevice::PlayedOutputLocked() const {
  const Clock::time_point now = Clock::now();
  // What the device says it has played, carried forward to now, never beyond
  // what was handed over, and for a device that plays in real time never
  // ahead of the wall clock (a device without a clock).
  std::int64_t played = writtenFrames_ - lastDelay_ + FramesIn(now - lastDelayTime_, rate_);
  played = std::min(played, writtenFrames_);
  if (output_->RealTime()) {
    played = std::min(played, FramesIn(now - runStart_, rate_));
  }
  return std::max<std::int64_t>(played, 0);
}

std::int64_t AlsaPlaybackDevice::PlayedFramesLocked() const {
  if (!playing_) {
    return heldFrame_;
  }
  const std::int64_t played = PlayedOutputLocked();
  // In the file's time: each output frame stands for speed / 100 file frames.
  const std::int64_t fileFrames = runSpeed_ == 100 ? played : played * runSpeed_ / 100;
  return startFrame_ + std::min(fileFrames, readFrames_);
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

void AlsaPlaybackDevice::SetSpeed(int percent) {
  std::unique_lock lock(mutex_);
  percent = play::ClampSpeed(percent);
  if (percent == speed_) {
    return;
  }
  speed_ = percent;
  if (playing_ && !drained_ && file_ != nullptr) {
    StartLocked(PlayedFramesLocked(), lock);
  }
}

int AlsaPlaybackDevice::Speed() const {
  std::lock_guard lock(mutex_);
  return speed_;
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
    const bool realTime = output_->RealTime();
    if (drained_) {
      // Everything is queued: sleep until the device should have played it,
      // then look again.
      lastDelay_ = output_->Delay();
      lastDelayTime_ = Clock::now();
      if (PlayedOutputLocked() >= writtenFrames_) {
        heldFrame_ = startFrame_ + readFrames_;
        playing_ = false;
        atEnd_ = true;
        continue;
      }
      Clock::time_point until = lastDelayTime_ + DurationOf(lastDelay_, rate_);
      if (realTime) {
        until = std::max(until, runStart_ + DurationOf(writtenFrames_, rate_));
      }
      wake_.wait_until(lock, until + std::chrono::milliseconds(1));
      continue;
    }
    const std::int64_t block = std::max<std::int64_t>(1, rate_ * kBlockMs / 1000);
    if (realTime && !output_->OwnClock()) {
      // No clock of its own: the next block goes once the wall clock is
      // within kAheadMs of its end.
      const std::int64_t ahead = rate_ * kAheadMs / 1000;
      const std::int64_t due = writtenFrames_ + block - ahead;
      if (due > FramesIn(Clock::now() - runStart_, rate_)) {
        wake_.wait_until(lock, runStart_ + DurationOf(due, rate_));
        continue;
      }
    }
    const std::int64_t room = output_->Room();
    if (room >= 0 && room < block) {
      // The device's queue is full: sleep on its poll descriptors.
      writing_ = true;
      lock.unlock();
      output_->WaitForRoom(block, wakeFd_, kRoomWaitMs);
      std::uint64_t kicks = 0;
      [[maybe_unused]] const ssize_t n = read(wakeFd_, &kicks, sizeof kicks);
      lock.lock();
      writing_ = false;
      idle_.notify_all();
      continue;
    }
    const int channels = channels_;
    const int speed = runSpeed_;
    // Muted, the file is still read (the position moves on) but scaled to silence.
    const std::uint16_t level = muted_ ? 0 : level_;
    PlaybackFile* file = file_.get();
    writing_ = true;
    lock.unlock();

    // The file's frames for one block of output: speed / 100 as many.
    const std::int64_t want = speed == 100 ? block : std::max<std::int64_t>(1, block * speed / 100);
    buffer.resize(static_cast<std::size_t>(want) * static_cast<std::size_t>(channels));
    std::int64_t read = 0;
    bool fileDone = false;
    const short* out = buffer.data();
    std::int64_t outFrames = 0;
    if (speed == 100 && pending_.empty()) {
      read = file->Read(buffer.data(), want, level);
      fileDone = read < want;
      outFrames = read;
    } else {
      if (pending_.size() < static_cast<std::size_t>(block * channels)) {
        read = file->Read(buffer.data(), want, level);
        fileDone = read < want;
        stretch_.Put(buffer.data(), read);
        if (fileDone) {
          stretch_.Flush();
        }
        stretch_.Take(pending_);
      }
      out = pending_.data();
      outFrames = static_cast<std::int64_t>(pending_.size()) / channels;
    }
    // Never more than the device takes without waiting (the "null" device
    // and captures take everything).
    if (room >= 0) {
      outFrames = std::min(outFrames, std::max(room, block));
    }
    const Clock::time_point writeStart = Clock::now();
    std::int64_t done = outFrames > 0 ? output_->Write(out, outFrames) : 0;
    const bool failed = done < 0 || room < 0;
    done = std::max<std::int64_t>(done, 0);
    if (out != buffer.data()) {
      pending_.erase(pending_.begin(), pending_.begin() + done * channels);
    }
    const std::int64_t delay = output_->Delay();

    lock.lock();
    writing_ = false;
    if (firstWrite_ == Clock::time_point{} && done > 0) {
      firstWrite_ = writeStart;
    }
    writtenFrames_ += done;
    readFrames_ += read;
    lastDelay_ = delay;
    lastDelayTime_ = Clock::now();
    if ((fileDone && pending_.empty()) || failed) {
      // The decoder has nothing more: this is the real end of the audio.
      drained_ = true;
      endFrame_ = startFrame_ + readFrames_;
    }
    idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace vx
