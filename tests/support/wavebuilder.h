// RIFF WAVE files built byte by byte for tests and benchmarks, well-formed or
// deliberately malformed, and the small file helpers around them. No Qt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vx::testing {

using Bytes = std::vector<std::uint8_t>;

// Little-endian appends.
void Put16(Bytes& b, std::uint16_t v);
void Put32(Bytes& b, std::uint32_t v);
void PutId(Bytes& b, const char* id);  // the first four characters of `id`

// A chunk: id, size field, payload. With `declared` < 0 the size field is the
// payload's real size and an odd payload gets its pad byte; otherwise the size
// field says `declared` (which need not match the payload) and nothing is padded.
Bytes Chunk(const char* id, const Bytes& payload, std::int64_t declared = -1);

// The 16 bytes of a `fmt ` payload.
Bytes FmtPayload(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t avgBytes,
                 std::uint16_t align, std::uint16_t bits);

// "RIFF" + size + "WAVE" + chunks; the RIFF size is the real one unless `riffSize` >= 0.
Bytes RiffWave(const std::vector<Bytes>& chunks, std::int64_t riffSize = -1);

// The layout of a simple WAVE file: fmt (16 bytes), an optional `cd  ` chunk,
// then a data chunk of zeros. The defaults are one second of a standard-mode
// voice file without recording information.
struct WaveLayout {
  std::uint16_t formatTag = 0x11;  // IMA ADPCM
  std::uint16_t channels = 1;
  std::uint32_t rate = 11025;
  std::uint32_t avgBytesPerSecond = 5588;
  std::uint16_t blockAlign = 256;
  std::uint16_t bits = 4;
  std::uint32_t dataBytes = 5588;
  std::optional<Bytes> cd;  // payload of a `cd  ` chunk
};

// The bytes of the file `layout` describes.
Bytes WaveBytes(const WaveLayout& layout);

// A 12-byte `cd  ` payload: year - 2000, month, day, hour, minute, second,
// quality, 0, then the recorder value 1.
Bytes RecordingInfoBytes(int year, int month, int day, int hour, int minute, int second, int quality);

// A voice file of quality mode 0, 1 or 2 recorded at the given time, `seconds` long.
WaveLayout VoiceFile(int quality, int year, int month, int day, int hour, int minute, int second, double seconds);

// A 16-bit PCM file of silence: `channels` at `rate`, `dataBytes` of samples.
WaveLayout PcmWave(std::uint16_t channels, std::uint32_t rate, std::uint32_t dataBytes);
// 16-bit samples as little-endian bytes.
Bytes Pcm16Bytes(const std::vector<std::int16_t>& samples);
// A 16-bit PCM WAVE file (fmt, then data) of `samples`, interleaved when
// there are several `channels`.
Bytes Pcm16WaveBytes(const std::vector<std::int16_t>& samples, std::uint32_t rate, std::uint16_t channels = 1);

// Whole-file write (replacing what is there) and read; false / empty on failure.
bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadBytes(const std::filesystem::path& path);

// Little-endian 32-bit value at `offset`; the caller keeps offset + 4 within `b`.
std::uint32_t Le32At(const Bytes& b, std::size_t offset);
void SetLe32At(Bytes& b, std::size_t offset, std::uint32_t v);

}  // namespace vx::testing
