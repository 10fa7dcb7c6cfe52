// Voice files decoded by an independent decoder (libsndfile), and our encoder's
// quality measured against libsndfile's own IMA ADPCM encoder on the same input.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <ostream>

#include "speechsignal.h"
#include "tempdir.h"
#include "voicefile.h"
#include "voicefilewriter.h"

namespace vx {

// Names the parameter in test names and messages.
void PrintTo(QualityMode mode, std::ostream* os) { *os << "mode " << static_cast<int>(mode); }

namespace {

std::vector<std::int16_t> DecodeWithSndfile(const std::filesystem::path& path, SF_INFO& info) {
  info = SF_INFO{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf) {
    ADD_FAILURE() << "libsndfile cannot open " << path << ": " << sf_strerror(nullptr);
    return {};
  }
  std::vector<std::int16_t> out(static_cast<std::size_t>(info.frames));
  const sf_count_t got = sf_readf_short(sf, out.data(), info.frames);
  out.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
  sf_close(sf);
  return out;
}

// The same PCM through libsndfile's IMA ADPCM WAVE writer and back.
std::vector<std::int16_t> RoundTripThroughSndfile(const std::filesystem::path& path,
                                                  const std::vector<std::int16_t>& pcm, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) {
    ADD_FAILURE() << "libsndfile cannot write " << path;
    return {};
  }
  sf_writef_short(sf, pcm.data(), static_cast<sf_count_t>(pcm.size()));
  sf_close(sf);
  return DecodeWithSndfile(path, info);
}

class SndfileDecode : public ::testing::TestWithParam<QualityMode> {};

TEST_P(SndfileDecode, VoiceFilesDecodeAndMatchTheReferenceEncoder) {
  const QualityMode mode = GetParam();
  const QualityParams& params = QualityParamsOf(mode);
  const std::size_t staging = params.stagingBytes / 2;
  // About 20 seconds of speech-like audio, as a number of converter blocks.
  const std::size_t calls = 20 * params.sampleRate / staging;
  const auto pcm = testing::MakeSpeechLike(staging * calls, params.sampleRate, 11);

  testing::TempDir dir;
  const auto ours = dir / "ours.wav";
  {
    VoiceFileWriter writer;
    VoiceFile voice(writer);
    ASSERT_TRUE(voice.Open(ours, nullptr, mode));
    for (std::size_t i = 0; i < calls; ++i) {
      ASSERT_TRUE(voice.WritePcmBlock(params.stagingBytes, pcm.data() + i * staging, i + 1 == calls));
    }
    ASSERT_TRUE(voice.Finish(false));
  }

  SF_INFO info{};
  const std::vector<std::int16_t> decoded = DecodeWithSndfile(ours, info);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.samplerate, static_cast<int>(params.sampleRate));
  ASSERT_GE(decoded.size(), pcm.size());

  const std::vector<std::int16_t> reference = RoundTripThroughSndfile(dir / "reference.wav", pcm,
                                                                      static_cast<int>(params.sampleRate));
  ASSERT_GE(reference.size(), pcm.size());

  const double ourSnr = testing::SnrDb(pcm, decoded);
  const double referenceSnr = testing::SnrDb(pcm, reference);
  std::printf("mode %d: SNR ours %.2f dB, libsndfile %.2f dB\n", static_cast<int>(mode), ourSnr, referenceSnr);
  RecordProperty("snr_ours_db", std::to_string(ourSnr));
  RecordProperty("snr_libsndfile_db", std::to_string(referenceSnr));
  EXPECT_GT(ourSnr, 20.0);
  EXPECT_GE(ourSnr, referenceSnr - 0.5);

  // Sample by sample the decoded audio follows the input: the error of a good
  // IMA ADPCM stream stays far below full scale everywhere.
  std::size_t far = 0;
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    if (std::abs(pcm[i] - decoded[i]) > 4096) ++far;
  }
  EXPECT_LT(far, pcm.size() / 1000);
}

INSTANTIATE_TEST_SUITE_P(AllModes, SndfileDecode,
                         ::testing::Values(QualityMode::Standard, QualityMode::LongPlay, QualityMode::HighQuality),
                         [](const ::testing::TestParamInfo<QualityMode>& p) {
                           return std::to_string(static_cast<int>(p.param));
                         });

}  // namespace
}  // namespace vx
