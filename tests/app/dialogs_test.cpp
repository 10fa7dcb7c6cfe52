// The transfer options, the about box, the help commands and CStaticEx.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

#include "aboutdlg.h"
#include "autodownloaddlg.h"
#include "datetimedlg.h"
#include "newfolderdialog.h"
#include <QTemporaryDir>
#include "apptestenv.h"
#include "commandids.h"
#include "helpwindow.h"
#include "optionsheet.h"
#include "sessionlink.h"
#include "settingskeys.h"
#include "staticex.h"
#include "stringids.h"
#include "stringtable.h"

namespace {

namespace s = vx::settings;

// Runs `command` on the frame; `inside` runs once the modal dialog it opens
// is up (and must close it).
void RunWithDialog(CMainFrame* frame, int command, const std::function<void(QDialog*)>& inside) {
  // singleShot(0) runs once an event loop turns, which the modal dialog's own loop does while
  // Execute() is still inside it; the callback therefore finds the dialog as the active modal
  // widget. `ran` proves the callback ran before Execute() returned.
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    ran = true;
    inside(dialog);
  });
  frame->Commands().Execute(command);
  EXPECT_TRUE(ran);
}

// One parameter set: the stored values of the two settings (-1 for none), which boxes are clicked,
// whether OK or Cancel closes the sheet, and the stored values expected afterwards (-1 for still
// none).
struct OptionsCase {
  const char* name;
  int storedDelete, storedAuto;  // -1: not stored
  bool clickDelete, clickAuto;
  bool ok;
  int expectedDelete, expectedAuto;  // -1: still not stored
};

class OptionsTest : public FrameTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OptionsTest, OkSavesAndCancelLeavesTheSettings) {
  const OptionsCase& c = GetParam();
  if (c.storedDelete >= 0) {
    env_.WriteUserSetting(s::kDownloadSection, s::kDeleteAfterTransfer, c.storedDelete);
  }
  if (c.storedAuto >= 0) {
    env_.WriteUserSetting(s::kDownloadSection, s::kAutoTransfer, c.storedAuto);
  }
  bool suspendedWhileOpen = false;
  RunWithDialog(frame_, vx::cmd::ID_TRANSFER_OPTIONS, [&](QDialog* dialog) {
    auto* sheet = qobject_cast<COptionSheet*>(dialog);
    ASSERT_NE(sheet, nullptr);
    suspendedWhileOpen = app_->Session().Suspended();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("転送のオプション"));
    EXPECT_EQ(sheet->tabs()->count(), 1);
    EXPECT_EQ(sheet->tabs()->tabText(0), QStringLiteral("転送"));
    COptionDownloadPage* page = sheet->page();
    EXPECT_EQ(page->deleteAfterTransferBox->text(), QStringLiteral("転送後に元の音声ﾌｧｲﾙを削除する"));
    EXPECT_EQ(page->autoTransferBox->text(),
              QStringLiteral("Vocanto R-5 を検出後、全ての音声ﾌｧｲﾙを転送する"));
    QStringList groups;
    for (auto* group : page->findChildren<QGroupBox*>()) {
      groups << group->title();
    }
    // The group titles are compared in the order findChildren returns them.
    EXPECT_EQ(groups, (QStringList{"削除", "自動転送", "再生", "ﾌｯﾄﾍﾟﾀﾞﾙ"}));
    // The boxes start from the stored settings.
    EXPECT_EQ(page->deleteAfterTransferBox->isChecked(), c.storedDelete == 1);
    EXPECT_EQ(page->autoTransferBox->isChecked(), c.storedAuto == 1);
    sheet->grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR "/options.png"));
    if (c.clickDelete) {
      QTest::mouseClick(page->deleteAfterTransferBox, Qt::LeftButton);
    }
    if (c.clickAuto) {
      QTest::mouseClick(page->autoTransferBox, Qt::LeftButton);
    }
    QTest::mouseClick(c.ok ? sheet->okButton() : sheet->cancelButton(), Qt::LeftButton);
  });
  // Read inside the dialog: the session is suspended while the sheet is open and resumed once it
  // closes.
  EXPECT_TRUE(suspendedWhileOpen);
  EXPECT_FALSE(app_->Session().Suspended());

  const QVariant deleteValue = env_.ReadUserSetting(s::kDownloadSection, s::kDeleteAfterTransfer);
  const QVariant autoValue = env_.ReadUserSetting(s::kDownloadSection, s::kAutoTransfer);
  // An invalid QVariant means the key was never written, and is mapped to -1 to match the table.
  EXPECT_EQ(deleteValue.isValid() ? deleteValue.toInt() : -1, c.expectedDelete);
  EXPECT_EQ(autoValue.isValid() ? autoValue.toInt() : -1, c.expectedAuto);
}

