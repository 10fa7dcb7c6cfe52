// The recorder tree in the running program: a virtual recorder card plugged in
// and pulled out while the main window is up (through the device watcher),
// a recorder folder chosen for the file list, the automatic-transfer question
// and the date-and-time command of the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>

#include "apptestenv.h"
#include "autodownloaddlg.h"
#include "childprocess.h"
#include "commandids.h"
#include "datetimedlg.h"
#include "dictationdevicetreeview.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "dssdevicectrl.h"
#include "guitesttools.h"
#include "filelistmodel.h"
#include "sessionlink.h"
#include "settingskeys.h"
#include "stringids.h"
#include "stringtable.h"
#include "qtwavefiles.h"
#include "treectrlex.h"
#include "views.h"
#include "windowmessages.h"

namespace {

using vx::testing::ModalWatcher;
using vx::testing::WaitFor;

using vx::test::RunCardTool;

// Records each transfer request instead of starting a transfer, so a test can check whether one
// was asked for.
class RecordingStarter : public TransferStarter {
 public:
  void StartTransfer(const TransferRequest& request) override { requests.push_back(request); }
  std::vector<TransferRequest> requests;
};

// Stands in for the recording window: it keeps each custom event as a (message, lParam) pair, and
// Count() returns how many pairs match both values.
class WindowMessages : public QWidget {
 public:
  int Count(int message, std::intptr_t lParam) const {
    int n = 0;
    for (const auto& [m, l] : received) n += (m == message && l == lParam) ? 1 : 0;
    return n;
  }
  std::vector<std::pair<int, std::intptr_t>> received;

 protected:
  bool event(QEvent* event) override {
    // Only types strictly between QEvent::User and QEvent::MaxUser are taken as window messages;
    // every other event goes to QWidget as usual.
    if (event->type() > QEvent::User && event->type() < QEvent::MaxUser) {
      const auto* message = static_cast<vx::WindowMessageEvent*>(event);
      received.emplace_back(message->message(), message->lParam());
      return true;
    }
    return QWidget::event(event);
  }
};

// A program started with VOXTIDE_CARD pointing at a card made by the test.
class RecorderFrameTest : public FrameTest {
 protected:
  // Overrides FrameTest::SetUp, so the program is not started here: each test arranges the card
  // first and then calls Start(). VOXTIDE_CARD must be set before the program starts.
  void SetUp() override {
    card_ = env_.root() + QStringLiteral("/card");
    ASSERT_EQ(RunCardTool({QStringLiteral("create"), card_, QStringLiteral("--id"), QStringLiteral("QL7300A1")}).status(), 0);
    tone_ = env_.root() + QStringLiteral("/tone.wav");
    ASSERT_TRUE(vx::testing::WriteWave(tone_, vx::testing::PcmWave(1, 8000, 1600)));
    qputenv("VOXTIDE_CARD", card_.toLocal8Bit());
  }
  // The base TearDown runs first so the program has exited before VOXTIDE_CARD is removed.
  void TearDown() override {
    FrameTest::TearDown();
    qunsetenv("VOXTIDE_CARD");
  }
  void Start() {
    StartProgram();
    tree_ = qobject_cast<CDictationDeviceTreeView*>(frame_->RecorderTree());
    ASSERT_NE(tree_, nullptr);
    list_ = qobject_cast<CDictationListView*>(frame_->FileList());
    ASSERT_NE(list_, nullptr);
  }
  // Whether VXCARD.ID exists is taken as the plugged state; the card tool runs only when that
  // state has to change, so Plug(true) on a plugged card does nothing.
  void Plug(bool in) {
    if (QFile::exists(card_ + QStringLiteral("/VXCARD.ID")) != in) {
      ASSERT_EQ(RunCardTool({in ? QStringLiteral("plug") : QStringLiteral("unplug"), card_}).status(), 0);
    }
  }
  void AddRecording(const char* folder) {
    ASSERT_EQ(RunCardTool({QStringLiteral("add"), card_, QStringLiteral("--folder"), QLatin1String(folder), tone_}).status(), 0);
  }
  // Scrolling first puts the item inside the viewport; the click then lands on the centre of its
  // visible rectangle.
  void ClickRecorderItem(QTreeWidgetItem* item) {
    QTreeWidget* tree = tree_->tree();
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  }
  // Update() refreshes the action's state from the frame before isEnabled() is read.
  bool CommandEnabled(int id) {
    frame_->Commands().Update(id);
    return frame_->Commands().Action(id)->isEnabled();
  }

