// The recorder library stand-in driven through its exports on real cards made
// by the vxcard tool: presence, listing, reading, deleting, the clock.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "cardfixture.h"

namespace {

// The info is zeroed first, so a failing call hands back an all-zero record, and the code is
// written only when rc is given.
vx::RecorderFileInfo First(uint8_t folder, int32_t* rc = nullptr) {
  vx::RecorderFileInfo info{};
  int32_t r = GetDSSFileInfoFirst(folder, &info);
  if (rc) *rc = r;
  return info;
}

// No MakeCard: VOXTIDE_CARD points at a directory that does not exist.
TEST_F(CardTest, NoCardMeansNoRecorder) {
  uint32_t device = 99;
  const char* id = nullptr;
  EXPECT_EQ(GetDeviceInfo(&device, &id), VX_NOT_CONNECTED);
  EXPECT_EQ(InitUSBPortEx(nullptr, 0), VX_NOT_CONNECTED);
  uint32_t count = 0;
  // Without an open port the answer is NO_RESPONSE and not NOT_CONNECTED, even when no card
  // exists.
  EXPECT_EQ(GetDSSFileNum(1, &count), VX_NO_RESPONSE);  // no port
}

TEST_F(CardTest, DeviceInfoAndPortFollowTheCard) {
  MakeCard();
  uint32_t device = 0;
  const char* id = nullptr;
  ASSERT_EQ(GetDeviceInfo(&device, &id), VX_OK);
  EXPECT_EQ(device, 42u);
  ASSERT_NE(id, nullptr);
  // Only 8 characters are compared, so the test does not depend on the identifier ending in a
  // null.
  EXPECT_EQ(std::string(id, 8), "TESTCARD");

  // Starting at 7 shows that the successful call really writes 0.
  uint32_t count = 7;
  EXPECT_EQ(GetDSSFileNum(1, &count), VX_NO_RESPONSE) << "operations need an open port";
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  ASSERT_EQ(GetDSSFileNum(1, &count), VX_OK);
  EXPECT_EQ(count, 0u);
  int32_t rc = 0;
  // An empty folder ends its listing at once.
  First(1, &rc);
  EXPECT_EQ(rc, VX_END_OF_LIST);

  // Unplugged with the port open: the next operation gets no answer.
  std::string out;
  ASSERT_EQ(RunCardTool({"unplug", card_.string()}, &out), 0) << out;
  // The unplug happens while the port is open, so the open port stops answering and the device
  // reports not connected until the plug.
  EXPECT_EQ(GetDSSFileNum(1, &count), VX_NO_RESPONSE);
  EXPECT_EQ(GetDeviceInfo(&device, &id), VX_NOT_CONNECTED);
  ASSERT_EQ(RunCardTool({"plug", card_.string()}, &out), 0) << out;
  EXPECT_EQ(GetDeviceInfo(&device, &id), VX_OK);
}

TEST_F(CardTest, CardLocationFromSettingsWhenNoVariable) {
  MakeCard();
  ::unsetenv("VOXTIDE_CARD");
  fs::create_directories(root_ / "config" / "Brightwell");
  std::ofstream(root_ / "config" / "Brightwell" / "Voxtide.conf")
      << "[General]\nCardPath=/nowhere\n\n[Recorder]\nCardPath=" << card_.string() << "\n";
  uint32_t device = 0;
  const char* id = nullptr;
  EXPECT_EQ(GetDeviceInfo(&device, &id), VX_OK);
  EXPECT_EQ(device, 42u);
}

TEST_F(CardTest, ListsRecordsInFileNumberOrder) {
  MakeCard();
  fs::path wave = MakeWave("a.wav", 1.0);
  Add({"--folder", "A", "--number", "12", "--date", "2005-12-12", "--time", "09:07:03", "--quality", "HQ",
       "--value", "777"},
      wave);
  // Number 3 is added after number 12 but must be listed first, so the listing follows file
  // numbers and not the order of adding.
  Add({"--folder", "A", "--number", "3", "--quality", "LP"}, wave);
  // Folder S is folder 3 here, and folder 2 (B) stays empty.
  Add({"--folder", "S", "--date", "2005-12-12", "--time", "23:59:59", "--schedule", "01-05"}, wave);
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);

