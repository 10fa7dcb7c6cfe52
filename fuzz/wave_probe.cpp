// The wave header probes on any file: ReadWaveSummary must report exactly what
// a plain walk over the bytes in memory finds, and ProbeFormat and WaveLength
// must agree with it (and leave their outputs alone when they fail).
#include <algorithm>
#include <cstring>

#include "fuzzcheck.h"
#include "fileio.h"
#include "waveprobe.h"

namespace {

// The summary worked out from the bytes in memory: the first fmt, data and cd
// chunks inside the RIFF chunk (its span clamped to the file), chunks padded to
// even length.
vx::WaveSummary Expected(const std::uint8_t* data, std::size_t size) {
  // Fills a summary the same way the probe's result is shaped, so every field the checks compare
  // has a value worked out only from `data`; fields not found keep their defaults.
  vx::WaveSummary s;
  s.fileLength = size;
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    s.formatStatus = vx::kProbeNotWave;
    return s;
  }
  s.riffDeclaredSize = vxfuzz::Le32(data + 4);
  // The walk ends at the RIFF span or at the file end, whichever comes first, and never before
  // byte 12: a RIFF size of 100 in a 50-byte file gives 50, and a RIFF size of 0 gives 12, so no
  // chunk is walked.
  const std::uint64_t end = std::max<std::uint64_t>(12, std::min<std::uint64_t>(8ull + s.riffDeclaredSize, size));
  s.formatStatus = vx::kProbeChunkNotFound;
  bool fmt = false;
  bool cd = false;
  // The walk stops when a chunk header no longer fits before `end` or when all three chunks have
  // been seen; later duplicates are never examined.
  for (std::uint64_t at = 12; at + 8 <= end && !(fmt && cd && s.hasData);) {
    const std::uint8_t* h = data + at;
    const std::uint32_t declared = vxfuzz::Le32(h + 4);
    const std::uint64_t payload = at + 8;
    // `held` is how much of the declared payload lies inside the span. `at + 8 <= end` keeps `end
    // - payload` from underflowing.
    const std::uint64_t held = std::min<std::uint64_t>(declared, end - payload);
    if (std::memcmp(h, "fmt ", 4) == 0 && !fmt) {
      fmt = true;
      // The first fmt chunk decides the status even when it fails: a declared size under 16 is not
      // a wave, and enough declared but too few bytes present is a short read.
      if (declared < 16) {
        s.formatStatus = vx::kProbeNotWave;
      } else if (held < 16) {
        s.formatStatus = vx::kProbeShortRead;
      } else {
        const std::uint8_t* f = data + payload;
        s.format = {vxfuzz::Le16(f), vxfuzz::Le16(f + 2), vxfuzz::Le32(f + 4), vxfuzz::Le32(f + 8),
                    vxfuzz::Le16(f + 12), vxfuzz::Le16(f + 14)};
        s.formatStatus = vx::kProbeOk;
      }
    } else if (std::memcmp(h, "data", 4) == 0 && !s.hasData) {
      s.hasData = true;
      s.dataDeclaredSize = declared;
      s.dataOffset = payload;
      // A data chunk declaring 1000 bytes with 200 left in the span reports 200 as its size and
      // 1000 as its declared size.
      s.dataSize = held;
    } else if (std::memcmp(h, "cd  ", 4) == 0 && !cd) {
      cd = true;
      s.recordingInfoDeclaredSize = declared;
      // A cd chunk with fewer than 12 bytes present still records its declared size but does not
      // count as read.
      if (held >= 12) {
        std::memcpy(&s.recordingInfo, data + payload, 12);
        // The raw copy fills the record's first 12 bytes, then the value is set again from payload
        // bytes 8 to 11 read as little-endian.
        s.recordingInfo.recorderValue = vxfuzz::Le32(data + payload + 8);
        s.hasRecordingInfo = true;
      }
    }
    // Odd sizes are padded to even: a chunk at 12 declaring 5 bytes puts the next header at 12 + 8
    // + 6 = 26. The 64-bit sum cannot wrap, and a jump past `end` ends the loop.
    at = payload + declared + (declared & 1u);
  }
  return s;
}

}  // namespace

