// Where the playback thread hands its 16-bit interleaved samples: an ALSA PCM
// device, or in tests and benchmarks an output of their own that captures
// them. The playback thread is the only caller while it plays; the device's
// lock orders every other call after it.
#pragma once

#include <QString>
#include <cstdint>

typedef struct _snd_pcm snd_pcm_t;

namespace vx {

class PcmOutput {
 public:
  virtual ~PcmOutput() = default;
  // Opens the output for `rate` frames a second of `channels` channels, with
  // room for a queue of about `queueFrames`. False when it cannot.
  virtual bool Open(int rate, int channels, std::int64_t queueFrames) = 0;
  virtual void Close() = 0;
  // Throws away what is queued (Drop) and gets ready for new audio (Restart).
  virtual void Drop() = 0;
  virtual bool Restart() = 0;
  // Frames that can be written now without waiting; negative when the output
  // failed beyond repair.
  virtual std::int64_t Room() = 0;
  // Waits until `frames` can be written, `wakeFd` (an eventfd) is readable or
  // `timeoutMs` has passed, whichever comes first.
  virtual void WaitForRoom(std::int64_t frames, int wakeFd, int timeoutMs) = 0;
  // Hands `frames` frames over; returns how many were taken, negative when the
  // output failed beyond repair.
  virtual std::int64_t Write(const short* samples, std::int64_t frames) = 0;
  // Frames handed over and not played yet.
  virtual std::int64_t Delay() = 0;
  // True when the output plays at its own real-time pace. An output without
  // one (a capture) takes audio as fast as it is given and the device does
  // not pace it to the wall clock.
  virtual bool RealTime() const { return true; }
  // True when the output's own clock paces the writes (a sound card, a sound
  // server): the device then waits only for room. False for a real-time
  // output that takes everything at once (ALSA's "null"): the device paces
  // it to the wall clock.
  virtual bool OwnClock() const { return false; }
};

// An ALSA PCM by name ("default", "null", "hw:0" ...), in blocking mode.
// Waiting for room blocks on the PCM's poll descriptors, woken as soon as
// the queue has room for the frames asked for.
class AlsaPcmOutput : public PcmOutput {
 public:
  explicit AlsaPcmOutput(QString device) : name_(std::move(device)) {}
  ~AlsaPcmOutput() override { Close(); }
  AlsaPcmOutput(const AlsaPcmOutput&) = delete;
  AlsaPcmOutput& operator=(const AlsaPcmOutput&) = delete;

  bool Open(int rate, int channels, std::int64_t queueFrames) override;
  void Close() override;
  void Drop() override;
  bool Restart() override;
  std::int64_t Room() override;
  void WaitForRoom(std::int64_t frames, int wakeFd, int timeoutMs) override;
  std::int64_t Write(const short* samples, std::int64_t frames) override;
  std::int64_t Delay() override;
  bool OwnClock() const override;

 private:
  const QString name_;
  snd_pcm_t* pcm_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
};

}  // namespace vx
