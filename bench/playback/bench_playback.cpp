// Playback timings on an ALSA device:
//  - Play to the first sample handed to ALSA inside a running program;
//  - a player process's start to its first sample, ours beside aplay playing
//    the same audio decoded to PCM on the same device. Both are started the
//    same way (posix_spawn) with the same preloaded shim (first_write_shim.c),
//    which reads the monotonic clock at the first block handed to ALSA and
//    ends the process; the parent reads the clock just before the spawn. So
//    each figure spans the same steps: exec, library loading, opening and
//    reading the file, opening the device, the first write. Ours is this
//    program started with --first-write: the playback device of the program
//    (file reader, time stretch, PCM output) on a Qt application object;
//  - seeking to random places of a two-hour voice file (the device's seek,
//    and Stop / SetPosition / Play to the first sample there);
//  - the bar following the engine and repainting its zoomed axis.
// Usage: bench_playback <work folder> [ALSA device, default "null"]
#include <sndfile.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "alsaplaybackdevice.h"
#include "appstate.h"
#include "dictationdialogbar.h"
#include "playctrl.h"
#include "testaudio.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stats {
  double median = 0, max = 0;
};
Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

// Waits for the first block of the run that began at `t0`; its delay in ms.
double FirstSampleAfter(const vx::AlsaPlaybackDevice& device, Clock::time_point t0) {
  for (int i = 0; i < 20000; ++i) {
    const Clock::time_point first = device.FirstWriteTime();
    if (first != Clock::time_point{} && first >= t0) return Ms(first - t0);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return -1;
}

// The first `seconds` of `source` decoded to 16-bit PCM.
bool DecodeToPcm(const std::string& source, const std::string& target, double seconds) {
  SF_INFO in{};
  SNDFILE* from = sf_open(source.c_str(), SFM_READ, &in);
  if (from == nullptr) return false;
  SF_INFO out = in;
  out.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* to = sf_open(target.c_str(), SFM_WRITE, &out);
  std::vector<short> frames(static_cast<std::size_t>(seconds * in.samplerate * in.channels));
  const sf_count_t got = sf_readf_short(from, frames.data(), static_cast<sf_count_t>(seconds * in.samplerate));
  sf_writef_short(to, frames.data(), got);
  sf_close(to);
  sf_close(from);
  return got > 0;
}

// The player process of the start-to-first-sample figure: plays `file` on
// `device` until the shim ends the process at its first write.
int PlayUntilFirstWrite(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  vx::AlsaPlaybackDevice device(QString::fromLocal8Bit(argv[3]));
  if (!device.Open(argv[2]) || !device.Play(0)) return 1;
  QTimer::singleShot(5000, &app, [] { std::_Exit(3); });  // no write at all
  return app.exec();
}

// Starts `argv` with the shim preloaded; the time in ms from just before the
// start to the player's first write, -1 when it never wrote.
double StartToFirstWrite(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argvList;
  for (const std::string& a : args) argvList.push_back(const_cast<char*>(a.c_str()));
  argvList.push_back(nullptr);
  std::vector<std::string> env = {"LD_PRELOAD=" VX_FIRST_WRITE_SHIM, "QT_QPA_PLATFORM=offscreen"};
  for (const char* keep : {"PATH", "HOME", "LANG"})
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  std::vector<char*> envList;
  for (std::string& e : env) envList.push_back(e.data());
  envList.push_back(nullptr);
  pid_t pid = 0;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const int spawned = posix_spawnp(&pid, argvList[0], &actions, nullptr, argvList.data(), envList.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[512];
  ssize_t n = 0;
  while (spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const std::size_t at = text.find("first-write-ns=");
  if (at == std::string::npos) return -1;
  const long long ns = std::stoll(text.substr(at + 15));
  return static_cast<double>(ns - (static_cast<long long>(start.tv_sec) * 1000000000LL + start.tv_nsec)) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--first-write") return PlayUntilFirstWrite(argc, argv);
  QApplication qapp(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <work folder> [ALSA device]\n", argv[0]);
    return 2;
  }
  const std::string work = argv[1];
  const QString device = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("null");
  AppState app;
  app.selection.SetFolderPath(QString::fromStdString(work));
  app.selection.SetFolderKind(FolderKind::Other);
  vx::AlsaPlaybackDevice* alsa = nullptr;
  CPlayCtrl engine(app.selection, [&]() -> std::unique_ptr<vx::PlaybackDevice> {
    auto made = std::make_unique<vx::AlsaPlaybackDevice>(device);
    alsa = made.get();
    return made;
  });

  // --- Play to the first sample ---
  const std::string voice = work + "/voice.wav";
  if (!playtest::WriteVoiceFile(voice, 30.0)) return 1;
  app.selection.SetFileName(QStringLiteral("voice.wav"));
  engine.LoadCurrentLength();
  constexpr int kRuns = 40;
  std::vector<double> play;
  for (int i = 0; i < kRuns; ++i) {
    engine.SetPosition(0, true);
    const Clock::time_point t0 = Clock::now();
    if (!engine.Play()) {
      std::fprintf(stderr, "Play failed on device %s\n", device.toLocal8Bit().constData());
      return 1;
    }
    play.push_back(FirstSampleAfter(*alsa, t0));
    engine.Stop();
  }
  const Stats p = Summarise(play);
  std::printf("Play to first sample (%s, %d runs): median %.2f ms, max %.2f ms (goal < 50 ms)\n",
              device.toLocal8Bit().constData(), kRuns, p.median, p.max);

  // --- a player process's start to its first sample, beside aplay ---
  const std::string pcm = work + "/voice_pcm.wav";
  if (DecodeToPcm(voice, pcm, 1.0)) {
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string alsaDevice = device.toStdString();
    std::vector<double> ours, aplay;
    for (int i = 0; i < 15; ++i) {  // alternating, so both see the same load
      const double o = StartToFirstWrite({self, "--first-write", voice, alsaDevice});
      const double a = StartToFirstWrite({"aplay", "-q", "-D", alsaDevice, pcm});
      if (o < 0) {
        std::fprintf(stderr, "our player did not write to %s\n", alsaDevice.c_str());
        return 1;
      }
      if (a < 0) {
        std::printf("aplay: not available or did not write (scripts/install-deps.sh --bench installs it)\n");
        break;
      }
      ours.push_back(o);
      aplay.push_back(a);
    }
    if (!aplay.empty()) {
      const Stats o = Summarise(ours);
      const Stats a = Summarise(aplay);
      std::printf("start to first sample, %zu pairs: ours median %.2f ms (max %.2f), aplay median %.2f ms (max %.2f)\n",
                  ours.size(), o.median, o.max, a.median, a.max);
      std::printf("ratio ours / aplay: %.2f\n", o.median / a.median);
    }
  }

  // --- seeks in a two-hour file ---
  const std::string longFile = work + "/two_hours.wav";
  const Clock::time_point made = Clock::now();
  if (!playtest::WriteVoiceFile(longFile, 2 * 3600.0)) return 1;
  std::printf("(two-hour voice file written in %.1f s)\n", Ms(Clock::now() - made) / 1000);
  app.selection.SetFileName(QStringLiteral("two_hours.wav"));
  engine.SetPosition(0, true);
  engine.LoadCurrentLength();
  std::mt19937 random(5);
  std::uniform_int_distribution<uint32_t> where(0, engine.state().length - 1000);
  engine.Play();
  engine.Stop();
  std::vector<double> seek;
  std::vector<double> replay;
  for (int i = 0; i < 50; ++i) {
    const uint32_t ms = where(random);
    Clock::time_point t0 = Clock::now();
    alsa->Seek(ms);
    seek.push_back(Ms(Clock::now() - t0));
    t0 = Clock::now();
    engine.Stop();
    engine.SetPosition(ms, false);
    engine.Play();
    replay.push_back(FirstSampleAfter(*alsa, t0));
    engine.Stop();
  }
  const Stats s = Summarise(seek);
  const Stats r = Summarise(replay);
  std::printf("Seek in a two-hour file (50 random places): median %.3f ms, max %.3f ms (goal < 20 ms)\n", s.median,
              s.max);
  std::printf("Stop, SetPosition, Play to the first sample there: median %.2f ms, max %.2f ms\n", r.median, r.max);
  engine.CloseMedia();

  // --- the bar following the engine on a zoomed axis ---
  CDictationDialogBar bar(app.audio, app.timeAxis, engine, nullptr);
  bar.resize(900, 80);
  bar.show();
  QApplication::processEvents();
  bar.LoadFile(engine.state().length);
  app.timeAxis.timeAxisScale = 3;
  std::vector<double> paint;
  for (int i = 0; i < 200; ++i) {
    engine.SetPosition(static_cast<uint32_t>(i) * 30'000);
    const Clock::time_point t0 = Clock::now();
    bar.ShowPosition(engine.state().length, engine.state().position);
    bar.AxisArea()->repaint();
    paint.push_back(Ms(Clock::now() - t0));
  }
  const Stats b = Summarise(paint);
  std::printf("Bar follow and repaint (ten-minute windows, 200 positions): median %.3f ms, max %.3f ms\n", b.median,
              b.max);
  return 0;
}
