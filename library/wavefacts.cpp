/*
 * Both ReadWaveFacts overloads probe a file once and pass the resulting vx::WaveSummary through
 * FactsOf, which sets each part of WaveFacts under its own success flag.
 */
#include "wavefacts.h"

#include <cstring>
#include <utility>

#include "waveprobe.h"

namespace {

WaveFacts FactsOf(const vx::WaveSummary& summary) {
  WaveFacts facts;
  // A file whose format cannot be read still counts as opened; only kProbeCannotOpen clears this
  // flag.
  facts.opened = summary.formatStatus != vx::kProbeCannotOpen;
  if (summary.formatStatus == vx::kProbeOk) {
    facts.formatOk = true;
    // Integer division drops the fraction, so 11025 Hz becomes 11.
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

}  // namespace

WaveFacts ReadWaveFacts(const std::filesystem::path& path) { return FactsOf(vx::ReadWaveSummary(path)); }

WaveFacts ReadWaveFacts(vx::UniqueFd fd, std::uint64_t length) {
  return FactsOf(vx::ReadWaveSummary(std::move(fd), length));
}
