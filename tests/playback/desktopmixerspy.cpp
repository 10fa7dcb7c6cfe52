/*
 * Keeps a process-wide, mutex-guarded list of intercepted ALSA open calls. Each replacement entry
 * point appends its own name and, if given, the device name, then returns a null handle and
 * -ENODEV. Tests read a copy of the list or clear it between runs.
 */
#include "desktopmixerspy.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <mutex>

namespace playtest {
namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// The name is joined before the lock is taken, so only the push happens under it.
void Record(std::string call, const char* name) {
  if (name != nullptr) {
    call += ' ';
    call += name;
  }
  const std::lock_guard guard(Lock());
  Calls().push_back(std::move(call));
}

}  // namespace

std::vector<std::string> DesktopMixerCalls() {
  const std::lock_guard guard(Lock());
  // Returns a copy, so a caller can inspect it without holding the lock.
  return Calls();
}

void ClearDesktopMixerCalls() {
  const std::lock_guard guard(Lock());
  Calls().clear();
}

}  // namespace playtest

// Defined in the test program, these take the place of libasound's own for
// every caller linked into it.
extern "C" int snd_mixer_open(snd_mixer_t** mixer, int) {
  playtest::Record("snd_mixer_open", nullptr);
  *mixer = nullptr;
  return -ENODEV;
}

extern "C" int snd_hctl_open(snd_hctl_t** hctl, const char* name, int) {
  playtest::Record("snd_hctl_open", name);
  *hctl = nullptr;
  return -ENODEV;
}

extern "C" int snd_ctl_open(snd_ctl_t** ctl, const char* name, int) {
  playtest::Record("snd_ctl_open", name);
  *ctl = nullptr;
  return -ENODEV;
}
