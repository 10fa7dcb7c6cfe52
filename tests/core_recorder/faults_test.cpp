// Faults declared in the card reach the caller at the declared call, and a
// card that goes away in the middle of a transfer fails the next call.
#include <chrono>
#include <functional>

#include "cardfixture.h"

namespace {

// Each test starts from a card whose folder A holds one 3 s LP recording, and blocks_ keeps that
// recording's block count from the card file.
class FaultTest : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    MakeCard();
    Add({"--folder", "A", "--quality", "LP"}, MakeWave("a.wav", 3.0));
    // Folder 1 is folder A, and at(0) throws if the add left no recording.
    blocks_ = vxcard::ListRecordings(vxcard::FolderPath(card_, 1)).at(0).blocks;
  }
  uint32_t blocks_ = 0;
};

// In these cases 2 is what an unaffected call returns. "after N" lets N calls through first, a
// rule without "once" keeps failing after that, and "once" fails a single call.
TEST_F(FaultTest, InjectedCodesArriveAtTheDeclaredCall) {
  struct Case {
    std::string declaration;
    std::function<int32_t()> call;
    std::vector<int32_t> expected;  // results of consecutive calls
  };
  uint32_t device = 0, count = 0;
  const char* id = nullptr;
  vx::RecorderFileInfo info{};
  VxTransferRecord rec{};
  uint8_t buf[512];
  VxSystemTime t{2024, 1, 1, 1, 0, 0, 0, 0};
  // Every lambda captures by reference, so the buffers and outputs stay alive for the whole loop.
  const std::vector<Case> cases = {
      {"GetDeviceInfo 3", [&] { return GetDeviceInfo(&device, &id); }, {3, 3}},
      {"GetDeviceInfo 4 after 1", [&] { return GetDeviceInfo(&device, &id); }, {2, 4, 4}},
      {"InitUSBPortEx 7 after 1 once", [&] { return InitUSBPortEx(nullptr, 0); }, {2, 7, 2}},
      {"CloseUSBPort 132", [&] { return CloseUSBPort(0); }, {132}},
      {"GetDSSFileNum 255", [&] { return GetDSSFileNum(1, &count); }, {255}},
      {"GetDSSFileInfoFirst 257 after 2", [&] { return GetDSSFileInfoFirst(1, &info); }, {2, 2, 257}},
      {"OpenKT1File 256", [&] { return OpenKT1File(1, 1, 512, &rec); }, {256}},
      {"ReadKT1File 4 after 3", [&] { return ReadKT1File(buf, &rec, nullptr); }, {2, 2, 2, 4, 4}},
      {"DeleteKT1File 258", [&] { return DeleteKT1File(2, VX_DELETE_ALL); }, {258}},
      {"SetPCTimeToKT1 260", [&] { return SetPCTimeToKT1(&t); }, {260}},
      {"StartDSSRecording 4351", [&] { return StartDSSRecording(0, 1); }, {4351}},
      {"StopKT1 5 after 1", [&] { return StopKT1(); }, {2, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declaration);
    std::string out;
    // Clearing first stops one case's rule from reaching the next case.
    ASSERT_EQ(RunCardTool({"fault", card_.string(), "clear"}, &out), 0) << out;
    // The port and a file are opened before the rule is declared, so these setup calls never count
    // toward "after N", and ReadKT1File always has an open file to read.
    ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
    ASSERT_EQ(OpenKT1File(1, 1, 512, &rec), VX_OK);
    Fault(c.declaration);
    // The index is reported from 1 to match the call counts used in the declarations.
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(c.call(), c.expected[i]) << "call " << i + 1;
  }
}

// The second recording makes a Next call possible, so the 4 comes from the rule and not from the
// end of the list.
TEST_F(FaultTest, GetNextFaultEndsTheListing) {
  Add({"--folder", "A"}, MakeWave("b.wav", 0.2));
  Fault("GetDSSFileInfoNext 4");
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  vx::RecorderFileInfo info{};
  ASSERT_EQ(GetDSSFileInfoFirst(1, &info), VX_OK);
  EXPECT_EQ(GetDSSFileInfoNext(1, &info), 4);
}

TEST_F(FaultTest, SlowReadsWait) {
  // At 40 ms a read, three reads must take at least 120 ms, and the delay leaves the data counters
  // as they were.
  Fault("slow ReadKT1File 40ms");
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  VxTransferRecord rec{};
  ASSERT_EQ(OpenKT1File(1, 1, 512, &rec), VX_OK);
  uint8_t buf[512];
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ReadKT1File(buf, &rec, nullptr), VX_OK);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
  EXPECT_EQ(rec.bytesRead, 3 * 512u);
}

