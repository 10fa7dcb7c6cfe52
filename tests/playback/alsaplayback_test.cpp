// The ALSA back end and the engine on the ALSA "null" device with real files:
// the position follows the wall clock, pauses and seeks land where they
// should, the end is found, every kind of WAVE file the store lists plays, and
// damaged files play what they hold and stop at their real end.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "alsaplaybackdevice.h"
#include "appstate.h"
#include "playctrl.h"
#include "testaudio.h"
#include "waveprobe.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::unique_ptr<vx::PlaybackDevice> NullDevice() { return std::make_unique<vx::AlsaPlaybackDevice>(QStringLiteral("null")); }

int64_t MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - t).count();
}

class NullDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  std::filesystem::path Path(const char* name) const { return std::filesystem::path(dir_.path().toStdString()) / name; }
  // Waits until the device has played everything, at most `limitMs`.
  static bool WaitForEnd(const vx::PlaybackDevice& device, int limitMs) {
    const Clock::time_point start = Clock::now();
    while (!device.AtEnd() && MsSince(start) < limitMs) std::this_thread::sleep_for(milliseconds(5));
    return device.AtEnd();
  }
  QTemporaryDir dir_;
};

// A position read together with the wall-clock times (ms since `start`)
// just before and just after it, so that a descheduled test thread widens
// the window instead of failing the check.
struct Reading {
  int64_t before, position, after;
};
Reading Read(const vx::PlaybackDevice& device, Clock::time_point start) {
  const int64_t before = MsSince(start);
  const int64_t position = device.PositionMs();
  return {before, position, MsSince(start)};
}

TEST_F(NullDeviceTest, ThePositionAdvancesAtRealSpeed) {
  const auto path = Path("speed.wav");
  ASSERT_TRUE(playtest::WriteVoiceFile(path, 4.0));
  vx::AlsaPlaybackDevice device(QStringLiteral("null"));
  ASSERT_TRUE(device.Open(path));
  ASSERT_TRUE(device.Play(0));
  const Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(milliseconds(300));
  const Reading r0 = Read(device, start);
  std::this_thread::sleep_for(milliseconds(2000));
  const Reading r1 = Read(device, start);
  const double seconds = (r1.after - r0.before) / 1000.0;
  const int64_t played = r1.position - r0.position;
  EXPECT_GE(played, r1.before - r0.after - static_cast<int64_t>(50 * seconds)) << "in " << seconds << " s";
  EXPECT_LE(played, r1.after - r0.before + static_cast<int64_t>(50 * seconds)) << "in " << seconds << " s";
  EXPECT_TRUE(device.IsPlaying());
}

TEST_F(NullDeviceTest, PauseAndSeekLandWithinTwentyMilliseconds) {
  const auto path = Path("pause.wav");
  ASSERT_TRUE(playtest::WritePcmSeconds(path, 10.0));
  vx::AlsaPlaybackDevice device(QStringLiteral("null"));
  ASSERT_TRUE(device.Open(path));
  const int64_t startBefore = 0;
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(device.Play(0));
  const int64_t startAfter = MsSince(start);
  std::this_thread::sleep_for(milliseconds(700));
  const int64_t before = MsSince(start);
  ASSERT_TRUE(device.Pause());
  const int64_t after = MsSince(start);
  const int64_t paused = device.PositionMs();
  EXPECT_FALSE(device.IsPlaying());
  // Where the pause landed: the audio played between the play and the pause.
  EXPECT_GE(paused, before - startAfter - 20);
  EXPECT_LE(paused, after - startBefore + 20);
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(device.PositionMs(), paused) << "a paused device holds its place";

  const Clock::time_point resumed = Clock::now();
  ASSERT_TRUE(device.Resume());
  const int64_t resumeAfter = MsSince(resumed);
  std::this_thread::sleep_for(milliseconds(300));
  const Reading r = Read(device, resumed);
  EXPECT_GE(r.position, paused + r.before - resumeAfter - 20);
  EXPECT_LE(r.position, paused + r.after + 20);

  const uint32_t targets[] = {1234, 0, 9999, 5000};
  for (uint32_t target : targets) {
    ASSERT_TRUE(device.Seek(target));
    EXPECT_FALSE(device.IsPlaying());
    EXPECT_EQ(device.PositionMs(), target);
  }
  const Clock::time_point played = Clock::now();
  ASSERT_TRUE(device.Play(7000));
  const int64_t playAfter = MsSince(played);
  std::this_thread::sleep_for(milliseconds(100));
  const Reading p = Read(device, played);
  EXPECT_GE(p.position, 7000 + p.before - playAfter - 20);
  EXPECT_LE(p.position, 7000 + p.after + 20);
}

