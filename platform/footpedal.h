// Transcription foot pedals read through the kernel's input devices
// (/dev/input/event*, with libevdev), so that they act whichever window has
// the keyboard focus.
//
// Which input devices are pedals: by default every device whose USB vendor
// and product ids are in KnownPedals(); the user may instead name one device
// by its name (as the kernel reports it) or by its path. Each pedal model
// says which key or button codes are its left, middle and right pedal; a
// device named by the user that is not in the table takes the first three
// keys or buttons it reports, in code order.
//
// Devices come and go: the watcher follows /dev/input (inotify through
// QFileSystemWatcher, nothing wakes the program while nothing changes) and
// opens a pedal when its node appears. Reading is event driven too: one
// QSocketNotifier per open pedal on the user-interface thread.
//
// User-interface thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

class QFileSystemWatcher;
class QTimer;

namespace vx {

// The three pedals of a transcription foot pedal, left to right.
enum class Pedal : int { Left = 0, Middle = 1, Right = 2 };
inline constexpr int kPedalCount = 3;

// One foot pedal model: its USB ids and the key or button code (EV_KEY
// codes, linux/input-event-codes.h) of each of its pedals, left to right.
struct PedalModel {
  uint16_t vendor;
  uint16_t product;
  const char* name;
  std::array<uint16_t, kPedalCount> codes;
};

// The pedal models recognised without any setting.
std::span<const PedalModel> KnownPedals();
// The model of these ids, null when none.
const PedalModel* FindPedalModel(uint16_t vendor, uint16_t product);

// An input device as the kernel lists it (read from sysfs, without opening
// the device, so that devices we may not open are listed too).
struct InputDeviceInfo {
  QString path;  // /dev/input/eventN
  QString name;  // as the device reports it, e.g. "VEC  VEC USB Footpedal"
  uint16_t vendor = 0;
  uint16_t product = 0;
};

// The event devices under `dir` (default /dev/input), sorted by path.
QList<InputDeviceInfo> ListInputDevices(const QString& dir = QString());

class FootPedal : public QObject {
  Q_OBJECT

 public:
  // The default folder of the event devices.
  static constexpr char kInputDir[] = "/dev/input";
  // A node that appeared while we watch but could not yet be opened for
  // lack of permission is tried again this many times, this far apart: udev sets a
  // new node's owner and access list only after the kernel made it.
  static constexpr int kPermissionRetries = 5;
  static constexpr int kPermissionRetryMs = 200;

  explicit FootPedal(QObject* parent = nullptr);
  ~FootPedal() override;

  // Which device is the pedal: empty for every known pedal (KnownPedals),
  // a path ("/dev/input/...") or a device name. Rescans.
  void SetChoice(const QString& choice);
  QString choice() const { return choice_; }

  // Starts watching `inputDir` (default kInputDir) and opens the pedals
  // present. Calling it again rescans.
  void Start(const QString& inputDir = QString());
  // Looks at the devices again: opens new pedals, closes those that went
  // away or no longer match the choice.
  void Rescan();

  // The paths of the pedals open now.
  QStringList openDevices() const;
  // Whether a pedal is held down now.
  bool isDown(Pedal pedal) const;

 signals:
  // A pedal went down or came up. A pedal whose device goes away while it
  // is held is reported released.
  void pressed(vx::Pedal pedal);
  void released(vx::Pedal pedal);
  // A pedal device was opened or closed.
  void deviceOpened(const QString& path, const QString& name);
  void deviceClosed(const QString& path);
  // A device that is a pedal could not be opened. `permission` is true when
  // the reason is the device's access rights (then the user needs the udev
  // rule); `reason` is the system's text. Reported once per device node
  // until it goes away.
  void deviceFailed(const QString& path, const QString& name, bool permission, const QString& reason);

 private:
  struct Device;
  bool Matches(const InputDeviceInfo& info) const;
  // `appeared`: the node is new since the last scan.
  void Open(const InputDeviceInfo& info, bool appeared);
  void Close(const QString& path);
  void ReadEvents(Device& device);
  void OnKey(Device& device, unsigned code, int value);
  void WatchFolders();

  QString choice_;
  QString inputDir_;
  bool started_ = false;
  QHash<QString, std::shared_ptr<Device>> devices_;  // by path
  QSet<QString> failed_;                             // reported, not yet gone
  QHash<QString, int> retries_;                      // permission retries left
  QSet<QString> seen_;                               // matching nodes of the last scan
  bool scanned_ = false;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* retry_ = nullptr;
  std::array<int, kPedalCount> downCount_{};  // held, over every open device
};

}  // namespace vx

Q_DECLARE_METATYPE(vx::Pedal)
