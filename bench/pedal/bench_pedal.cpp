// Foot pedal latency: the time from pressing the middle pedal to the first
// sample handed to ALSA, through the pedal reader and the transport's PLAY
// (what the play bar's PLAY runs).
//
// With /dev/uinput a virtual pedal is made (the USB ids of a known model) and
// the time runs from writing its key event into the kernel: the kernel's
// input path, the reader's socket notifier, the event loop, the transport
// and the playback thread's first write. Without uinput the press starts at
// the reader's `pressed` signal, so the kernel's part is not in the figure;
// the program says which one it measured.
// Usage: bench_pedal <work folder> [ALSA device, default "null"]
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "alsaplaybackdevice.h"
#include "appstate.h"
#include "dictationdialogbar.h"
#include "footpedal.h"
#include "playbacktransport.h"
#include "playctrl.h"
#include "testaudio.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the event loop until `done` or `ms` passed.
template <typename F>
bool SpinUntil(F done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return done();
}

struct Uinput {
  libevdev* device = nullptr;
  libevdev_uinput* uinput = nullptr;
  ~Uinput() {
    if (uinput != nullptr) libevdev_uinput_destroy(uinput);
    if (device != nullptr) libevdev_free(device);
  }
  bool Create(const char*& why) {
    if (::access("/dev/uinput", W_OK) != 0) {
      why = "/dev/uinput is not available";
      return false;
    }
    device = libevdev_new();
    libevdev_set_name(device, "Voxtide bench foot pedal");
    libevdev_set_id_bustype(device, BUS_USB);
    libevdev_set_id_vendor(device, 0x05f3);
    libevdev_set_id_product(device, 0x00ff);
    libevdev_enable_event_type(device, EV_KEY);
    for (const unsigned code : {BTN_0, BTN_1, BTN_2}) libevdev_enable_event_code(device, EV_KEY, code, nullptr);
    if (libevdev_uinput_create_from_device(device, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput) != 0) {
      uinput = nullptr;
      why = "no uinput device could be made";
      return false;
    }
    return true;
  }
  void Set(unsigned code, bool down) {
    libevdev_uinput_write_event(uinput, EV_KEY, code, down ? 1 : 0);
    libevdev_uinput_write_event(uinput, EV_SYN, SYN_REPORT, 0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <work folder> [ALSA device]\n", argv[0]);
    return 2;
  }
  const std::string work = argv[1];
  const QString deviceName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("null");
  AppState app;
  app.selection.SetFolderPath(QString::fromStdString(work));
  app.selection.SetFolderKind(FolderKind::Other);
  vx::AlsaPlaybackDevice* alsa = nullptr;
  CPlayCtrl engine(app.selection, [&]() -> std::unique_ptr<vx::PlaybackDevice> {
    auto made = std::make_unique<vx::AlsaPlaybackDevice>(deviceName);
    alsa = made.get();
    return made;
  });
  if (!playtest::WriteVoiceFile(work + "/voice.wav", 60.0)) return 1;
  app.selection.SetFileName(QStringLiteral("voice.wav"));
  engine.LoadCurrentLength();
  CDictationDialogBar bar(app.audio, app.timeAxis, engine, nullptr);
  bar.LoadFile(engine.state().length);
  CPlaybackTransport transport(app.selection, app.timeAxis, engine, bar);

  // The pedal reader as the program wires it: middle down plays, up stops.
  vx::FootPedal pedal;
  QObject::connect(&pedal, &vx::FootPedal::pressed, [&](vx::Pedal which) {
    if (which == vx::Pedal::Middle && engine.state().stopped) transport.OnPlay();
  });
  QObject::connect(&pedal, &vx::FootPedal::released, [&](vx::Pedal which) {
    if (which == vx::Pedal::Middle && !engine.state().stopped) transport.OnStop();
  });

  Uinput virtualPedal;
  const char* why = "";
  bool kernel = virtualPedal.Create(why);
  if (kernel) {
    pedal.Start();
    const QString node = QString::fromLocal8Bit(libevdev_uinput_get_devnode(virtualPedal.uinput));
    if (!SpinUntil([&] { return pedal.openDevices().contains(node); }, 5000)) {
      why = "the virtual pedal's node could not be opened";
      kernel = false;
    }
  }
  const auto press = [&](bool down) {
    if (kernel) {
      virtualPedal.Set(BTN_1, down);
    } else if (down) {
      emit pedal.pressed(vx::Pedal::Middle);
    } else {
      emit pedal.released(vx::Pedal::Middle);
    }
  };

  // A first play opens the device; it is not counted.
  press(true);
  SpinUntil([&] { return !engine.state().stopped; }, 5000);
  press(false);
  SpinUntil([&] { return engine.state().stopped; }, 5000);

  constexpr int kRuns = 40;
  std::vector<double> delays;
  for (int i = 0; i < kRuns; ++i) {
    const Clock::time_point t0 = Clock::now();
    press(true);
    const bool wrote = SpinUntil(
        [&] { return alsa != nullptr && alsa->FirstWriteTime() != Clock::time_point{} && alsa->FirstWriteTime() >= t0; },
        5000);
    if (!wrote) {
      std::fprintf(stderr, "no sample reached ALSA after press %d\n", i);
      return 1;
    }
    delays.push_back(Ms(alsa->FirstWriteTime() - t0));
    SpinUntil([] { return false; }, 100);  // plays a little
    press(false);
    SpinUntil([&] { return engine.state().stopped; }, 5000);
  }
  std::sort(delays.begin(), delays.end());
  std::printf("Pedal press to first sample (%s, %d presses, %s): median %.2f ms, 90%% %.2f ms, max %.2f ms "
              "(goal < 50 ms)\n",
              deviceName.toLocal8Bit().constData(), kRuns,
              kernel ? "virtual pedal through uinput and the kernel" : "from the pedal reader's signal", delays[kRuns / 2],
              delays[kRuns * 9 / 10], delays.back());
  if (!kernel) {
    std::printf("  (%s: the kernel's input path is not measured)\n", why);
  }
  return 0;
}