// Traced for "OkSavesBothBoxes": delete is stored as 0 and auto as 1; both clicks flip them to
// checked and unchecked, so OK stores 1 and 0. For "CancelWritesNothing", nothing is stored, and
// after Cancel both reads are invalid, so -1 and -1.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsTest,
    ::testing::Values(
        OptionsCase{"OkWithoutChangesWritesZeros", -1, -1, false, false, true, 0, 0},
        OptionsCase{"OkSavesBothBoxes", 0, 1, true, true, true, 1, 0},
        OptionsCase{"CancelLeavesStoredValues", 1, 0, true, true, false, 1, 0},
        OptionsCase{"CancelWritesNothing", -1, -1, true, false, false, -1, -1}),
    [](const ::testing::TestParamInfo<OptionsCase>& param) { return std::string(param.param.name); });

TEST_F(FrameTest, AboutBoxShowsVersionAndNotice) {
  app_->versionText = QStringLiteral("Version ?");
  RunWithDialog(frame_, vx::cmd::ID_APP_ABOUT, [&](QDialog* dialog) {
    auto* about = qobject_cast<CAboutDlg*>(dialog);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Voxtideのﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(about->VersionLabel()->text(), QStringLiteral("Version ?"));
    EXPECT_EQ(about->NoticeLabel()->text(), vx::LoadString(vx::ids::IDS_ABOUT_NOTICE));
    EXPECT_FALSE(about->NoticeLabel()->text().isEmpty());
    about->grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR "/about.png"));
    about->accept();
  });
}

// Without the help file the command shows one message with the full expected path and opens no
// window; once the file is installed, the same command adds no message and shows the topic view.
TEST_F(FrameTest, HelpCommandReportsAMissingFileAndOpensAnExistingOne) {
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_HELP_OPEN));
  ASSERT_EQ(env_.messages.size(), 1u);
  EXPECT_EQ(env_.messages[0].text, QStringLiteral("Not Exist Html Help File\n\n   File Path [ ") +
                                       env_.helpFolder() + QStringLiteral("/VXP.html ]"));
  EXPECT_EQ(env_.messages[0].icon, vx::MessageIcon::None);
  EXPECT_EQ(frame_->HelpWindow(), nullptr);

  env_.InstallHelpFile();
  frame_->Commands().Execute(vx::cmd::ID_HELP_OPEN);
  EXPECT_EQ(env_.messages.size(), 1u);
  ASSERT_NE(frame_->HelpWindow(), nullptr);
  EXPECT_TRUE(frame_->HelpWindow()->isVisible());
  EXPECT_EQ(frame_->HelpWindow()->lastCommand(), CHelpWindow::HH_DISPLAY_TOPIC);
  EXPECT_TRUE(frame_->HelpWindow()->Browser()->toPlainText().contains(QStringLiteral("Voxtide ﾍﾙﾌﾟ")));
}

