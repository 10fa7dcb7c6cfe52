// Shared set-up of the recorder tree tests: a virtual recorder card made with
// the card tool, the recorder session over the stand-in library, a main window
// that records the messages posted to it, a host and a transfer starter that
// record what the tree asks of them, and a log of the message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "appstate.h"
#include "devicecheck.h"
#include "childprocess.h"
#include "devicetreehost.h"
#include "dictationdevicetreeview.h"
#include "dssdevicectrl.h"
#include "guitesttools.h"
#include "messagebox.h"
#include "transferrequest.h"

namespace treetest {

using vx::test::RunCardTool;
// Writes a short 16-bit mono PCM tone as a WAVE file.
bool WriteTone(const QString& path);
using vx::testing::ModalWatcher;
using vx::testing::WaitFor;

// A window that records the window messages it receives, and the tree's
// signals it is connected to under the codes below.
class MessageLog : public QWidget {
 public:
  static constexpr int kTreeSelectionMoved = -1;  // the tree took the selection
  static constexpr int kRecorderChanged = -2;     // a recorder turned up for the recording window
  static constexpr int kDeviceCheck = -3;         // a device check was asked for
  struct Entry {
    int message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
  };
  std::vector<Entry> received;
  int Count(int message) const;
  int Count(int message, std::uintptr_t wParam, std::intptr_t lParam) const;
  void Log(int code) { received.push_back({code, 0, 0}); }

 protected:
  bool event(QEvent* event) override;
};

class RecordingHost : public DeviceTreeHost {
 public:
  void SetDocumentPath(const QString& displayPath) override { documentPaths.push_back(displayPath); }
  void ForgetRecorderFileCount() override { ++forgottenCounts; }
  void RescanFileList(bool recorderFolder) override { rescans.push_back(recorderFolder); }
  void PasteIntoFileList() override { ++pastes; }
  void BecomeActiveView(QWidget* view) override { activeView = view; }
  QWidget* RecordingWindow() override { return recordingWindow.data(); }

  std::vector<QString> documentPaths;
  int forgottenCounts = 0;
  std::vector<bool> rescans;
  int pastes = 0;
  QWidget* activeView = nullptr;
  QPointer<QWidget> recordingWindow;
};

class RecordingStarter : public TransferStarter {
 public:
  void StartTransfer(const TransferRequest& request) override { requests.push_back(request); }
  std::vector<TransferRequest> requests;
};

class RecorderFixture : public ::testing::Test {
 protected:
  static constexpr char kIdentifier[] = "QL7300A1";

  void SetUp() override;
  void TearDown() override;

  // Puts a recording into folder "A", "B" or "S" of the card.
  void AddRecording(const char* folder);
  void Plug(bool in);
  // A session over the stand-in library, polled once.
  void MakeSession();
  // The recorder tree with the recording host, folder tree and starter, shown.
  void MakeView();
  // The platform's device change (event 7) as the main window passes it on.
  void DeviceChange();
  void SetAutoTransfer(int value);
  QString MessageText(int stringId) const;

  QTemporaryDir dir_;
  QString card_;
  QString tone_;
  AppState app_;
  std::unique_ptr<CDssDeviceCtrl> session_;
  MessageLog mainWindow_;
  vx::DeviceCheckRequests deviceChecks_;  // logged in mainWindow_ as kDeviceCheck
  MessageLog folderTree_;
  RecordingHost host_;
  RecordingStarter starter_;
  std::unique_ptr<CDictationDeviceTreeView> view_;
  std::vector<vx::MessageRequest> messages_;
};

}  // namespace treetest
