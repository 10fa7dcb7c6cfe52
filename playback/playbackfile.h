// An audio file opened for playback: libsndfile decodes it (IMA ADPCM voice
// files and any other format it reads) to interleaved 16-bit frames. A .dss
// recording is decoded by the .dss reader instead (dss/dssfile.h), in builds
// that have it (VX_PLAYBACK_DSS); it plays like a format without seeking.
//
// The header's frame count is the most a file ever delivers: a damaged file
// may end sooner, never later, so that positions and the time axis stay
// within the length shown. Formats libsndfile cannot seek in (GSM 6.10 in
// WAVE) are still played from any position: the file is decoded again from
// its start up to there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

typedef struct sf_private_tag SNDFILE;

namespace vx::dss {
class DssFile;
}

namespace vx {

class PlaybackFile {
 public:
  // What the player takes; other files are refused when opened.
  static constexpr int kMinRate = 1000;
  static constexpr int kMaxRate = 384000;
  static constexpr int kMaxChannels = 8;

  // Null when the path is not a regular file, libsndfile cannot read it or its
  // format is out of range. Links are followed, as for any file played.
  static std::unique_ptr<PlaybackFile> Open(const std::filesystem::path& path);
  ~PlaybackFile();
  PlaybackFile(const PlaybackFile&) = delete;
  PlaybackFile& operator=(const PlaybackFile&) = delete;

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  std::int64_t Frames() const { return frames_; }

  // Moves to `frame` (0 ... Frames()); false when it is out of range or the
  // decoder cannot get there, and the position is then unknown.
  bool Seek(std::int64_t frame);
  // Reads up to `frames` frames into `out` (room for frames × Channels()
  // samples), scaled by `level` (65535 leaves them as they are). Returns the
  // frames read: fewer than asked only at the end of the audio or on an error.
  std::int64_t Read(short* out, std::int64_t frames, std::uint16_t level);

 private:
  PlaybackFile(int fd, SNDFILE* file, int rate, int channels, std::int64_t frames, bool seekable);
  // Decodes the file again from its start (formats without seeking).
  bool Rewind();
  bool HasDecoder() const;
  // Reads up to `frames` frames from the decoder; 0 at the end or on an error.
  std::int64_t Decode(short* out, std::int64_t frames);

  int fd_;  // the file, kept open so that a rewind reads the very same one
  SNDFILE* file_;
  int rate_;
  int channels_;
  std::int64_t frames_;
  bool seekable_;
  std::int64_t position_ = 0;  // -1 after a failed seek
  // A .dss recording's decoder (then file_ is null). Its deleter comes with
  // it, so that builds without the .dss reader need not know the type.
  std::unique_ptr<dss::DssFile, void (*)(dss::DssFile*)> dss_{nullptr, nullptr};
};

}  // namespace vx
