// Sleep of the machine, through the login manager on the system bus: while an
// operation runs a "block" inhibitor keeps the machine awake; otherwise a
// "delay" inhibitor gives the program the moment before sleeping to close the
// recorder port, and resuming is reported back. Without a system bus or a
// login manager nothing happens, quietly.
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <functional>

class CPowerWatcher : public QObject {
  Q_OBJECT
 public:
  enum class Mode { None, Delay, Block };

  // `operationRunning` says whether a transfer or recording runs now;
  // `prepareForSleep(true)` is called before sleeping, (false) after resuming.
  // `bus` is where the login manager is asked (the system bus unless a test
  // hands in a bus of its own).
  CPowerWatcher(std::function<bool()> operationRunning,
                std::function<void(bool sleeping)> prepareForSleep,
                QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
  ~CPowerWatcher() override;

  // Whether the login manager was reached.
  bool connected() const { return connected_; }
  // Takes the inhibitor that fits the current state (block while an operation
  // runs, delay otherwise), releasing the other.
  void Refresh();
  Mode heldMode() const { return heldMode_; }

 private slots:
  void PrepareForSleep(bool start);

 private:
  void Request(Mode mode);
  void Release();

  std::function<bool()> operationRunning_;
  std::function<void(bool)> prepareForSleep_;
  QDBusConnection bus_;
  bool connected_ = false;
  Mode requestedMode_ = Mode::None;
  Mode heldMode_ = Mode::None;
  QDBusUnixFileDescriptor held_;
};
