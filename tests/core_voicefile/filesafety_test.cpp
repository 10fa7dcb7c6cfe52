// What the voice file reader and writer do with names that are not plain
// files (FIFOs, links, folders), and that every voice file reaches the disk
// before it counts as written.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <vector>

#include "riffreader.h"
#include "riffwriter.h"
#include "tempdir.h"
#include "wavebuilder.h"
#include "voicefile.h"
#include "voicefilewriter.h"
#include "waveprobe.h"

// fdatasync is taken over for this test program: every call records the inode
// it synced, and a call can be made to fail as a full or failing disk would.
namespace {
std::mutex gSyncLock;
std::vector<ino_t> gSyncedInodes;
std::atomic<int> gFailSyncWith{0};
}  // namespace

extern "C" int fdatasync(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    std::lock_guard lock(gSyncLock);
    gSyncedInodes.push_back(st.st_ino);
  }
  if (const int error = gFailSyncWith.load()) {
    errno = error;
    return -1;
  }
  using Sync = int (*)(int);
  static const Sync real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fdatasync"));
  return real != nullptr ? real(fd) : 0;
}

namespace vx {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

ino_t InodeOf(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::size_t SyncCount(ino_t inode) {
  std::lock_guard lock(gSyncLock);
  return static_cast<std::size_t>(std::count(gSyncedInodes.begin(), gSyncedInodes.end(), inode));
}

RecorderFileInfo Info() {
  RecorderFileInfo info{};
  info.year = 24;
  info.month = 3;
  info.day = 9;
  info.hour = 10;
  info.quality = 0;
  info.fileNumber = 7;
  info.recorderValue = 1234;
  return info;
}

// Writes a voice file of `blocks` converter blocks of silence; returns what
// CloseVoiceFile said.
bool WriteVoiceFile(const std::filesystem::path& path, int blocks) {
  VoiceFileWriter writer;
  VoiceFile voice(writer);
  const RecorderFileInfo info = Info();
  if (!voice.Open(path, &info, QualityMode::Standard)) {
    voice.CloseVoiceFile();
    return false;
  }
  std::vector<std::int16_t> pcm(writer.StagingSize() / 2, 0);
  for (int i = 0; i < blocks; ++i) {
    voice.WritePcmBlock(writer.StagingSize(), pcm.data(), i + 1 == blocks);
  }
  const bool closed = voice.CloseVoiceFile();
  voice.ReleaseBuffers();
  return closed;
}

// Runs `call` on another thread; fails the test (and unblocks the FIFO by
// opening its other end) when it has not returned within five seconds.
template <typename Call>
void ExpectReturnsPromptly(const std::filesystem::path& fifo, Call call, const char* what) {
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << what << " blocked on a FIFO";
    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  done.wait();
}

TEST(FileSafety, EveryReaderRefusesAFifoNamedLikeAVoiceFileWithoutBlocking) {
  TempDir dir;
  const auto fifo = dir / "x.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ExpectReturnsPromptly(fifo, [&] { EXPECT_FALSE(RiffReader().Open(fifo)); }, "RiffReader::Open");
  ExpectReturnsPromptly(fifo, [&] { EXPECT_EQ(WaveLength(fifo), 0u); }, "WaveLength");
  ExpectReturnsPromptly(fifo, [&] { EXPECT_EQ(ReadWaveSummary(fifo).formatStatus, kProbeCannotOpen); }, "ReadWaveSummary");
  ExpectReturnsPromptly(fifo, [&] { EXPECT_FALSE(VoiceFileWriter::MatchesRecorderFile(fifo, Info())); },
                        "MatchesRecorderFile");
  ExpectReturnsPromptly(fifo, [&] { EXPECT_FALSE(VoiceFileWriter::FinalizeVoiceFile(fifo, true)); },
                        "FinalizeVoiceFile");
  ExpectReturnsPromptly(fifo, [&] { EXPECT_FALSE(WriteVoiceFile(fifo, 2)); }, "CreateVoiceFile");
}

TEST(FileSafety, TheWriterNeverWritesThroughALinkOrIntoAFolder) {
  TempDir dir;
  const auto target = dir / "precious.wav";
  const Bytes original(300, 0x5A);
  WriteBytes(target, original);
  const auto link = dir / "VX_A0001.wav";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const auto folder = dir / "VX_A0002.wav";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);

  EXPECT_FALSE(WriteVoiceFile(link, 2));
  EXPECT_FALSE(WriteVoiceFile(folder, 2));
  EXPECT_FALSE(VoiceFileWriter::FinalizeVoiceFile(link, true));
  EXPECT_EQ(ReadBytes(target), original) << "the link's target was changed";

  // A plain name is still written and finalised.
  const auto plain = dir / "VX_A0003.wav";
  EXPECT_TRUE(WriteVoiceFile(plain, 2));
  EXPECT_TRUE(VoiceFileWriter::FinalizeVoiceFile(plain, false));
  EXPECT_TRUE(VoiceFileWriter::MatchesRecorderFile(plain, Info()));
}

TEST(FileSafety, AVoiceFileIsSyncedToTheDiskWhenClosedAndWhenFinalised) {
  TempDir dir;
  const auto path = dir / "VX_A0001.wav";
  {
    std::lock_guard lock(gSyncLock);
    gSyncedInodes.clear();  // inode numbers of earlier files may come back
  }
  ASSERT_TRUE(WriteVoiceFile(path, 3));
  const ino_t inode = InodeOf(path);
  ASSERT_NE(inode, 0u);
  EXPECT_EQ(SyncCount(inode), 1u) << "CloseVoiceFile must sync the file's data before closing it";
  ASSERT_TRUE(VoiceFileWriter::FinalizeVoiceFile(path, true));
  EXPECT_EQ(SyncCount(inode), 2u) << "FinalizeVoiceFile must sync the rewritten header";
}

TEST(FileSafety, AFailedSyncIsAFailedFile) {
  TempDir dir;
  const auto path = dir / "VX_A0001.wav";
  gFailSyncWith = EIO;
  const bool closed = WriteVoiceFile(path, 3);
  const bool finalised = VoiceFileWriter::FinalizeVoiceFile(path, true);
  gFailSyncWith = 0;
  EXPECT_FALSE(closed) << "data that may not be on the disk was reported as written";
  EXPECT_FALSE(finalised);
}

}  // namespace
}  // namespace vx
