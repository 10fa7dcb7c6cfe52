// Streaming from the recorder's microphone: pace per quality mode, data
// integrity, the end of a stream and failures while streaming.
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "cardfixture.h"
#include "sndcore.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every stream test starts from a fresh card with the microphone still to be chosen.
class StreamTest : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    MakeCard();
  }
  void Mic(double speed, double seconds = 2.0) {
    std::string out;
    fs::path wave = MakeWave("mic.wav", seconds, 16000, 3);
    // --speed makes the wave microphone play faster than real time; at 50, 1 s of audio lasts 20
    // ms.
    ASSERT_EQ(RunCardTool({"mic", card_.string(), "wave", wave.string(), "--speed", std::to_string(speed)}, &out), 0)
        << out;
  }
  // Collects whole blocks for `duration`, polling like the recording thread.
  std::vector<std::array<uint8_t, 512>> Collect(Clock::duration duration, int32_t* lastRc = nullptr) {
    std::vector<std::array<uint8_t, 512>> blocks;
    std::array<uint8_t, 512> block{};
    size_t offset = 0;
    const auto end = Clock::now() + duration;
    int32_t rc = 0;
    while (Clock::now() < end) {
      // Each delivered call writes 64 bytes at the offset, so eight calls fill one 512-byte block.
      // A partial block at the end is dropped.
      rc = GetEncodeData(block.data() + offset);
      if (rc == VX_DATA_DELIVERED) {
        offset += 64;
        if (offset == 512) {
          blocks.push_back(block);
          offset = 0;
        }
      } else if (rc == VX_NO_DATA_YET) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        // Any code other than delivered or not-yet ends the loop, and the caller can read that
        // code through lastRc.
        break;
      }
    }
    if (lastRc) *lastRc = rc;
    return blocks;
  }
};

TEST_F(StreamTest, DeliversBlocksAtTheModesPace) {
  // Four times real time keeps the test short; the pace ratios between the
  // modes are those of their decoded rates.
  Mic(4.0);
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(StartDSSRecording(static_cast<uint8_t>(mode), 1), VX_OK);
    uint8_t chunk[64];
    // Right after the start no chunk is ready, so the first poll must not deliver.
    EXPECT_EQ(GetEncodeData(chunk), VX_NO_DATA_YET) << "nothing is ready at the start";
    const auto start = Clock::now();
    auto blocks = Collect(std::chrono::milliseconds(1000));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // At speed 4, a mode whose decoded rate is R delivers 4R / 1349 blocks a second, since each
    // block carries 1349 samples.
    const double expected = 4.0 * vxcard::kDecodedRate[static_cast<size_t>(mode)] / 1349.0 * seconds;
    // The margin is 25% plus two blocks, for timer and scheduling jitter.
    EXPECT_NEAR(static_cast<double>(blocks.size()), expected, expected * 0.25 + 2.0);
    std::printf("mode %d: %zu blocks in %.3f s, expected %.1f\n", mode, blocks.size(), seconds, expected);
    EXPECT_EQ(StopKT1(), VX_OK);
    // After StopKT1 the port is still open but no stream exists, so the request is refused as bad.
    EXPECT_EQ(GetEncodeData(chunk), VX_BAD_REQUEST) << "the stream ended";
  }
}

TEST_F(StreamTest, BlocksCarryTheMicrophoneAudio) {
  Mic(50.0, 1.0);
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  ASSERT_EQ(StartDSSRecording(2, 1), VX_OK);
  auto blocks = Collect(std::chrono::milliseconds(300));
  ASSERT_GE(blocks.size(), 8u);
  // Each block decodes to speech-like audio, not silence.
  std::vector<short> pcm(1350);
  int loud = 0;
  for (const auto& b : blocks) {
    ASSERT_EQ(convpcm(b.data(), pcm.data(), 16), 1349);
    double energy = 0;
    for (int i = 0; i < 1349; ++i) energy += std::abs(pcm[static_cast<size_t>(i)]);
    // A mean magnitude above 200 counts as loud. Only a third of the blocks need to be loud,
    // because the syllable envelope dips to a quarter.
    if (energy / 1349 > 200) ++loud;
  }
  EXPECT_GT(loud, static_cast<int>(blocks.size()) / 3);
}

TEST_F(StreamTest, CardVanishingEndsTheStream) {
  Mic(50.0);
  Fault("vanish after-blocks 3");
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  ASSERT_EQ(StartDSSRecording(0, 1), VX_OK);
  int32_t rc = 0;
  auto blocks = Collect(std::chrono::seconds(5), &rc);
  // Exactly the three whole blocks before the vanish arrive, then the transfer error ends Collect.
  EXPECT_EQ(blocks.size(), 3u);
  EXPECT_EQ(rc, VX_COMM_ERROR);
  uint8_t chunk[64];
  // After the vanish the port no longer answers.
  EXPECT_EQ(GetEncodeData(chunk), VX_NO_RESPONSE);
}

TEST_F(StreamTest, InjectedStreamFault) {
  Mic(50.0);
  // The rule lets 20 calls through; Collect stops on the injected 4.
  Fault("GetEncodeData 4 after 20");
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  ASSERT_EQ(StartDSSRecording(1, 1), VX_OK);
  int32_t rc = 0;
  Collect(std::chrono::seconds(5), &rc);
  EXPECT_EQ(rc, 4);
}

TEST_F(StreamTest, MicrophoneThatCannotOpenFailsTheStart) {
  std::string out;
  // The tool accepts a capture device name that cannot be opened; the failure shows only at
  // StartDSSRecording.
  ASSERT_EQ(RunCardTool({"mic", card_.string(), "alsa", "vx_no_such_capture_device"}, &out), 0) << out;
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  EXPECT_EQ(StartDSSRecording(0, 1), VX_MIC_FAILED);
  // A WAVE microphone that has disappeared fails the same way.
  ASSERT_EQ(RunCardTool({"mic", card_.string(), "wave", MakeWave("gone.wav", 0.5).string()}, &out), 0) << out;
  // The microphone file is removed after the tool accepted it, so only the start finds it missing.
  fs::remove(root_ / "gone.wav");
  EXPECT_EQ(StartDSSRecording(0, 1), VX_MIC_FAILED);
}

TEST_F(StreamTest, ClosingThePortDuringAStreamStopsIt) {
  Mic(10.0);
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  ASSERT_EQ(StartDSSRecording(0, 1), VX_OK);
  // Another thread polls while this one closes the port: the library's lock
  // keeps the stream state consistent.
  std::atomic<bool> done{false};
  std::atomic<int> delivered{0};
  std::thread reader([&] {
    uint8_t chunk[64];
    while (!done) {
      int32_t rc = GetEncodeData(chunk);
      if (rc == VX_DATA_DELIVERED) ++delivered;
      // The reader stops on the first code that is neither delivered nor not-yet, as closing the
      // port is expected to cause.
      if (rc != VX_DATA_DELIVERED && rc != VX_NO_DATA_YET) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // 300 ms at speed 10 gives the reader time to take some chunks before the port closes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(CloseUSBPort(0), VX_OK);
  // done is set only after the close, so the reader can meet the closed port before it stops.
  done = true;
  reader.join();
  EXPECT_GT(delivered.load(), 0);
  uint8_t chunk[64];
  // Closing the port ended the stream, so a later poll is refused as bad.
  EXPECT_EQ(GetEncodeData(chunk), VX_BAD_REQUEST);
}

}  // namespace