VXFUZZ_TARGET(wave_probe) {
  const std::filesystem::path path = vxfuzz::ScratchDir() / "wave_probe.wav";
  // The probes take a path, so the input bytes go to a scratch file first.
  vxfuzz::WriteFileBytes(path, data, size);

  const vx::WaveSummary got = vx::ReadWaveSummary(path);
  const vx::WaveSummary want = Expected(data, size);
  VXFUZZ_CHECK(got.formatStatus == want.formatStatus,
               "format status " << got.formatStatus << ", expected " << want.formatStatus);
  VXFUZZ_CHECK(got.fileLength == size, "file length " << got.fileLength << " of " << size);
  VXFUZZ_CHECK(got.riffDeclaredSize == want.riffDeclaredSize, "RIFF size field");
  // The format fields are only meaningful, and only compared, when the walk found a complete fmt
  // chunk.
  if (want.formatStatus == vx::kProbeOk) {
    const vx::WaveFormatFields& a = got.format;
    const vx::WaveFormatFields& b = want.format;
    VXFUZZ_CHECK(a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSecond == b.samplesPerSecond &&
                     a.avgBytesPerSecond == b.avgBytesPerSecond && a.blockAlign == b.blockAlign &&
                     a.bitsPerSample == b.bitsPerSample,
                 "fmt fields differ from the file's bytes");
  }
  VXFUZZ_CHECK(got.hasData == want.hasData, "data chunk found " << got.hasData << ", expected " << want.hasData);
  if (want.hasData) {
    VXFUZZ_CHECK(got.dataOffset == want.dataOffset && got.dataSize == want.dataSize &&
                     got.dataDeclaredSize == want.dataDeclaredSize,
                 "data chunk at " << got.dataOffset << " size " << got.dataSize << ", expected " << want.dataOffset
                                  << " size " << want.dataSize);
    // However large the declared size, the reported data must lie within the file.
    VXFUZZ_CHECK(got.dataOffset + got.dataSize <= size, "data reaches past the end of the file");
  }
  VXFUZZ_CHECK(got.hasRecordingInfo == want.hasRecordingInfo, "cd chunk read " << got.hasRecordingInfo);
  if (want.hasRecordingInfo) {
    // The whole record is compared byte for byte, padding included.
    VXFUZZ_CHECK(std::memcmp(&got.recordingInfo, &want.recordingInfo, sizeof got.recordingInfo) == 0 &&
                     got.recordingInfoDeclaredSize == want.recordingInfoDeclaredSize,
                 "cd chunk differs from the file's bytes");
  }

  // ProbeFormat: the summary's status; outputs written only on success.
  std::int16_t kHz = -12345;
  bool stereo = true;
  // The outputs start at values a failing call must leave in place, so the check below can tell
  // whether they were written.
  const int status = vx::ProbeFormat(path, &kHz, &stereo);
  VXFUZZ_CHECK(status == want.formatStatus, "ProbeFormat " << status << ", expected " << want.formatStatus);
  if (status == vx::kProbeOk) {
    // The rate is truncated to whole kHz, e.g. 22050 Hz gives 22; any channel count above 1 counts
    // as stereo.
    VXFUZZ_CHECK(kHz == static_cast<std::int16_t>(want.format.samplesPerSecond / 1000) &&
                     stereo == (want.format.channels > 1),
                 "ProbeFormat gave " << kHz << " kHz, stereo " << stereo);
  } else {
    VXFUZZ_CHECK(kHz == -12345 && stereo, "ProbeFormat wrote its outputs on failure");
  }

  // WaveLength: whole milliseconds of the audio the file really holds.
  const std::uint32_t ms = vx::WaveLength(path);
  // WaveLength must give the same result as the length rule applied to the library's own summary.
  VXFUZZ_CHECK(ms == vx::WaveLengthOf(got), "WaveLength " << ms << " differs from the summary's");
  // Without a format, a data chunk or a byte rate there is nothing to divide by, so the length
  // must be 0.
  if (want.formatStatus != vx::kProbeOk || !want.hasData || want.format.avgBytesPerSecond == 0) {
    VXFUZZ_CHECK(ms == 0, "a length of " << ms << " ms without format, data or byte rate");
  } else {
    const vx::WaveFormatFields& f = want.format;
    // For example 44100 data bytes at 88200 bytes/s give 500 ms.
    std::uint64_t exact = want.dataSize * 1000 / f.avgBytesPerSecond;
    if (f.formatTag == 0x11 && f.channels == 1 && f.bitsPerSample == 4 && f.samplesPerSecond > 0 && f.blockAlign > 4) {
      // Mono 4-bit IMA ADPCM whose stated byte rate is not the one its blocks
      // give: the length of the samples the blocks hold.
      const std::uint64_t samplesPerBlock = (f.blockAlign - 4u) * 2u + 1u;
      // At 22050 Hz and 256-byte blocks the blocks give 22050 * 256 / 505 = 11177 bytes/s; only a
      // header stating another byte rate switches to counting samples.
      if (static_cast<std::uint64_t>(f.samplesPerSecond) * f.blockAlign / samplesPerBlock != f.avgBytesPerSecond) {
        const std::uint64_t rest = want.dataSize % f.blockAlign;
        // A trailing partial block counts the same way: 600 bytes in 256-byte blocks give 2 * 505
        // samples plus (88 - 4) * 2 + 1 = 169, 1179 in all.
        const std::uint64_t samples = want.dataSize / f.blockAlign * samplesPerBlock + (rest > 4 ? (rest - 4) * 2 + 1 : 0);
        exact = samples * 1000 / f.samplesPerSecond;
      }
    }
    // One millisecond of rounding is allowed each way, and the lower bound is capped at the
    // largest 32-bit value, since `ms` cannot exceed it.
    VXFUZZ_CHECK(ms + 1 >= std::min<std::uint64_t>(exact, 0xFFFFFFFFu) && ms <= exact + 1,
                 "length " << ms << " ms for " << want.dataSize << " bytes at " << want.format.avgBytesPerSecond
                           << " bytes/s, expected " << exact);
  }
  return 0;
}
