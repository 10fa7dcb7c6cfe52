// Where the program may reach D-Bus. A bus is used only when the desktop set
// one up: the session bus when DBUS_SESSION_BUS_ADDRESS is set or
// $XDG_RUNTIME_DIR/bus exists, the system bus when DBUS_SYSTEM_BUS_ADDRESS is
// set or its socket exists. Without one the program does not start a bus of
// its own (the D-Bus library would otherwise run dbus-launch on the first
// session-bus use, which costs start-up time and leaves a daemon behind).
#pragma once

#include <QByteArray>
#include <QString>

namespace vx {

// Whether a session bus is configured, read from `address`
// (DBUS_SESSION_BUS_ADDRESS) and `runtimeDir` (XDG_RUNTIME_DIR).
bool SessionBusConfigured(const QByteArray& address, const QString& runtimeDir);
// The same for the program's environment.
bool SessionBusConfigured();
// The address of the session bus the desktop set up: DBUS_SESSION_BUS_ADDRESS
// when set, else the socket $XDG_RUNTIME_DIR/bus when it is a socket (not a
// link, a file or a folder); empty when there is none.
QString ConfiguredSessionBusAddress();
// Whether a system bus is configured (DBUS_SYSTEM_BUS_ADDRESS or the standard socket).
bool SystemBusConfigured();

// Start-up step, before the application object exists: when no session bus is
// configured, DBUS_SESSION_BUS_ADDRESS is set to the socket a session bus would
// have under XDG_RUNTIME_DIR, so that every session-bus use in the process
// (the toolkit's accessibility bridge and menus included) finds none there and
// gives up at once instead of launching a bus. Returns whether it set it.
bool KeepSessionBusFromAutolaunching();

}  // namespace vx
