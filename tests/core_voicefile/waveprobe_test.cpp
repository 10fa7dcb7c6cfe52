/*
 * Tests the wave readers: ProbeFormat, which reports the sample rate in whole kHz and a stereo
 * flag with a status code, WaveLength in milliseconds, and ReadWaveSummary, which gathers the
 * format, the data chunk's place and the cd recording info. Inputs are hand-built RIFF files,
 * voice files written by VoiceFileWriter, ffmpeg output where ffmpeg is installed, and truncated
 * or altered voice files. Status 0 is success. The cases give 1 for a path that cannot be opened,
 * 2 for a file that is not RIFF WAVE or has an fmt under 16 bytes, 3 for an fmt cut off by the
 * file's end, and 4 for no fmt within the RIFF size.
 */
#include "waveprobe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "speechsignal.h"
#include "tempdir.h"
#include "wavebuilder.h"
#include "voicefile.h"
#include "voicefilewriter.h"

namespace vx {
namespace {

using testing::Bytes;
using testing::Chunk;
using testing::FmtPayload;
using testing::RiffWave;
using testing::TempDir;
using testing::WriteBytes;

// 16-bit stereo PCM at 44100 Hz (176400 B/s), and 4-bit IMA mono at 8000 Hz with align 256 and
// 4055 B/s.
const Bytes kPcmStereo = FmtPayload(1, 2, 44100, 176400, 4, 16);
const Bytes kIma8k = FmtPayload(0x11, 1, 8000, 4055, 256, 4);

// One probe input with its expected status, kHz, stereo flag and length in milliseconds.
struct ProbeCase {
  const char* name;
  Bytes bytes;
  int status;
  std::int16_t kHz;
  bool stereo;
  std::uint32_t ms;
};

std::vector<ProbeCase> ProbeCases() {
  // Against kIma8k, 8000 data bytes last 8000 x 1000 / 4055 = 1972.8 ms, reported as 1972.
  const Bytes data8000 = Chunk("data", Bytes(8000, 0x80));
  Bytes bigJunk(10000, 0);  // pushes the later chunks past the first read
  // Lengths are data bytes x 1000 / byte rate, truncated; kHz is the rate in thousands, also
  // truncated. For the IMA case with a claimed 16000 B/s, 25600 bytes are 100 blocks: 50500
  // samples / 11025 Hz = 4580.4 ms, so 4580. For "fmt beyond the RIFF size", RIFF size 20 covers
  // only "WAVE" (4 bytes) and the JUNK chunk (8 + 8), so the fmt starts just past its end.
  return {
      {"44.1 kHz stereo", RiffWave({Chunk("fmt ", kPcmStereo), Chunk("data", Bytes(17640, 0))}), 0, 44, true, 100},
      {"8000 bytes at 4055 B/s truncate", RiffWave({Chunk("fmt ", kIma8k), data8000}), 0, 8, false, 1972},
      {"average bytes 0", RiffWave({Chunk("fmt ", FmtPayload(1, 1, 8000, 0, 2, 16)), data8000}), 0, 8, false, 0},
      {"zero rate", RiffWave({Chunk("fmt ", FmtPayload(1, 1, 0, 0, 2, 16)), data8000}), 0, 0, false, 0},
      {"chunks in another order", RiffWave({data8000, Chunk("cd  ", Bytes(12, 1)), Chunk("fmt ", kIma8k)}), 0, 8, false, 1972},
      {"odd-sized chunk before fmt", RiffWave({Chunk("JUNK", Bytes(3, 9)), Chunk("fmt ", kIma8k), data8000}), 0, 8, false, 1972},
      {"chunks beyond the first 4 KB", RiffWave({Chunk("JUNK", bigJunk), Chunk("fmt ", kIma8k), data8000}), 0, 8, false, 1972},
      {"no data chunk", RiffWave({Chunk("fmt ", kIma8k)}), 0, 8, false, 0},
      // 100 blocks of 505 samples at 11025 Hz, whatever byte rate the header claims
      {"IMA whose byte rate its blocks do not have",
       RiffWave({Chunk("fmt ", FmtPayload(0x11, 1, 11025, 16000, 256, 4)), Chunk("data", Bytes(25600, 0x11))}), 0, 11,
       false, 4580},
      {"data size past the end counts what is there",
       RiffWave({Chunk("fmt ", kIma8k), Chunk("data", Bytes(8000, 1), 0x7FFFFFF0)}), 0, 8, false, 1972},
      {"RIFF size past the end", RiffWave({Chunk("fmt ", kIma8k), data8000}, 0xFFFFFFFF), 0, 8, false, 1972},
      {"many empty chunks", RiffWave({Chunk("JUNK", {}), Chunk("JUNK", {}), Chunk("JUNK", {}), Chunk("fmt ", kIma8k), data8000}),
       0, 8, false, 1972},
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, 2, 0, false, 0},
      {"RIFF of another form", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, 2, 0, false, 0},
      {"truncated RIFF header", Bytes{'R', 'I', 'F', 'F', 4, 0}, 2, 0, false, 0},
      {"empty file", Bytes{}, 2, 0, false, 0},
      {"fmt shorter than 16", RiffWave({Chunk("fmt ", Bytes(14, 1)), data8000}), 2, 0, false, 0},
      {"fmt cut off by the end of the file", RiffWave({Chunk("fmt ", Bytes(10, 1), 16)}), 3, 0, false, 0},
      {"fmt beyond the RIFF size", RiffWave({Chunk("JUNK", Bytes(8, 0)), Chunk("fmt ", kIma8k), data8000}, 20), 4, 0, false, 0},
      {"no fmt chunk", RiffWave({data8000}), 4, 0, false, 0},
      {"unfinished file: RIFF size 0", RiffWave({Chunk("fmt ", kIma8k), data8000}, 0), 4, 0, false, 0},
      {"huge chunk hides the rest", RiffWave({Chunk("JUNK", Bytes(4, 0), 0xFFFFFFFF), Chunk("fmt ", kIma8k)}), 4, 0, false, 0},
  };
}

TEST(WaveProbe, FormatAndLengthOfWellAndBadlyFormedFiles) {
  TempDir dir;
  for (const ProbeCase& c : ProbeCases()) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "probe.wav";
    WriteBytes(path, c.bytes);
    // These start values differ from what a successful probe of most cases writes, so the failure
    // branch can see that they were left alone.
    std::int16_t kHz = -1;
    bool stereo = true;
    EXPECT_EQ(ProbeFormat(path, &kHz, &stereo), c.status);
    if (c.status == 0) {
      EXPECT_EQ(kHz, c.kHz);
      EXPECT_EQ(stereo, c.stereo);
    } else {
      EXPECT_EQ(kHz, -1);  // outputs untouched on failure
      EXPECT_TRUE(stereo);
    }
    EXPECT_EQ(WaveLength(path), c.ms);
  }
  std::int16_t kHz = -1;
  bool stereo = false;
  EXPECT_EQ(ProbeFormat(dir / "absent.wav", &kHz, &stereo), 1);
  EXPECT_EQ(kHz, -1);
  EXPECT_EQ(WaveLength(dir / "absent.wav"), 0u);
  // A folder cannot be read as a file and gives status 1.
  EXPECT_EQ(ProbeFormat(std::filesystem::path("/"), &kHz, &stereo), 1);  // a folder
}

