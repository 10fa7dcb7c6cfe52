// Read-only probes of any RIFF WAVE file. Each opens the file once, reads its
// first 4 KB in one read, finds the chunks it needs by id in whatever order
// they lie, and closes the file again. No size field is trusted.
#pragma once

#include <cstdint>
#include <filesystem>

#include "fileio.h"

#include "recordinginfo.h"

namespace vx {

// Results of ProbeFormat (any other non-zero value would also mean "not found").
enum ProbeStatus : int {
  kProbeOk = 0,
  kProbeCannotOpen = 1,
  kProbeNotWave = 2,        // not RIFF WAVE, or `fmt ` shorter than 16 bytes
  kProbeShortRead = 3,      // `fmt ` claims 16 bytes or more but the file ends first
  kProbeChunkNotFound = 4,  // no `fmt ` chunk inside the RIFF chunk
};

// The first 16 bytes of a `fmt ` chunk.
struct WaveFormatFields {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSecond = 0;
  std::uint32_t avgBytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
};

// Everything the folder scan needs from one file, gathered in one open.
struct WaveSummary {
  int formatStatus = kProbeCannotOpen;  // what ProbeFormat reports
  WaveFormatFields format;              // valid when formatStatus == kProbeOk

  std::uint64_t fileLength = 0;
  std::uint32_t riffDeclaredSize = 0;   // RIFF size field as stored

  bool hasData = false;
  std::uint32_t dataDeclaredSize = 0;   // data size field as stored
  std::uint64_t dataOffset = 0;         // first byte of the audio
  std::uint64_t dataSize = 0;           // bytes of audio the file really holds

  bool hasRecordingInfo = false;        // a `cd  ` chunk of 12 bytes or more was read
  std::uint32_t recordingInfoDeclaredSize = 0;
  RecordingInfo recordingInfo{};        // its first 12 bytes
};

// Reads what the file holds of the fmt, data and cd chunks.
WaveSummary ReadWaveSummary(const std::filesystem::path& path);
// The same from `fd`, a regular file of `length` bytes opened by the caller.
WaveSummary ReadWaveSummary(UniqueFd fd, std::uint64_t length);

// Playing time in ms: audio bytes x 1000 / average bytes per second, truncated.
// 0 when the format or the data chunk is missing or the byte rate is 0.
std::uint32_t WaveLengthOf(const WaveSummary& summary);

// Samples of the mono 4-bit IMA ADPCM audio the data chunk holds (a last,
// shorter block counts the samples it codes); 0 for any other format.
std::uint64_t ImaSampleCountOf(const WaveSummary& summary);

// Sample rate in kHz (integer division) and whether the file has more than one
// channel; both written only when the result is kProbeOk.
int ProbeFormat(const std::filesystem::path& path, std::int16_t* kHz, bool* stereo);

// Playing time in milliseconds, 0 on any failure.
std::uint32_t WaveLength(const std::filesystem::path& path);

}  // namespace vx
