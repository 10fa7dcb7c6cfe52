// The sound output: whether an ALSA playback device can be opened.
#pragma once

#include <QString>

namespace vx {

// True when ALSA can open `device` for playback (without waiting for it when
// it is busy). ALSA's own error printing is silenced for the check.
bool HasWaveOutput(const QString& device);

}  // namespace vx
