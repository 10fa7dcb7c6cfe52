// CPU and wake-ups of the playback thread, each beside FFmpeg doing the same
// work in the same run (FFmpeg's figures from wait4's rusage of its process,
// ours from getrusage of this process, both user + system time and both
// voluntary + involuntary context switches):
//
//  (a) real time: a 60 s voice file played on the ALSA device (default
//      "null") by AlsaPlaybackDevice, against
//      `ffmpeg -re -i file.wav -f alsa <device>`. Both decode the same IMA
//      ADPCM file and hand it to the same device at the pace of the wall
//      clock; this process does nothing else meanwhile (its main thread
//      sleeps), so its rusage is the playback's.
//  (b) speed: a 10 minute voice file at 150 % on the same device, against
//      `ffmpeg -i file.wav -filter:a atempo=1.5 -f alsa <device>`. Neither is
//      paced to the wall clock: FFmpeg without -re writes as fast as the
//      device takes, and our device gets an output that writes to the same
//      ALSA device without pacing (AlsaPcmOutput claiming no clock of its
//      own). The "null" device takes everything at once, so both runs cost
//      exactly decoding + time stretching + handing the samples to ALSA, and
//      10 minutes take seconds instead of 10 real minutes.
//
// Usage: bench_playback_cpu <work folder> [device, default "null"] [seconds of (a), default 60]
// Prints each figure and the ratio ours / FFmpeg (below 1: cheaper than FFmpeg).
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "alsaplaybackdevice.h"
#include "pcmoutput.h"
#include "testaudio.h"

namespace {

struct Usage {
  double cpu = 0;       // seconds, user + system
  double switches = 0;  // voluntary + involuntary
  double wall = 0;      // seconds
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

Usage FromRusage(const rusage& r) {
  return {Seconds(r.ru_utime) + Seconds(r.ru_stime), static_cast<double>(r.ru_nvcsw + r.ru_nivcsw), 0};
}

Usage Difference(const rusage& a, const rusage& b) {
  const Usage x = FromRusage(a), y = FromRusage(b);
  return {y.cpu - x.cpu, y.switches - x.switches, 0};
}

// Runs FFmpeg with `args`; its rusage, or cpu -1 when it failed.
Usage RunFfmpeg(const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("ffmpeg"));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp("ffmpeg", argv.data());
    _exit(127);
  }
  int status = 0;
  rusage r{};
  if (pid < 0 || wait4(pid, &status, 0, &r) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {-1, 0, 0};
  }
  Usage u = FromRusage(r);
  u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return u;
}

// The ALSA device, written as fast as it takes (no pacing to the wall clock).
class UnpacedAlsaOutput : public vx::AlsaPcmOutput {
 public:
  using AlsaPcmOutput::AlsaPcmOutput;
  bool RealTime() const override { return false; }
};

// Plays `file` to its end on `device`; this process's rusage over the play.
// The main thread sleeps through the `expect` seconds the play should last,
// then looks every 10 ms, so that its own wake-ups stay out of the figures.
Usage PlayOurs(vx::AlsaPlaybackDevice& device, const std::string& file, int percent, double expect) {
  if (!device.Open(file)) return {-1, 0, 0};
  device.SetSpeed(percent);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  device.Play(0);
  if (expect > 0.5) std::this_thread::sleep_for(std::chrono::duration<double>(expect - 0.3));
  while (!device.AtEnd()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  getrusage(RUSAGE_SELF, &after);
  Usage u = Difference(before, after);
  u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  device.Close();
  return u;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <work folder> [device] [seconds]\n", argv[0]);
    return 2;
  }
  const std::string work = argv[1];
  const std::string deviceName = argc > 2 ? argv[2] : "null";
  const double seconds = argc > 3 ? std::stod(argv[3]) : 60.0;
  const std::string realFile = work + "/realtime.wav";
  const std::string longFile = work + "/tenminutes.wav";
  if (!playtest::WriteVoiceFile(realFile, seconds) || !playtest::WriteVoiceFile(longFile, 600.0)) {
    std::fprintf(stderr, "cannot write the voice files\n");
    return 1;
  }

  // (a) real time.
  Usage ours{};
  {
    vx::AlsaPlaybackDevice device(QString::fromStdString(deviceName));
    ours = PlayOurs(device, realFile, 100, seconds);
  }
  const Usage peer = RunFfmpeg({"-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-i", realFile, "-f", "alsa",
                                deviceName});
  if (ours.cpu < 0 || peer.cpu < 0) {
    std::fprintf(stderr, "a run failed (ours %.3f, ffmpeg %.3f)\n", ours.cpu, peer.cpu);
    return 1;
  }
  std::printf("(a) %.0f s voice file in real time on ALSA \"%s\"\n", seconds, deviceName.c_str());
  std::printf("    vxp device   wall %6.2f s  CPU %6.3f s = %5.2f %%  switches %6.0f = %6.1f /s\n", ours.wall,
              ours.cpu, 100 * ours.cpu / ours.wall, ours.switches, ours.switches / ours.wall);
  std::printf("    ffmpeg -re   wall %6.2f s  CPU %6.3f s = %5.2f %%  switches %6.0f = %6.1f /s\n", peer.wall,
              peer.cpu, 100 * peer.cpu / peer.wall, peer.switches, peer.switches / peer.wall);
  std::printf("    ratio ours/ffmpeg: CPU %.2f  switches/s %.2f\n", (ours.cpu / ours.wall) / (peer.cpu / peer.wall),
              (ours.switches / ours.wall) / (peer.switches / peer.wall));

  // (b) 10 minutes at 150 %, unpaced.
  Usage fast{}, normal{};
  {
    vx::AlsaPlaybackDevice device(std::make_unique<UnpacedAlsaOutput>(QString::fromStdString(deviceName)));
    fast = PlayOurs(device, longFile, 150, 0);
    normal = PlayOurs(device, longFile, 100, 0);
  }
  const Usage tempo = RunFfmpeg({"-nostdin", "-hide_banner", "-loglevel", "error", "-i", longFile, "-filter:a",
                                 "atempo=1.5", "-f", "alsa", deviceName});
  const Usage plain = RunFfmpeg({"-nostdin", "-hide_banner", "-loglevel", "error", "-i", longFile, "-f", "alsa",
                                 deviceName});
  if (fast.cpu < 0 || tempo.cpu < 0 || normal.cpu < 0 || plain.cpu < 0) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  std::printf("(b) 10 min voice file, unpaced, on ALSA \"%s\"\n", deviceName.c_str());
  std::printf("    vxp device 150 %%        CPU %6.3f s (wall %.2f s)\n", fast.cpu, fast.wall);
  std::printf("    ffmpeg atempo=1.5       CPU %6.3f s (wall %.2f s)\n", tempo.cpu, tempo.wall);
  std::printf("    ratio ours/ffmpeg at 150 %%: %.2f\n", fast.cpu / tempo.cpu);
  std::printf("    vxp device 100 %%        CPU %6.3f s (wall %.2f s)\n", normal.cpu, normal.wall);
  std::printf("    ffmpeg without a filter CPU %6.3f s (wall %.2f s)\n", plain.cpu, plain.wall);
  std::printf("    ratio ours/ffmpeg at 100 %%: %.2f\n", normal.cpu / plain.cpu);
  return 0;
}
