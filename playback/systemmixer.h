// The system mixer as the volume control needs it: the playback volume of the
// default sound card (every channel) and word when it changes elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

class SystemMixer {
 public:
  virtual ~SystemMixer() = default;
  // Finds a playback volume control; false when the system has none.
  virtual bool Open() = 0;
  virtual int Channels() const = 0;
  // Per channel, scaled to 0 ... 65535.
  virtual bool ReadVolume(std::vector<uint32_t>& values) = 0;
  virtual bool WriteVolume(const std::vector<uint32_t>& values) = 0;
  // Descriptors to watch for change notifications (may be empty).
  virtual std::vector<int> PollDescriptors() = 0;
  // Reads pending notifications; true when the volume changed.
  virtual bool HandleEvents() = 0;
};

// The ALSA simple mixer of the default card: its "Master" playback volume,
// else its "PCM" one.
std::unique_ptr<SystemMixer> MakeAlsaMixer();

}  // namespace vx