TEST_F(NullDeviceTest, TheEndIsFoundAtTheLengthAndNotBefore) {
  const auto path = Path("end.wav");
  ASSERT_TRUE(playtest::WritePcmSeconds(path, 0.6));
  vx::AlsaPlaybackDevice device(QStringLiteral("null"));
  ASSERT_TRUE(device.Open(path));
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(device.Play(0));
  ASSERT_TRUE(WaitForEnd(device, 3000));
  EXPECT_GE(MsSince(start), 580) << "not faster than real time";
  EXPECT_FALSE(device.IsPlaying());
  EXPECT_EQ(device.PositionMs(), 600u);
  // Playing on from the end ends again at once.
  ASSERT_TRUE(device.Resume());
  EXPECT_TRUE(WaitForEnd(device, 500));
  EXPECT_EQ(device.PositionMs(), 600u);
}

struct FormatCase {
  const char* name;
  int subformat;  // 0: a voice file from the program's own writer
  int channels;
  int rate;
};

TEST_F(NullDeviceTest, EveryKindOfWaveFilePlaysToItsEnd) {
  const FormatCase cases[] = {
      {"voice standard", 0, 1, 11025},
      {"voice long play", -1, 1, 8000},
      {"voice high quality", -2, 1, 22050},
      {"8-bit mono 8 kHz", SF_FORMAT_PCM_U8, 1, 8000},
      {"16-bit stereo 44.1 kHz", SF_FORMAT_PCM_16, 2, 44100},
      {"24-bit mono 48 kHz", SF_FORMAT_PCM_24, 1, 48000},
      {"float stereo 16 kHz", SF_FORMAT_FLOAT, 2, 16000},
      {"16-bit mono 11.025 kHz", SF_FORMAT_PCM_16, 1, 11025},
      {"IMA ADPCM stereo 22.05 kHz", SF_FORMAT_IMA_ADPCM, 2, 22050},
      // libsndfile cannot seek in this one, not even to the start.
      {"GSM 6.10 mono 8 kHz", SF_FORMAT_GSM610, 1, 8000},
  };
  vx::AlsaPlaybackDevice device(QStringLiteral("null"));
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = Path("format.wav");
    const double seconds = 0.3;
    if (c.subformat <= 0) {
      const vx::QualityMode mode = c.subformat == 0 ? vx::QualityMode::Standard
                                   : c.subformat == -1 ? vx::QualityMode::LongPlay
                                                       : vx::QualityMode::HighQuality;
      ASSERT_TRUE(playtest::WriteVoiceFile(path, seconds, mode));
    } else {
      ASSERT_TRUE(playtest::WriteWave(path, c.subformat, c.channels, c.rate, seconds));
    }
    ASSERT_TRUE(device.Open(path));
    EXPECT_EQ(device.SampleRate(), c.rate);
    EXPECT_EQ(device.Channels(), c.channels);
    ASSERT_TRUE(device.Play(0));
    ASSERT_TRUE(WaitForEnd(device, 3000));
    const auto expected = static_cast<uint32_t>(device.FrameCount() * 1000 / c.rate);
    EXPECT_EQ(device.PositionMs(), expected);
    const uint32_t probed = vx::WaveLength(path);
    // A voice file's last IMA ADPCM block is short; the decoder gives a whole
    // block for it (at most 63 ms at 8 kHz) beyond the length the list shows.
    EXPECT_NEAR(static_cast<double>(probed), static_cast<double>(expected), 65.0) << "the length the list shows";
    device.Close();
  }
}

TEST_F(NullDeviceTest, NotAWaveFileDoesNotOpen) {
  const auto path = Path("text.wav");
  std::ofstream(path) << "this is not audio";
  vx::AlsaPlaybackDevice device(QStringLiteral("null"));
  EXPECT_FALSE(device.Open(path));
  EXPECT_FALSE(device.IsOpen());
  EXPECT_FALSE(device.Play(0));
  EXPECT_FALSE(device.Open(Path("missing.wav")));
}

TEST_F(NullDeviceTest, AnUnknownOutputDeviceFailsTheOpen) {
  const auto path = Path("a.wav");
  ASSERT_TRUE(playtest::WritePcmSeconds(path, 0.2));
  vx::AlsaPlaybackDevice device(QStringLiteral("no_such_device_here"));
  EXPECT_FALSE(device.Open(path));
  EXPECT_FALSE(playtest::IsOpenInProcess(path)) << "the file is not left open";
}