// A minute of IMA ADPCM written by ffmpeg (whose header states 16000 bytes a
// second for 4-bit mono at 11025 Hz) reads as a minute.
TEST(WaveProbe, AnImaFileMadeByFfmpegHasItsTrueLength) {
  // The test is skipped, not failed, where ffmpeg is missing.
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir dir;
  const auto path = dir / "ffmpeg-ima.wav";
  // Makes 60 seconds of a 440 Hz sine at 11025 Hz mono, encoded as IMA ADPCM in a WAVE file.
  const std::string command = "ffmpeg -nostdin -loglevel error -f lavfi -i sine=frequency=440:duration=60 -ar 11025 "
                              "-ac 1 -c:a adpcm_ima_wav -y '" + path.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const WaveSummary summary = ReadWaveSummary(path);
  ASSERT_EQ(summary.formatStatus, kProbeOk);
  EXPECT_NE(summary.format.avgBytesPerSecond, 5588u) << "ffmpeg now writes the blocks' rate: the case is gone";
  // ffmpeg pads the last block: within one block of 2041 samples (185 ms).
  EXPECT_NEAR(static_cast<double>(WaveLength(path)), 60000.0, 200.0);
}

TEST(WaveProbe, VoiceFileSummaryInOneRead) {
  TempDir dir;
  const auto path = dir / "v.wav";
  RecorderFileInfo info{};
  info.year = 24;
  info.month = 2;
  info.day = 29;
  info.hour = 23;
  info.minute = 59;
  info.second = 58;
  info.quality = 0;
  info.recorderValue = 31337;
  VoiceFileWriter writer;
  VoiceFile voice(writer);
  ASSERT_TRUE(voice.Open(path, &info, QualityMode::Standard));
  const auto pcm = testing::MakeSpeechLike(1411, 11025);
  // Twenty staging buffers, the last one final.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(voice.WritePcmBlock(2822, pcm.data(), i == 19));
  ASSERT_TRUE(voice.CloseVoiceFile());

  std::int16_t kHz = 0;
  bool stereo = true;
  // 11025 Hz reports as 11 kHz, and the file is mono.
  EXPECT_EQ(ProbeFormat(path, &kHz, &stereo), 0);
  EXPECT_EQ(kHz, 11);
  EXPECT_FALSE(stereo);

  const WaveSummary s = ReadWaveSummary(path);
  ASSERT_EQ(s.formatStatus, kProbeOk);
  EXPECT_EQ(s.format.formatTag, 0x11);
  EXPECT_EQ(s.format.blockAlign, 256);
  ASSERT_TRUE(s.hasData);
  EXPECT_EQ(s.dataOffset, 80u);
  // The data chunk runs to the end of the file.
  EXPECT_EQ(s.dataSize + 80, std::filesystem::file_size(path));
  ASSERT_TRUE(s.hasRecordingInfo);
  EXPECT_EQ(s.recordingInfo.year, 24);
  EXPECT_EQ(s.recordingInfo.second, 58);
  EXPECT_EQ(s.recordingInfo.recorderValue, 31337u);
  // 20 x 1411 samples in whole blocks of 505 plus one short one.
  EXPECT_EQ(WaveLength(path), static_cast<std::uint32_t>(s.dataSize * 1000.0 / 5588));
  // 20 x 1411 = 28220 samples at 11025 Hz is 2559.6 ms; the byte-rate length may differ from this
  // by up to 60 ms.
  EXPECT_NEAR(WaveLength(path), 20 * 1411 * 1000.0 / 11025, 60);
}

