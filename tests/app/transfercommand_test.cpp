// The transfer commands of the main window, end to end: the virtual recorder,
// the real converter, the progress dialog, the messages, the delete-after
// question and the file list shown afterwards.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <thread>

#include "childprocess.h"
#include "apptestenv.h"
#include "guitesttools.h"
#include "qtwavefiles.h"
#include "speechsignal.h"
#include "commandids.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "dictationdevicetreeview.h"
#include "treectrlex.h"
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <memory>
#include "dssdevicectrl.h"
#include "filelistmodel.h"
#include "sessionlink.h"
#include "settingskeys.h"
#include "stringids.h"
#include "stringtable.h"
#include "transferlock.h"
#include "vx90usbwrapper.h"

namespace {

namespace s = vx::settings;

using vx::test::RunCardTool;

class TransferCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    card_ = env_.root() + QStringLiteral("/card");
    ASSERT_TRUE(RunCardTool({QStringLiteral("create"), card_}).ok());
    // Two seconds of speech-like 16 kHz PCM as the source of the recordings.
    const QString wave = env_.root() + QStringLiteral("/speech.wav");
    const std::vector<std::int16_t> pcm = vx::testing::MakeSpeechLike(32000, 16000.0, 3);
    ASSERT_TRUE(vx::testing::WriteFile(wave, vx::testing::Pcm16WaveBytes(pcm, 16000)));
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(RunCardTool({QStringLiteral("add"), card_, QStringLiteral("--folder"), QStringLiteral("A"), wave}).ok());
    }
    qputenv("VOXTIDE_CARD", QFile::encodeName(card_));
  }
  void Start() {
    env_.WriteMachineSettings();
    StartupEnvironment startup = env_.Startup();
    startup.libraryDir = QStringLiteral(VX_TEST_RATEBRIDGE_DIR);  // the real converter
    app_ = std::make_unique<CDictationApp>(startup);
    ASSERT_TRUE(app_->InitInstance());
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
  }
  void TearDown() override {
    if (frame_ != nullptr) frame_->close();
    app_.reset();
    qunsetenv("VOXTIDE_CARD");
  }
  int ListRows() {
    auto* list = qobject_cast<CDictationListView*>(frame_->FileList());
    return list != nullptr ? list->model()->rowCount() : -1;
  }
  uint32_t RecorderCount(uint8_t folder) {
    uint32_t count = 0;
    CVX90USB& usb = app_->Session().DeviceCtrl().usb();
    usb.InitUSBPortEx(nullptr, 0);
    usb.GetDSSFileNum(folder, &count);
    return count;
  }

  AppTestEnv env_;
  QString card_;
  std::unique_ptr<CDictationApp> app_;
  CMainFrame* frame_ = nullptr;
};

TEST_F(TransferCommandTest, TransferringFolderAFillsTheListAndAsksBeforeDeletingTheRecordersFiles) {
  env_.WriteUserSetting(s::kDownloadSection, s::kDeleteAfterTransfer, 1);
  Start();
  ASSERT_NE(app_->Session().DeviceCtrl().state().present, 0);
  EXPECT_EQ(ListRows(), 0);  // folder A is selected at start and empty
  env_.answer = vx::MessageResult::Yes;
  ASSERT_TRUE(frame_->Commands().Update(vx::cmd::ID_TRANSFER_A));
  frame_->Commands().Execute(vx::cmd::ID_TRANSFER_A);

  EXPECT_EQ(ListRows(), 2) << "the file list shows the transferred files";
  EXPECT_TRUE(QFile::exists(app_->install.messageRoot + QStringLiteral("/FolderA/VX_A0001.wav")));
  ASSERT_EQ(env_.messages.size(), 1u);
  EXPECT_EQ(env_.messages[0].text, QStringLiteral("レコーダー内のファイルを削除してもよろしいですか？"));
  EXPECT_EQ(RecorderCount(1), 0u) << "answered Yes: the recorder's folder A is emptied";
  EXPECT_EQ(app_->statusText, QStringLiteral("2個のﾌｧｲﾙを転送しました - ") + app_->install.messageRoot +
                                  QStringLiteral("/FolderA"));
}

