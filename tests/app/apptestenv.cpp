/*
 * Gives each application test its own world inside a temporary folder: the constructor makes the
 * subfolders, points the XDG variables at them, drops the session bus, fixes the language to
 * Japanese and installs a message responder that logs every message box request and answers it
 * with `answer` instead of showing it. The destructor removes that responder, since it captures
 * `this`. The settings helpers go through the program's own user settings object and sync on each
 * call, so the test and the program see the same file on disk. Startup() and
 * WriteMachineSettings() prepare what the program reads when it starts.
 */
#include "apptestenv.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include "settings.h"

AppTestEnv::AppTestEnv() {
  // Every folder is made before a variable points at it; mkpath also makes any missing parent.
  for (const char* sub : {"config", "etc", "data", "runtime", "help", "empty"}) {
    QDir(root()).mkpath(QLatin1String(sub));
  }
  qputenv("XDG_CONFIG_HOME", (root() + QStringLiteral("/config")).toLocal8Bit());
  qputenv("XDG_CONFIG_DIRS", (root() + QStringLiteral("/etc")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", (root() + QStringLiteral("/data")).toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", runtimeFolder().toLocal8Bit());
  // No session bus: a test that wants one starts its own.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  // The tests expect the program's own Japanese texts, whatever language the
  // machine running them has; tests of other languages choose theirs.
  qputenv("LANGUAGE", "ja");
  // The XDG runtime folder must be readable, writable and searchable by its owner only; Qt's
  // standard paths warn about a runtime folder with other permissions.
  QFile::setPermissions(runtimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
  // The responder captures `this`, so it stays valid only while this object lives; the destructor
  // clears it for that reason.
  vx::SetMessageResponder([this](const vx::MessageRequest& request) {
    messages.push_back(request);
    return answer;
  });
}

AppTestEnv::~AppTestEnv() { vx::SetMessageResponder({}); }

void AppTestEnv::WriteMachineSettings(bool withLanguage, const QString& version, int language) {
  QDir(root()).mkpath(QStringLiteral("etc/Brightwell"));
  QFile file(root() + QStringLiteral("/etc/Brightwell/Voxtide.conf"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return;
  }
  // The form the install step writes.
  QByteArray text = "[Install]\nVersion=" + version.toUtf8() + "\n\n";
  if (withLanguage) {
    text += "[Install/Languages]\nLanguage=" + QByteArray::number(language) + "\n\n";
  }
  text += "[Directories]\nHelpPath=" + helpFolder().toUtf8() + "\n";
  file.write(text);
}

void AppTestEnv::WriteUserSetting(const char* group, const char* key, const QVariant& value) {
  // The group and key are joined as "group/key"; sync() writes the value to disk before the
  // program reads it.
  auto settings = vx::UserSettings();
  settings->beginGroup(QLatin1String(group));
  settings->setValue(QLatin1String(key), value);
  settings->endGroup();
  settings->sync();
}

QVariant AppTestEnv::ReadUserSetting(const char* group, const char* key) const {
  auto settings = vx::UserSettings();
  // sync() first reloads what the program may have written since this settings object last read
  // the file.
  settings->sync();
  return settings->value(QLatin1String(group) + QLatin1Char('/') + QLatin1String(key));
}

bool AppTestEnv::UserSettingsExist() const { return QFile::exists(vx::UserSettingsPath()); }

StartupEnvironment AppTestEnv::Startup() const {
  StartupEnvironment environment;
  environment.libraryDir = QStringLiteral(VX_TEST_CONVERTER_DIR);
  environment.audioDevice = QStringLiteral("null");
  environment.resourcePack = root() + QStringLiteral("/no-resource-pack.txt");
  return environment;
}

void AppTestEnv::InstallHelpFile() const {
  // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
  QFile::remove(helpFolder() + QStringLiteral("/VXP.html"));
  QFile::copy(QStringLiteral(VX_TEST_HELP_FILE), helpFolder() + QStringLiteral("/VXP.html"));
}
