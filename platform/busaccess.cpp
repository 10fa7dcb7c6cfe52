/*
 * Checks whether a D-Bus session or system bus is configured, either through the environment or
 * through the usual socket paths, and can set the session address to the per-user runtime socket.
 */
#include "busaccess.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace vx {

bool SessionBusConfigured(const QByteArray& address, const QString& runtimeDir) {
  if (!address.isEmpty()) return true;
  // Here the socket path only has to exist. ConfiguredSessionBusAddress is stricter.
  return !runtimeDir.isEmpty() && QFileInfo(runtimeDir + QStringLiteral("/bus")).exists();
}

bool SessionBusConfigured() {
  return SessionBusConfigured(qgetenv("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

QString ConfiguredSessionBusAddress() {
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return address;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) return QString();
  const QString socket = runtime + QStringLiteral("/bus");
  const QFileInfo info(socket);
  // A regular file, a directory or a symlink is refused. So a symlink gives no address even when
  // it leads to a socket.
  if (!info.exists() || info.isSymLink() || info.isFile() || info.isDir()) return QString();
  return QStringLiteral("unix:path=") + socket;
}

bool SystemBusConfigured() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS")) return true;
  return ::access("/run/dbus/system_bus_socket", F_OK) == 0 || ::access("/var/run/dbus/system_bus_socket", F_OK) == 0;
}

bool KeepSessionBusFromAutolaunching() {
  // Returns false and leaves the environment as it is when a bus is already configured.
  if (SessionBusConfigured()) return false;
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // For uid 1000 this gives /run/user/1000/bus.
  if (runtime.isEmpty()) runtime = QStringLiteral("/run/user/") + QString::number(::getuid());
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(runtime) + "/bus");
  return true;
}

}  // namespace vx
