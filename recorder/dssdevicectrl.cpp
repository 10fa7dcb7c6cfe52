/*
 * Decides whether a recorder is connected and keeps the answer in the shared state. Each poll
 * clears the presence flags and asks the library for its own recorder; without one, it looks for a
 * recorder mounted as a drive. When one is found, the poll stores its device number and
 * identifier. Start-up (Init) and device-change events both go through Poll, which does nothing
 * while suspended or busy.
 */
#include "dssdevicectrl.h"

#include <QApplication>
#include <QWidget>
#include <cerrno>
#include <cstring>

#include "appstate.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "mountedrecorder.h"
#include "devicecheck.h"

CDssDeviceCtrl::CDssDeviceCtrl(const QString& libraryFolder)
    : usb_(std::make_unique<CVX90USB>(state_, libraryFolder)) {
  state_.Clear();
}

CDssDeviceCtrl::~CDssDeviceCtrl() = default;

void CDssDeviceCtrl::Init(QObject* window) {
  state_.Clear();
  state_.setNotifyWindow(window);
  Poll();
}

void CDssDeviceCtrl::SetNotifyWindow(QObject* window) { state_.setNotifyWindow(window); }

int32_t CDssDeviceCtrl::OnDeviceChange(int event) {
  if (suspended != 0 || state_.busy) {
    return 0;
  }
  // Any other event returns 0 without touching the state, so the last result stays as it was.
  if (event != vx::DBT_DEVNODES_CHANGED) {
    return 0;
  }
  return Poll();
}

int32_t CDssDeviceCtrl::Poll() {
  if (suspended != 0 || state_.busy) {
    return 0;
  }
  // Every poll starts from cleared flags, so a recorder that went away reads
  // as absent; the identifier of the last one found is kept.
  state_.present = 0;
  state_.portOpen = 0;
  state_.SetBusy(false);
  state_.deviceNumber = 0;
  uint32_t device = 0;
  const char* id = nullptr;
  // The library's recorder first; without one, a recorder mounted as a drive.
  // The drive recorder already set stays the same object while its drive is
  // the one found.
  if (usb_->GetLibraryDeviceInfo(&device, &id) == CVX90USB::kSuccess) {
    usb_->SetMountedRecorder(nullptr);
  } else {
    const QString drive = vx::MountedRecorder::Locate();
    const std::shared_ptr<vx::MountedRecorder> current = usb_->Mounted();
    if (drive.isEmpty()) {
      usb_->SetMountedRecorder(nullptr);
      return 0;
    }
    // A new drive object is made only when none is set or its root differs, so polls of the same
    // drive keep one object.
    if (!current || current->root() != drive) usb_->SetMountedRecorder(std::make_shared<vx::MountedRecorder>(drive));
    if (usb_->GetDeviceInfo(&device, &id) != CVX90USB::kSuccess) {
      return 0;
    }
  }
  state_.present = 1;
  state_.deviceNumber = device;
  if (id != nullptr) {
    // Zeroing first pads a short identifier: "AB12" copies 4 bytes and leaves the rest zero, which
    // identifier() stops at.
    state_.identifier.fill('\0');
    std::memcpy(state_.identifier.data(), id, strnlen(id, 8));
  }
  return kPresent;
}

QString CDssDeviceCtrl::MountedDriveName() const {
  const std::shared_ptr<vx::MountedRecorder> mounted = usb_->Mounted();
  return mounted ? mounted->DriveName() : QString();
}

QString CDssDeviceCtrl::identifier() const {
  return QString::fromLatin1(state_.identifier.data(), static_cast<int>(strnlen(state_.identifier.data(), 16)));
}

int CDssDeviceCtrl::FindOtherInstanceWindow(const QString& prefix, QWidget** window) {
  QWidget* mainWindow = vx::MainWindow();
  int matches = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == mainWindow) {
      continue;
    }
    // Titles are upper-cased before the test, so only an upper-case prefix can match.
    const QString title = w->windowTitle().left(1024).trimmed().toUpper();
    if (title.startsWith(prefix)) {
      ++matches;
      if (window != nullptr) {
        *window = w;
      }
    }
  }
  return matches;
}

void CDssDeviceCtrl::ShowLastSystemError() {
  // errno is copied first so that later calls cannot change the value that is shown.
  const int error = errno;
  vx::ShowMessage(nullptr, QString::fromLocal8Bit(std::strerror(error)), vx::MessageIcon::Information);
}
