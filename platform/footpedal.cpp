#include "footpedal.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vx {

namespace {

// Common USB transcription foot pedals with three pedals. The codes are
// what the kernel's HID driver reports for each pedal without any hwdb
// remapping: the button kind reports BTN_0..BTN_2; the keyboard kind types
// letters (its factory setting, which its maker's tool can change: such a
// pedal is better named in the options, where the first three keys it
// reports are taken).
constexpr std::array<PedalModel, 4> kKnownPedals{{
    {0x05f3, 0x00ff, "VEC Infinity IN-USB (PI Engineering)", {BTN_0, BTN_1, BTN_2}},
    {0x0c45, 0x7403, "PCsensor FootSwitch3", {KEY_A, KEY_B, KEY_C}},
    {0x0c45, 0x7404, "PCsensor FootSwitch3", {KEY_A, KEY_B, KEY_C}},
    {0x413d, 0x2107, "PCsensor FootSwitch3", {KEY_A, KEY_B, KEY_C}},
}};

QString ReadSysText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return QString::fromUtf8(file.read(512)).trimmed();
}

uint16_t ReadSysHex(const QString& path) {
  bool ok = false;
  const uint value = ReadSysText(path).toUInt(&ok, 16);
  return ok && value <= 0xffff ? static_cast<uint16_t>(value) : 0;
}

bool IsPathChoice(const QString& choice) { return choice.startsWith(QLatin1Char('/')); }

QString Canonical(const QString& path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? path : canonical;
}

}  // namespace

std::span<const PedalModel> KnownPedals() { return kKnownPedals; }

const PedalModel* FindPedalModel(uint16_t vendor, uint16_t product) {
  const auto it = std::find_if(kKnownPedals.begin(), kKnownPedals.end(), [&](const PedalModel& model) {
    return model.vendor == vendor && model.product == product;
  });
  return it == kKnownPedals.end() ? nullptr : &*it;
}

QList<InputDeviceInfo> ListInputDevices(const QString& dir) {
  const QDir folder(dir.isEmpty() ? QString::fromLatin1(FootPedal::kInputDir) : dir);
  QList<InputDeviceInfo> devices;
  const QStringList names =
      folder.entryList({QStringLiteral("event*")}, QDir::System | QDir::Files | QDir::NoSymLinks, QDir::Name);
  for (const QString& node : names) {
    // The kernel's description of the node: /sys/class/input/eventN/device.
    const QString sys = QStringLiteral("/sys/class/input/") + node + QStringLiteral("/device/");
    InputDeviceInfo info;
    info.path = folder.filePath(node);
    info.name = ReadSysText(sys + QStringLiteral("name"));
    info.vendor = ReadSysHex(sys + QStringLiteral("id/vendor"));
    info.product = ReadSysHex(sys + QStringLiteral("id/product"));
    devices << info;
  }
  return devices;
}

struct FootPedal::Device {
  QString path;
  QString name;
  int fd = -1;
  libevdev* evdev = nullptr;
  QSocketNotifier* notifier = nullptr;
  std::array<uint16_t, kPedalCount> codes{};
  std::array<bool, kPedalCount> down{};
  bool grabbed = false;

  ~Device() {
    if (notifier != nullptr) {
      notifier->setEnabled(false);
      notifier->deleteLater();
    }
    if (evdev != nullptr) {
      if (grabbed) libevdev_grab(evdev, LIBEVDEV_UNGRAB);
      libevdev_free(evdev);
    }
    if (fd >= 0) ::close(fd);
  }
};

FootPedal::FootPedal(QObject* parent) : QObject(parent) {
  qRegisterMetaType<vx::Pedal>("vx::Pedal");
  retry_ = new QTimer(this);
  retry_->setSingleShot(true);
  retry_->setInterval(kPermissionRetryMs);
  connect(retry_, &QTimer::timeout, this, &FootPedal::Rescan);
}

FootPedal::~FootPedal() {
  devices_.clear();
}