  uint32_t count = 0;
  ASSERT_EQ(GetDSSFileNum(1, &count), VX_OK);
  EXPECT_EQ(count, 2u);
  ASSERT_EQ(GetDSSFileNum(2, &count), VX_OK);
  EXPECT_EQ(count, 0u);

  int32_t rc = 0;
  vx::RecorderFileInfo a = First(1, &rc);
  ASSERT_EQ(rc, VX_OK);
  // The unary plus promotes the field to int before gtest compares and prints it.
  EXPECT_EQ(+a.fileNumber, 3);
  EXPECT_EQ(a.quality, 1);
  vx::RecorderFileInfo b{};
  ASSERT_EQ(GetDSSFileInfoNext(1, &b), VX_OK);
  EXPECT_EQ(+b.fileNumber, 12);
  // The year is kept as an offset from 2000: 2005 reads back as 5.
  EXPECT_EQ(b.year, 5);
  EXPECT_EQ(b.month, 12);
  EXPECT_EQ(b.day, 12);
  EXPECT_EQ(b.hour, 9);
  EXPECT_EQ(b.minute, 7);
  EXPECT_EQ(b.second, 3);
  EXPECT_EQ(b.quality, 2);
  EXPECT_EQ(+b.recorderValue, 777u);
  // A recording with no schedule reports month 0; the "01-05" schedule in folder S gives month 1
  // and day 5.
  EXPECT_EQ(b.scheduleMonth, 0);
  EXPECT_EQ(GetDSSFileInfoNext(1, &b), VX_END_OF_LIST);

  vx::RecorderFileInfo s = First(3, &rc);
  ASSERT_EQ(rc, VX_OK);
  // No --number was given, so the first recording in S gets 1.
  EXPECT_EQ(+s.fileNumber, 1);
  EXPECT_EQ(s.scheduleMonth, 1);
  EXPECT_EQ(s.scheduleDay, 5);
  // Folder S was added without --quality, and that recording reads back 0, the same as SP.
  EXPECT_EQ(s.quality, 0);
  EXPECT_EQ(s.second, 59);
}

