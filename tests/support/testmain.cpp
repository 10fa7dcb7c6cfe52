// Entry point of every Qt test program: a QApplication on the offscreen
// platform (unless the caller chose one), the ALSA "null" sound output, and
// private XDG folders, so that no
// test reads or writes the user's real settings, data or run-time files.
// Fixtures that need folders of their own set them over these.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Nothing a test plays reaches a real sound card.
  if (qEnvironmentVariableIsEmpty("VOXTIDE_AUDIO_DEVICE")) {
    qputenv("VOXTIDE_AUDIO_DEVICE", "null");
  }
  // QTemporaryDir makes the folder readable by its owner only, as a run-time
  // folder must be.
  QTemporaryDir sandbox;
  if (!sandbox.isValid()) {
    return 2;
  }
  const struct {
    const char* variable;
    const char* folder;  // below the sandbox; empty: the sandbox itself
  } kFolders[] = {
      {"XDG_CONFIG_HOME", "config"},
      {"XDG_CONFIG_DIRS", "etc-xdg"},
      {"XDG_DATA_HOME", "data"},
      {"XDG_RUNTIME_DIR", ""},
  };
  for (const auto& f : kFolders) {
    const QString path = *f.folder ? sandbox.filePath(QLatin1String(f.folder)) : sandbox.path();
    if (!QDir().mkpath(path)) {
      return 2;
    }
    qputenv(f.variable, QFile::encodeName(path));
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
