#include "wavefacts.h"

#include <cstring>

#include "waveprobe.h"

WaveFacts ReadWaveFacts(const std::filesystem::path& path) {
  const vx::WaveSummary summary = vx::ReadWaveSummary(path);
  WaveFacts facts;
  facts.opened = summary.formatStatus != vx::kProbeCannotOpen;
  if (summary.formatStatus == vx::kProbeOk) {
    facts.formatOk = true;
    facts.kHz = static_cast<int>(summary.format.samplesPerSecond / 1000);
    facts.stereo = summary.format.channels > 1;
  }
  facts.lengthMs = vx::WaveLengthOf(summary);
  if (summary.hasRecordingInfo) {
    facts.infoOk = true;
    static_assert(sizeof(summary.recordingInfo) == sizeof(facts.info));
    std::memcpy(facts.info, &summary.recordingInfo, sizeof(facts.info));
  }
  return facts;
}
