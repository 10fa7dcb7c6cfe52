// What the folder scan learns from one open of a file: its wave format, its
// playing time and its recording information.
#pragma once

#include <cstdint>
#include <filesystem>

#include "fileio.h"

// The facts of one file, each with its own success flag, so that a file that
// is a WAVE file without recording information still shows its format.
struct WaveFacts {
  bool opened = false;       // the file could be opened for reading
  bool formatOk = false;     // a readable RIFF WAVE `fmt ` chunk
  int kHz = 0;               // sample rate in whole kHz (0 when !formatOk)
  bool stereo = false;       // more than one channel (false when !formatOk)
  uint32_t lengthMs = 0;     // playing time, 0 when it cannot be worked out
  bool infoOk = false;       // a `cd  ` chunk of at least 12 bytes was read
  uint8_t info[12] = {};     // its first 12 bytes
};

// Reads the facts of the file at `path`, opening it once. Never fails as a
// whole: missing parts keep their defaults.
WaveFacts ReadWaveFacts(const std::filesystem::path& path);
// The same from a regular file of `length` bytes that the caller opened.
WaveFacts ReadWaveFacts(vx::UniqueFd fd, std::uint64_t length);
