// Reports "device nodes changed" whenever a recorder card can have appeared or
// gone: the mount table changed (a USB stick was mounted or unmounted), or the
// configured card location (VOXTIDE_CARD, else the setting Recorder/CardPath)
// appeared, disappeared or had its identity file change, or the folder that
// stands for a recorder mounted as a drive (VOXTIDE_DRIVE) appeared,
// disappeared or had entries of its root come or go.
//
// Each report emits deviceNodesChanged(). Bursts of changes within kSettleMs
// are reported once. User-interface thread.
#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

namespace vx {

class DeviceWatcher : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSettleMs = 100;

  explicit DeviceWatcher(QObject* parent = nullptr);
  ~DeviceWatcher() override;

  // The configured card folder being watched (empty when none is configured).
  QString cardLocation() const { return cardPath_; }

 signals:
  void deviceNodesChanged();

 private:
  void OnMountsChanged();
  void OnPathChanged();
  void Rearm();
  QString CardState() const;
  void Report();

  int mountFd_ = -1;
  QByteArray mounts_;
  QSocketNotifier* mountNotifier_ = nullptr;
  QFileSystemWatcher* fsWatcher_ = nullptr;
  QTimer* settle_ = nullptr;
  QString cardPath_;
  QString drivePath_;
  QString cardState_;
};

}  // namespace vx
