// The volume of the program's own playback stream: one level for all of its
// channels and a mute. It is the only volume the program sets. The desktop's
// mixer (a card's master or PCM control) belongs to the user and is never
// opened: sound that goes to another device, or a level the user set for the
// whole desktop, stays as it is.
#pragma once

#include <cstdint>

namespace vx {

class StreamVolume {
 public:
  virtual ~StreamVolume() = default;

  // 0 (silent) ... 65535 (the samples as decoded).
  virtual std::uint16_t Level() const = 0;
  virtual void SetLevel(std::uint16_t amplitude) = 0;
  // A muted stream plays silence and keeps its level for when it is unmuted.
  virtual bool Muted() const = 0;
  virtual void SetMuted(bool muted) = 0;
};

}  // namespace vx
