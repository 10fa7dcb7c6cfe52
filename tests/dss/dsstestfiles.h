// Fixtures of the .dss tests: spoken text made into an LP .dss through
// espeak-ng and FFmpeg's G.723.1 encoder, SP files from seeded frames, and
// FFmpeg's own decoding of a file for comparison.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dssmaker.h"

namespace vx::testing {

// Runs a shell command; its standard output, or false when it failed.
bool RunCapture(const std::string& command, std::string* out);

// FFmpeg's decoding of `path` as 16-bit mono samples (its own demuxer and decoder).
bool FfmpegDecode(const std::filesystem::path& path, std::vector<std::int16_t>* pcm);

struct SpokenLp {
  std::vector<std::int16_t> source8k;  // the spoken text resampled to 8000 Hz
  DssStream frames;                    // its G.723.1 frames
};
// Speaks `text` into `folder` and encodes it; false when a tool is missing or fails.
bool MakeSpokenLp(const std::filesystem::path& folder, const std::string& text, SpokenLp* out);

// The largest normalised correlation of `a` and `b` over lags up to `maxLag` samples.
double BestCorrelation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, int maxLag);

}  // namespace vx::testing
