// The settings files and default folders.
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "settingskeys.h"

#ifndef VX_INSTALL_PREFIX
// Used by Prefix only when no application object exists; a build may define its own.
#define VX_INSTALL_PREFIX "/usr/local"
#endif

namespace vx {
namespace {

// The folder "/etc/xdg" gives "/etc/xdg/Brightwell/Voxtide.conf".
QString ConfFileIn(const QString& folder) {
  return folder + QLatin1Char('/') + QLatin1String(settings::kOrganization) + QLatin1Char('/') +
         QLatin1String(settings::kApplication) + QLatin1String(".conf");
}

// Builds a QSettings key path: Key("Download", "Delete") gives "Download/Delete".
QString Key(const char* group, const char* key) {
  return QLatin1String(group) + QLatin1Char('/') + QLatin1String(key);
}

// The prefix the program runs from: the parent of the executable's folder
// (bin/..), or the configured install prefix when there is no application.
QString Prefix() {
  // applicationDirPath needs an application object, hence the check.
  if (QCoreApplication::instance() != nullptr) {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1String("/.."));
  }
  return QString::fromUtf8(VX_INSTALL_PREFIX);
}

}  // namespace

QString UserSettingsPath() {
  return ConfFileIn(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString MachineSettingsPath() {
  // The first folder of $XDG_CONFIG_DIRS, else /etc/xdg.
  const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
  // Section 0 of "/a:/b" is "/a". An unset variable, or one that starts with ':', gives empty text
  // and falls back to /etc/xdg.
  QString first = dirs.section(QLatin1Char(':'), 0, 0);
  if (first.isEmpty()) {
    first = QStringLiteral("/etc/xdg");
  }
  return ConfFileIn(first);
}

std::unique_ptr<QSettings> UserSettings() {
  // Each call builds a new QSettings on the path worked out now. Each read or write helper
  // therefore uses a short-lived object, and its writes reach the disk when it goes.
  return std::make_unique<QSettings>(UserSettingsPath(), QSettings::IniFormat);
}

std::unique_ptr<QSettings> MachineSettings() {
  const QString path = MachineSettingsPath();
  // A missing file gives null rather than an empty store, so callers can tell the two apart.
  if (!QFile::exists(path)) {
    return nullptr;
  }
  return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

int ReadUserInt(const char* group, const char* key, int defaultValue) {
  const QVariant value = UserSettings()->value(Key(group, key));
  bool ok = false;
  // A stored "abc" fails the conversion, so the default is returned.
  const int number = value.toInt(&ok);
  return ok ? number : defaultValue;  // absent or not a number: the default
}

QString ReadUserString(const char* group, const char* key, const QString& defaultValue) {
  // The default applies only when the key is absent; a stored empty text comes back empty.
  return UserSettings()->value(Key(group, key), defaultValue).toString();
}

void WriteUserInt(const char* group, const char* key, int value) {
  UserSettings()->setValue(Key(group, key), value);
}

void WriteUserString(const char* group, const char* key, const QString& value) {
  UserSettings()->setValue(Key(group, key), value);
}

QString DefaultMakerFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
         QLatin1String(settings::kOrganization);
}

QString DefaultInstallFolder() {
  return DefaultMakerFolder() + QLatin1Char('/') + QLatin1String(settings::kApplication);
}

QString DefaultMessageRoot() {
  return DefaultInstallFolder() + QLatin1Char('/') + QLatin1String(settings::kMessageFolder);
}

QString SharedDataFolder() { return Prefix() + QLatin1String("/share/voxtide"); }

QString DefaultHelpFolder() { return SharedDataFolder() + QLatin1String("/help"); }

QString AudioDeviceName() {
  // The environment wins over the stored setting; an empty variable counts as unset.
  const QString fromEnv = qEnvironmentVariable(settings::kAudioDeviceEnv);
  if (!fromEnv.isEmpty()) {
    return fromEnv;
  }
  const QString stored = ReadUserString(settings::kAnotherSection, settings::kAudioDevice, {});
  return stored.isEmpty() ? QString::fromLatin1(settings::kDefaultAudioDevice) : stored;
}

QString ToLinuxPath(const QString& path) {
  QString out = path;
  // Only separators change: "Data\\Message" becomes "Data/Message".
  out.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return out;
}

}  // namespace vx