TEST(WaveProbe, RecordingInfoOf12BytesOrMoreIsRead) {
  TempDir dir;
  struct Case {
    std::size_t cdBytes;
    bool read;
  };
  for (const Case c : {Case{11, false}, Case{12, true}, Case{16, true}}) {
    Bytes cd(c.cdBytes, 0);
    // Payload bytes 1, 2, 3, ... make each field's offset visible: year is byte 0 (1), quality is
    // byte 6 (7), and the recorder value is bytes 8 to 11 read little-endian as 0x0C0B0A09.
    for (std::size_t i = 0; i < cd.size(); ++i) cd[i] = static_cast<std::uint8_t>(i + 1);
    const auto path = dir / "cd.wav";
    WriteBytes(path, RiffWave({Chunk("fmt ", kIma8k), Chunk("cd  ", cd), Chunk("data", Bytes(4, 0))}));
    const WaveSummary s = ReadWaveSummary(path);
    EXPECT_EQ(s.hasRecordingInfo, c.read) << c.cdBytes;
    // The declared size is reported even when the chunk is too short to be read.
    EXPECT_EQ(s.recordingInfoDeclaredSize, c.cdBytes);
    if (c.read) {
      EXPECT_EQ(s.recordingInfo.year, 1);
      EXPECT_EQ(s.recordingInfo.quality, 7);
      EXPECT_EQ(s.recordingInfo.recorderValue, 0x0C0B0A09u);
    }
  }
}