// However a transfer in the window ends, the status bar says so in words: how
// many files went where, that there was nothing new, that it was cancelled,
// or that it failed (never "transferred" for a failed run).
TEST_F(TransferCommandTest, ATransferEndsWithAWordInTheStatusBar) {
  const struct {
    const char* name;
    const char* fault;  // declared in the card before the transfer ("" none)
    bool transferFirst;  // folder A transferred once before
    bool cancel;
    int command;
    const char* expected;  // the status text; "%1" = the store
  } cases[] = {
      {"files", "", false, false, vx::cmd::ID_TRANSFER_ALL, "2個のﾌｧｲﾙを転送しました - %1/FolderA"},
      {"nothing new", "", true, false, vx::cmd::ID_TRANSFER_ALL, "新しく転送するﾌｧｲﾙはありませんでした。"},
      {"cancelled", "slow ReadKT1File 40ms", false, true, vx::cmd::ID_TRANSFER_A, "転送を中止しました。"},
      {"failed", "ReadKT1File 4 after 2", false, false, vx::cmd::ID_TRANSFER_A, "転送できませんでした。"},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) {
      // A fresh card and an empty store for each case.
      TearDown();
      frame_ = nullptr;
      ASSERT_TRUE(QDir(card_).removeRecursively());
      ASSERT_TRUE(QDir(env_.root() + QStringLiteral("/data")).removeRecursively());
      ASSERT_TRUE(QDir().mkpath(env_.root() + QStringLiteral("/data")));
      SetUp();
    }
    first = false;
    Start();
    ASSERT_NE(app_->Session().DeviceCtrl().state().present, 0);
    if (c.transferFirst) frame_->Commands().Execute(vx::cmd::ID_TRANSFER_A);
    if (*c.fault != '\0') {
      ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("add"), QLatin1String(c.fault)}).ok());
    }
    QTimer cancelLater;
    if (c.cancel) {
      // The dialog's Cancel, pressed once the first recording is under way.
      QObject::connect(&cancelLater, &QTimer::timeout, [&cancelLater] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
          auto* button = window->isVisible() ? window->findChild<QPushButton*>(QStringLiteral("cancel")) : nullptr;
          if (button != nullptr && button->isEnabled()) {
            button->click();
            cancelLater.stop();
          }
        }
      });
      cancelLater.start(150);
    }
    env_.messages.clear();
    frame_->Commands().Execute(c.command);
    const QString expected = QString::fromUtf8(c.expected).replace(QStringLiteral("%1"), app_->install.messageRoot);
    EXPECT_EQ(app_->statusText, expected);
    EXPECT_EQ(frame_->StatusPane()->text(), app_->statusText);
  }
}

// The folder that received the files is shown at the end, wherever the user
// was looking.
TEST_F(TransferCommandTest, TheFolderThatReceivedTheFilesIsShown) {
  Start();
  auto* tree = qobject_cast<CDictationTreeView*>(frame_->FolderTree());
  ASSERT_NE(tree, nullptr);
  const QString folderA = app_->install.messageRoot + QStringLiteral("/FolderA");
  ASSERT_TRUE(tree->ShowFolder(app_->install.messageRoot + QStringLiteral("/FolderB")));
  ASSERT_EQ(ListRows(), 0);
  frame_->Commands().Execute(vx::cmd::ID_TRANSFER_ALL);
  EXPECT_EQ(app_->selection.folderPath(), folderA);
  EXPECT_EQ(tree->CurrentItem(), tree->ItemForPath(folderA));
  EXPECT_EQ(ListRows(), 2);
  auto* list = qobject_cast<CDictationListView*>(frame_->FileList());
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->model()->RecordAt(0), nullptr);
  EXPECT_EQ(app_->selection.fileName(), list->model()->RecordAt(0)->FileNameText()) << "the first row is selected";
  EXPECT_FALSE(tree->ShowFolder(app_->install.messageRoot + QStringLiteral("/NoSuchFolder")));
}

TEST_F(TransferCommandTest, ATransferWithNothingNewAsksNothing) {
  env_.WriteUserSetting(s::kDownloadSection, s::kDeleteAfterTransfer, 1);
  Start();
  frame_->Commands().Execute(vx::cmd::ID_TRANSFER_A);
  env_.messages.clear();
  env_.answer = vx::MessageResult::No;
  frame_->Commands().Execute(vx::cmd::ID_TRANSFER_ALL);
  EXPECT_TRUE(env_.messages.empty()) << "nothing was transferred, so nothing may be deleted";
  EXPECT_EQ(RecorderCount(1), 2u);
}

// A transfer already running for the store (here: its lock held, as the
// command line holds it) refuses a second one with a message; the next one
// after it ends goes through.
TEST_F(TransferCommandTest, ASecondTransferWhileOneRunsIsRefusedWithAMessage) {
  Start();
  vx::TransferLock other;
  ASSERT_EQ(other.TryAcquire(app_->install.messageRoot, QStringLiteral("elsewhere")), vx::TransferLock::Status::Acquired);
  frame_->Commands().Execute(vx::cmd::ID_TRANSFER_A);
  ASSERT_EQ(env_.messages.size(), 1u);
  EXPECT_EQ(env_.messages[0].text, vx::LoadString(vx::ids::IDS_TRANSFER_BUSY));
  EXPECT_FALSE(QFile::exists(app_->install.messageRoot + QStringLiteral("/FolderA/VX_A0001.wav")));
  other.Release();
  env_.messages.clear();
  frame_->Commands().Execute(vx::cmd::ID_TRANSFER_A);
  EXPECT_TRUE(env_.messages.empty());
  EXPECT_TRUE(QFile::exists(app_->install.messageRoot + QStringLiteral("/FolderA/VX_A0002.wav")));
}

