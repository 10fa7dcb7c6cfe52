/*
 * Implements SystemMixer over the ALSA simple mixer of the "default" device. Open loads it, then
 * picks the first active playback control among Master and PCM, along with that control's
 * channels. Volumes pass through a common 0 to 65535 scale per channel, mapped linearly onto the
 * control's own range. Poll descriptors let the event loop notice mixer changes, and HandleEvents
 * reports whether the changes altered the volume.
 */
#include <alsa/asoundlib.h>

#include <poll.h>

#include "systemmixer.h"

namespace vx {
namespace {

// Error handler that drops ALSA's messages while Open runs.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaSimpleMixer : public SystemMixer {
 public:
  ~AlsaSimpleMixer() override {
    if (mixer_ != nullptr) {
      snd_mixer_close(mixer_);
    }
  }

  bool Open() override {
    snd_lib_error_set_handler(&SilentAlsaError);
    const bool ok = OpenQuietly();
    snd_lib_error_set_handler(nullptr);
    return ok;
  }

  int Channels() const override { return static_cast<int>(channels_.size()); }

  bool ReadVolume(std::vector<uint32_t>& values) override {
    if (elem_ == nullptr) return false;
    values.clear();
    for (snd_mixer_selem_channel_id_t channel : channels_) {
      long v = 0;
      if (snd_mixer_selem_get_playback_volume(elem_, channel, &v) < 0) return false;
      // Example: on a range of 0 to 87, a reading of 87 gives 65535 and 43 gives 32390; the max
      // with 1 keeps the divisor above zero.
      values.push_back(static_cast<uint32_t>((v - min_) * 65535 / std::max(max_ - min_, 1L)));
    }
    return true;
  }

  bool WriteVolume(const std::vector<uint32_t>& values) override {
    if (elem_ == nullptr || values.size() != channels_.size()) return false;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
      // Example: 32767 on a 0 to 87 range gives 43.
      const long v = min_ + static_cast<long>(values[i]) * (max_ - min_) / 65535;
      if (snd_mixer_selem_set_playback_volume(elem_, channels_[i], v) < 0) return false;
    }
    return true;
  }

  std::vector<int> PollDescriptors() override {
    std::vector<int> fds;
    if (mixer_ == nullptr) return fds;
    const int count = snd_mixer_poll_descriptors_count(mixer_);
    if (count <= 0) return fds;
    std::vector<pollfd> polls(static_cast<std::size_t>(count));
    const int got = snd_mixer_poll_descriptors(mixer_, polls.data(), static_cast<unsigned>(count));
    for (int i = 0; i < got; ++i) fds.push_back(polls[static_cast<std::size_t>(i)].fd);
    return fds;
  }

  bool HandleEvents() override {
    if (mixer_ == nullptr) return false;
    std::vector<uint32_t> before;
    // The volumes before and after processing are compared, which tells the caller whether any
    // channel changed.
    ReadVolume(before);
    snd_mixer_handle_events(mixer_);
    std::vector<uint32_t> after;
    ReadVolume(after);
    return before != after;
  }

 private:
  bool OpenQuietly() {
    if (snd_mixer_open(&mixer_, 0) < 0) return false;
    if (snd_mixer_attach(mixer_, "default") < 0 || snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer_) < 0) {
      snd_mixer_close(mixer_);
      mixer_ = nullptr;
      return false;
    }
    // Master is tried before PCM; the first one with an active playback volume is used.
    for (const char* name : {"Master", "PCM"}) {
      snd_mixer_selem_id_t* id = nullptr;
      snd_mixer_selem_id_alloca(&id);
      snd_mixer_selem_id_set_index(id, 0);
      snd_mixer_selem_id_set_name(id, name);
      snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer_, id);
      if (elem != nullptr && snd_mixer_selem_has_playback_volume(elem) &&
          snd_mixer_selem_is_active(elem)) {
        elem_ = elem;
        break;
      }
    }
    if (elem_ == nullptr) return false;
    snd_mixer_selem_get_playback_volume_range(elem_, &min_, &max_);
    // Every channel position is probed, so a mono control yields one channel and a stereo control
    // two.
    for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
      const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
      if (snd_mixer_selem_has_playback_channel(elem_, channel)) channels_.push_back(channel);
    }
    // Without channels or with an empty range, Open fails; mixer_ stays open and is closed by the
    // destructor.
    return !channels_.empty() && max_ > min_;
  }

  snd_mixer_t* mixer_ = nullptr;
  snd_mixer_elem_t* elem_ = nullptr;
  long min_ = 0;
  long max_ = 0;
  std::vector<snd_mixer_selem_channel_id_t> channels_;
};

}  // namespace

std::unique_ptr<SystemMixer> MakeAlsaMixer() { return std::make_unique<AlsaSimpleMixer>(); }

}  // namespace vx
