// The player's file opening and reading on any file: a file it takes has a
// rate and channel count the device can play; reading never delivers more
// frames than the header announces, from the start or from any position;
// a seek past the end is refused; reading the same place again gives the same
// samples; and the volume scales each sample by level / 65535, toward zero.
//
// Input: the file; its last two bytes also choose a position (per mille of
// the length) and a volume level.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzzcheck.h"
#include "playbackfile.h"

namespace {

// Reads at most this many pieces of 20 ms: a small compressed file can hold
// hours of audio, and the rule holds piece by piece.
constexpr int kMaxPieces = 16;

}  // namespace

VXFUZZ_TARGET(playback_file) {
  const std::filesystem::path path = vxfuzz::ScratchDir() / "playback_file.wav";
  vxfuzz::WriteFileBytes(path, data, size);
  const std::unique_ptr<vx::PlaybackFile> file = vx::PlaybackFile::Open(path);
  if (!file) return 0;

  const int rate = file->Rate();
  const int channels = file->Channels();
  const std::int64_t frames = file->Frames();
  VXFUZZ_CHECK(rate >= vx::PlaybackFile::kMinRate && rate <= vx::PlaybackFile::kMaxRate, "rate " << rate);
  VXFUZZ_CHECK(channels >= 1 && channels <= vx::PlaybackFile::kMaxChannels, channels << " channels");
  VXFUZZ_CHECK(frames >= 0, frames << " frames");

  // The playback thread's pieces, with a guard sample after the room given.
  const std::int64_t piece = std::max(1, rate / 50);
  const std::size_t room = static_cast<std::size_t>(piece) * static_cast<std::size_t>(channels);
  constexpr short kGuard = 0x5A5A;
  std::vector<short> buffer(room + 1);

  // From the start.
  VXFUZZ_CHECK(file->Seek(0) || frames == 0, "cannot go to the start of " << frames << " frames");
  std::int64_t total = 0;
  std::vector<short> first;
  for (int i = 0; i < kMaxPieces; ++i) {
    buffer[room] = kGuard;
    const std::int64_t got = file->Read(buffer.data(), piece, 65535);
    VXFUZZ_CHECK(got >= 0 && got <= piece, "piece of " << got << " frames");
    VXFUZZ_CHECK(buffer[room] == kGuard, "a read wrote past the room given");
    if (i == 0) first.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got * channels));
    total += got;
    VXFUZZ_CHECK(total <= frames, total << " frames read of " << frames << " announced");
    if (got < piece) break;
  }

  // Past the end: refused, and nothing is read then.
  VXFUZZ_CHECK(!file->Seek(-1), "a seek before the start");
  if (frames < INT64_MAX) VXFUZZ_CHECK(!file->Seek(frames + 1), "a seek past the end");
  VXFUZZ_CHECK(file->Read(buffer.data(), piece, 65535) == 0, "a read after a refused seek");

  // The same place again, at another volume.
  const std::uint16_t level = size >= 1 ? static_cast<std::uint16_t>(data[size - 1] * 257) : 0;
  if (file->Seek(0)) {
    const std::int64_t got = file->Read(buffer.data(), piece, level);
    VXFUZZ_CHECK(got * channels == static_cast<std::int64_t>(first.size()),
                 got << " frames the second time, " << first.size() / static_cast<std::size_t>(channels) << " the first");
    for (std::size_t i = 0; i < first.size(); ++i) {
      const int want = static_cast<int>(first[i]) * level / 65535;
      VXFUZZ_CHECK(buffer[i] == want, "sample " << i << " is " << buffer[i] << " at level " << level << ", expected "
                                                << want << " from " << first[i]);
    }
  }

  // Anywhere inside: what is left from there is no more than announced.
  if (frames > 0) {
    const std::int64_t at = frames / 255 * (size >= 2 ? data[size - 2] : 0);
    if (file->Seek(at)) {
      const std::int64_t got = file->Read(buffer.data(), piece, 65535);
      VXFUZZ_CHECK(got >= 0 && at + got <= frames, got << " frames from " << at << " of " << frames);
    }
  }
  return 0;
}