void FootPedal::SetChoice(const QString& choice) {
  if (choice == choice_) {
    return;
  }
  choice_ = choice;
  failed_.clear();
  retries_.clear();
  seen_.clear();
  scanned_ = false;
  if (started_) {
    // Devices of the old choice go, those of the new one come.
    const QStringList open = devices_.keys();
    for (const QString& path : open) Close(path);
    Rescan();
  }
}

void FootPedal::Start(const QString& inputDir) {
  inputDir_ = inputDir.isEmpty() ? QString::fromLatin1(kInputDir) : inputDir;
  started_ = true;
  WatchFolders();
  Rescan();
}

void FootPedal::WatchFolders() {
  if (watcher_ == nullptr) {
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
      WatchFolders();
      Rescan();
    });
  }
  // The input folder itself; while it does not exist (no input device at
  // all yet), its parent, to see it appear.
  const QString parent = QFileInfo(inputDir_).absolutePath();
  const QString wanted = QFileInfo::exists(inputDir_) ? inputDir_ : parent;
  const QStringList watched = watcher_->directories();
  for (const QString& dir : watched) {
    if (dir != wanted) watcher_->removePath(dir);
  }
  if (!watched.contains(wanted) && QFileInfo::exists(wanted)) {
    watcher_->addPath(wanted);
  }
}

bool FootPedal::Matches(const InputDeviceInfo& info) const {
  if (choice_.isEmpty()) {
    return FindPedalModel(info.vendor, info.product) != nullptr;
  }
  if (IsPathChoice(choice_)) {
    return Canonical(choice_) == Canonical(info.path);
  }
  return info.name == choice_;
}

void FootPedal::Rescan() {
  if (!started_) {
    return;
  }
  QList<InputDeviceInfo> wanted;
  const QList<InputDeviceInfo> present = ListInputDevices(inputDir_);
  for (const InputDeviceInfo& info : present) {
    if (Matches(info)) wanted << info;
  }
  // A path chosen outside the input folder (a link under by-id, another
  // folder) is taken as it is when it exists.
  if (IsPathChoice(choice_) && wanted.isEmpty() && QFileInfo::exists(choice_)) {
    InputDeviceInfo info;
    info.path = choice_;
    info.name = QFileInfo(choice_).fileName();
    wanted << info;
  }

  QSet<QString> wantedPaths;
  for (const InputDeviceInfo& info : wanted) wantedPaths.insert(info.path);
  const QStringList open = devices_.keys();
  for (const QString& path : open) {
    if (!wantedPaths.contains(path)) Close(path);
  }
  // A device that went away is reported again when it comes back.
  for (auto it = failed_.begin(); it != failed_.end();) {
    it = wantedPaths.contains(*it) ? std::next(it) : failed_.erase(it);
  }
  for (auto it = retries_.begin(); it != retries_.end();) {
    it = wantedPaths.contains(it.key()) ? std::next(it) : retries_.erase(it);
  }
  // Nodes that appeared since the last scan (none on the first one).
  QSet<QString> appeared;
  if (scanned_) appeared = wantedPaths - seen_;
  seen_ = wantedPaths;
  scanned_ = true;
  for (const InputDeviceInfo& info : wanted) {
    if (!devices_.contains(info.path) && !failed_.contains(info.path)) Open(info, appeared.contains(info.path));
  }
}

