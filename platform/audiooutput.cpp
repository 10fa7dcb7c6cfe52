#include "audiooutput.h"

#include <alsa/asoundlib.h>

namespace vx {
namespace {
// ALSA reports an unknown device on stderr by default; the check is quiet.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

bool HasWaveOutput(const QString& device) {
  snd_lib_error_set_handler(&SilentAlsaError);
  snd_pcm_t* pcm = nullptr;
  const QByteArray name = device.toLocal8Bit();
  const int result = snd_pcm_open(&pcm, name.constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (result >= 0 && pcm != nullptr) {
    snd_pcm_close(pcm);
  }
  snd_lib_error_set_handler(nullptr);
  return result >= 0;
}

}  // namespace vx