  QString card_;
  QString tone_;
  CDictationDeviceTreeView* tree_ = nullptr;
  CDictationListView* list_ = nullptr;
};

// With no card the recorder tree holds one item and the date-and-time command is off; once
// plugged, the tree must reach five items in under 1000 ms and the command turns on; once pulled
// out, both go back.
TEST_F(RecorderFrameTest, PluggedInTheRecorderShowsWithinASecondAndPulledOutItGoes) {
  Plug(false);
  Start();
  EXPECT_EQ(tree_->ItemCount(), 1);
  EXPECT_EQ(app_->Session().DeviceCtrl().state().notifyWindow(), tree_) << "the tree hears of the library going idle";
  EXPECT_FALSE(CommandEnabled(vx::cmd::ID_SEND_DATE_TIME));

  QElapsedTimer clock;
  clock.start();
  Plug(true);
  // WaitFor keeps polling the condition until it holds or gives up; the elapsed time measured
  // around it is what the one-second limit checks.
  ASSERT_TRUE(WaitFor([&] { return tree_->ItemCount() == 5; }));
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_EQ(tree_->RecorderItem(0)->text(0), QStringLiteral("QL-73"));
  EXPECT_TRUE(CommandEnabled(vx::cmd::ID_SEND_DATE_TIME));

  Plug(false);
  ASSERT_TRUE(WaitFor([&] { return tree_->ItemCount() == 1; }));
  EXPECT_FALSE(CommandEnabled(vx::cmd::ID_SEND_DATE_TIME));
  EXPECT_TRUE(env_.messages.empty());
}

// Three recordings are put into folder B before start-up, so the tree shows the recorder at once.
// Clicking folder B moves the selection to the recorder tree, and the list switches to its one-row
// summary layout that gives the count.
TEST_F(RecorderFrameTest, ARecorderFolderShowsItsCountInTheListAndTakesTheCommands) {
  for (int i = 0; i < 3; ++i) AddRecording("B");
  Start();
  ASSERT_EQ(tree_->ItemCount(), 5) << "a recorder present at start-up is shown at once";
  auto* folderTree = qobject_cast<CDictationTreeView*>(frame_->FolderTree());
  ASSERT_NE(folderTree, nullptr);
  ASSERT_NE(folderTree->CurrentItem(), nullptr);

  frame_->resize(720, 420);
  tree_->RecorderItem(0)->setExpanded(true);
  ClickRecorderItem(tree_->FolderItem(RecorderFolder::B));
  EXPECT_EQ(app_->selection.activeTree(), ActiveTree::Recorder);
  EXPECT_EQ(vx::app::ActiveView(*frame_), tree_);
  EXPECT_EQ(app_->selection.folderPath(), QStringLiteral("QL7300A1/DSS_FLDB"));
  EXPECT_EQ(folderTree->CurrentItem(), nullptr) << "the folder tree gave up its selection";
  EXPECT_TRUE(list_->IsSummaryLayout());
  ASSERT_EQ(list_->model()->rowCount(), 1);
  EXPECT_EQ(list_->model()->CellText(0, 0), QStringLiteral("B ﾌｫﾙﾀﾞｰ"));
  // The count column is padded: three recordings show as "  3件".
  EXPECT_EQ(list_->model()->CellText(0, 1), QStringLiteral("  3件"));
  EXPECT_EQ(frame_->Document()->recorderFileCount, 3);
  EXPECT_EQ(frame_->StatusPane()->text(), QStringLiteral("全部で3件あります。"));
  EXPECT_EQ(frame_->Document()->displayPath, QStringLiteral("ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ/QL-73/B ﾌｫﾙﾀﾞｰ"));
  QCoreApplication::processEvents();
  const QString shot = QStringLiteral(VX_TEST_OUTPUT_DIR "/devicetree_mainwindow.png");
  EXPECT_TRUE(frame_->grab().save(shot)) << shot.toStdString();

  // F5 goes to the active view, the recorder tree: the list counts again.
  AddRecording("B");
  // One more recording followed by the refresh command: the same row now counts four, with no new
  // click.
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_REFRESH));
  EXPECT_EQ(list_->model()->CellText(0, 1), QStringLiteral("  4件"));

  // A PC folder again: the recorder tree lets go and the list has its five columns.
  QTreeWidget* pcTree = folderTree->tree();
  // Clicking folder A of the PC folder tree hands the selection back: the list leaves the summary
  // layout and the recorder tree keeps no selected item.
  QTreeWidgetItem* folderA = folderTree->FixedItem(CDictationTreeView::ItemKind::FolderA);
  pcTree->scrollToItem(folderA);
  QTest::mouseClick(pcTree->viewport(), Qt::LeftButton, {}, pcTree->visualItemRect(folderA).center());
  EXPECT_EQ(app_->selection.activeTree(), ActiveTree::Folders);
  EXPECT_FALSE(list_->IsSummaryLayout());
  EXPECT_TRUE(tree_->tree()->selectedItems().isEmpty());
  EXPECT_EQ(tree_->SelectedItem(), nullptr);
  EXPECT_TRUE(env_.messages.empty());
}

