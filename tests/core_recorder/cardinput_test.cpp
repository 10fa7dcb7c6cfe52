// What the card tool and the virtual recorder take from outside files: sample
// rates, sample values and the clock file. Each case once broke a rule of the
// language or asked for gigabytes.
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "cardfixture.h"
#include "resampler.h"

namespace {

// A float WAVE file of the given samples, written by libsndfile.
void SaveFloatWave(const fs::path& path, const std::vector<float>& samples, int rate, int channels = 1) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  sf_write_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

TEST_F(CardTest, LoadMonoTakesOnlyPlausibleSampleRates) {
  const struct {
    int rate;
    bool taken;
  } cases[] = {
      {1, false},       // 8.3 GB of output for a 400 KB file before the limit
      {999, false},     // just below the lowest rate taken
      {1000, true},     // the lowest
      {8000, true},     // telephone speech
      {384000, true},   // the highest
      {384001, false},  // just above
  };
  for (const auto& c : cases) {
    const fs::path path = root_ / ("rate" + std::to_string(c.rate) + ".wav");
    // The same 2000 samples at every rate.
    ASSERT_TRUE(vxcard::SaveMonoWave(path, std::vector<float>(2000, 0.25f), c.rate));
    std::vector<float> samples;
    double rate = 0;
    std::string error;
    EXPECT_EQ(vxcard::LoadMono(path, samples, rate, &error), c.taken) << c.rate << " Hz";
    if (c.taken) {
      EXPECT_EQ(rate, c.rate);
      EXPECT_EQ(samples.size(), 2000u);
    } else {
      EXPECT_NE(error.find("sample rate"), std::string::npos) << error;
    }
  }
}

TEST_F(CardTest, LoadMonoRefusesSamplesThatAreNotNumbersAndClipsLoudOnes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> samples;
  double rate = 0;
  std::string error;

  for (float bad : {nan, inf, -inf}) {
    SaveFloatWave(root_ / "bad.wav", {0.1f, bad, 0.2f}, 8000);
    error.clear();
    EXPECT_FALSE(vxcard::LoadMono(root_ / "bad.wav", samples, rate, &error)) << bad;
    EXPECT_NE(error.find("not numbers"), std::string::npos) << error;
    EXPECT_TRUE(samples.empty());
  }
  // Stereo frames are averaged first; what lies beyond full scale is clipped.
  SaveFloatWave(root_ / "loud.wav", {3.0f, 1.0f, -0.5f, -0.25f, -4.0f, -2.0f}, 8000, 2);
  ASSERT_TRUE(vxcard::LoadMono(root_ / "loud.wav", samples, rate, &error)) << error;
  EXPECT_EQ(samples, (std::vector<float>{1.0f, -0.375f, -1.0f}));
}

TEST(CardAudio, ToPcm16IsDefinedForEveryFloat) {
  EXPECT_EQ(vxcard::ToPcm16(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(vxcard::ToPcm16(-std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(vxcard::ToPcm16(std::numeric_limits<float>::infinity()), 32767);
  EXPECT_EQ(vxcard::ToPcm16(-std::numeric_limits<float>::infinity()), -32767);
  EXPECT_EQ(vxcard::ToPcm16(0.5f), 16384);
}

TEST(CardAudio, ResampleRefusesOutputPastItsLimitWithoutAllocatingIt) {
  const std::vector<float> in(100000, 0.1f);
  // 100,000 samples from 1 Hz to 15.6 kHz would be 1.56e9 samples.
  EXPECT_TRUE(vxcard::Resample(in, 1.0, vxcard::kDecodedRate[2]).empty());
  EXPECT_TRUE(vxcard::Resample(in, std::nan(""), vxcard::kDecodedRate[0]).empty());
  // Below the limit the count is the rounded product.
  const std::vector<float> small(1000, 0.1f);
  EXPECT_EQ(vxcard::Resample(small, 1000.0, vxcard::kDecodedRate[0]).size(),
            static_cast<size_t>(std::llround(1000 * vxcard::kDecodedRate[0] / 1000.0)));
}

TEST_F(CardTest, ToolAndMicrophoneRefuseAOneHertzFile) {
  MakeCard();
  const fs::path slow = root_ / "one-hertz.wav";
  ASSERT_TRUE(vxcard::SaveMonoWave(slow, std::vector<float>(200000, 0.25f), 1));
  std::string out;
  EXPECT_EQ(RunCardTool({"add", card_.string(), "--folder", "A", slow.string()}, &out), 1) << out;
  EXPECT_NE(out.find("sample rate"), std::string::npos) << out;

  // As the microphone, written by hand (vxcard mic checks the file first).
  std::ofstream(card_ / vxcard::kMicFile) << "wave " << slow.string() << "\n";
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  EXPECT_EQ(StartDSSRecording(0, 1), VX_MIC_FAILED);
}

TEST_F(CardTest, RecorderClockStaysAValidTimeWhateverTheClockFileSays) {
  MakeCard();
  auto clockSays = [&](const std::string& text) {
    std::ofstream(card_ / vxcard::kClockFile) << text;
    return vxcard::RecorderNow(card_);
  };
  auto msOf = [](const vxcard::CivilTime& t) { return vxcard::MsFromCivil(t); };

  // 'at' past the last representable date: the file is not used, the PC's time is.
  for (const char* at : {"9223372036854775808", "9999999999999999999", "253402300800000"}) {
    const int64_t before = vxcard::LocalNowMs();
    const vxcard::CivilTime now = clockSays(std::string("set 2024-05-01 10:00:00.000\nat ") + at + "\n");
    EXPECT_TRUE(vxcard::IsValidCivil(now)) << at;
    EXPECT_GE(msOf(now), before) << at;
    EXPECT_LE(msOf(now), vxcard::LocalNowMs()) << at;
  }
  // Set late and long ago: the recorder's time stops at the end of 9999.
  const vxcard::CivilTime last = clockSays("set 9999-12-31 23:59:59.000\nat 0\n");
  EXPECT_EQ(vxcard::FormatCivil(last, true), "9999-12-31 23:59:59.999");
  // Set early, by a PC whose clock later went back: it stops at 1970.
  const vxcard::CivilTime first = clockSays("set 1970-01-01 00:00:00.000\nat 253402300799999\n");
  EXPECT_EQ(vxcard::FormatCivil(first, true), "1970-01-01 00:00:00.000");
  // An ordinary file still works: set 10 s ago means 10 s later now.
  const int64_t utcNow =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const vxcard::CivilTime later = clockSays("set 2024-05-01 10:00:00.000\nat " + std::to_string(utcNow - 10000) + "\n");
  EXPECT_NEAR(static_cast<double>(msOf(later) - msOf({2024, 5, 1, 10, 0, 0, 0})), 10000.0, 2000.0);
}

}  // namespace
