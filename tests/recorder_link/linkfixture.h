// Shared set-up of the recorder link tests: an application state, a message
// responder that records every box, a main frame, a count of the device checks
// asked for, and a virtual recorder card made with the vxcard tool.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appstate.h"
#include "cardtool.h"
#include "devicecheck.h"
#include "dssdevicectrl.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "recordererror.h"
#include "speechsignal.h"
#include "wavebuilder.h"

using vx::test::RunCardTool;

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    root_ = tmp_.path().toStdString();
    card_ = root_ + "/card";
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root_ + "/config"));
    qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString(root_ + "/xdg"));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(root_ + "/data"));
    qputenv("VOXTIDE_CARD", QByteArray::fromStdString(card_));
    app_ = std::make_unique<AppState>();
    app_->selection.SetRecorderName(QStringLiteral("QL-73"));
    PublishReportSource(nullptr);
    QObject::connect(&checks_, &vx::DeviceCheckRequests::requested, [this] { ++deviceChecks_; });
    vx::SetMainWindow(&frame_);
    vx::SetMessageResponder([this](const vx::MessageRequest& r) {
      boxes_.push_back(r);
      return vx::MessageResult::Ok;
    });
  }
  void TearDown() override {
    vx::SetMessageResponder({});
    SetRecorderReportSource({});
    app_.reset();
  }
  // Recorder reports read this fixture's state and ask this fixture for
  // checks; before a check at once they lift `session`'s suspension (null: none).
  void PublishReportSource(CDssDeviceCtrl* session) {
    AppState* state = app_.get();
    std::function<void()> lift;
    if (session != nullptr) lift = [session] { session->suspended = 0; };
    SetRecorderReportSource({[state] { return state->selection.recorderName(); },
                             [state] { return state->osFamily; }, &checks_, lift});
  }
  void MakeCard() {
    ASSERT_EQ(RunCardTool({"create", card_, "--id", "TESTCARD", "--device", "42"}).status(), 0);
    ASSERT_EQ(RunCardTool({"add", card_, "--folder", "A", wave()}).status(), 0);
    ASSERT_EQ(RunCardTool({"add", card_, "--folder", "A", wave()}).status(), 0);
  }
  void Fault(const std::string& declaration) { ASSERT_EQ(RunCardTool({"fault", card_, "add", declaration}).status(), 0); }
  void ClearFaults() { ASSERT_EQ(RunCardTool({"fault", card_, "clear"}).status(), 0); }
  // A short WAVE file made once by the test.
  std::string wave() {
    std::string p = root_ + "/a.wav";
    if (!std::filesystem::exists(p)) {
      EXPECT_TRUE(vx::testing::WriteBytes(p, vx::testing::Pcm16WaveBytes(vx::testing::MakeTone(4800, 16000, {440}, 12000), 16000)));
    }
    return p;
  }

  QTemporaryDir tmp_;
  std::string root_, card_;
  std::unique_ptr<AppState> app_;
  QWidget frame_;  // the main window: owner of the message boxes
  vx::DeviceCheckRequests checks_;
  int deviceChecks_ = 0;  // device checks asked for through checks_
  std::vector<vx::MessageRequest> boxes_;
};
