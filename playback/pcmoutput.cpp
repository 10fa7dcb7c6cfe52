#include "pcmoutput.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <algorithm>
#include <vector>

namespace vx {

bool AlsaPcmOutput::Open(int rate, int channels, std::int64_t queueFrames) {
  Close();
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, name_.toLocal8Bit().constData(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    return false;
  }
  const auto latencyUs = static_cast<unsigned>(std::max<std::int64_t>(queueFrames, 1) * 1000000 / rate);
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(channels),
                         static_cast<unsigned>(rate), 1, latencyUs) < 0) {
    snd_pcm_close(pcm);
    return false;
  }
  pcm_ = pcm;
  rate_ = rate;
  channels_ = channels;
  return true;
}

void AlsaPcmOutput::Close() {
  if (pcm_ != nullptr) {
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }
}

void AlsaPcmOutput::Drop() {
  if (pcm_ != nullptr) {
    snd_pcm_drop(pcm_);
  }
}

bool AlsaPcmOutput::Restart() {
  if (pcm_ == nullptr) {
    return false;
  }
  snd_pcm_drop(pcm_);
  return snd_pcm_prepare(pcm_) >= 0;
}

std::int64_t AlsaPcmOutput::Room() {
  snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
  if (avail < 0) {
    // An underrun (or a suspend): recover and start over with an empty queue.
    if (snd_pcm_recover(pcm_, static_cast<int>(avail), 1) < 0) {
      return -1;
    }
    avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) {
      return -1;
    }
  }
  return avail;
}

void AlsaPcmOutput::WaitForRoom(std::int64_t frames, int wakeFd, int timeoutMs) {
  // The PCM wakes its poll descriptors once avail_min frames are free: ask
  // for exactly the room wanted, so that each wake-up is one write.
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm_, sw) >= 0) {
    snd_pcm_uframes_t current = 0;
    snd_pcm_sw_params_get_avail_min(sw, &current);
    if (static_cast<std::int64_t>(current) != frames &&
        snd_pcm_sw_params_set_avail_min(pcm_, sw, static_cast<snd_pcm_uframes_t>(frames)) >= 0) {
      snd_pcm_sw_params(pcm_, sw);
    }
  }
  const int count = snd_pcm_poll_descriptors_count(pcm_);
  std::vector<pollfd> fds(static_cast<std::size_t>(std::max(count, 0)) + 1);
  fds[0] = {wakeFd, POLLIN, 0};
  if (count > 0) {
    snd_pcm_poll_descriptors(pcm_, fds.data() + 1, static_cast<unsigned>(count));
  }
  if (poll(fds.data(), static_cast<nfds_t>(fds.size()), timeoutMs) <= 0 || count <= 0) {
    return;
  }
  unsigned short revents = 0;
  snd_pcm_poll_descriptors_revents(pcm_, fds.data() + 1, static_cast<unsigned>(count), &revents);
}

std::int64_t AlsaPcmOutput::Write(const short* samples, std::int64_t frames) {
  std::int64_t done = 0;
  while (done < frames) {
    const snd_pcm_sframes_t n =
        snd_pcm_writei(pcm_, samples + done * channels_, static_cast<snd_pcm_uframes_t>(frames - done));
    if (n >= 0) {
      done += n;
    } else if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
      return done > 0 ? done : -1;
    }
  }
  return done;
}

bool AlsaPcmOutput::OwnClock() const {
  // The "null" plugin takes any amount at once and never waits; so does the
  // "file" plugin over it (and the wall clock is right for it over a card too).
  if (pcm_ == nullptr) {
    return false;
  }
  const snd_pcm_type_t type = snd_pcm_type(pcm_);
  return type != SND_PCM_TYPE_NULL && type != SND_PCM_TYPE_FILE;
}

std::int64_t AlsaPcmOutput::Delay() {
  snd_pcm_sframes_t delay = 0;
  if (pcm_ == nullptr || snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) {
    return 0;
  }
  return delay;
}

}  // namespace vx
