// Recording quality modes of voice files and every number that depends on them.
#pragma once

#include <array>
#include <cstdint>

namespace vx {

// One-byte quality code carried from the recorder through the converter and the
// encoder into the `cd  ` chunk. Only these three codes are ever written.
enum class QualityMode : std::uint8_t {
  Standard = 0,     // 11025 Hz
  LongPlay = 1,     // 8000 Hz
  HighQuality = 2,  // 22050 Hz
};

// Everything that varies with the quality mode. The whole table lives here and
// nowhere else.
struct QualityParams {
  QualityMode mode;
  std::uint32_t sampleRate;            // Hz of the PCM and of the voice file
  std::uint32_t pcmBytesPerSecond;     // 16-bit mono PCM: 2 x rate
  std::uint32_t imaAvgBytesPerSecond;  // truncated rate x block align / samples per block
  std::uint16_t blockAlign;            // bytes per IMA ADPCM block
  std::uint16_t samplesPerBlock;       // samples coded in one full block
  std::uint32_t stagingBytes;          // PCM bytes the converter delivers per recorder block
  int displayStringId;                 // string table id of the mode's display text
};

inline constexpr std::array<QualityParams, 3> kQualityTable = {{
    //  mode                      rate   PCM B/s  IMA B/s  align  spb   staging  text id
    {QualityMode::Standard,       11025, 22050,   5588,    256,   505,  2822,    11069},
    {QualityMode::LongPlay,       8000,  16000,   4055,    256,   505,  5504,    11070},
    {QualityMode::HighQuality,    22050, 44100,   11100,   512,   1017, 3708,    11071},
}};

// Parameters of a quality code, or null for a code that is not defined.
constexpr const QualityParams* FindQualityParams(std::uint8_t code) {
  return code < kQualityTable.size() ? &kQualityTable[code] : nullptr;
}

constexpr const QualityParams& QualityParamsOf(QualityMode mode) {
  return kQualityTable[static_cast<std::uint8_t>(mode) % kQualityTable.size()];
}

namespace detail {
constexpr bool QualityTableIsConsistent() {
  for (std::size_t i = 0; i < kQualityTable.size(); ++i) {
    const QualityParams& p = kQualityTable[i];
    if (static_cast<std::size_t>(p.mode) != i) return false;
    if (p.pcmBytesPerSecond != 2 * p.sampleRate) return false;
    if (p.imaAvgBytesPerSecond !=
        static_cast<std::uint64_t>(p.sampleRate) * p.blockAlign / p.samplesPerBlock)
      return false;
    // Mono 4-bit IMA ADPCM: a 4-byte header holding the first sample, then two codes a byte.
    if (p.samplesPerBlock != (p.blockAlign - 4) * 2 + 1) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::QualityTableIsConsistent(), "quality table rows disagree with each other");

}  // namespace vx