TEST_F(FaultTest, CardVanishesAfterDeclaredBlocks) {
  // More than six blocks make the failure come from the vanish after block 4 and not from the end
  // of the file.
  ASSERT_GT(blocks_, 6u);
  Fault("vanish after-blocks 4");
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  VxTransferRecord rec{};
  ASSERT_EQ(OpenKT1File(1, 1, 512, &rec), VX_OK);
  uint8_t buf[512];
  for (int i = 0; i < 4; ++i) ASSERT_EQ(ReadKT1File(buf, &rec, nullptr), VX_OK) << i;
  EXPECT_EQ(ReadKT1File(buf, &rec, nullptr), VX_COMM_ERROR);
  // The failed fifth read leaves bytesRead at 4 * 512 = 2048.
  EXPECT_EQ(rec.bytesRead, 4 * 512u) << "the record keeps the last good state";
  uint32_t device = 0;
  const char* id = nullptr;
  EXPECT_EQ(GetDeviceInfo(&device, &id), VX_NOT_CONNECTED);
  EXPECT_TRUE(fs::exists(card_ / vxcard::kUnpluggedIdentityFile));
  // Plugged back in, the card works again (the vanish happens once per faults file).
  std::string out;
  // The vanish fires only once for this faults file, so after plugging back in every block reads
  // again.
  ASSERT_EQ(RunCardTool({"plug", card_.string()}, &out), 0) << out;
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  ASSERT_EQ(OpenKT1File(1, 1, 512, &rec), VX_OK);
  for (uint32_t i = 0; i < blocks_; ++i) ASSERT_EQ(ReadKT1File(buf, &rec, nullptr), VX_OK) << i;
}

TEST_F(FaultTest, CardFolderRemovedMidRead) {
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  VxTransferRecord rec{};
  ASSERT_EQ(OpenKT1File(1, 1, 512, &rec), VX_OK);
  uint8_t buf[512];
  ASSERT_EQ(ReadKT1File(buf, &rec, nullptr), VX_OK);
  // The first read after removal fails as a transfer error. From then on the file and port count
  // as closed, and the card is gone.
  fs::remove_all(card_);  // the stick is pulled
  EXPECT_EQ(ReadKT1File(buf, &rec, nullptr), VX_COMM_ERROR);
  EXPECT_EQ(ReadKT1File(buf, &rec, nullptr), VX_NO_RESPONSE) << "nothing is open any more";
  uint32_t count = 0;
  EXPECT_EQ(GetDSSFileNum(1, &count), VX_NO_RESPONSE);
  EXPECT_EQ(InitUSBPortEx(nullptr, 0), VX_NOT_CONNECTED);
}

TEST_F(FaultTest, ChangingTheFaultsFileRestartsTheCounts) {
  Fault("GetDSSFileNum 3 after 1");
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  uint32_t count = 0;
  EXPECT_EQ(GetDSSFileNum(1, &count), VX_OK);
  EXPECT_EQ(GetDSSFileNum(1, &count), 3);
  // The rewrite restarts the counts: call 1 passes again and call 2 meets the first rule, while
  // the new "after 2" rule cannot match before call 3.
  Fault("GetDSSFileNum 5 after 2");  // the first rule now matches from call 2 again
  EXPECT_EQ(GetDSSFileNum(1, &count), VX_OK);
  EXPECT_EQ(GetDSSFileNum(1, &count), 3);
  std::string out;
  ASSERT_EQ(RunCardTool({"fault", card_.string(), "clear"}, &out), 0) << out;
  // Once the rules are cleared, the next call passes even though the count has moved on.
  EXPECT_EQ(GetDSSFileNum(1, &count), VX_OK);
}

}  // namespace
