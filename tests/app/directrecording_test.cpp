// Direct recording from the main window (command 32816) with the virtual
// recorder's demo microphone: enabling, the main window minimised while the
// modal recording window runs, and afterwards the new file selected.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "apptestenv.h"
#include "childprocess.h"
#include "commandids.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "dssdevicectrl.h"
#include "guitesttools.h"
#include "recordingcommand.h"
#include "sessionlink.h"
#include "settingskeys.h"
#include "staticex.h"
#include "treectrlex.h"
#include "wavefilerecdialog.h"

namespace {

using vx::testing::WaitFor;

using vx::test::RunCardTool;

// What the test does with the recording window once it runs.
std::function<void(CWaveFileRecDialog&)> driveWindow;
// Installed as the recording window hook in SetUp. It does not drive the window itself: it queues
// the driver so that it runs from the event loop once control gets back to it, which is why the
// driver can see the window as the active modal widget.
void DriveWindowHook(CWaveFileRecDialog& dialog) {
  // The dialog is the timer's context object, so Qt drops the queued call if the dialog is
  // destroyed before it fires.
  QTimer::singleShot(0, &dialog, [&dialog] {
    // The driver is read when the timer fires, so each step of the test can swap it before its
    // next Execute. An empty driver leaves the window alone.
    if (driveWindow) driveWindow(dialog);
  });
}

class DirectRecordingFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    card_ = env_.root() + QStringLiteral("/card");
    // The card tool sets up a demo card, gives it a wave file as microphone input, then unplugs
    // it, so the test starts with the recorder absent.
    ASSERT_EQ(RunCardTool({QStringLiteral("demo"), card_}).status(), 0);
    ASSERT_EQ(RunCardTool({QStringLiteral("mic"), card_, QStringLiteral("wave"), card_ + QStringLiteral("/mic.wav"),
                      QStringLiteral("--speed"), QStringLiteral("4")}).status(),
              0);
    ASSERT_EQ(RunCardTool({QStringLiteral("unplug"), card_}).status(), 0);
    // Set before StartProgram so that the started program sees this card.
    qputenv("VOXTIDE_CARD", card_.toLocal8Bit());
    vx::app::SetRecordingWindowHook(&DriveWindowHook);
    StartProgram();
  }
  // The hook and the driver are cleared first because the driver's lambdas capture this test's
  // locals by reference.
  void TearDown() override {
    vx::app::SetRecordingWindowHook(nullptr);
    driveWindow = nullptr;
    FrameTest::TearDown();
    qunsetenv("VOXTIDE_CARD");
  }
  // Update re-runs the command's enabling rule, so the answer does not depend on when the last
  // idle update happened.
  bool CommandEnabled(int id) {
    frame_->Commands().Update(id);
    return frame_->Commands().Action(id)->isEnabled();
  }
  QString card_;
};

TEST_F(DirectRecordingFrameTest, RecordsIntoTheRecordingFolderAndSelectsTheNewFile) {
  // The card was unplugged in SetUp, so the command starts greyed.
  EXPECT_FALSE(CommandEnabled(vx::cmd::ID_DIRECT_RECORDING));
  ASSERT_EQ(RunCardTool({QStringLiteral("plug"), card_}).status(), 0);
  // Polled because the command becomes enabled only once the program has noticed the plug.
  ASSERT_TRUE(WaitFor([&] { return CommandEnabled(vx::cmd::ID_DIRECT_RECORDING); }));

  bool minimised = false, modal = false, linked = false, busyWhileRecording = false;
  QString name;
  // The driver runs while Execute is still inside the modal window. It only stores what it sees in
  // flags that are checked after Execute returns.
  driveWindow = [&](CWaveFileRecDialog& dialog) {
    minimised = frame_->isMinimized();
    modal = QApplication::activeModalWidget() == &dialog;
    linked = frame_->recordingWindow == &dialog;
    name = dialog.NameEdit()->text();
    QTest::mouseClick(dialog.QualityButton(2), Qt::LeftButton);
    QTest::mouseClick(dialog.RecButton(), Qt::LeftButton);
    // Waits up to 10 s until the elapsed field reads two seconds. Busy is then sampled
    // mid-recording.
    WaitFor([&] { return dialog.ElapsedField()->text() == QStringLiteral("00H00M02S"); }, 10000);
    busyWhileRecording = app_->Session().Busy();
    QTest::mouseClick(dialog.StopButton(), Qt::LeftButton);
    // The stop finishes in the background; Close comes back once the thread has ended.
    WaitFor([&] { return dialog.CloseButton()->isEnabled(); }, 10000);
    QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
  };
  const QString recording = app_->install.messageRoot + QStringLiteral("/Recording");
  // Returns only after the driver has pressed Close.
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_DIRECT_RECORDING));

  EXPECT_TRUE(minimised);
  EXPECT_TRUE(modal);
  EXPECT_TRUE(linked);
  EXPECT_TRUE(busyWhileRecording);
  // VX_R0001 is the first free name. The second run expects VX_R0002 because this file then
  // exists.
  EXPECT_EQ(name, QStringLiteral("VX_R0001"));
  EXPECT_TRUE(env_.messages.empty());
  // Afterwards: the main window back, the Recording folder current, the new
  // file selected, the quality's radio index kept.
  EXPECT_FALSE(frame_->isMinimized());
  EXPECT_EQ(frame_->recordingWindow, nullptr);
  EXPECT_FALSE(app_->Session().Busy());
  EXPECT_TRUE(QFileInfo(recording + QStringLiteral("/VX_R0001.wav")).isFile());
  EXPECT_EQ(app_->selection.folderPath(), recording);
  EXPECT_EQ(app_->directRecordingFolder, recording);
  EXPECT_EQ(app_->selection.fileName(), QStringLiteral("VX_R0001.wav"));
  auto* tree = qobject_cast<CDictationTreeView*>(frame_->FolderTree());
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(tree->CurrentItem(), nullptr);
  EXPECT_EQ(tree->CurrentItem(), tree->tree()->currentItem());
  auto* list = qobject_cast<CDictationListView*>(frame_->FileList());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->RememberedRow(), 0);
  // Quality button 2 was clicked, so index 2 must be kept both in memory and in the user settings.
  EXPECT_EQ(app_->audio.recordingQuality, 2);
  EXPECT_EQ(env_.ReadUserSetting(vx::settings::kAnotherSection, vx::settings::kRecordingQuality).toInt(), 2);
  frame_->grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR "/frame_after_recording.png"));

  // The main window cannot close while the recording window is open.
  driveWindow = [&](CWaveFileRecDialog& dialog) {
    // The main window refuses to close while the recording window is open.
    EXPECT_FALSE(frame_->close());
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("VX_R0002"));
    QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
  };
  // Closing without recording leaves the earlier selection in place.
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_DIRECT_RECORDING));
  EXPECT_FALSE(frame_->isMinimized());
  EXPECT_EQ(app_->selection.fileName(), QStringLiteral("VX_R0001.wav"));

  // A maximised main window comes back maximised.
  frame_->showMaximized();
  // Polled because the maximise may not take effect at once.
  ASSERT_TRUE(WaitFor([&] { return frame_->isMaximized(); }));
  driveWindow = [&](CWaveFileRecDialog& dialog) { QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton); };
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_DIRECT_RECORDING));
  EXPECT_FALSE(frame_->isMinimized());
  EXPECT_TRUE(frame_->isMaximized());
}

}  // namespace