// The samples really handed to ALSA, kept by its "file" plugin (which plays on
// to the "null" device): the stream's level scales every one of them toward
// zero, a mute makes them silent, and a level or mute set while playing
// applies from then on.
TEST_F(NullDeviceTest, TheStreamVolumeScalesOrSilencesTheSamplesHandedToAlsa) {
  // A tone file of `seconds` and its samples.
  const auto tone = [this](const char* name, double seconds, std::vector<short>& samples) {
    const auto path = Path(name);
    samples.assign(static_cast<std::size_t>(seconds * 8000), 0);
    SF_INFO info{};
    SNDFILE* sf = playtest::WritePcmSeconds(path, seconds) ? sf_open(path.c_str(), SFM_READ, &info) : nullptr;
    if (sf == nullptr || sf_readf_short(sf, samples.data(), static_cast<sf_count_t>(samples.size())) !=
                             static_cast<sf_count_t>(samples.size())) {
      samples.clear();
    }
    if (sf != nullptr) sf_close(sf);
    return path;
  };
  std::vector<short> source;
  const auto path = tone("short.wav", 0.3, source);
  ASSERT_FALSE(source.empty());
  int taken = 0;
  // Plays the file through the file plugin and returns what it kept.
  const auto playThrough = [&](const std::function<void(vx::AlsaPlaybackDevice&)>& during) {
    const auto kept = Path(("kept" + std::to_string(taken++) + ".raw").c_str());
    vx::AlsaPlaybackDevice device(QStringLiteral("file:'%1',raw").arg(QString::fromStdString(kept.string())));
    during(device);
    std::vector<short> samples;
    if (!WaitForEnd(device, 3000)) return samples;
    device.Close();
    std::ifstream in(kept, std::ios::binary);
    short sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
    return samples;
  };

  const struct {
    uint16_t level;
    bool muted;
  } cases[] = {{65535, false}, {39321, false}, {4369, false}, {0, false}, {65535, true}, {39321, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.muted ? " muted" : ""));
    const std::vector<short> kept = playThrough([&](vx::AlsaPlaybackDevice& device) {
      device.SetLevel(c.level);
      device.SetMuted(c.muted);
      ASSERT_TRUE(device.Open(path));
      ASSERT_TRUE(device.Play(0));
    });
    ASSERT_EQ(kept.size(), source.size());
    int wrong = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const int want = c.muted ? 0 : source[i] * c.level / 65535;
      if (kept[i] != want && wrong++ < 3) ADD_FAILURE() << "sample " << i << ": " << kept[i] << " for " << want;
    }
    EXPECT_EQ(wrong, 0);
  }

  // Muted for a while in the middle: silence there, the level before and after.
  const auto longer = tone("long.wav", 1.5, source);
  ASSERT_FALSE(source.empty());
  const std::vector<short> kept = playThrough([&](vx::AlsaPlaybackDevice& device) {
    device.SetLevel(39321);
    ASSERT_TRUE(device.Open(longer));
    ASSERT_TRUE(device.Play(0));
    std::this_thread::sleep_for(milliseconds(300));
    device.SetMuted(true);
    std::this_thread::sleep_for(milliseconds(300));
    device.SetMuted(false);
  });
  ASSERT_EQ(kept.size(), source.size());
  std::size_t firstSilent = kept.size();
  std::size_t lastSilent = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const int scaled = source[i] * 39321 / 65535;
    if (kept[i] == scaled) continue;
    ASSERT_EQ(kept[i], 0) << "sample " << i << " is neither scaled nor silent";
    firstSilent = std::min(firstSilent, i);
    lastSilent = i;
  }
  ASSERT_LT(firstSilent, kept.size()) << "the mute silenced nothing";
  EXPECT_GT(firstSilent, 0u) << "sound before the mute";
  EXPECT_LT(lastSilent, kept.size() - 1) << "sound again after it";
  for (std::size_t i = firstSilent; i <= lastSilent; ++i) {
    ASSERT_EQ(kept[i], 0) << "sample " << i << " sounds inside the muted stretch";
  }
}

