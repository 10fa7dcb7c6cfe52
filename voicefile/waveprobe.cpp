/*
 * Reads a WAVE file's chunks in one pass to collect its format fields, data extent and recording
 * info, then derives playing time and IMA ADPCM sample counts from that summary. Both
 * ReadWaveSummary overloads hand an open RiffReader to SummaryOf. WaveLengthOf, ImaSampleCountOf,
 * ProbeFormat and WaveLength read only the WaveSummary it returns, so a caller holding a summary
 * can ask several questions without reopening the file.
 */
#include "waveprobe.h"

#include <cstring>
#include <utility>

#include "riffreader.h"

namespace vx {

namespace {
constexpr std::uint32_t kFormatFieldBytes = 16;
}

namespace {

WaveSummary SummaryOf(const RiffReader& reader);

}  // namespace

WaveSummary ReadWaveSummary(const std::filesystem::path& path) {
  RiffReader reader;
  if (!reader.Open(path)) return WaveSummary{};  // kProbeCannotOpen
  return SummaryOf(reader);
}

WaveSummary ReadWaveSummary(UniqueFd fd, std::uint64_t length) {
  RiffReader reader;
  if (!reader.Adopt(std::move(fd), length)) return WaveSummary{};  // kProbeCannotOpen
  return SummaryOf(reader);
}

namespace {

// Only the first chunk of each id is used; later duplicates are skipped. The status starts at
// kProbeChunkNotFound and stays there when no fmt chunk turns up.
WaveSummary SummaryOf(const RiffReader& reader) {
  WaveSummary summary;
  summary.fileLength = reader.FileLength();

  const std::optional<RiffForm> form = reader.ReadForm();
  if (!form || form->formType != FourCc("WAVE")) {
    summary.formatStatus = kProbeNotWave;
    return summary;
  }
  summary.riffDeclaredSize = form->declaredSize;

  bool haveFmt = false;
  bool haveCd = false;
  summary.formatStatus = kProbeChunkNotFound;
  reader.ForEachChunk(form->childrenBegin, form->childrenEnd, [&](const RiffChunkView& chunk) {
    if (chunk.id == FourCc("fmt ") && !haveFmt) {
      haveFmt = true;
      std::uint8_t raw[kFormatFieldBytes];
      // declaredSize is what the chunk header states and size is what the file really holds. A
      // chunk that claims enough bytes but is cut off is therefore a short read, not a non-WAVE
      // file.
      if (chunk.declaredSize < kFormatFieldBytes) {
        summary.formatStatus = kProbeNotWave;
      } else if (chunk.size < kFormatFieldBytes ||
                 reader.Read(chunk.payloadOffset, raw, sizeof raw) != sizeof raw) {
        summary.formatStatus = kProbeShortRead;
      } else {
        summary.format.formatTag = LoadLe16(raw);
        summary.format.channels = LoadLe16(raw + 2);
        summary.format.samplesPerSecond = LoadLe32(raw + 4);
        summary.format.avgBytesPerSecond = LoadLe32(raw + 8);
        summary.format.blockAlign = LoadLe16(raw + 12);
        summary.format.bitsPerSample = LoadLe16(raw + 14);
        summary.formatStatus = kProbeOk;
      }
    } else if (chunk.id == FourCc("data") && !summary.hasData) {
      summary.hasData = true;
      summary.dataDeclaredSize = chunk.declaredSize;
      summary.dataOffset = chunk.payloadOffset;
      summary.dataSize = chunk.size;
    } else if (chunk.id == FourCc("cd  ") && !haveCd) {
      haveCd = true;
      summary.recordingInfoDeclaredSize = chunk.declaredSize;
      if (chunk.size >= sizeof(RecordingInfo)) {
        std::uint8_t raw[sizeof(RecordingInfo)];
        if (reader.Read(chunk.payloadOffset, raw, sizeof raw) == sizeof raw) {
          // recorderValue is then set again from bytes 8-11 read as little-endian, so its value
          // does not depend on the host's byte order.
          std::memcpy(&summary.recordingInfo, raw, sizeof raw);
          summary.recordingInfo.recorderValue = LoadLe32(raw + 8);
          summary.hasRecordingInfo = true;
        }
      }
    }
    // The callback returns false only once fmt, cd and data have all been seen.
    return !(haveFmt && haveCd && summary.hasData);
  });
  return summary;
}

}  // namespace

std::uint32_t WaveLengthOf(const WaveSummary& summary) {
  if (summary.formatStatus != kProbeOk || !summary.hasData) return 0;
  if (summary.format.avgBytesPerSecond == 0) return 0;
  const WaveFormatFields& f = summary.format;
  if (f.formatTag == 0x0011 && f.channels == 1 && f.bitsPerSample == 4 && f.samplesPerSecond > 0 &&
      f.blockAlign > 4) {
    // Other programs write IMA ADPCM files whose average byte rate is not the
    // one their blocks give (16000 for 4-bit at 11025 Hz, say): their length
    // comes from the samples the blocks hold. This program's own files state
    // the blocks' rate and keep the byte-rate rule.
    const std::uint64_t samplesPerBlock = (f.blockAlign - 4u) * 2u + 1u;
    // Example: blockAlign 256 gives 505 samples per block; at 11025 Hz that is 11025*256/505 =
    // 5588 bytes a second after truncation. A file stating 5588 keeps the byte-rate rule below.
    const std::uint64_t blocksRate = static_cast<std::uint64_t>(f.samplesPerSecond) * f.blockAlign / samplesPerBlock;
    if (blocksRate != f.avgBytesPerSecond) {
      // Time comes from the sample count instead, clamped to the 32-bit range.
      const std::uint64_t ms = ImaSampleCountOf(summary) * 1000u / f.samplesPerSecond;
      return ms >= 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ms);
    }
  }
  // Example: a dataSize of 55880 at 5588 bytes a second gives 10000 ms.
  const double ms = static_cast<double>(summary.dataSize) * 1000.0 /
                    static_cast<double>(summary.format.avgBytesPerSecond);
  // Truncated toward zero; a data size read from a 32-bit field cannot exceed this.
  return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ms);
}