TEST(WaveProbe, DamagedVoiceFilesNeverReadPastTheirEnd) {
  // Every truncation and a few hundred random byte changes of a real voice
  // file: the readers must stay within the file (the sanitizer build checks the
  // memory side) and never report more audio than the file holds.
  TempDir dir;
  const auto source = dir / "src.wav";
  {
    RecorderFileInfo info{};
    info.quality = 1;
    VoiceFileWriter writer;
    VoiceFile voice(writer);
    ASSERT_TRUE(voice.Open(source, &info, QualityMode::LongPlay));
    const auto pcm = testing::MakeSpeechLike(2752, 8000);
    ASSERT_TRUE(voice.WritePcmBlock(5504, pcm.data(), true));
    ASSERT_TRUE(voice.CloseVoiceFile());
  }
  const Bytes original = testing::ReadBytes(source);
  // A fixed seed gives the same damage on every run.
  std::mt19937 rng(5);
  const auto path = dir / "damaged.wav";
  auto check = [&](const Bytes& bytes) {
    WriteBytes(path, bytes);
    const WaveSummary s = ReadWaveSummary(path);
    // The summary never places data past the end of the file.
    EXPECT_LE(s.dataOffset + s.dataSize, bytes.size());
    const std::uint32_t ms = WaveLength(path);
    const WaveFormatFields& f = s.format;
    // For IMA mono the bound is the blocks the bytes can hold plus one partial block, each of
    // (align - 4) x 2 + 1 samples.
    const bool ima = f.formatTag == 0x11 && f.channels == 1 && f.bitsPerSample == 4 && f.blockAlign > 4 &&
                     f.samplesPerSecond > 0;
    if (s.formatStatus == kProbeOk && s.format.avgBytesPerSecond > 0 && ima) {
      // At most the samples of the blocks the file's bytes can hold.
      const double samplesPerBlock = (f.blockAlign - 4) * 2 + 1;
      EXPECT_LE(ms, (bytes.size() / f.blockAlign + 1) * samplesPerBlock * 1000.0 / f.samplesPerSecond);
    } else if (s.formatStatus == kProbeOk && s.format.avgBytesPerSecond > 0) {
      EXPECT_LE(ms, bytes.size() * 1000.0 / s.format.avgBytesPerSecond);
    } else {
      EXPECT_EQ(ms, 0u);
    }
    std::int16_t kHz = 0;
    bool stereo = false;
    ProbeFormat(path, &kHz, &stereo);
    RecorderFileInfo any{};
    // The results are ignored; these calls only have to stay within the file.
    VoiceFileWriter::MatchesRecorderFile(path, any);
    VoiceFileWriter::FinalizeVoiceFile(path, true);
  };
  // Every length up to 100 bytes is tried, then steps of 97 to the end.
  for (std::size_t len = 0; len < original.size(); len += (len < 100 ? 1 : 97)) {
    check(Bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(len)));
  }
  // Changes fall only in the 80-byte header, three bytes per trial.
  std::uniform_int_distribution<std::size_t> where(0, 79);
  std::uniform_int_distribution<int> value(0, 255);
  for (int i = 0; i < 300; ++i) {
    Bytes bytes = original;
    for (int k = 0; k < 3; ++k) bytes[where(rng)] = static_cast<std::uint8_t>(value(rng));
    check(bytes);
  }
}

}  // namespace
}  // namespace vx