TEST_F(CardTest, ReadsAWholeRecordingBlockByBlock) {
  MakeCard();
  Add({"--folder", "B", "--quality", "SP"}, MakeWave("b.wav", 2.0, 22050));
  // The expected blocks straight from the card file.
  auto recs = vxcard::ListRecordings(vxcard::FolderPath(card_, 2));
  ASSERT_EQ(recs.size(), 1u);
  const uint32_t blocks = recs[0].blocks;
  // 2 s at 22050 Hz resampled to the standard decoded rate, 1349 samples a block.
  const double decoded = 2.0 * vxcard::kDecodedRate[0];
  // Two seconds at the decoded rate are rounded to whole samples, then split into blocks of 1349,
  // with the partial last block counted.
  EXPECT_EQ(blocks, static_cast<uint32_t>(std::ceil(std::round(decoded) / 1349.0)));
  std::ifstream in(recs[0].path, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), {});
  // The card file is a 32-byte header followed by 512-byte blocks.
  ASSERT_EQ(file.size(), 32u + blocks * 512u);

  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  // The 9s show that OpenKT1File sets all three fields itself.
  VxTransferRecord rec{9, 9, 9};
  ASSERT_EQ(OpenKT1File(2, 1, 512, &rec), VX_OK);
  EXPECT_EQ(rec.fileSize, blocks * 512u);
  EXPECT_EQ(rec.bytesRead, 0u);
  EXPECT_EQ(rec.endFlag, 0u);
  uint8_t buf[512];
  for (uint32_t i = 0; i < blocks; ++i) {
    uint32_t ignored = 5;
    ASSERT_EQ(ReadKT1File(buf, &rec, &ignored), VX_OK) << "block " << i;
    EXPECT_EQ(rec.bytesRead, (i + 1) * 512u);
    EXPECT_EQ(rec.endFlag, 0u) << "the last block still counts as data";
    ASSERT_EQ(std::memcmp(buf, file.data() + 32 + i * 512, 512), 0) << "block " << i;
  }
  // The buffer is filled with 0xAA before the read past the end, so the all-zero check proves that
  // read cleared it.
  std::memset(buf, 0xAA, sizeof buf);
  ASSERT_EQ(ReadKT1File(buf, &rec, nullptr), VX_OK);
  EXPECT_EQ(rec.endFlag, 1u);
  EXPECT_EQ(rec.bytesRead, rec.fileSize);
  EXPECT_TRUE(std::all_of(buf, buf + 512, [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(StopKT1(), VX_OK);
  // After StopKT1 the port is still open, so the code is BAD_REQUEST and not NO_RESPONSE.
  EXPECT_EQ(ReadKT1File(buf, &rec, nullptr), VX_BAD_REQUEST) << "no file open after StopKT1";
}

TEST_F(CardTest, RejectsRequestsOutOfRange) {
  MakeCard();
  Add({"--folder", "A"}, MakeWave("a.wav", 0.5));
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  VxTransferRecord rec{};
  uint32_t count = 0;
  vx::RecorderFileInfo info{};
  struct Case {
    const char* what;
    int32_t rc;
  };
  // Each call runs while the array is built, in the listed order, so "Next without First" happens
  // with no listing started on folder 2.
  const Case cases[] = {
      {"folder 0", GetDSSFileNum(0, &count)},
      {"folder 4", GetDSSFileInfoFirst(4, &info)},
      {"position 0", OpenKT1File(1, 0, 512, &rec)},
      {"position past the end", OpenKT1File(1, 2, 512, &rec)},
      {"block size", OpenKT1File(1, 1, 256, &rec)},
      {"Next without First", GetDSSFileInfoNext(2, &info)},
      {"quality mode 3", StartDSSRecording(3, 1)},
      {"delete index past the end", DeleteKT1File(1, 5)},
      {"GetEncodeData without a stream", GetEncodeData(reinterpret_cast<uint8_t*>(&rec))},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rc, VX_BAD_REQUEST) << c.what;
  // The fields run year, month, weekday, day, then the time, and 2023 is not a leap year.
  VxSystemTime bad{2023, 2, 0, 29, 10, 0, 0, 0};
  EXPECT_EQ(SetPCTimeToKT1(&bad), VX_BAD_REQUEST) << "29 February 2023";
}

TEST_F(CardTest, DeletesAFolderOrOneRecording) {
  MakeCard();
  fs::path wave = MakeWave("a.wav", 0.3);
  for (int i = 0; i < 3; ++i) Add({"--folder", "A"}, wave);
  Add({"--folder", "B"}, wave);
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  uint32_t count = 0;

  // Deleting position 2 does not renumber the rest: numbers 1 and 3 remain.
  ASSERT_EQ(DeleteKT1File(1, 2), VX_OK);  // the second of A
  int32_t rc = 0;
  EXPECT_EQ(+First(1, &rc).fileNumber, 1);
  vx::RecorderFileInfo next{};
  ASSERT_EQ(GetDSSFileInfoNext(1, &next), VX_OK);
  EXPECT_EQ(+next.fileNumber, 3);

  ASSERT_EQ(DeleteKT1File(1, VX_DELETE_ALL), VX_OK);
  ASSERT_EQ(GetDSSFileNum(1, &count), VX_OK);
  EXPECT_EQ(count, 0u);
  // A listing started before a delete-all ends at the next step.
  EXPECT_EQ(GetDSSFileInfoNext(1, &next), VX_END_OF_LIST) << "a listing of a deleted folder is over";
  ASSERT_EQ(GetDSSFileNum(2, &count), VX_OK);
  EXPECT_EQ(count, 1u) << "other folders keep their recordings";
  EXPECT_EQ(DeleteKT1File(3, VX_DELETE_ALL), VX_OK) << "deleting an empty folder succeeds";
}

TEST_F(CardTest, ClockIsSetAndKeepsRunning) {
  MakeCard();
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  // The third field is the weekday: 6 for Saturday 5 March 2005.
  VxSystemTime t{2005, 3, 6, 5, 9, 7, 3, 250};
  ASSERT_EQ(SetPCTimeToKT1(&t), VX_OK);
  std::string out;
  ASSERT_EQ(RunCardTool({"clock", card_.string()}, &out), 0) << out;
  // The tool runs a moment later; the clock has moved on by well under a minute.
  EXPECT_EQ(out.substr(0, 17), "2005-03-05 09:07:") << out;
  vxcard::CivilTime now = vxcard::RecorderNow(card_);
  EXPECT_EQ(now.year, 2005);
  EXPECT_EQ(vxcard::Weekday(now), 6) << "5 March 2005 was a Saturday";

  // A recording added without a date takes the recorder's clock.
  Add({"--folder", "A"}, MakeWave("a.wav", 0.2));
  vx::RecorderFileInfo a = First(1);
  // The recording's stamp comes from the clock set above, kept as 2005 - 2000 = 5.
  EXPECT_EQ(a.year, 5);
  EXPECT_EQ(a.month, 3);
  EXPECT_EQ(a.day, 5);
  EXPECT_EQ(a.hour, 9);
}

TEST_F(CardTest, ListsHundredsOfRecordings) {
  MakeCard();
  // Written directly in the card format: 400 one-block recordings in folder A.
  std::vector<uint8_t> block(512, 0x11);
  for (uint16_t n = 1; n <= 400; ++n) {
    vxcard::FileInfo info;
    info.setNumber(n);
    // Byte 8 of the header is where the quality mode is kept, as the listing check below shows.
    info.bytes[8] = static_cast<uint8_t>(n % 3);
    ASSERT_TRUE(vxcard::WriteRecording(vxcard::FolderPath(card_, 1) / vxcard::RecordingFileName(n), info, block));
  }
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  uint32_t count = 0;
  ASSERT_EQ(GetDSSFileNum(1, &count), VX_OK);
  EXPECT_EQ(count, 400u);
  int32_t rc = 0;
  vx::RecorderFileInfo info = First(1, &rc);
  uint32_t listed = 0;
  uint16_t last = 0;
  while (rc == VX_OK) {
    ++listed;
    EXPECT_GT(+info.fileNumber, last);
    EXPECT_EQ(info.quality, info.fileNumber % 3);
    last = info.fileNumber;
    rc = GetDSSFileInfoNext(1, &info);
  }
  EXPECT_EQ(rc, VX_END_OF_LIST);
  EXPECT_EQ(listed, 400u);
  // Position is one byte: the 255th recording is the last one a transfer can reach.
  VxTransferRecord rec{};
  // Positions beyond 255 cannot be asked for, since the position is a single byte, although the
  // folder holds 400.
  ASSERT_EQ(OpenKT1File(1, 255, 512, &rec), VX_OK);
  EXPECT_EQ(rec.fileSize, 512u);
}

TEST_F(CardTest, DamagedRecordingStillListsAndReads) {
  MakeCard();
  Add({"--folder", "A"}, MakeWave("a.wav", 1.0));
  auto recs = vxcard::ListRecordings(vxcard::FolderPath(card_, 1));
  ASSERT_EQ(recs.size(), 1u);
  const uint32_t blocks = recs[0].blocks;
  ASSERT_GT(blocks, 2u);
  // Cut the file in the middle of its last block: the header still claims every block.
  fs::resize_file(recs[0].path, 32 + (blocks - 1) * 512 + 100);
  // A file with no whole block still counts as a recording, and it has size 0.
  std::ofstream(vxcard::FolderPath(card_, 1) / "00002.dss") << "garbage";
  ASSERT_EQ(InitUSBPortEx(nullptr, 0), VX_OK);
  uint32_t count = 0;
  ASSERT_EQ(GetDSSFileNum(1, &count), VX_OK);
  EXPECT_EQ(count, 2u);
  VxTransferRecord rec{};
  ASSERT_EQ(OpenKT1File(1, 1, 512, &rec), VX_OK);
  EXPECT_EQ(rec.fileSize, (blocks - 1) * 512u) << "only whole blocks are offered";
  ASSERT_EQ(OpenKT1File(1, 2, 512, &rec), VX_OK);
  EXPECT_EQ(rec.fileSize, 0u);
  EXPECT_EQ(rec.endFlag, 1u) << "an empty recording is at its end from the start";
}

}  // namespace
