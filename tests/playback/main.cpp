// Test entry point: a QApplication (offscreen), private XDG folders, so that
// no test reads or writes the user's real settings, and the ALSA "null"
// device for whatever plays on the default device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  ::setenv("VOXTIDE_AUDIO_DEVICE", "null", 1);
  QTemporaryDir xdg;
  if (!xdg.isValid()) {
    return 2;
  }
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME"}) {
    const QByteArray path = (xdg.path() + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit();
    ::setenv(name, path.constData(), 1);
  }
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