std::uint64_t ImaSampleCountOf(const WaveSummary& summary) {
  constexpr std::uint16_t kImaAdpcm = 0x0011;
  if (summary.formatStatus != kProbeOk || !summary.hasData || summary.format.formatTag != kImaAdpcm ||
      summary.format.channels != 1 || summary.format.blockAlign <= 4) {
    return 0;
  }
  // Each block: a 4-byte header holding the first sample, then two codes a byte.
  const std::uint64_t align = summary.format.blockAlign;
  // Example: blockAlign 256 and dataSize 1000 give 3 whole blocks of 505 samples plus a 232-byte
  // rest coding (228*2+1) = 457 samples, 1972 in all. A rest of 4 bytes or fewer adds nothing.
  const std::uint64_t rest = summary.dataSize % align;
  return summary.dataSize / align * ((align - 4) * 2 + 1) + (rest > 4 ? (rest - 4) * 2 + 1 : 0);
}

int ProbeFormat(const std::filesystem::path& path, std::int16_t* kHz, bool* stereo) {
  const WaveSummary summary = ReadWaveSummary(path);
  if (summary.formatStatus != kProbeOk) return summary.formatStatus;
  // Integer division, so 11025 Hz reports 11.
  if (kHz) *kHz = static_cast<std::int16_t>(summary.format.samplesPerSecond / 1000);
  if (stereo) *stereo = summary.format.channels > 1;
  return kProbeOk;
}

std::uint32_t WaveLength(const std::filesystem::path& path) {
  return WaveLengthOf(ReadWaveSummary(path));
}

}  // namespace vx
