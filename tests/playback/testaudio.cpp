/*
 * Writes test audio to disk. WriteVoiceFile feeds a 440 Hz tone in staging-sized blocks through
 * VoiceFile into a VoiceFileWriter. WriteWave writes the same tone at quarter scale into every
 * channel through libsndfile. Truncate cuts a file short, and IsOpenInProcess looks for a path
 * among the targets of this process's /proc/self/fd links.
 */
#include "testaudio.h"

#include <sndfile.h>

#include <cmath>
#include <vector>

#include "voicefile.h"
#include "voicefilewriter.h"

namespace playtest {

bool WriteVoiceFile(const std::filesystem::path& path, double seconds, vx::QualityMode mode) {
  vx::VoiceFileWriter writer;
  vx::VoiceFile file(writer);
  if (!file.Open(path, nullptr, mode)) return false;
  // Samples per block: half the writer's staging size, since each WritePcmBlock call below is
  // given staging * 2 bytes of 16-bit samples.
  const std::size_t staging = writer.StagingSize() / 2;
  const int rate = static_cast<int>(writer.SourceFormat().samplesPerSecond);
  const auto total = static_cast<std::size_t>(seconds * rate);
  std::vector<std::int16_t> pcm(staging);
  std::size_t at = 0;
  bool ok = true;
  while (ok) {
    // The block that reaches `total` is flagged final; its samples past `total` are zeros, so the
    // file is rounded up to whole blocks and only "about" `seconds` long.
    const bool final = at + staging >= total;
    for (std::size_t i = 0; i < staging; ++i) {
      const std::size_t n = at + i;
      pcm[i] = n < total ? static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * n / rate)) : 0;
    }
    ok = file.WritePcmBlock(static_cast<std::uint32_t>(staging * 2), pcm.data(), final);
    at += staging;
    if (final) break;
  }
  return file.Finish(false) && ok;
}

bool WriteWave(const std::filesystem::path& path, int subformat, int channels, int rate, double seconds) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | subformat;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (sf == nullptr) return false;
  // Rounded to the nearest frame: 1.5 s at 8000 Hz is exactly 12000 frames.
  const auto frames = static_cast<sf_count_t>(std::llround(seconds * rate));
  std::vector<float> buffer(static_cast<std::size_t>(frames * channels));
  for (sf_count_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      buffer[static_cast<std::size_t>(i * channels + c)] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / rate));
    }
  }
  const sf_count_t written = sf_writef_float(sf, buffer.data(), frames);
  sf_close(sf);
  return written == frames;
}

bool Truncate(const std::filesystem::path& path, std::uintmax_t bytes) {
  std::error_code ec;
  std::filesystem::resize_file(path, bytes, ec);
  return !ec;
}

bool IsOpenInProcess(const std::filesystem::path& path) {
  std::error_code ec;
  // Link targets in /proc are absolute, so the wanted path is made canonical to compare equal; if
  // the fd folder can't be read, the loop has nothing to visit and the answer is false.
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, ec);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code linkError;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), linkError);
    // A file removed while still open shows its target with " (deleted)" appended, so that form
    // counts as open too.
    if (!linkError && (target == wanted || target.string() == wanted.string() + " (deleted)")) {
      return true;
    }
  }
  return false;
}

}  // namespace playtest
