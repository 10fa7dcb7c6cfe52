// A private world for one application test: temporary XDG folders, the
// machine-wide installation file, the start-up environment pointing at the
// test converter libraries and the "null" audio device, and a log of the
// message boxes (answered without showing them).
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <memory>
#include <QTemporaryDir>
#include <vector>

#include "dictationapp.h"
#include "mainframe.h"
#include "messagebox.h"

class AppTestEnv {
 public:
  AppTestEnv();
  ~AppTestEnv();

  // Writes <XDG_CONFIG_DIRS>/Brightwell/Voxtide.conf in the installed form.
  void WriteMachineSettings(bool withLanguage = true, const QString& version = QStringLiteral("1.0.0"),
                            int language = 0);
  // Writes one user setting into $XDG_CONFIG_HOME/Brightwell/Voxtide.conf.
  void WriteUserSetting(const char* group, const char* key, const QVariant& value);
  QVariant ReadUserSetting(const char* group, const char* key) const;
  bool UserSettingsExist() const;

  // Start-up with the test converter (Resampling exported) and audio "null".
  StartupEnvironment Startup() const;

  QString root() const { return dir_.path(); }
  QString helpFolder() const { return root() + QStringLiteral("/help"); }
  QString runtimeFolder() const { return root() + QStringLiteral("/runtime"); }
  // Puts the program's help file into helpFolder().
  void InstallHelpFile() const;

  std::vector<vx::MessageRequest> messages;
  vx::MessageResult answer = vx::MessageResult::Ok;

 private:
  QTemporaryDir dir_;
};

// A started program with its main window shown.
class FrameTest : public ::testing::Test {
 protected:
  void StartProgram() {
    env_.WriteMachineSettings();
    app_ = std::make_unique<CDictationApp>(env_.Startup());
    ASSERT_TRUE(app_->InitInstance());
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
  }
  void SetUp() override { StartProgram(); }
  void TearDown() override {
    if (app_) {
      app_->ExitInstance();
    }
    app_.reset();
  }

  AppTestEnv env_;
  std::unique_ptr<CDictationApp> app_;
  CMainFrame* frame_ = nullptr;
};

