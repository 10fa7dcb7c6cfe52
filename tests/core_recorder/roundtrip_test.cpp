// A recording made by vxcard from a WAVE file, read back through the recorder
// library and converted by the sample-rate converter, matches its source.
#include <cmath>

#include "cardfixture.h"
#include "ratebridge.h"
#include "resampler.h"

namespace {

// Best normalised correlation of `a` against `b` shifted by -maxLag ... maxLag.
double BestCorrelation(const std::vector<float>& a, const std::vector<float>& b, int maxLag, int* bestLag) {
  // Correlations lie in [-1, 1] and the test is strict, so bestLag is written on the first lag
  // that beats -1. A lag with no energy on either side scores 0.
  double best = -1;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      // At lag l, a[i] pairs with b[i + l]; pairs that fall outside b are skipped, so each lag
      // uses only the overlap.
      long j = static_cast<long>(i) + lag;
      if (j < 0 || j >= static_cast<long>(b.size())) continue;
      sab += a[i] * b[static_cast<size_t>(j)];
      saa += a[i] * a[i];
      sbb += b[static_cast<size_t>(j)] * b[static_cast<size_t>(j)];
    }
    double c = saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
    if (c > best) {
      best = c;
      *bestLag = lag;
    }
  }
  return best;
}

TEST_F(CardTest, RecordingReadBackMatchesItsSource) {
  MakeCard();
  struct Case {
    const char* quality;
    int mode;
    double outRate;
  };
  const Case cases[] = {{"SP", 0, 11025}, {"LP", 1, 8000}, {"HQ", 2, 22050}};
  const int sourceRate = 44100;
  // A fixed seed gives the same speech on every run.
  const std::vector<float> source = vxcard::SynthesizeSpeech(3.0, sourceRate, 11);
  const fs::path wave = root_ / "source.wav";
  ASSERT_TRUE(vxcard::SaveMonoWave(wave, source, sourceRate));
  std::vector<float> stored;
  double storedRate = 0;
  // The reference is built from this 16-bit-quantised copy, so quantisation is not counted as a
  // mismatch.
  ASSERT_TRUE(vxcard::LoadMono(wave, stored, storedRate));  // as 16-bit, like the tool reads it

  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    // Each case adds one more recording to folder A, so it is the highest position, and the count
    // below reaches it.
    ASSERT_EQ(RunCardTool({"add", card_.string(), "--folder", "A", "--quality", c.quality, wave.string()}).status(), 0);
    ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
    uint32_t count = 0;
    ASSERT_EQ(GetDSSFileNum(1, &count), VX_OK);
    VxTransferRecord rec{};
    ASSERT_EQ(OpenKT1File(1, static_cast<uint8_t>(count), 512, &rec), VX_OK);

    ResamplerState st{};
    // reset marks the first call of a new stream for the converter.
    st.reset = 1;
    st.mode = static_cast<uint8_t>(c.mode);
    std::vector<short> pcm(RATEBRIDGE_MAX_OUTPUT);
    std::vector<float> out;
    auto take = [&] {
      for (int i = 0; i < st.outputCount; ++i) out.push_back(pcm[static_cast<size_t>(i)] / 32767.0f);
    };
    uint8_t block[512];
    for (;;) {
      ASSERT_EQ(ReadKT1File(block, &rec, nullptr), VX_OK);
      // The read at the end returns a zero-filled block, which is never fed to the converter.
      if (rec.endFlag) break;
      ASSERT_EQ(Resampling(block, pcm.data(), &st), 0);
      take();
      // holdInput means the block was not fully consumed, so the same block is given again until
      // it is.
      while (st.holdInput) {
        ASSERT_EQ(Resampling(block, pcm.data(), &st), 0);
        take();
      }
    }
    // A null input at the end takes out what the converter still holds.
    ASSERT_EQ(Resampling(nullptr, pcm.data(), &st), 0);
    take();
    StopKT1();

    const std::vector<float> reference = vxcard::Resample(stored, storedRate, c.outRate);
    // At least 90% of the reference length is required, and the ±64-sample lag search allows for
    // the converter's delay.
    ASSERT_GE(out.size(), reference.size() * 9 / 10);
    int lag = 0;
    const double corr = BestCorrelation(reference, out, 64, &lag);
    EXPECT_GE(corr, 0.9) << "best lag " << lag;
    RecordProperty(std::string("correlation_") + c.quality, std::to_string(corr));
    std::printf("%s: correlation %.3f at lag %d\n", c.quality, corr, lag);
  }
}

}  // namespace
