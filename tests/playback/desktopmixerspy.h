// Stands in, inside a test program, for the ALSA calls through which a
// program reaches a sound card's mixer: opening a mixer, a high-level or a
// low-level control handle. Every call is recorded and refused, so that a
// test run never changes the desktop's volume and can show that nothing
// tried to.
#pragma once

#include <string>
#include <vector>

namespace playtest {

// The calls seen so far, as "snd_mixer_open", "snd_ctl_open default" ...
std::vector<std::string> DesktopMixerCalls();
void ClearDesktopMixerCalls();

}  // namespace playtest