// For each focused control id, F1 must lead to the listed help command and context. Only the first
// entry expects a context request carrying its own id; every other id expects the topic view with
// context 0. After each key press the frame must no longer report F1 as held.
TEST_F(FrameTest, F1AsksForTheFocusedControlsContext) {
  env_.InstallHelpFile();
  struct Case {
    int controlId;
    int command;
    int context;
  };
  // One help request per key press: the accelerator's command does nothing
  // while F1 is down, so it cannot turn the context view into the topic view.
  const std::vector<Case> cases = {
      {1052, CHelpWindow::HH_HELP_CONTEXT, 1052},
      {0xE810, CHelpWindow::HH_DISPLAY_TOPIC, 0},
      {0x7123, CHelpWindow::HH_DISPLAY_TOPIC, 0},
      {0, CHelpWindow::HH_DISPLAY_TOPIC, 0},
  };
  // The button is a child of the file list, which owns and deletes it.
  auto* control = new QPushButton(QStringLiteral("x"), frame_->FileList());
  control->show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controlId);
    // The frame is activated again each round so that the key press reaches the main window and
    // not the help window shown in the round before.
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
    control->setProperty("vxControlId", c.controlId);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F1);
    ASSERT_NE(frame_->HelpWindow(), nullptr);
    EXPECT_EQ(frame_->HelpWindow()->lastCommand(), c.command);
    EXPECT_EQ(frame_->HelpWindow()->lastContextId(), c.context);
    EXPECT_FALSE(frame_->f1Down());
    // Hiding the help window leaves the window object alive for the next round to reuse.
    frame_->HelpWindow()->hide();
  }
}

// F1 in a modal dialog opens the help in a window the dialog does not block,
// not the main window's; Escape closes a help window.
TEST_F(FrameTest, F1InADialogOpensHelpBesideTheDialogAndEscapeClosesIt) {
  env_.InstallHelpFile();
  QDialog dialog(frame_);
  auto* button = new QPushButton(QStringLiteral("OK"), &dialog);
  dialog.setModal(true);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  button->setFocus();
  QTest::keyClick(button, Qt::Key_F1);

  // The help window is looked for among the dialog's children; the main window's help window must
  // be absent or hidden.
  auto* help = dialog.findChild<CHelpWindow*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->lastCommand(), CHelpWindow::HH_DISPLAY_TOPIC);
  EXPECT_TRUE(frame_->HelpWindow() == nullptr || !frame_->HelpWindow()->isVisible());
  // Not blocked by the modal dialog: it is one of the dialog's own windows.
  EXPECT_EQ(help->parentWidget(), &dialog);

  // QPointer turns null if Escape deletes the window, so either outcome (deleted or merely hidden)
  // passes.
  QPointer<CHelpWindow> alive(help);
  help->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(help));
  QTest::keyClick(help->Browser(), Qt::Key_Escape);
  QTest::qWait(10);
  const CHelpWindow* left = alive.data();
  EXPECT_TRUE(left == nullptr || !left->isVisible());
}

TEST(HelpWindow, ContextJumpsToItsAnchor) {
  CHelpWindow window;
  // A context request for 1056 must scroll the browser away from the top, to anchor "ctx1056".
  EXPECT_TRUE(window.Show(QStringLiteral(VX_TEST_HELP_FILE), CHelpWindow::HH_HELP_CONTEXT, 1056));
  EXPECT_EQ(CHelpWindow::AnchorOf(1056), QStringLiteral("ctx1056"));
  EXPECT_GT(window.Browser()->verticalScrollBar()->value(), 0);
  // Every control of the main window with a context of its own has a topic.
  QFile file(QStringLiteral(VX_TEST_HELP_FILE));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  // Each listed id must have a name="ctx<id>" anchor in the help file.
  for (int id : {1000, 1001, 1002, 1003, 1005, 1006, 1012, 1047, 1048, 1052, 1056}) {
    EXPECT_TRUE(html.contains(QStringLiteral("name=\"%1\"").arg(CHelpWindow::AnchorOf(id)))) << id;
  }
  // A missing file makes Show() return false, and the browser then names the path it could not
  // open.
  EXPECT_FALSE(window.Show(QStringLiteral("/no/such/VXP.html"), CHelpWindow::HH_DISPLAY_TOPIC));
  EXPECT_TRUE(window.Browser()->toPlainText().contains(QStringLiteral("/no/such/VXP.html")));
}