class EngineOnNullDevice : public NullDeviceTest {
 protected:
  void SetUp() override {
    NullDeviceTest::SetUp();
    app_.selection.SetFolderPath(dir_.path());
    app_.selection.SetFolderKind(FolderKind::Other);
  }
  // Plays the current file through the engine, polling CheckEnd as the end
  // poll does; returns how long it played, -1 when it did not start or end.
  int64_t PlayToEnd(int limitMs) {
    engine_.LoadCurrentLength();
    engine_.SetPosition(0);
    const Clock::time_point start = Clock::now();
    if (!engine_.Play()) return -1;
    while (MsSince(start) < limitMs) {
      maxSeen_ = std::max(maxSeen_, engine_.GetPosition());
      if (engine_.CheckEnd()) return MsSince(start);
      std::this_thread::sleep_for(milliseconds(20));
    }
    return -1;
  }
  AppState app_;
  CPlayCtrl engine_{app_.selection, &NullDevice};
  uint32_t maxSeen_ = 0;
};

TEST_F(EngineOnNullDevice, AFileCanBeDeletedRightAfterCloseMedia) {
  const auto path = Path("delete.wav");
  ASSERT_TRUE(playtest::WriteVoiceFile(path, 3.0));
  app_.selection.SetFileName(QStringLiteral("delete.wav"));
  engine_.LoadCurrentLength();
  ASSERT_TRUE(engine_.Play());
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_TRUE(playtest::IsOpenInProcess(path));
  engine_.CloseMedia();
  EXPECT_FALSE(playtest::IsOpenInProcess(path));
  EXPECT_TRUE(std::filesystem::remove(path));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(EngineOnNullDevice, PlaysToTheEndAndStopsThere) {
  const auto path = Path("short.wav");
  ASSERT_TRUE(playtest::WriteVoiceFile(path, 1.0));
  app_.selection.SetFileName(QStringLiteral("short.wav"));
  const int64_t played = PlayToEnd(4000);
  ASSERT_GE(played, 0);
  EXPECT_GE(played, static_cast<int64_t>(engine_.state().length) - 50);
  EXPECT_LE(played, static_cast<int64_t>(engine_.state().length) + 500) << "the 400 ms poll notices the end";
  EXPECT_TRUE(engine_.state().ended);
  EXPECT_TRUE(engine_.state().stopped);
  EXPECT_EQ(engine_.state().position, engine_.state().length);
  EXPECT_FALSE(playtest::IsOpenInProcess(path)) << "the end closes the file";
}

struct Damage {
  const char* what;
  double keep;       // fraction of the file kept (1: all)
  int corruptBytes;  // random bytes changed after the 80-byte header
  bool header;       // also change bytes of the header
};

TEST_F(EngineOnNullDevice, DamagedFilesPlayWhatTheyHoldAndStopAtTheirRealEnd) {
  const Damage cases[] = {
      {"cut in the middle", 0.5, 0, false},
      {"cut inside the last block", 0.93, 0, false},
      {"cut right after the header", 0.0, 0, false},
      {"cut inside the header", -1, 0, false},
      {"audio bytes changed", 1.0, 400, false},
      {"header and audio bytes changed", 1.0, 400, true},
      {"cut and changed", 0.6, 200, true},
  };
  std::mt19937 random(11);
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = Path("damaged.wav");
    ASSERT_TRUE(playtest::WriteVoiceFile(path, 2.0));
    const auto size = std::filesystem::file_size(path);
    if (c.keep < 0) {
      ASSERT_TRUE(playtest::Truncate(path, 50));
    } else if (c.keep < 1.0) {
      ASSERT_TRUE(playtest::Truncate(path, 80 + static_cast<std::uintmax_t>((size - 80) * c.keep)));
    }
    {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      const auto now = std::filesystem::file_size(path);
      for (int i = 0; i < c.corruptBytes && now > 81; ++i) {
        file.seekp(static_cast<std::streamoff>(80 + random() % (now - 80)));
        file.put(static_cast<char>(random()));
      }
      for (int i = 0; c.header && i < 6; ++i) {
        file.seekp(static_cast<std::streamoff>(random() % std::min<std::uintmax_t>(now, 80)));
        file.put(static_cast<char>(random()));
      }
    }
    app_.selection.SetFileName(QStringLiteral("damaged.wav"));
    engine_.Stop();  // a file left playing by the case before stops
    engine_.SetEnded(false);
    maxSeen_ = 0;
    const int64_t played = PlayToEnd(5000);
    if (played < 0) {
      // Refused outright or ended at once: nothing plays and nothing is held.
      EXPECT_TRUE(engine_.state().stopped);
    } else {
      EXPECT_TRUE(engine_.state().ended);
      EXPECT_LE(maxSeen_, engine_.state().length) << "never past the end";
      EXPECT_LE(played, static_cast<int64_t>(engine_.state().length) + 500);
    }
    engine_.CloseMedia();
    EXPECT_FALSE(playtest::IsOpenInProcess(path));
  }
}

}  // namespace
