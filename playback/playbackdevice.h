// What the playback engine needs from an audio back end, for one file at a
// time. The engine owns one device for the life of the program; tests hand in
// their own or use the ALSA back end on the "null" device.
#pragma once

#include <cstdint>
#include <filesystem>

namespace vx {

class PlaybackDevice {
 public:
  virtual ~PlaybackDevice() = default;

  // Opens `path` for playback, closing any file open before. False when the
  // file cannot be decoded or the output cannot be opened; nothing is open then.
  virtual bool Open(const std::filesystem::path& path) = 0;
  virtual bool IsOpen() const = 0;
  // Starts playing from `ms` (clamped to the end of the file) and returns at
  // once; the audio goes on by itself. False without an open file.
  virtual bool Play(std::uint32_t ms) = 0;
  // Plays on from the current position. False without an open file.
  virtual bool Resume() = 0;
  // Stops the sound and keeps the position. False without an open file.
  virtual bool Pause() = 0;
  // True while audio is going out (not after a pause, a seek or the end).
  virtual bool IsPlaying() const = 0;
  // True once everything the file holds has been played.
  virtual bool AtEnd() const = 0;
  // The position in ms of the frames really played so far (never beyond
  // the real end of the audio the file holds). 0 without an open file.
  virtual std::uint32_t PositionMs() const = 0;
  // Moves the position to `ms`, leaving the device not playing.
  virtual bool Seek(std::uint32_t ms) = 0;
  // Stops the sound (the file stays open).
  virtual void Stop() = 0;
  // Stops and closes the file, so that it can be moved or deleted.
  virtual void Close() = 0;
  // Output level applied to the samples, 0 (silent) ... 65535 (as decoded),
  // from the next block of audio on.
  virtual void SetLevel(std::uint16_t amplitude) = 0;
  // While muted the device plays silence in place of the samples; the level
  // is kept.
  virtual void SetMuted(bool muted) = 0;
  // Playing speed in percent of real time (50 ... 200), the pitch unchanged;
  // positions stay in the file's time. Devices that cannot change the speed
  // play at 100 %.
  virtual void SetSpeed(int percent) { (void)percent; }
  virtual int Speed() const { return 100; }
};

}  // namespace vx
