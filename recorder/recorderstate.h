// The recorder session's shared record: whether a recorder answered the last
// poll, whether its port is open, whether the library has an enumeration,
// transfer or recording open, and who hears that the library went idle.
#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// What the recorder library reports as signals. Emitted on the thread that
// made the report (a worker thread too): receivers on the user-interface
// thread get them queued.
class RecorderEvents : public QObject {
  Q_OBJECT

 signals:
  // An enumeration or a transfer ended: the library is idle again.
  void recorderIdle();
};

struct RecorderState {
  // A recorder answered the last poll.
  std::atomic<int32_t> present{0};
  // The USB port is open (InitUSBPortEx returned 2); cleared by CloseUSBPort and every poll.
  std::atomic<int32_t> portOpen{0};
  // An enumeration, transfer or recording is open in the library. Set and
  // cleared by the library wrapper on worker threads; device checks wait while set.
  std::atomic<int32_t> busy{0};
  // Sets or clears busy. A change is told to the busy watcher, on the thread
  // that made it (a worker thread too): the watcher must only hand it on.
  void SetBusy(bool on) {
    const int32_t value = on ? 1 : 0;
    if (busy.exchange(value) == value) return;
    std::function<void()> watcher;
    {
      std::lock_guard lock(notifyLock_);
      watcher = busyWatcher_;
    }
    if (watcher) watcher();
  }
  void setBusyWatcher(std::function<void()> watcher) {
    std::lock_guard lock(notifyLock_);
    busyWatcher_ = std::move(watcher);
  }
  // The library's idle reports (see RecorderEvents).
  RecorderEvents events;
  // The window handed to the library when its port opens (read by worker threads).
  QObject* notifyWindow() const {
    std::lock_guard lock(notifyLock_);
    return notifyWindow_.data();
  }
  void setNotifyWindow(QObject* window) {
    std::lock_guard lock(notifyLock_);
    notifyWindow_ = window;
  }
  // First output of GetDeviceInfo.
  uint32_t deviceNumber = 0;
  // The 8 identifier characters of GetDeviceInfo, zero-padded.
  std::array<char, 16> identifier{};

 private:
  mutable std::mutex notifyLock_;
  QPointer<QObject> notifyWindow_;
  std::function<void()> busyWatcher_;
 public:

  // Back to the empty record (flags, device number and identifier).
  void Clear() {
    present = 0;
    portOpen = 0;
    busy = 0;
    setNotifyWindow(nullptr);
    deviceNumber = 0;
    identifier.fill('\0');
  }
};
