// WAVE files for the playback tests, made in a temporary folder: voice files
// through the program's own voice file writer, any other WAVE through
// libsndfile.
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>

#include "qualitymode.h"

namespace playtest {

// A voice file (mono IMA ADPCM) of about `seconds`, a tone; false on failure.
bool WriteVoiceFile(const std::filesystem::path& path, double seconds,
                    vx::QualityMode mode = vx::QualityMode::Standard);

// A WAVE file in libsndfile's `subformat` (SF_FORMAT_PCM_16 ...).
bool WriteWave(const std::filesystem::path& path, int subformat, int channels, int rate, double seconds);

// Plain 16-bit mono PCM at 8 kHz: a WAVE whose length in ms is exact.
inline bool WritePcmSeconds(const std::filesystem::path& path, double seconds) {
  return WriteWave(path, 0x0002 /* SF_FORMAT_PCM_16 */, 1, 8000, seconds);
}

// Keeps the first `bytes` of the file.
bool Truncate(const std::filesystem::path& path, std::uintmax_t bytes);

// Whether this process holds `path` open (looked up in /proc/self/fd).
bool IsOpenInProcess(const std::filesystem::path& path);

}  // namespace playtest
