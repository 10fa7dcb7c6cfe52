// Requests for a new check of which recorders are connected. The main window
// owns one and runs the check on `requested`. The device watcher, a recorder
// error that calls for a rescan and a recording whose recorder failed ask for
// a check through it.
#pragma once

#include <QObject>

namespace vx {

// The event code of a check: "device nodes changed", the only event the
// program reacts to.
constexpr int DBT_DEVNODES_CHANGED = 7;

class DeviceCheckRequests : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Any thread: the check runs later, on this object's thread.
  void Post() {
    QMetaObject::invokeMethod(this, [this] { emit requested(); }, Qt::QueuedConnection);
  }
  // This object's thread: the check has run when Send returns.
  void Send() { emit requested(); }

 signals:
  void requested();
};

}  // namespace vx
