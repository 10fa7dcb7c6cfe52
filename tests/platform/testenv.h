// A fresh set of XDG folders for one test: user settings, machine-wide
// settings and data each in a temporary folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "messagebox.h"
#include "settings.h"

class XdgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    configHome_ = root_.filePath("config");
    configDirs_ = root_.filePath("etc-xdg");
    dataHome_ = root_.filePath("data");
    for (const QString& dir : {configHome_, configDirs_, dataHome_}) {
      ASSERT_TRUE(QDir().mkpath(dir));
    }
    qputenv("XDG_CONFIG_HOME", configHome_.toUtf8());
    qputenv("XDG_CONFIG_DIRS", (configDirs_ + ":/nonexistent-second").toUtf8());
    qputenv("XDG_DATA_HOME", dataHome_.toUtf8());
    qputenv("XDG_RUNTIME_DIR", root_.path().toUtf8());
  }
  void TearDown() override { vx::SetMessageResponder({}); }

  // Writes the machine-wide settings file as the install step would, as INI text.
  void WriteMachineFile(const QByteArray& ini) {
    const QString path = vx::MachineSettingsPath();
    ASSERT_TRUE(path.startsWith(configDirs_)) << path.toStdString();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ini);
  }

  QTemporaryDir root_;
  QString configHome_, configDirs_, dataHome_;
};
