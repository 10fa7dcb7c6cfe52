// Shared set-up of the recorder link tests: an application state, a message
// responder that records every box, a main frame that records posted device
// changes, and a virtual recorder card made with the vxcard tool.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "appstate.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "windowmessages.h"

// Writes a 16-bit mono PCM WAVE file holding a 440 Hz tone.
inline void WriteSineWave(const std::string& path, uint32_t rate, uint32_t frames) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + frames * 2);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    u16(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * 440 * i / rate))));
  }
  std::fclose(f);
}

// Runs vxcard; returns its exit status.
inline int Vxcard(const std::vector<std::string>& args) {
  std::string cmd = "'" VXCARD_PATH "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A widget that records the window messages posted or sent to it.
class MessageRecorder : public QWidget {
 public:
  struct Entry {
    int message;
    std::uintptr_t wParam;
  };
  std::vector<Entry> received;
  int count(int message, std::uintptr_t wParam) const {
    int n = 0;
    for (const auto& e : received) n += (e.message == message && e.wParam == wParam) ? 1 : 0;
    return n;
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() >= QEvent::User) {
      auto* m = static_cast<vx::WindowMessageEvent*>(e);
      received.push_back({m->message(), m->wParam()});
      return true;
    }
    return QWidget::event(e);
  }
};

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
    app_->recorderName = QStringLiteral("QL-73");
    vx::SetMainWindow(&frame_);
    vx::SetMessageResponder([this](const vx::MessageRequest& r) {
      boxes_.push_back(r);
      return vx::MessageResult::Ok;
    });
  }
  void TearDown() override {
    vx::SetMessageResponder({});
    app_.reset();
  }
  void MakeCard() {
    ASSERT_EQ(Vxcard({"create", card_, "--id", "TESTCARD", "--device", "42"}), 0);
    ASSERT_EQ(Vxcard({"add", card_, "--folder", "A", wave()}), 0);
    ASSERT_EQ(Vxcard({"add", card_, "--folder", "A", wave()}), 0);
  }
  void Fault(const std::string& declaration) { ASSERT_EQ(Vxcard({"fault", card_, "add", declaration}), 0); }
  void ClearFaults() { ASSERT_EQ(Vxcard({"fault", card_, "clear"}), 0); }
  // A short WAVE file made once by the test.
  std::string wave() {
    std::string p = root_ + "/a.wav";
    if (!std::filesystem::exists(p)) WriteSineWave(p, 16000, 4800);
    return p;
  }

  QTemporaryDir tmp_;
  std::string root_, card_;
  std::unique_ptr<AppState> app_;
  MessageRecorder frame_;
  std::vector<vx::MessageRequest> boxes_;
};
