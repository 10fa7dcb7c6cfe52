// Changes the speed of speech without changing its pitch (SoundTouch's
// time-domain overlap-add, tuned for speech). Fed with the file's frames, it
// gives frames to play: at speed s (percent) about 100 / s as many.
// One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

namespace vx {

class TimeStretch {
 public:
  TimeStretch();
  ~TimeStretch();
  TimeStretch(const TimeStretch&) = delete;
  TimeStretch& operator=(const TimeStretch&) = delete;

  // Starts over (nothing held) for this format and speed (50 ... 200 %).
  void Reset(int rate, int channels, int percent);
  // Takes `frames` interleaved frames of the file.
  void Put(const short* samples, std::int64_t frames);
  // After the file's last frame: lets out what is still held.
  void Flush();
  // Appends every frame ready to `out` (interleaved); returns how many.
  std::int64_t Take(std::vector<short>& out);

 private:
  std::unique_ptr<soundtouch::SoundTouch> touch_;
  std::vector<float> in_;
  std::vector<float> out_;
  int channels_ = 1;
};

}  // namespace vx
