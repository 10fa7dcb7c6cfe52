// Builds .dss files for tests and benchmarks: the header with its dates,
// length, author and comment, and the speech frames laid into 512-byte
// blocks with their block headers. No recordings are needed: LP frames come
// from any G.723.1 encoder (a raw frame stream), SP frames from a seeded
// generator of frames of the right size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::testing {

struct DssRecipe {
  bool longPlay = false;  // LP (G.723.1) frames, else SP frames
  // Start of the recording: year (2000-2099), month, day, hour, minute, second.
  int start[6] = {2026, 3, 14, 9, 26, 53};
  std::string author = "TESTER";
  std::string comment;
  // Length written into the header in seconds; -1 for the length of the frames.
  std::int64_t lengthSeconds = -1;
};

// One frame as it lies in the stream. SP frames come in pairs of 42 and 40
// bytes (the second one's missing byte travels in the first).
struct DssStream {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> frameStarts;
};

// `count` SP frames from the seed.
DssStream MakeSpFrames(std::size_t count, std::uint32_t seed);
// Splits a raw G.723.1 frame stream (frame sizes by the low bits of each first
// byte); an incomplete last frame is dropped. Empty when a frame is not
// usable (an all-ones first byte).
DssStream ParseLpFrames(const std::vector<std::uint8_t>& raw);
// The stream repeated `times` times.
DssStream Repeat(const DssStream& stream, std::size_t times);

// The bytes of a whole .dss file.
std::vector<std::uint8_t> MakeDss(const DssRecipe& recipe, const DssStream& stream);

// Length of `frames` frames of the mode in milliseconds.
std::int64_t DssFramesMs(bool longPlay, std::size_t frames);

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>* bytes);

}  // namespace vx::testing
