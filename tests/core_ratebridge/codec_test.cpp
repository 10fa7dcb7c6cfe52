// The speech codec stand-in: block format, round-trip quality, robustness.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "sndcore.h"
#include "speechsignal.h"

namespace {

constexpr int kSamples = SNDCORE_BLOCK_SAMPLES;
constexpr int kBytes = SNDCORE_BLOCK_BYTES;
constexpr short kCanary = 0x5A5A;

using Block = std::vector<unsigned char>;  // exactly 512 bytes, so ASan sees any over-read

// `seconds` of speech-like audio at `rate` Hz, its loudest sample at 12000.
std::vector<short> Speech(double rate, double seconds, uint32_t seed) {
  return vx::testing::MakeSpeechLike(static_cast<size_t>(rate * seconds), rate, seed, 12000.0);
}

// A block built from the documented format: header fields, then code i (for
// samples 1 ... 1348) packed three bits each, least significant bit first.
Block MakeBlock(int16_t first, uint8_t index, int8_t c1MinusOne, int8_t c2,
                const std::function<unsigned(int)>& code) {
  Block block(kBytes, 0);
  block[0] = static_cast<unsigned char>(static_cast<uint16_t>(first) & 0xFF);
  block[1] = static_cast<unsigned char>(static_cast<uint16_t>(first) >> 8);
  block[2] = index;
  block[3] = 0xD5;
  block[4] = static_cast<unsigned char>(c1MinusOne);
  block[5] = static_cast<unsigned char>(c2);
  for (int i = 0; i < kSamples - 1; ++i) {
    const unsigned c = code(i) & 7u;
    for (int b = 0; b < 3; ++b) {
      const int bit = 6 * 8 + 3 * i + b;
      if ((c >> b) & 1u) block[static_cast<size_t>(bit / 8)] |= static_cast<unsigned char>(1u << (bit % 8));
    }
  }
  return block;
}

// Decodes into a buffer with canaries behind the 1349 samples.
std::vector<short> Decode(const Block& block) {
  std::vector<short> out(kSamples + 16, kCanary);
  EXPECT_EQ(convpcm(block.data(), out.data(), 16), kSamples);
  for (size_t i = kSamples; i < out.size(); ++i) EXPECT_EQ(out[i], kCanary) << "written past the block at " << i;
  out.resize(kSamples);
  return out;
}

std::vector<Block> EncodeAll(const std::vector<short>& samples) {
  std::vector<Block> blocks;
  for (size_t at = 0; at + kSamples <= samples.size(); at += kSamples) {
    Block block(kBytes);
    EXPECT_EQ(encpcm(&samples[at], block.data()), kBytes);
    blocks.push_back(std::move(block));
  }
  return blocks;
}

TEST(Codec, HandMadeBlocksDecodeToKnownValues) {
  struct Case {
    const char* name;
    Block block;
    std::function<bool(int, short)> expected;  // (sample index, value)
  };
  const Case cases[] = {
      // Step index 0 with magnitude 0 changes nothing: silence stays exact zeros.
      {"silence", MakeBlock(0, 0, 0, 0, [](int i) { return i % 2 ? 4u : 0u; }),
       [](int, short v) { return v == 0; }},
      {"constant half scale", MakeBlock(16384, 0, 0, 0, [](int) { return 0u; }),
       [](int, short v) { return v == 16384; }},
      // The largest code upward from the largest step runs into full scale and stays.
      {"saturates high", MakeBlock(0, 88, 0, 0, [](int) { return 3u; }),
       [](int i, short v) { return i < 2 ? v >= 0 : v == 32767; }},
      {"saturates low", MakeBlock(0, 88, 0, 0, [](int) { return 7u; }),
       [](int i, short v) { return i < 2 ? v <= 0 : v == -32768; }},
      // Coefficient 1 of zero and 2 of zero predict 0; step 7 codes +/-1 at magnitude 0
      // and the index falls back to the resting step at once.
      {"zero predictor", MakeBlock(500, 1, -32, 0, [](int) { return 0u; }),
       [](int i, short v) { return i == 0 ? v == 500 : i == 1 ? v == 1 : v == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<short> pcm = Decode(c.block);
    for (int i = 0; i < kSamples; ++i) ASSERT_TRUE(c.expected(i, pcm[static_cast<size_t>(i)])) << "sample " << i << " = " << pcm[static_cast<size_t>(i)];
  }
}

// Quality of an encode/decode round trip at the decoded rate of each quality mode.
TEST(Codec, RoundTripOfSpeechKeepsTwelveDecibels) {
  for (double rate : {10360.8, 3907.0, 15627.7}) {
    SCOPED_TRACE(rate);
    std::vector<short> speech = Speech(rate, 3.0, 11);
    speech.resize(speech.size() / kSamples * kSamples);
    std::vector<short> decoded;
    for (const Block& block : EncodeAll(speech)) {
      const std::vector<short> pcm = Decode(block);
      decoded.insert(decoded.end(), pcm.begin(), pcm.end());
    }
    ASSERT_EQ(decoded.size(), speech.size());
    const double snr = vx::testing::SnrDb(speech, decoded);
    std::printf("decoded rate %.1f Hz: round-trip SNR %.2f dB\n", rate, snr);
    RecordProperty("snr_db_" + std::to_string(static_cast<int>(rate)), std::to_string(snr));
    EXPECT_GE(snr, 12.0);
  }
}

TEST(Codec, EncoderWritesTheDocumentedHeader) {
  std::vector<short> speech = Speech(10360.8, 0.2, 3);
  Block block(kBytes);
  ASSERT_EQ(encpcm(speech.data(), block.data()), kBytes);
  EXPECT_EQ(static_cast<int16_t>(block[0] | (block[1] << 8)), speech[0]);
  EXPECT_LE(block[2], 88);
  EXPECT_EQ(block[3], 0xD5);
  EXPECT_EQ(block[kBytes - 1] & 0xF0, 0) << "the last four bits are unused";
  EXPECT_EQ(Decode(block)[0], speech[0]);

  const std::vector<short> silence(kSamples, 0);
  ASSERT_EQ(encpcm(silence.data(), block.data()), kBytes);
  EXPECT_EQ(Decode(block), silence);
}

// Blocks decode alone: the same block gives the same samples whatever was decoded
// before it, and encoding is repeatable.
TEST(Codec, BlocksAreIndependentAndDeterministic) {
  const std::vector<Block> blocks = EncodeAll(Speech(15627.7, 0.6, 5));
  ASSERT_GE(blocks.size(), 4u);
  std::vector<std::vector<short>> forward;
  for (const Block& block : blocks) forward.push_back(Decode(block));
  for (size_t i = blocks.size(); i-- > 0;) EXPECT_EQ(Decode(blocks[i]), forward[i]) << "block " << i;

  std::vector<short> speech = Speech(15627.7, 0.6, 5);
  EXPECT_EQ(EncodeAll(speech), blocks);
}

// Random, foreign and damaged blocks decode to some samples, within the buffer
// and without reading past the block (the sanitizer build checks the reads).
TEST(Codec, DamagedBlocksDecodeWithinBounds) {
  std::mt19937 random(1234);
  std::vector<Block> blocks;
  for (int n = 0; n < 200; ++n) {
    Block block(kBytes);
    for (auto& byte : block) byte = static_cast<unsigned char>(random());
    blocks.push_back(block);
  }
  Block block = EncodeAll(Speech(10360.8, 0.2, 9)).front();
  block[2] = 200;  // step index out of range
  blocks.push_back(block);
  block[3] = 0x00;  // not our marker
  blocks.push_back(block);
  block[4] = 0x7F;  // wildly unstable predictor
  block[5] = 0x80;
  blocks.push_back(block);
  blocks.push_back(Block(kBytes, 0xFF));
  for (const Block& b : blocks) Decode(b);
}

TEST(Codec, RefusesNullPointersAndOtherSampleWidths) {
  const Block block(kBytes, 0);
  std::vector<short> out(kSamples + 1, kCanary);
  EXPECT_EQ(convpcm(nullptr, out.data(), 16), 0);
  EXPECT_EQ(convpcm(block.data(), nullptr, 16), 0);
  EXPECT_EQ(convpcm(block.data(), out.data(), 8), 0);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](short v) { return v == kCanary; }));
  Block encoded(kBytes, 0x11);
  EXPECT_EQ(encpcm(nullptr, encoded.data()), 0);
  EXPECT_EQ(encpcm(out.data(), nullptr), 0);
  EXPECT_EQ(encoded, Block(kBytes, 0x11));
}

}  // namespace