void FootPedal::Open(const InputDeviceInfo& info, bool appeared) {
  const int fd = ::open(QFile::encodeName(info.path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    const bool permission = error == EACCES || error == EPERM;
    if (permission && (appeared || retries_.contains(info.path))) {
      // A node that has just appeared may get its access rights a moment later.
      auto left = retries_.find(info.path);
      if (left == retries_.end()) left = retries_.insert(info.path, kPermissionRetries);
      if (*left > 0) {
        --*left;
        retry_->start();
        return;
      }
    }
    failed_.insert(info.path);
    emit deviceFailed(info.path, info.name, permission, QString::fromLocal8Bit(std::strerror(error)));
    return;
  }
  auto device = std::make_shared<Device>();
  device->path = info.path;
  device->fd = fd;
  const int rc = libevdev_new_from_fd(fd, &device->evdev);
  if (rc < 0) {
    device->evdev = nullptr;
    failed_.insert(info.path);
    emit deviceFailed(info.path, info.name, false, QString::fromLocal8Bit(std::strerror(-rc)));
    return;
  }
  retries_.remove(info.path);
  device->name = QString::fromUtf8(libevdev_get_name(device->evdev));
  const PedalModel* model =
      FindPedalModel(static_cast<uint16_t>(libevdev_get_id_vendor(device->evdev)),
                     static_cast<uint16_t>(libevdev_get_id_product(device->evdev)));
  if (model != nullptr) {
    device->codes = model->codes;
  } else {
    // Not a model of the table: its first three keys or buttons.
    int found = 0;
    for (unsigned code = 0; code <= KEY_MAX && found < kPedalCount; ++code) {
      if (libevdev_has_event_code(device->evdev, EV_KEY, code)) {
        device->codes[static_cast<size_t>(found++)] = static_cast<uint16_t>(code);
      }
    }
  }
  // A pedal that reports keyboard keys would also type into the window that
  // has the focus: it is kept to ourselves while open.
  const bool typesKeys = std::any_of(device->codes.begin(), device->codes.end(),
                                     [](uint16_t code) { return code != 0 && code < BTN_MISC; });
  if (typesKeys) {
    device->grabbed = libevdev_grab(device->evdev, LIBEVDEV_GRAB) == 0;
  }
  device->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  Device* raw = device.get();
  connect(device->notifier, &QSocketNotifier::activated, this, [this, raw] { ReadEvents(*raw); });
  devices_.insert(info.path, device);
  emit deviceOpened(info.path, device->name);
}

void FootPedal::Close(const QString& path) {
  const auto it = devices_.find(path);
  if (it == devices_.end()) {
    return;
  }
  const std::shared_ptr<Device> device = *it;
  devices_.erase(it);
  for (int i = 0; i < kPedalCount; ++i) {
    if (device->down[static_cast<size_t>(i)]) OnKey(*device, device->codes[static_cast<size_t>(i)], 0);
  }
  emit deviceClosed(path);
}

void FootPedal::ReadEvents(Device& device) {
  // Keeps the device alive while its events are handled: a handler may
  // rescan and close it.
  const std::shared_ptr<Device> hold = devices_.value(device.path);
  if (!hold || hold.get() != &device) {
    return;
  }
  unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
  for (;;) {
    input_event event{};
    const int rc = libevdev_next_event(device.evdev, flag, &event);
    if (rc == LIBEVDEV_READ_STATUS_SYNC) {
      // Events were dropped: libevdev hands the difference as a sync run.
      flag = LIBEVDEV_READ_FLAG_SYNC;
    } else if (rc == -EAGAIN) {
      if (flag == LIBEVDEV_READ_FLAG_SYNC) {
        flag = LIBEVDEV_READ_FLAG_NORMAL;
        continue;
      }
      return;
    } else if (rc < 0) {
      // Unplugged (ENODEV) or broken: the device goes.
      Close(device.path);
      return;
    }
    if (event.type == EV_KEY && devices_.value(device.path) == hold) {
      OnKey(device, event.code, event.value);
    }
  }
}

void FootPedal::OnKey(Device& device, unsigned code, int value) {
  if (value == 2 || code == 0) {
    return;  // the keyboard kind's auto-repeat
  }
  for (int i = 0; i < kPedalCount; ++i) {
    const auto index = static_cast<size_t>(i);
    if (device.codes[index] != code) continue;
    const bool down = value != 0;
    if (device.down[index] == down) return;
    device.down[index] = down;
    const auto pedal = static_cast<Pedal>(i);
    if (down) {
      if (downCount_[index]++ == 0) emit pressed(pedal);
    } else if (downCount_[index] > 0) {
      if (--downCount_[index] == 0) emit released(pedal);
    }
    return;
  }
}

QStringList FootPedal::openDevices() const {
  QStringList paths = devices_.keys();
  paths.sort();
  return paths;
}

bool FootPedal::isDown(Pedal pedal) const { return downCount_[static_cast<size_t>(pedal)] > 0; }

}  // namespace vx
