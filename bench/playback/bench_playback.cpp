// Playback timings on an ALSA device:
//  - Play to the first sample handed to ALSA, beside aplay playing the same
//    audio decoded to PCM on the same device (aplay's start to exit on the
//    first 20 ms: its first sample can come no later than that);
//  - seeking to random places of a two-hour voice file (the device's seek,
//    and Stop / SetPosition / Play to the first sample there);
//  - the bar following the engine and repainting its zoomed axis.
// Usage: bench_playback <work folder> [ALSA device, default "null"]
#include <sndfile.h>

#include <QApplication>
#include <QProcess>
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

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <work folder> [ALSA device]\n", argv[0]);
    return 2;
  }
  const std::string work = argv[1];
  const QString device = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("null");
  AppState app;
  app.currentFolderPath = QString::fromStdString(work);
  app.currentFolderKind = FolderKind::Other;
  vx::AlsaPlaybackDevice* alsa = nullptr;
  CPlayCtrl engine(app, [&]() -> std::unique_ptr<vx::PlaybackDevice> {
    auto made = std::make_unique<vx::AlsaPlaybackDevice>(device);
    alsa = made.get();
    return made;
  });

  // --- Play to the first sample ---
  const std::string voice = work + "/voice.wav";
  if (!playtest::WriteVoiceFile(voice, 30.0)) return 1;
  app.currentFileName = QStringLiteral("voice.wav");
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

  const std::string pcm = work + "/voice_pcm.wav";
  if (DecodeToPcm(voice, pcm, 0.02)) {
    std::vector<double> aplay;
    for (int i = 0; i < 15; ++i) {
      QProcess process;
      const Clock::time_point t0 = Clock::now();
      process.start(QStringLiteral("aplay"), {QStringLiteral("-q"), QStringLiteral("-D"), device,
                                              QString::fromStdString(pcm)});
      if (!process.waitForStarted(5000)) {
        std::printf("aplay: not available (scripts/install-deps.sh --bench installs it)\n");
        break;
      }
      process.waitForFinished(10000);
      aplay.push_back(Ms(Clock::now() - t0));
    }
    if (!aplay.empty()) {
      const Stats a = Summarise(aplay);
      std::printf("aplay start to exit, first 20 ms of the same audio as PCM (%zu runs): median %.2f ms, max %.2f ms\n",
                  aplay.size(), a.median, a.max);
      std::printf("ratio Play-to-first-sample / aplay: %.3f\n", p.median / a.median);
    }
  }

  // --- seeks in a two-hour file ---
  const std::string longFile = work + "/two_hours.wav";
  const Clock::time_point made = Clock::now();
  if (!playtest::WriteVoiceFile(longFile, 2 * 3600.0)) return 1;
  std::printf("(two-hour voice file written in %.1f s)\n", Ms(Clock::now() - made) / 1000);
  app.currentFileName = QStringLiteral("two_hours.wav");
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
  CDictationDialogBar bar(app, engine, nullptr);
  bar.resize(900, 80);
  bar.show();
  QApplication::processEvents();
  bar.LoadFile(engine.state().length);
  app.timeAxisScale = 3;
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