// Automatic transfer is switched on before start-up. On arrival the question dialog appears once
// and is cancelled by the watcher, so no transfer is requested and the session is not left
// suspended.
TEST_F(RecorderFrameTest, AutomaticTransferIsAskedOnArrivalButNotWithARecordingWindowOpen) {
  env_.WriteUserSetting(vx::settings::kDownloadSection, vx::settings::kAutoTransfer, 1);
  Plug(false);
  Start();
  RecordingStarter starter;
  tree_->SetTransferStarter(&starter);
  ModalWatcher<CAutoDownloadDlg> watcher([](CAutoDownloadDlg* dialog) {
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  });
  Plug(true);
  ASSERT_TRUE(WaitFor([&] { return watcher.seen == 1 && tree_->ItemCount() == 5; }));
  // A short wait lets any work queued after the dialog closed run before the checks.
  QTest::qWait(50);
  EXPECT_TRUE(starter.requests.empty());
  EXPECT_FALSE(app_->Session().Suspended());

  // Out and in again with the direct recording window open: only that window hears of it.
  Plug(false);
  ASSERT_TRUE(WaitFor([&] { return tree_->ItemCount() == 1; }));
  // A stack widget poses as the recording window; the pointer is set back to null before the test
  // ends, because the widget is destroyed at the end of the scope.
  WindowMessages recording;
  frame_->recordingWindow = &recording;
  // What the frame tells the recording window, with where it came from.
  QObject::connect(frame_, &CMainFrame::recorderChanged, &recording,
                   [&recording](int how) { recording.received.emplace_back(-1, how); });
  Plug(true);
  ASSERT_TRUE(WaitFor([&] { return tree_->ItemCount() == 5; }));
  QTest::qWait(50);
  // The watcher's count stays at 1: with the recording window open, the second arrival asks no
  // question, and the window hears of it exactly once with value 1.
  EXPECT_EQ(watcher.seen, 1);
  EXPECT_EQ(recording.Count(-1, 1), 1);  // once, from the recorder tree
  EXPECT_TRUE(starter.requests.empty());
  frame_->recordingWindow = nullptr;
}

// The date dialog must find the session suspended while it is open and leave it resumed
// afterwards. The card's clock file is then read for what was set.
TEST_F(RecorderFrameTest, SendingTheDateAndTimeSetsTheRecordersClock) {
  Start();
  ASSERT_TRUE(CommandEnabled(vx::cmd::ID_SEND_DATE_TIME));
  bool suspendedMeanwhile = false;
  ModalWatcher<CDateTimeDlg> watcher([&](CDateTimeDlg* dialog) {
    suspendedMeanwhile = app_->Session().Suspended();
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  });
  const QDateTime before = QDateTime::currentDateTime();
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_SEND_DATE_TIME));
  EXPECT_EQ(watcher.seen, 1);
  EXPECT_TRUE(suspendedMeanwhile);
  EXPECT_FALSE(app_->Session().Suspended());
  EXPECT_TRUE(env_.messages.empty());

  QFile clock(card_ + QStringLiteral("/clock"));
  ASSERT_TRUE(clock.open(QIODevice::ReadOnly));
  QDateTime set;
  // Each "set " line overwrites `set`, so the last one in the file wins; mid(4) drops the "set "
  // prefix before parsing.
  for (const QByteArray& line : clock.readAll().split('\n')) {
    if (line.startsWith("set ")) set = QDateTime::fromString(QString::fromUtf8(line.mid(4)).trimmed(),
                                                             QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  }
  ASSERT_TRUE(set.isValid());
  // The set time may lie before or after `before`, so the absolute difference is compared with
  // 5000 ms.
  EXPECT_LE(std::llabs(before.msecsTo(set)), 5000) << set.toString(Qt::ISODate).toStdString();
}

}  // namespace
