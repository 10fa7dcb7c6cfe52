// CDssDeviceCtrl: the recorder session. One instance lives as long as the
// application object; it owns the library wrapper and the shared RecorderState,
// decides whether a recorder is connected when the platform reports a device
// change, and records the operating system family and version.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "recorderstate.h"
#include "vx90usbwrapper.h"

class QObject;
class QWidget;

class CDssDeviceCtrl {
 public:
  static constexpr int32_t kPresent = 0x11;  // Poll result with a recorder present

  // Loads the recorder library (from `libraryFolder`, or the program's library
  // folder when empty), empties the fields and reads the platform version.
  explicit CDssDeviceCtrl(const QString& libraryFolder = QString());
  ~CDssDeviceCtrl();
  CDssDeviceCtrl(const CDssDeviceCtrl&) = delete;
  CDssDeviceCtrl& operator=(const CDssDeviceCtrl&) = delete;

  // Start-up: clears the state, sets the notify window and polls once.
  void Init(QObject* window);
  void SetNotifyWindow(QObject* window);
  // The platform reported a device change: nothing (0) while suspended or busy;
  // only event 7 (device nodes changed) polls and returns the poll result.
  int32_t OnDeviceChange(int event);
  // 0 while suspended or busy; else asks the library whether a recorder is
  // there: kPresent when it is, 0 when not. User-interface thread.
  int32_t Poll();

  RecorderState& state() { return state_; }
  const RecorderState& state() const { return state_; }
  CVX90USB& usb() { return *usb_; }
  // The folder name of the drive when the recorder found is one mounted as a
  // drive; empty for the library's recorder.
  QString MountedDriveName() const;
  // The 8 identifier characters of the last recorder found.
  QString identifier() const;
  uint32_t deviceNumber() const { return state_.deviceNumber; }

  // The top-level windows of this program other than its main window whose
  // title, trimmed and in upper case, begins with `prefix`. Returns their
  // number and stores the last one in `window`. Windows of other processes
  // cannot be enumerated portably on Linux (that would need X11- or
  // compositor-specific code), so only this application's own are seen; the
  // single-instance rule uses a local socket instead.
  static int FindOtherInstanceWindow(const QString& prefix, QWidget** window);
  // Shows the text of the last system error (errno) in an information box.
  static void ShowLastSystemError();

  // While set, device changes are not acted on (the options dialog sets it).
  uint8_t suspended = 0;
  // "Other platforms": no Windows family or version applies.
  int32_t osFamily = -1;
  int32_t osVersionCode = -1;
  // No drive letters on Linux: always 0.
  uint32_t logicalDrives = 0;

 private:
  RecorderState state_;
  std::unique_ptr<CVX90USB> usb_;
};
