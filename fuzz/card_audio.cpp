// The card tool's audio intake on any file: what `vxcard add` and a WAVE
// microphone do with it. LoadMono either refuses the file or hands back a
// plausible sample rate and finite samples in [-1, 1]; resampling to a quality
// mode's decoded rate gives the promised number of samples (or nothing, past
// the output limit); encoding gives whole codec blocks that decode again.
//
// Input: the file (the last byte also picks the quality mode).
#include <algorithm>
#include <cmath>

#include "audiotools.h"
#include "cardformat.h"
#include "fuzzcheck.h"
#include "resampler.h"
#include "sndcore.h"

VXFUZZ_TARGET(card_audio) {
  const std::filesystem::path path = vxfuzz::ScratchDir() / "card_audio.wav";
  vxfuzz::WriteFileBytes(path, data, size);

  std::vector<float> samples;
  double rate = 0;
  std::string error;
  if (!vxcard::LoadMono(path, samples, rate, &error)) {
    VXFUZZ_CHECK(!error.empty(), "a refusal without a reason");
    return 0;
  }
  VXFUZZ_CHECK(rate >= vxcard::kMinInputRate && rate <= vxcard::kMaxInputRate, "sample rate " << rate << " Hz accepted");
  for (std::size_t i = 0; i < samples.size(); ++i) {
    VXFUZZ_CHECK(std::isfinite(samples[i]) && std::fabs(samples[i]) <= 1.0f, "sample " << i << " is " << samples[i]);
  }

  const std::size_t mode = size > 0 ? data[size - 1] % 3 : 0;
  const double outRate = vxcard::kDecodedRate[mode];
  const std::vector<float> decoded = vxcard::Resample(samples, rate, outRate);
  const double wanted = std::round(static_cast<double>(samples.size()) * outRate / rate);
  if (wanted > static_cast<double>(vxcard::kMaxResampledSamples)) {
    VXFUZZ_CHECK(decoded.empty(), decoded.size() << " samples past the output limit");
    return 0;
  }
  // The product of count and ratio may land either side of a half in floating point.
  VXFUZZ_CHECK(std::fabs(static_cast<double>(decoded.size()) - wanted) <= 1.0,
               decoded.size() << " samples from " << samples.size() << " at " << rate << " Hz, expected " << wanted);
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    VXFUZZ_CHECK(std::isfinite(decoded[i]), "resampled sample " << i << " is " << decoded[i]);
  }

  // The encoder is the slow part and its work does not depend on where the
  // samples came from: one whole block and the start of a second are enough.
  const std::vector<float> head(decoded.begin(),
                                decoded.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                      decoded.size(), vxcard::kBlockSamples + 7)));
  const std::vector<std::uint8_t> blocks = vxcard::EncodeBlocks(head);
  const std::size_t count = (head.size() + vxcard::kBlockSamples - 1) / vxcard::kBlockSamples;
  VXFUZZ_CHECK(blocks.size() == count * vxcard::kBlockBytes, blocks.size() << " bytes for " << count << " blocks");
  std::vector<short> pcm(vxcard::kBlockSamples + 1);
  for (std::size_t b = 0; b < count; ++b) {
    VXFUZZ_CHECK(convpcm(blocks.data() + b * vxcard::kBlockBytes, pcm.data(), 16) == SNDCORE_BLOCK_SAMPLES,
                 "encoded block " << b << " does not decode");
  }
  return 0;
}
