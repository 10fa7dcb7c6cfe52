/*
 * Changes the tempo of interleaved 16-bit audio through a SoundTouch instance. Reset sets the
 * format and speed, Put converts samples to floats and feeds them in, Take drains every ready
 * frame in blocks of 4096 and converts them back, and Flush lets out what is still held after the
 * last input. Put and Take size their buffers by channels_, which Reset sets, so Put must get
 * frames laid out as Reset was told.
 */
#include "timestretch.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>

namespace vx {

TimeStretch::TimeStretch() : touch_(std::make_unique<soundtouch::SoundTouch>()) {}

TimeStretch::~TimeStretch() = default;

void TimeStretch::Reset(int rate, int channels, int percent) {
  // A count of 0 or less becomes 1, so the buffers in Put and Take never have zero samples per
  // frame.
  channels_ = std::max(channels, 1);
  // Drops anything held from the previous stream, so its tail does not come out after the reset.
  touch_->clear();
  touch_->setSampleRate(static_cast<unsigned>(rate));
  touch_->setChannels(static_cast<unsigned>(channels_));
  touch_->setPitch(1.0);
  touch_->setRate(1.0);
  // Only the tempo moves, since pitch and rate stay at 1.0: 150 % gives 1.5, so 1,000 input frames
  // come out as about 667.
  touch_->setTempo(percent / 100.0);
  // Speech: short sequences and a narrow seek window follow the quick
  // changes of syllables without the echo that the music defaults give.
  touch_->setSetting(SETTING_SEQUENCE_MS, 40);
  touch_->setSetting(SETTING_SEEKWINDOW_MS, 15);
  touch_->setSetting(SETTING_OVERLAP_MS, 8);
  touch_->setSetting(SETTING_USE_QUICKSEEK, 0);
  touch_->setSetting(SETTING_USE_AA_FILTER, 0);
}

void TimeStretch::Put(const short* samples, std::int64_t frames) {
  if (frames <= 0) {
    return;
  }
  const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_);
  in_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // -32768 maps to -1.0, and 32767 to just under 1.0.
    in_[i] = samples[i] * (1.0f / 32768.0f);
  }
  // SoundTouch counts frames here, not single samples.
  touch_->putSamples(in_.data(), static_cast<unsigned>(frames));
}

void TimeStretch::Flush() { touch_->flush(); }

std::int64_t TimeStretch::Take(std::vector<short>& out) {
  std::int64_t total = 0;
  const unsigned block = 4096;
  out_.resize(static_cast<std::size_t>(block) * static_cast<std::size_t>(channels_));
  for (;;) {
    const unsigned got = touch_->receiveSamples(out_.data(), block);
    if (got == 0) {
      break;
    }
    const std::size_t count = static_cast<std::size_t>(got) * static_cast<std::size_t>(channels_);
    const std::size_t base = out.size();
    // Appends, so anything already in `out` stays in front.
    out.resize(base + count);
    for (std::size_t i = 0; i < count; ++i) {
      // A value at or beyond full scale would overflow a short, so it is clamped first; lrint then
      // rounds to nearest.
      const float v = std::clamp(out_[i] * 32768.0f, -32768.0f, 32767.0f);
      out[base + i] = static_cast<short>(std::lrint(v));
    }
    total += got;
  }
  return total;
}

}  // namespace vx