// A transfer of schedule recordings makes their date folder on its job
// thread; the folder tree shows it once the job's report arrives.
TEST_F(TransferCommandTest, ADateFolderMadeByATransferIsShownInTheFolderTree) {
  ASSERT_TRUE(RunCardTool({QStringLiteral("add"), card_, QStringLiteral("--folder"), QStringLiteral("S"),
                           QStringLiteral("--date"), QStringLiteral("2005-12-12"), QStringLiteral("--time"),
                           QStringLiteral("09:00:00"), QStringLiteral("--schedule"), QStringLiteral("01-05"),
                           env_.root() + QStringLiteral("/speech.wav")})
                  .ok());
  Start();
  auto* tree = qobject_cast<CDictationTreeView*>(frame_->FolderTree());
  ASSERT_NE(tree, nullptr);
  const QString dateFolder = app_->install.messageRoot + QStringLiteral("/Schedule/20060105");
  QTreeWidgetItem* top = tree->FixedItem(CDictationTreeView::ItemKind::Top);
  ASSERT_EQ(tree->ItemForPath(dateFolder), top) << "not there before the transfer";
  frame_->Commands().Execute(vx::cmd::ID_TRANSFER_S);
  EXPECT_TRUE(QFileInfo(dateFolder).isDir());
  EXPECT_TRUE(QFileInfo(dateFolder + QStringLiteral("/VX_S0001.wav")).isFile());
  ASSERT_TRUE(vx::testing::WaitFor([&] { return tree->ItemForPath(dateFolder) != top; }));
  EXPECT_EQ(tree->ItemForPath(dateFolder)->parent(), tree->FixedItem(CDictationTreeView::ItemKind::Schedule));
  // Asked again, the folder exists and is shown: the tree refuses both.
  EXPECT_FALSE(tree->AddDateFolder(QStringLiteral("20060105")));
  EXPECT_FALSE(tree->ShowDateFolder(dateFolder));
}

}  // namespace

namespace {

using vx::testing::DropOnItem;

}  // namespace

// Recorder folder A dragged onto the PC's folder A transfers it; onto folder
// B it is refused; with Ctrl (a move) the recorder's files are offered for
// deletion after the transfer.
TEST_F(TransferCommandTest, ARecorderFolderDroppedOnFolderATransfers) {
  Start();
  ASSERT_NE(app_->Session().DeviceCtrl().state().present, 0);
  auto* recorderTree = qobject_cast<CDictationDeviceTreeView*>(frame_->RecorderTree());
  auto* folderTree = qobject_cast<CDictationTreeView*>(frame_->FolderTree());
  ASSERT_NE(recorderTree, nullptr);
  ASSERT_NE(folderTree, nullptr);
  QTreeWidgetItem* recorderA = nullptr;
  for (int i = 0; i < 100 && recorderA == nullptr; ++i) {
    recorderA = recorderTree->FolderItem(RecorderFolder::A);
    if (recorderA == nullptr) QTest::qWait(20);
  }
  ASSERT_NE(recorderA, nullptr);
  std::unique_ptr<QMimeData> drag(recorderTree->CreateDragData(recorderA));
  ASSERT_NE(drag, nullptr);
  CTreeCtrlEx* tree = folderTree->tree();

  EXPECT_EQ(DropOnItem(tree, folderTree->FixedItem(CDictationTreeView::ItemKind::FolderB), drag.get(),
                               Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(DropOnItem(tree, folderTree->FixedItem(CDictationTreeView::ItemKind::Top), drag.get(),
                               Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_FALSE(QFile::exists(app_->install.messageRoot + QStringLiteral("/FolderA/VX_A0001.wav")));

  env_.messages.clear();
  EXPECT_EQ(DropOnItem(tree, folderTree->FixedItem(CDictationTreeView::ItemKind::FolderA), drag.get(),
                               Qt::NoModifier), Qt::CopyAction);
  EXPECT_TRUE(QFile::exists(app_->install.messageRoot + QStringLiteral("/FolderA/VX_A0001.wav")));
  EXPECT_TRUE(QFile::exists(app_->install.messageRoot + QStringLiteral("/FolderA/VX_A0002.wav")));
  EXPECT_TRUE(env_.messages.empty()) << "a copy keeps the recorder's files without asking";
  EXPECT_EQ(RecorderCount(1), 2u);

  // With Ctrl: a move, so the recorder's files go after a transfer that saved some.
  ASSERT_TRUE(QFile::remove(app_->install.messageRoot + QStringLiteral("/FolderA/VX_A0001.wav")));
  ASSERT_TRUE(QFile::remove(app_->install.messageRoot + QStringLiteral("/FolderA/VX_A0002.wav")));
  env_.answer = vx::MessageResult::Yes;
  EXPECT_EQ(DropOnItem(tree, folderTree->FixedItem(CDictationTreeView::ItemKind::FolderA), drag.get(),
                               Qt::ControlModifier), Qt::MoveAction);
  EXPECT_TRUE(QFile::exists(app_->install.messageRoot + QStringLiteral("/FolderA/VX_A0001.wav")));
  ASSERT_EQ(env_.messages.size(), 1u);
  EXPECT_EQ(env_.messages[0].text, QStringLiteral("レコーダー内のファイルを削除してもよろしいですか？"));
  EXPECT_EQ(RecorderCount(1), 0u);
}
