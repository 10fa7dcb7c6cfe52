// The vxcard tool's command line: what it refuses and what it makes.
#include <fstream>

#include "cardfixture.h"

namespace {

TEST_F(CardTest, ToolRefusesWhatItShould) {
  fs::path wave = MakeWave("a.wav", 0.2);
  fs::create_directories(root_ / "stuff");
  std::ofstream(root_ / "stuff" / "precious.txt") << "keep me";
  std::ofstream(root_ / "notwave.wav") << "this is not audio";
  MakeCard();
  const std::string card = card_.string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // part of the output
  };
  const std::vector<Case> cases = {
      {{}, 2, "no command"},
      {{"frobnicate", card}, 2, "unknown command"},
      {{"create", (root_ / "stuff").string()}, 1, "not empty and not a card"},
      {{"create", card}, 1, "already a card"},
      {{"create", (root_ / "n").string(), "--id", "SHORT"}, 2, "8 characters"},
      {{"add", card, wave.string()}, 2, "--folder"},
      {{"add", card, "--folder", "X", wave.string()}, 2, "A, B or S"},
      {{"add", card, "--folder", "A", "--quality", "XQ", wave.string()}, 2, "SP, LP or HQ"},
      {{"add", card, "--folder", "A", "--date", "2005-02-30", wave.string()}, 2, "--date"},
      {{"add", card, "--folder", "A", "--number", "70000", wave.string()}, 2, "out of range"},
      {{"add", card, "--folder", "A", (root_ / "notwave.wav").string()}, 1, "cannot read"},
      {{"add", (root_ / "stuff").string(), "--folder", "A", wave.string()}, 1, "no card"},
      {{"fault", card, "add", "ReadKT1File four"}, 2, "expected"},
      {{"clock", card, "set", "yesterday"}, 2, "clock set"},
      {{"plug", card}, 1, "not unplugged"},
  };
  for (const auto& c : cases) {
    std::string out;
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(RunCardTool(c.args, &out), c.status) << shown << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << shown << "\n" << out;
  }
  EXPECT_TRUE(fs::exists(root_ / "stuff" / "precious.txt"));
  EXPECT_FALSE(fs::exists(root_ / "stuff" / vxcard::kIdentityFile));
}

TEST_F(CardTest, ToolAddsRefusesDuplicatesAndLists) {
  MakeCard();
  fs::path wave = MakeWave("a.wav", 0.5);
  Add({"--folder", "S", "--number", "7", "--date", "2005-12-12", "--time", "10:11:12"}, wave);
  std::string out;
  EXPECT_EQ(RunCardTool({"add", card_.string(), "--folder", "S", "--number", "7", wave.string()}, &out), 1);
  EXPECT_NE(out.find("already exists"), std::string::npos) << out;
  ASSERT_EQ(RunCardTool({"list", card_.string()}, &out), 0) << out;
  EXPECT_NE(out.find("id TESTCARD  device 42  model QL-73"), std::string::npos) << out;
  EXPECT_NE(out.find("folder S: 1 recording(s)"), std::string::npos) << out;
  // Default schedule date: the day after the recording.
  EXPECT_NE(out.find("00007  2005-12-12 10:11:12  SP"), std::string::npos) << out;
  EXPECT_NE(out.find("schedule 12-13"), std::string::npos) << out;
  ASSERT_EQ(RunCardTool({"--help"}, &out), 0);
  EXPECT_NE(out.find("usage: vxcard"), std::string::npos);
}

TEST_F(CardTest, DemoCardHasRecordingsEverywhereAndAMicrophone) {
  std::string out;
  ASSERT_EQ(RunCardTool({"demo", card_.string()}, &out), 0) << out;
  for (int f = 1; f <= 3; ++f) EXPECT_GE(vxcard::ListRecordings(vxcard::FolderPath(card_, f)).size(), 2u) << f;
  vxcard::MicSource mic = vxcard::ReadMic(card_);
  EXPECT_EQ(mic.kind, vxcard::MicSource::Wave);
  EXPECT_TRUE(fs::exists(mic.wave));
  uint32_t device = 0;
  const char* id = nullptr;
  EXPECT_EQ(GetDeviceInfo(&device, &id), VX_OK);
}

}  // namespace
