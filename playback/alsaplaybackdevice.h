// The ALSA playback back end: libsndfile decodes the file (IMA ADPCM voice
// files and any other WAVE it reads) to 16-bit samples and a playback thread
// of its own writes them to an ALSA PCM device (or to any PcmOutput).
//
// Positions come from the frames really played: frames written minus the
// device's delay. A device that takes data faster than it plays (the "null"
// device has no clock) is paced to the wall clock, and the position never
// runs ahead of the time since the play began.
//
// The thread writes blocks of 50 ms and sleeps in between: on the PCM's poll
// descriptors until the device has room for the next block, and on a device
// without a clock until the wall clock lets it go. A stop or pause wakes it at once (a condition
// variable and an eventfd), so neither waits for the device.
//
// Speed: away from 100 % the file's frames go through a time stretcher
// (TimeStretch) before the device; positions, the end and FrameCount stay in
// the file's own time. At 100 % the stretcher is left out and the device gets
// the decoded samples as they are.
//
// The program's stream volume (level and mute) is applied by scaling the
// samples before they are handed to ALSA, so it works on any device, "null"
// included, and changes nothing outside the program.
//
// Threads: every public call comes from one thread (the user-interface
// thread); the playback thread only writes audio and updates counters under
// the device's lock.
#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "pcmoutput.h"
#include "playbackdevice.h"
#include "playbackfile.h"
#include "timestretch.h"

namespace vx {

class AlsaPlaybackDevice : public PlaybackDevice {
 public:
  // `device` is an ALSA PCM name ("default", "null", "hw:0" ...).
  explicit AlsaPlaybackDevice(QString device);
  // Plays through `output` (tests and benchmarks capture the samples).
  explicit AlsaPlaybackDevice(std::unique_ptr<PcmOutput> output);
  ~AlsaPlaybackDevice() override;
  AlsaPlaybackDevice(const AlsaPlaybackDevice&) = delete;
  AlsaPlaybackDevice& operator=(const AlsaPlaybackDevice&) = delete;

  bool Open(const std::filesystem::path& path) override;
  bool IsOpen() const override;
  bool Play(std::uint32_t ms) override;
  bool Resume() override;
  bool Pause() override;
  bool IsPlaying() const override;
  bool AtEnd() const override;
  std::uint32_t PositionMs() const override;
  bool Seek(std::uint32_t ms) override;
  void Stop() override;
  void Close() override;
  void SetLevel(std::uint16_t amplitude) override;
  void SetMuted(bool muted) override;
  // A change while playing goes on from the position reached, at the new speed.
  void SetSpeed(int percent) override;
  int Speed() const override;

  // What the open file holds: frames decoded so far may end before this
  // when the file is damaged.
  std::int64_t FrameCount() const;
  int SampleRate() const;
  int Channels() const;
  // When the first block after the last Play or Resume went to ALSA.
  std::chrono::steady_clock::time_point FirstWriteTime() const;

 private:
  void ThreadMain();
  // Output frames played so far in this run (lock held, playing).
  std::int64_t PlayedOutputLocked() const;
  // Position in frames of what has been played (lock held).
  std::int64_t PlayedFramesLocked() const;
  bool StartLocked(std::int64_t frame, std::unique_lock<std::mutex>& lock);
  void HaltLocked(std::unique_lock<std::mutex>& lock);
  void CloseLocked(std::unique_lock<std::mutex>& lock);
  // Wakes the thread from any wait (lock held).
  void KickLocked();

  std::unique_ptr<PcmOutput> output_;
  bool outputOpen_ = false;
  int wakeFd_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::thread thread_;

  std::unique_ptr<PlaybackFile> file_;
  TimeStretch stretch_;     // used by the thread while writing_
  std::vector<short> pending_;  // stretched frames not written yet (thread only)
  int rate_ = 0;
  int channels_ = 0;
  std::int64_t frames_ = 0;

  // Playback run state, guarded by mutex_.
  bool quit_ = false;
  bool playing_ = false;   // the thread is to write audio
  bool writing_ = false;   // the thread is inside a write (outside the lock)
  bool drained_ = false;   // the decoder gave its last frame
  bool atEnd_ = false;     // and that frame has been played
  std::int64_t startFrame_ = 0;    // where the current run began
  std::int64_t writtenFrames_ = 0; // frames handed to the output in this run
  std::int64_t readFrames_ = 0;    // file frames decoded in this run
  int runSpeed_ = 100;             // the speed of this run, percent
  int speed_ = 100;                // the speed asked for
  std::int64_t heldFrame_ = 0;     // position while not playing
  std::int64_t endFrame_ = -1;     // real end, once the decoder has found it
  std::int64_t lastDelay_ = 0;     // the device's queue at lastDelayTime_
  std::chrono::steady_clock::time_point lastDelayTime_;
  std::chrono::steady_clock::time_point runStart_;
  std::chrono::steady_clock::time_point firstWrite_;
  std::uint16_t level_ = 65535;
  bool muted_ = false;
};

}  // namespace vx
