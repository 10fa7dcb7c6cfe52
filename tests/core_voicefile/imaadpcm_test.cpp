#include "imaadpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "speechsignal.h"

namespace vx::ima {
namespace {

// The encoder written the plain way, one decision after the other as the
// format describes it, kept as the yardstick for the fast one.
std::size_t ReferenceEncodeMonoBlock(const std::int16_t* samples, std::size_t count, int& stepIndex,
                                     std::uint8_t* out) {
  if (count == 0) return 0;
  int index = ClampStepIndex(stepIndex);
  int predictor = samples[0];
  const auto first = static_cast<std::uint16_t>(samples[0]);
  out[0] = static_cast<std::uint8_t>(first & 0xFF);
  out[1] = static_cast<std::uint8_t>(first >> 8);
  out[2] = static_cast<std::uint8_t>(index);
  out[3] = 0;
  const std::size_t bytes = MonoBlockBytes(count);
  std::fill(out + 4, out + bytes, std::uint8_t{0});
  for (std::size_t i = 1; i < count; ++i) {
    int step = kStepTable[static_cast<std::size_t>(index)];
    int diff = samples[i] - predictor;
    unsigned code = 0;
    if (diff < 0) {
      code = 8;
      diff = -diff;
    }
    int vpdiff = step >> 3;
    if (diff >= step) {
      code |= 4;
      diff -= step;
      vpdiff += step;
    }
    step >>= 1;
    if (diff >= step) {
      code |= 2;
      diff -= step;
      vpdiff += step;
    }
    step >>= 1;
    if (diff >= step) {
      code |= 1;
      vpdiff += step;
    }
    predictor += (code & 8) ? -vpdiff : vpdiff;
    predictor = std::clamp(predictor, -32768, 32767);
    index = ClampStepIndex(index + kIndexAdjust[code]);
    const std::size_t n = i - 1;  // the earlier sample of a byte in the low nibble
    out[4 + n / 2] = static_cast<std::uint8_t>(out[4 + n / 2] | (code << (n % 2 * 4)));
  }
  stepIndex = index;
  return bytes;
}

// Several minutes of varied material: speech at three levels, silence, a
// full-scale square wave that clips the predictor, white noise over the whole
// range, and single jumps between the extremes.
std::vector<std::int16_t> VariedSignal() {
  std::vector<std::int16_t> pcm;
  const auto append = [&pcm](const std::vector<std::int16_t>& part) { pcm.insert(pcm.end(), part.begin(), part.end()); };
  append(vx::testing::MakeSpeechLike(22050 * 20, 22050.0, 3, 32767.0));
  append(std::vector<std::int16_t>(5000, 0));
  append(vx::testing::MakeSpeechLike(11025 * 20, 11025.0, 5, 3000.0));
  append(vx::testing::MakeSpeechLike(8000 * 20, 8000.0, 9, 40.0));
  for (std::size_t i = 0; i < 40000; ++i) pcm.push_back((i / 7) % 2 ? 32767 : -32768);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> any(-32768, 32767);
  for (std::size_t i = 0; i < 40000; ++i) pcm.push_back(static_cast<std::int16_t>(any(random)));
  for (std::size_t i = 0; i < 4000; ++i) pcm.push_back(i % 500 < 250 ? -32768 : (i % 3 ? 32767 : 0));
  return pcm;
}

TEST(ImaAdpcm, SameBytesAsThePlainEncoderOnALongVariedSignal) {
  const std::vector<std::int16_t> pcm = VariedSignal();
  ASSERT_GT(pcm.size(), 800000u);
  // Full blocks of both sizes the modes use, and a run of blocks of random
  // lengths (down to a single sample) as the last block of a file has.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> shortLength(1, 1017);
  for (const std::size_t fixed : {std::size_t{505}, std::size_t{1017}, std::size_t{0}}) {
    EncoderState state;
    int referenceIndex = 0;
    std::vector<std::uint8_t> fast(MonoBlockBytes(1017));
    std::vector<std::uint8_t> plain(fast.size());
    std::size_t blocks = 0;
    for (std::size_t at = 0; at < pcm.size(); ++blocks) {
      const std::size_t count = std::min(fixed != 0 ? fixed : shortLength(random), pcm.size() - at);
      const std::size_t bytes = EncodeMonoBlock(pcm.data() + at, count, state, fast.data());
      ASSERT_EQ(ReferenceEncodeMonoBlock(pcm.data() + at, count, referenceIndex, plain.data()), bytes);
      ASSERT_TRUE(std::equal(fast.begin(), fast.begin() + static_cast<std::ptrdiff_t>(bytes), plain.begin()))
          << "block " << blocks << " at sample " << at << " of " << count << " samples";
      ASSERT_EQ(state.stepIndex, referenceIndex) << "block " << blocks;
      at += count;
    }
  }
}

TEST(ImaAdpcm, BlockSizes) {
  struct Case {
    std::size_t samples, bytes;
  };
  const Case cases[] = {{505, 256}, {1017, 512}, {1, 4}, {2, 8}, {9, 8}, {10, 12}, {401, 204}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(MonoBlockBytes(c.samples), c.bytes) << c.samples;
}

TEST(ImaAdpcm, KnownCodesOfAShortBlock) {
  // Worked by hand from the step and index tables: a jump from 0 to 100 with the
  // smallest step saturates three codes (7, 7, then 7 at a grown step), after
  // which the predictor (104) overshoots and code 8 (negative, magnitude 0) follows.
  const std::int16_t samples[] = {0, 100, 100, 100, 100};
  EncoderState state;
  std::uint8_t block[8];
  ASSERT_EQ(EncodeMonoBlock(samples, 5, state, block), 8u);
  const std::uint8_t expected[] = {0x00, 0x00, 0x00, 0x00, 0x77, 0x87, 0x00, 0x00};
  EXPECT_TRUE(std::equal(block, block + 8, expected));
  EXPECT_EQ(state.stepIndex, 23);

  // The next block starts with the step index this one ended with.
  const std::int16_t next[] = {-1234, -1200};
  ASSERT_EQ(EncodeMonoBlock(next, 2, state, block), 8u);
  EXPECT_EQ(block[0], 0x2E);  // -1234 = 0xFB2E, little-endian
  EXPECT_EQ(block[1], 0xFB);
  EXPECT_EQ(block[2], 23);
}

TEST(ImaAdpcm, FullScaleInputNeverWrapsAndIndexStaysInRange) {
  // A full-scale square wave drives predictor and step index to their limits.
  std::vector<std::int16_t> pcm(505 * 8);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = (i / 20) % 2 ? 32767 : -32768;
  EncoderState state;
  std::vector<std::uint8_t> block(256);
  std::vector<std::int16_t> decoded(505);
  for (std::size_t at = 0; at < pcm.size(); at += 505) {
    ASSERT_EQ(EncodeMonoBlock(pcm.data() + at, 505, state, block.data()), 256u);
    EXPECT_LE(block[2], 88);
    EXPECT_EQ(block[3], 0);
    ASSERT_EQ(DecodeMonoBlock(block.data(), 256, decoded.data(), 505), 505u);
    // Apart from the edges the reconstruction keeps the sign of the input.
    int wrongSign = 0;
    for (std::size_t i = 0; i < 505; ++i) {
      if ((decoded[i] < 0) != (pcm[at + i] < 0)) ++wrongSign;
    }
    EXPECT_LT(wrongSign, 505 / 10);
  }
  EXPECT_GE(state.stepIndex, 0);
  EXPECT_LE(state.stepIndex, kMaxStepIndex);
}

}  // namespace
}  // namespace vx::ima
