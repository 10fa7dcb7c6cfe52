#include "imaadpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>


namespace vx::ima {
namespace {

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