// A default CStaticEx is in the dark style: green text on black; with darkStyle 0 it is blue on
// white.
TEST(StaticEx, ColoursFollowTheStyleAndTheBrushIsMadeOnce) {
  CStaticEx dark;
  EXPECT_EQ(dark.TextColor(), QColor(0, 255, 0));
  EXPECT_EQ(dark.BackgroundBrush().color(), QColor(Qt::black));

  CStaticEx light;
  light.darkStyle = 0;
  EXPECT_EQ(light.TextColor(), QColor(0, 0, 255));
  EXPECT_EQ(light.BackgroundBrush().color(), QColor(Qt::white));
  // The brush stays what it was first made as; the text colour follows.
  light.darkStyle = 1;
  EXPECT_EQ(light.BackgroundBrush().color(), QColor(Qt::white));
  EXPECT_EQ(light.TextColor(), QColor(0, 255, 0));

  // Painted: green text on black.
  dark.setText(QStringLiteral("0H00M00S"));
  dark.resize(120, 30);
  const QImage image = dark.grab().toImage();
  // Pixel (1, 1) lies in the background, away from the text.
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));
  bool green = false;
  for (int y = 0; y < image.height() && !green; ++y) {
    for (int x = 0; x < image.width() && !green; ++x) {
      // A pixel counts as green text when its green part is above 200 and its red part below 80,
      // which tolerates antialiased edges.
      green = image.pixelColor(x, y).green() > 200 && image.pixelColor(x, y).red() < 80;
    }
  }
  EXPECT_TRUE(green);
}

// The captions of dialogs and bars come from the string table, so that a
// resource pack replaces them: each shows the pack's text for its id.
TEST(ResourcePackCaptions, DialogCaptionsComeFromTheStringTable) {
  // The pack holds one line "<id>\tpack <id>" for each id from the about caption id through the
  // recording close button id, so every caption checked below must have an id in that range.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pack.txt"));
  QFile pack(path);
  ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
  for (int id = vx::ids::IDS_ABOUT_CAPTION; id <= vx::ids::IDS_RECORDING_CLOSE_BUTTON; ++id) {
    pack.write(QStringLiteral("%1\tpack %1\n").arg(id).toUtf8());
  }
  pack.close();
  ASSERT_TRUE(vx::LoadResourcePack(path));
  auto packText = [](int id) { return QStringLiteral("pack %1").arg(id); };
  // A caption may sit in a label, a group box title or a check box text, so all three kinds of
  // child are searched.
  auto hasLabel = [](QWidget& widget, const QString& text) {
    for (QLabel* label : widget.findChildren<QLabel*>()) {
      if (label->text() == text) return true;
    }
    for (QGroupBox* group : widget.findChildren<QGroupBox*>()) {
      if (group->title() == text) return true;
    }
    for (QCheckBox* box : widget.findChildren<QCheckBox*>()) {
      if (box->text() == text) return true;
    }
    return false;
  };
  {
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), packText(vx::ids::IDS_ABOUT_CAPTION));
  }
  {
    CAutoDownloadDlg question;
    EXPECT_EQ(question.windowTitle(), packText(vx::ids::IDS_AUTO_TRANSFER_CAPTION));
    EXPECT_TRUE(hasLabel(question, packText(vx::ids::IDS_AUTO_TRANSFER_QUESTION)));
  }
  {
    CNewFolderDialog folder;
    EXPECT_EQ(folder.windowTitle(), packText(vx::ids::IDS_NEW_FOLDER_CAPTION));
    EXPECT_TRUE(hasLabel(folder, packText(vx::ids::IDS_NEW_FOLDER_LABEL)));
  }
  {
    CDateTimeDlg clock(nullptr);
    EXPECT_EQ(clock.windowTitle(), packText(vx::ids::IDS_DATETIME_CAPTION));
    EXPECT_TRUE(hasLabel(clock, packText(vx::ids::IDS_DATE_GROUP)));
    EXPECT_TRUE(hasLabel(clock, packText(vx::ids::IDS_TIME_GROUP)));
  }
  {
    COptionSheet options;
    EXPECT_TRUE(hasLabel(options, packText(vx::ids::IDS_OPTION_DELETE_AFTER)));
    EXPECT_TRUE(hasLabel(options, packText(vx::ids::IDS_OPTION_AUTO_GROUP)));
  }
  {
    CHelpWindow help;
    EXPECT_EQ(help.windowTitle(), packText(vx::ids::IDS_HELP_CAPTION));
  }
  // Puts the built-in strings back so that later tests in the same process see the program's own
  // texts and not the pack's.
  vx::UseBuiltinStrings();
}

}  // namespace
