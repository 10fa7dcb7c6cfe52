// The main window: creation timing, size rules, layout, closing, command
// enabling, keys, device changes and power events.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QToolBar>
#include <array>
#include <functional>
#include <memory>

#include "apptestenv.h"
#include "childprocess.h"
#include "commandids.h"
#include "commands.h"
#include "dictationapp.h"
#include "dictationdevicetreeview.h"
#include "dssdevicectrl.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "listviewex.h"
#include "treectrlex.h"
#include <QTreeWidgetItemIterator>
#include "filelistmodel.h"
#include "guitesttools.h"
#include "mainframe.h"
#include "recordererror.h"
#include "recordingcommand.h"
#include "sessionlink.h"
#include "settingskeys.h"
#include "splashwnd.h"
#include "stringids.h"
#include "stringtable.h"
#include "views.h"
#include "windowmessages.h"

namespace {

namespace s = vx::settings;

// Records the window messages of one kind that reach a widget.
class MessageCounter : public QWidget {
 public:
  explicit MessageCounter(int message) : message_(message) {}
  int count = 0;
  std::uintptr_t lastWParam = 0;

 protected:
  bool event(QEvent* event) override {
    if (vx::IsMessage(event, message_)) {
      ++count;
      lastWParam = static_cast<vx::WindowMessageEvent*>(event)->wParam();
      return true;
    }
    return QWidget::event(event);
  }

 private:
  int message_;
};

// Frames whose settings are prepared before start-up.
class FrameSettingsTest : public FrameTest {
 protected:
  void SetUp() override {}
};

TEST(FrameCreation, WindowAppearsNoEarlierThanTwoSeconds) {
  for (const bool splash : {true, false}) {
    SCOPED_TRACE(splash ? "with splash" : "without splash");
    AppTestEnv env;
    env.WriteMachineSettings();
    CDictationApp app(env.Startup());
    auto* frame = new CMainFrame(app);
    CSplashWnd::EnableSplash(splash);

    // The event loop keeps running during the wait, with the splash up.
    QElapsedTimer clock;
    qint64 tickAt = -1;
    bool splashSeen = false;
    QTimer::singleShot(300, [&] {
      tickAt = clock.elapsed();
      splashSeen = CSplashWnd::Current() != nullptr && CSplashWnd::Current()->isVisible();
      if (splashSeen) {
        CSplashWnd::Current()->grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR "/splash.png"));
      }
    });
    clock.start();
    ASSERT_TRUE(frame->Create());
    bool ready = false;
    QObject::connect(frame, &CMainFrame::frameReady, [&] { ready = true; });
    ASSERT_TRUE(vx::testing::WaitFor([&] { return ready; }, 5000));
    ASSERT_TRUE(frame->isVisible()) << "the window shows by itself";
    const qint64 shownAt = clock.elapsed();

    EXPECT_GE(shownAt, CMainFrame::kSplashWaitMs);
    EXPECT_GE(tickAt, 0);
    EXPECT_LT(tickAt, CMainFrame::kSplashWaitMs);
    EXPECT_EQ(splashSeen, splash);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(app.splashTimeElapsed.load(), 1);
    delete frame;
  }
}

struct SizeCase {
  int storedWidth, storedHeight;
  int screenWidthMinus, screenHeightMinus;  // expected: screen minus these, when >= 0
  int width, height;                        // else this size (0: the first size for the screen)
};

TEST_F(FrameSettingsTest, LoadFrameSizeRules) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const std::vector<SizeCase> cases = {
      {0, 435, -1, -1, 0, 0},            // a width of 0: the first size
      {640, -3, -1, -1, 0, 0},           // a negative height: the first size
      {screen.width() + 100, 400, 1, 26, 0, 0},  // wider than the screen
      {700, 500, -1, -1, 700, 500},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.storedWidth << "x" << c.storedHeight);
    env_.WriteUserSetting(s::kAnotherSection, s::kWindowWidth, c.storedWidth);
    env_.WriteUserSetting(s::kAnotherSection, s::kWindowHeight, c.storedHeight);
    StartProgram();
    const QSize first = LayoutSettings::FirstSize(QGuiApplication::primaryScreen()->availableGeometry());
    const QSize expected = c.screenWidthMinus >= 0
                               ? QSize(screen.width() - c.screenWidthMinus,
                                       screen.height() - c.screenHeightMinus)
                           : c.width == 0 ? first
                                          : QSize(c.width, c.height);
    if (c.screenWidthMinus >= 0) {
      // The saved size gives way to the screen: the whole frame, the window
      // system's border included, stays on it.
      QTest::qWait(50);
      const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
      const QRect outer = frame_->frameGeometry();
      EXPECT_TRUE(area.contains(outer)) << outer.width() << "x" << outer.height();
      EXPECT_LE(frame_->width(), expected.width());
      EXPECT_LE(frame_->height(), expected.height());
      EXPECT_GE(frame_->width(), expected.width() - (outer.width() - frame_->width()));
    } else if (c.width == 0) {
      // The first window may be wider, for the list's columns.
      EXPECT_EQ(frame_->height(), expected.height());
      EXPECT_GE(frame_->width(), expected.width());
      EXPECT_LT(frame_->width(), screen.width());
    } else {
      EXPECT_EQ(frame_->size(), expected);
    }
    if (expected.width() < screen.width()) {
      // Centred on the desktop (give or take the window frame, whose size is
      // not known before the window is shown).
      const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
      EXPECT_LE((frame_->geometry().center() - centre).manhattanLength(), 8);
    }
    TearDown();
  }
}

TEST_F(FrameSettingsTest, TheStoreFoldersAreMadeUnderTheProgramFolderWhenTheWindowIsCreated) {
  QTemporaryDir where;
  ASSERT_TRUE(where.isValid());
  const QString program = where.filePath(QStringLiteral("prog"));
  const QString elsewhere = where.filePath(QStringLiteral("elsewhere"));
  env_.WriteUserSetting(s::kInstallSection, s::kProgramPath, program);
  env_.WriteUserSetting(s::kInstallSection, s::kDownloadPath, elsewhere);
  StartProgram();
  for (const char* sub : {"Message", "Message/Recording", "Message/FolderA", "Message/FolderB", "Message/Schedule"}) {
    EXPECT_TRUE(QFileInfo(program + QLatin1Char('/') + QLatin1String(sub)).isDir()) << sub;
  }
  EXPECT_FALSE(QFileInfo::exists(elsewhere)) << "the folders go under ProgramPath, whatever DownloadPath says";
  TearDown();
}

// A saved column layout (the quality column moved to the front, own widths)
// is what the list shows at start, and what is saved again at exit.
TEST_F(FrameSettingsTest, SavedColumnLayoutIsShownAndKept) {
  std::array<QString, 5> titles;
  for (int field = 0; field < 5; ++field) titles[static_cast<std::size_t>(field)] = vx::LoadString(vx::ids::IDS_COLUMN_FILE_NAME + field);
  // Display order: quality, name, recording date, transfer date, length.
  const std::array<int, 5> fields = {COL_QUALITY, COL_NAME, COL_RECDATE, COL_XFERDATE, COL_LENGTH};
  const std::array<int, 5> widths = {111, 122, 133, 144, 155};
  for (int i = 0; i < 5; ++i) {
    const std::string nameKey = QStringLiteral("Column%1Name").arg(i).toStdString();
    const std::string widthKey = QStringLiteral("Column%1Width").arg(i).toStdString();
    env_.WriteUserSetting(s::kListViewSection, nameKey.c_str(), titles[static_cast<std::size_t>(fields[static_cast<std::size_t>(i)])]);
    env_.WriteUserSetting(s::kListViewSection, widthKey.c_str(), widths[static_cast<std::size_t>(i)]);
  }
  StartProgram();
  auto* list = qobject_cast<CDictationListView*>(frame_->FileList());
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto at = static_cast<std::size_t>(i);
    EXPECT_EQ(app_->list.columnFields[at], fields[at]);
    EXPECT_EQ(list->ColumnWidth(i), widths[at]);
    EXPECT_EQ(list->findChild<QTreeView*>()->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(),
              titles[static_cast<std::size_t>(fields[at])]);
  }
  TearDown();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const std::string nameKey = QStringLiteral("Column%1Name").arg(i).toStdString();
    const std::string widthKey = QStringLiteral("Column%1Width").arg(i).toStdString();
    EXPECT_EQ(env_.ReadUserSetting(s::kListViewSection, nameKey.c_str()).toString(),
              titles[static_cast<std::size_t>(fields[static_cast<std::size_t>(i)])]);
    EXPECT_EQ(env_.ReadUserSetting(s::kListViewSection, widthKey.c_str()).toInt(), widths[static_cast<std::size_t>(i)]);
  }
}

// The two seconds behind the splash are used: when the splash goes, the
// folder tree has selected folder A and the list holds its files, so the
// window shows complete instead of scanning after the wait.
TEST_F(FrameSettingsTest, TheFirstFolderIsListedBehindTheSplash) {
  const QString folderA = env_.root() + QStringLiteral("/data/Brightwell/Voxtide/Message/FolderA");
  ASSERT_TRUE(QDir().mkpath(folderA));
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
    QFile file(folderA + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  env_.WriteMachineSettings();
  app_ = std::make_unique<CDictationApp>(env_.Startup());
  int rowsWhenTheSplashWent = -1;
  bool frameVisibleThen = true;
  QTimer::singleShot(300, [&] {
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->windowHandle(), nullptr);
    QObject::connect(splash->windowHandle(), &QWindow::visibleChanged, [&](bool visible) {
      if (visible) return;
      CMainFrame* frame = app_->MainFrame();
      auto* list = frame != nullptr ? qobject_cast<CDictationListView*>(frame->FileList()) : nullptr;
      if (list != nullptr) rowsWhenTheSplashWent = list->model()->rowCount();
      frameVisibleThen = frame != nullptr && frame->isVisible();
    });
  });
  ASSERT_TRUE(app_->InitInstance());
  ASSERT_TRUE(vx::testing::WaitFor([&] { return app_->MainFrame() != nullptr && app_->MainFrame()->IsReady(); }, 5000));
  EXPECT_EQ(rowsWhenTheSplashWent, 3);
  EXPECT_FALSE(frameVisibleThen) << "the rows were there before the window showed";
}

TEST_F(FrameSettingsTest, SplitterSizesWithTheirMinimums) {
  struct Case {
    int width, height, expectedWidth, expectedHeight;
  };
  for (const Case& c : {Case{200, 150, 200, 150}, Case{10, 5, 80, 100}}) {
    env_.WriteUserSetting(s::kAnotherSection, s::kSplitterWidth, c.width);
    env_.WriteUserSetting(s::kAnotherSection, s::kSplitterHeight, c.height);
    StartProgram();
    EXPECT_EQ(frame_->OuterSplitter()->sizes().at(0), c.expectedWidth);
    EXPECT_EQ(frame_->InnerSplitter()->sizes().at(0), c.expectedHeight);
    TearDown();
  }
}

TEST_F(FrameTest, LayoutHasMenusBarsAndThreePanes) {
  EXPECT_EQ(frame_->objectName(), QStringLiteral("Voxtide"));
  EXPECT_TRUE(frame_->windowTitle().endsWith(QStringLiteral(" - Voxtide")));

  const QStringList expectedMenus = {"ﾌｧｲﾙ(&F)", "編集(&E)", "表示(&V)", "転送(&R)", "ﾍﾙﾌﾟ(&H)"};
  QStringList menus;
  for (QAction* action : frame_->menuBar()->actions()) {
    menus << action->text();
  }
  EXPECT_EQ(menus, expectedMenus);

  QList<int> toolbarIds;
  for (int id : vx::kToolbarCommands) {
    QAction* action = frame_->Commands().Action(id);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(frame_->ToolBar()->actions().contains(action)) << id;
    toolbarIds << frame_->ToolBar()->actions().indexOf(action);
  }
  EXPECT_EQ(toolbarIds, (QList<int>{0, 1, 2, 3, 4, 5}));

  // Folder tree above the recorder tree on the left, the file list on the right.
  EXPECT_EQ(frame_->OuterSplitter()->widget(0), frame_->InnerSplitter());
  EXPECT_EQ(frame_->OuterSplitter()->widget(1), frame_->FileList());
  EXPECT_EQ(frame_->InnerSplitter()->widget(0), frame_->FolderTree());
  EXPECT_EQ(frame_->InnerSplitter()->widget(1), frame_->RecorderTree());
  EXPECT_EQ(frame_->FolderTree()->objectName(), QLatin1String(vx::app::kFolderTreeName));
  EXPECT_EQ(frame_->RecorderTree()->objectName(), QLatin1String(vx::app::kRecorderTreeName));
  EXPECT_EQ(frame_->FileList()->objectName(), QLatin1String(vx::app::kFileListName));
  // Without saved sizes the folder tree's pane is at least as large as it was
  // made (140 x 120) and shows its folders (see TheFirstWindowShows...).
  EXPECT_GE(frame_->OuterSplitter()->sizes().at(0), 140);
  EXPECT_GE(frame_->InnerSplitter()->sizes().at(0), 120);

  // The play control bar docks at the top only, below the toolbar.
  EXPECT_EQ(frame_->PlayBar()->allowedAreas(), Qt::TopToolBarArea);
  EXPECT_EQ(frame_->toolBarArea(frame_->PlayBar()), Qt::TopToolBarArea);
  EXPECT_GT(frame_->PlayBar()->geometry().top(), frame_->ToolBar()->geometry().top());
}

TEST_F(FrameTest, ScreenshotOfTheMainWindow) {
  EXPECT_EQ(frame_->height(), LayoutSettings::FirstSize(frame_->screen()->availableGeometry()).height());
  app_->statusText = QStringLiteral("全部で3件あります。");
  QEventLoop loop;
  QTimer::singleShot(100, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(frame_->StatusPane()->text(), app_->statusText);
  const QPixmap shot = frame_->grab();
  ASSERT_FALSE(shot.isNull());
  const QString path = QStringLiteral(VX_TEST_OUTPUT_DIR) + QStringLiteral("/mainframe.png");
  EXPECT_TRUE(shot.save(path));
}

// Qt's own buttons speak the interface's language once the program started.
TEST_F(FrameTest, StandardButtonsAreJapanese) {
  QMessageBox box(QMessageBox::Question, vx::LoadString(vx::ids::IDS_APP_TITLE),
                  QStringLiteral("録音ファイルを削除しますか？"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  frame_);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_TRUE(box.grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR) + QStringLiteral("/messagebox_ja.png")));
}

// A toolbar button's tip shows in the status bar while the mouse is on it; a
// menu opened over the button takes the mouse without the button hearing it
// leave. Once the menu closes, the tip goes and the status text is back.
TEST_F(FrameTest, AMenuClosedOverTheToolbarLeavesNoTipInTheStatusBar) {
  QWidget* button = frame_->ToolBar()->widgetForAction(frame_->Commands().Action(vx::cmd::ID_TRANSFER_ALL));
  ASSERT_NE(button, nullptr);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(button, &enter);
  ASSERT_EQ(frame_->statusBar()->currentMessage(), vx::StatusTipOf(vx::cmd::ID_TRANSFER_ALL));
  ASSERT_TRUE(frame_->StatusPane()->isHidden()) << "the tip covers the status text";
  for (const vx::MenuPopup popup : {vx::MenuPopup::File, vx::MenuPopup::Transfer}) {
    QMenu* menu = frame_->Commands().Popup(popup);
    ASSERT_NE(menu, nullptr);
    menu->popup(button->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->hide();
    EXPECT_TRUE(vx::testing::WaitFor([&] { return frame_->statusBar()->currentMessage().isEmpty(); }, 2000));
    EXPECT_FALSE(frame_->StatusPane()->isHidden());
    QApplication::sendEvent(button, &enter);  // the mouse is back on the button
  }
}

TEST_F(FrameTest, IdleProcessingShowsTheStatusText) {
  app_->statusText = QStringLiteral("ﾌｧｲﾙの再生中");
  // An event loop that waits: it goes idle before blocking.
  QEventLoop loop;
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(frame_->StatusPane()->text(), app_->statusText);
  EXPECT_EQ(frame_->statusBar()->findChild<QLabel*>(QStringLiteral("statusPane")),
            frame_->StatusPane());
}

TEST_F(FrameTest, PlayBarRewindAndFastForwardEnabledUnlessClosing) {
  vx::CommandRegistry& commands = frame_->Commands();
  for (int id : {vx::cmd::ID_BAR_REWIND, vx::cmd::ID_BAR_FAST_FORWARD}) {
    SCOPED_TRACE(id);
    QAction* action = commands.Action(id);
    ASSERT_NE(action, nullptr);
    action->setEnabled(false);
    EXPECT_TRUE(commands.Update(id));
    EXPECT_TRUE(action->isEnabled());

    app_->closing = 1;
    action->setEnabled(false);
    commands.Update(id);
    EXPECT_FALSE(action->isEnabled()) << "left unchanged while closing";
    app_->closing = 0;
  }
  // The toolbar toggle keeps following the bar, closing or not.
  app_->closing = 1;
  frame_->ToolBar()->hide();
  commands.Update(vx::cmd::ID_VIEW_TOOLBAR);
  EXPECT_FALSE(commands.Action(vx::cmd::ID_VIEW_TOOLBAR)->isChecked());
  app_->closing = 0;
}

TEST_F(FrameTest, ViewMenuTogglesTheBars) {
  vx::CommandRegistry& commands = frame_->Commands();
  ASSERT_TRUE(commands.Execute(vx::cmd::ID_VIEW_STATUS_BAR));
  EXPECT_FALSE(frame_->statusBar()->isVisible());
  EXPECT_FALSE(commands.Action(vx::cmd::ID_VIEW_STATUS_BAR)->isChecked());
  ASSERT_TRUE(commands.Execute(vx::cmd::ID_VIEW_TOOLBAR));
  EXPECT_FALSE(frame_->ToolBar()->isVisible());
  commands.Execute(vx::cmd::ID_VIEW_TOOLBAR);
  EXPECT_TRUE(frame_->ToolBar()->isVisible());
  EXPECT_TRUE(commands.Action(vx::cmd::ID_VIEW_TOOLBAR)->isChecked());
}

TEST_F(FrameTest, TheFileListsContextMenuHasItsOwnTexts) {
  auto* list = qobject_cast<CDictationListView*>(frame_->FileList());
  ASSERT_NE(list, nullptr);
  std::unique_ptr<QMenu> menu = list->CreateContextMenu();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  QList<int> ids;
  for (QAction* action : menu->actions()) {
    texts << action->text();
    ids << action->data().toInt();
  }
  EXPECT_EQ(texts, (QStringList{QStringLiteral("ﾌｧｲﾙの名前を変更..."), QStringLiteral("ﾌｫﾙﾀﾞｰへ移動..."),
                                QStringLiteral("削除")}));
  EXPECT_EQ(ids, (QList<int>{vx::cmd::ID_RENAME_FILE, vx::cmd::ID_MOVE_TO_FOLDER, vx::cmd::ID_EDIT_CLEAR}));
  // Each item runs the main window's command.
  int runs = 0;
  frame_->OnCommand(vx::cmd::ID_EDIT_CLEAR, [&runs] { ++runs; });
  frame_->OnUpdate(vx::cmd::ID_EDIT_CLEAR, [](vx::CommandUpdate& update) { update.Enable(true); });
  menu = list->CreateContextMenu();
  ASSERT_TRUE(menu->actions().at(2)->isEnabled());
  menu->actions().at(2)->trigger();
  EXPECT_EQ(runs, 1);
}

TEST_F(FrameTest, CtrlShiftMRunsTransferAllOnce) {
  int runs = 0;
  frame_->OnCommand(vx::cmd::ID_TRANSFER_ALL, [&runs] { ++runs; });
  // Enabled as with a recorder present.
  frame_->OnUpdate(vx::cmd::ID_TRANSFER_ALL, [](vx::CommandUpdate& update) { update.Enable(true); });
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
  QWidget* target = frame_->FileList();
  target->setFocus();
  QTest::keyClick(target, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(runs, 1);
  QTest::keyClick(target, Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(runs, 1);
}

TEST_F(FrameTest, CloseIsRefusedWhileTheRecordingWindowIsOpen) {
  QDir store(env_.root());
  store.mkpath(QStringLiteral("store/FolderA"));
  store.mkpath(QStringLiteral("store/FolderB"));
  store.mkpath(QStringLiteral("direct"));
  app_->install.messageRoot = env_.root() + QStringLiteral("/store");
  app_->directRecordingFolder = env_.root() + QStringLiteral("/direct");
  const QStringList leftovers = {"store/FolderA/avi1.tmp", "store/FolderB/AVI22.TMP",
                                 "direct/avi.tmp"};
  const QStringList kept = {"store/FolderA/VX_A0001.wav", "store/FolderA/avi1.wav",
                            "direct/xavi.tmp"};
  for (const QString& name : leftovers + kept) {
    QFile file(store.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  auto recording = std::make_unique<QWidget>();
  frame_->recordingWindow = recording.get();
  EXPECT_FALSE(frame_->close());
  EXPECT_EQ(app_->closing, 0);
  EXPECT_TRUE(frame_->isVisible());
  EXPECT_TRUE(QFile::exists(store.filePath(leftovers.front())));

  recording.reset();
  frame_->resize(620, 470);
  frame_->OuterSplitter()->setSizes({160, 460});
  QPointer<CMainFrame> frame = frame_;
  EXPECT_TRUE(frame_->close());
  EXPECT_EQ(app_->closing, 1);
  for (const QString& name : leftovers) {
    EXPECT_FALSE(QFile::exists(store.filePath(name))) << name.toStdString();
  }
  for (const QString& name : kept) {
    EXPECT_TRUE(QFile::exists(store.filePath(name))) << name.toStdString();
  }
  // The layout went to the settings.
  EXPECT_EQ(env_.ReadUserSetting(s::kAnotherSection, s::kWindowWidth).toInt(), 620);
  EXPECT_EQ(env_.ReadUserSetting(s::kAnotherSection, s::kWindowHeight).toInt(), 470);
  EXPECT_EQ(env_.ReadUserSetting(s::kAnotherSection, s::kSplitterWidth).toInt(), 160);
  EXPECT_TRUE(env_.ReadUserSetting(s::kAnotherSection, s::kWindowTop).isValid());
  EXPECT_TRUE(env_.ReadUserSetting(s::kAnotherSection, s::kWindowLeft).isValid());
  // The window goes (deleted on close).
  QTest::qWait(10);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
}

TEST_F(FrameTest, DeviceChangesGoToTheRecorderTreeAndTheRecordingWindow) {
  auto* pane = qobject_cast<CDictationDeviceTreeView*>(frame_->RecorderTree());
  ASSERT_NE(pane, nullptr);
  const int before = pane->deviceChanges();
  MessageCounter recording(0);  // counts what the frame tells the recording window
  QObject::connect(frame_, &CMainFrame::recorderChanged, &recording, [&recording](int how) {
    ++recording.count;
    recording.lastWParam = static_cast<std::uintptr_t>(how);
  });

  frame_->deviceChecks().Post();
  QCoreApplication::sendPostedEvents(&frame_->deviceChecks());
  EXPECT_EQ(pane->deviceChanges(), before + 1);
  EXPECT_EQ(recording.count, 0);

  frame_->recordingWindow = &recording;
  frame_->deviceChecks().Post();
  QCoreApplication::sendPostedEvents(&frame_->deviceChecks());
  EXPECT_EQ(pane->deviceChanges(), before + 2);
  EXPECT_EQ(recording.count, 1);
  frame_->recordingWindow = nullptr;

  // A recorder error that calls for a rescan asks this frame for the check.
  ReportRecorderError(kRecorderResultKind, 3);
  ASSERT_TRUE(vx::testing::WaitFor([&] { return pane->deviceChanges() == before + 3; }));
  EXPECT_FALSE(env_.messages.empty());
}

// What the jobs, the views and the recorder library report by signals asks
// for the command states again, as input and device changes do.
TEST_F(FrameTest, SignalledReportsRefreshTheCommandStates) {
  CDssDeviceCtrl* session = &app_->Session().DeviceCtrl();
  const struct {
    const char* what;
    std::function<void()> report;
  } cases[] = {
      {"a job's status", [this] { emit frame_->statusUpdate(vx::Status::Transferring); }},
      {"a view's status",
       [this] { emit qobject_cast<CDictationListView*>(frame_->FileList())->statusUpdate(vx::Status::FileCount); }},
      {"a recorder detected", [this] { emit frame_->deviceDetected(); }},
      {"the recorder library idle", [session] { emit session->state().events.recorderIdle(); }},
      {"a device check", [this] { frame_->deviceChecks().Send(); }},
  };
  vx::CommandRegistry& commands = frame_->Commands();
  for (const auto& c : cases) {
    ASSERT_TRUE(vx::testing::WaitFor([&] { return !commands.UpdatePending(); })) << c.what;
    c.report();
    EXPECT_TRUE(commands.UpdatePending()) << c.what;
  }
}

TEST_F(FrameSettingsTest, CardAppearingReachesTheRecorderTree) {
  const QString card = env_.root() + QStringLiteral("/card");
  qputenv("VOXTIDE_CARD", card.toLocal8Bit());
  StartProgram();
  auto* pane = qobject_cast<CDictationDeviceTreeView*>(frame_->RecorderTree());
  ASSERT_NE(pane, nullptr);
  const int before = pane->deviceChanges();
  // Plugging in: the card's identity file appears.
  ASSERT_TRUE(QDir().mkpath(card));
  QFile identity(card + QStringLiteral("/VXCARD.ID"));
  ASSERT_TRUE(identity.open(QIODevice::WriteOnly));
  identity.write("test card\n");
  identity.close();
  for (int i = 0; i < 150 && pane->deviceChanges() == before; ++i) {
    QTest::qWait(20);
  }
  EXPECT_GT(pane->deviceChanges(), before);
  qunsetenv("VOXTIDE_CARD");
}

TEST_F(FrameSettingsTest, ReactivationRebuildsTheListOnlyWhenAListedFileIsGone) {
  // Folder A is the folder tree's first selection.
  const QString folderA = env_.root() + QStringLiteral("/data/Brightwell/Voxtide/Message/FolderA");
  ASSERT_TRUE(QDir().mkpath(folderA));
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
    QFile file(folderA + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  StartProgram();
  auto* list = qobject_cast<CDictationListView*>(frame_->FileList());
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 100 && list->model()->rowCount() != 3; ++i) {
    QTest::qWait(20);
  }
  ASSERT_EQ(list->model()->rowCount(), 3);
  ASSERT_EQ(app_->selection.activeTree(), ActiveTree::Folders);
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
  // The program comes back from another program.
  const auto activate = [] {
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  };

  // All files present: the list stays as it is (a row added on disk is not picked up).
  QFile extra(folderA + QStringLiteral("/d.wav"));
  ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
  extra.close();
  activate();
  EXPECT_EQ(list->model()->rowCount(), 3);

  // A listed file deleted by someone else: the window becoming active again
  // after one of our own dialogs changes nothing, the program becoming active
  // rebuilds the list from disk.
  ASSERT_TRUE(QFile::remove(folderA + QStringLiteral("/b.wav")));
  QEvent activation(QEvent::ActivationChange);
  QCoreApplication::sendEvent(frame_, &activation);
  EXPECT_NE(list->model()->RowOfName(QStringLiteral("b.wav"), Qt::CaseSensitive), -1);
  activate();
  EXPECT_EQ(list->model()->rowCount(), 3);  // a, c and the new d
  EXPECT_EQ(list->model()->RowOfName(QStringLiteral("b.wav"), Qt::CaseSensitive), -1);

  // Nothing is checked when the recorder tree made the last selection.
  app_->selection.SetActiveTree(ActiveTree::Recorder);
  ASSERT_TRUE(QFile::remove(folderA + QStringLiteral("/c.wav")));
  activate();
  EXPECT_NE(list->model()->RowOfName(QStringLiteral("c.wav"), Qt::CaseSensitive), -1);
}

TEST_F(FrameTest, SortCommandsSortTheFileListByPosition) {
  auto* list = qobject_cast<CDictationListView*>(frame_->FileList());
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_SORT_FIRST + 2));
  EXPECT_EQ(list->SortState().column, 2);
  EXPECT_EQ(app_->list.sortColumn, 2);
  // Only the visible positions sort.
  app_->list.visibleCount = 3;
  frame_->Commands().Execute(vx::cmd::ID_SORT_FIRST + 4);
  EXPECT_EQ(list->SortState().column, 2);
}

TEST_F(FrameTest, PowerEventsFollowTheSuspension) {
  auto* pane = qobject_cast<CDictationDeviceTreeView*>(frame_->RecorderTree());
  ASSERT_NE(pane, nullptr);
  struct Case {
    bool suspended;
    int event;
    int result;
    int deviceChecks;  // device changes the recorder tree receives
  };
  const std::vector<Case> cases = {
      {true, CMainFrame::PBT_APMQUERYSUSPEND, CMainFrame::BROADCAST_QUERY_DENY, 0},
      {false, CMainFrame::PBT_APMQUERYSUSPEND, 1, 0},
      {true, CMainFrame::PBT_APMRESUMESUSPEND, 1, 0},
      {false, CMainFrame::PBT_APMRESUMESUSPEND, 1, 1},
      {false, CMainFrame::PBT_APMQUERYSUSPENDFAILED, 1, 0},
      {false, 10, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.event << " suspended " << c.suspended);
    app_->Session().SetSuspended(c.suspended);
    const int before = pane->deviceChanges();
    EXPECT_EQ(frame_->OnPowerBroadcast(c.event), c.result);
    EXPECT_EQ(pane->deviceChanges() - before, c.deviceChecks);
  }
  app_->Session().SetSuspended(false);
}

TEST_F(FrameTest, SuspendAndResumeDeviceChecks) {
  frame_->SuspendDeviceChecks();
  EXPECT_TRUE(app_->Session().Suspended());
  // The recorder tree ends the suspension without a new device check.
  auto* pane = qobject_cast<CDictationDeviceTreeView*>(frame_->RecorderTree());
  ASSERT_NE(pane, nullptr);
  const int before = pane->deviceChanges();
  frame_->ResumeDeviceChecks();
  EXPECT_FALSE(app_->Session().Suspended());
  EXPECT_EQ(pane->deviceChanges(), before);
}

TEST_F(FrameTest, GetCurrentFilePathNeedsFolderAndFile) {
  ASSERT_GE(vx::app::CurrentListRow(*frame_), 0) << "the list has a current row";
  struct Case {
    const char* folder;
    const char* file;
    bool found;
  };
  for (const Case& c : {Case{"/store/FolderA", "a.wav", true}, Case{"", "a.wav", false},
                        Case{"/store/FolderA", "", false}}) {
    app_->selection.SetFolderPath(QString::fromUtf8(c.folder));
    app_->selection.SetFileName(QString::fromUtf8(c.file));
    QString path = QStringLiteral("stale");
    EXPECT_EQ(frame_->GetCurrentFilePath(path), c.found);
    EXPECT_EQ(path, c.found ? QStringLiteral("/store/FolderA/a.wav") : QString());
  }
}

}  // namespace

namespace {

// A recorder that mounts as a drive has no microphone and no clock: direct
// recording and sending the date and time are greyed and say why (status tip
// and tooltip), and reached anyway they say it in a message instead of
// opening a window that does nothing. The virtual recorder has both.
TEST_F(FrameSettingsTest, ADriveRecorderGreysDirectRecordingAndTheClockAndSaysWhy) {
  const QString drive = env_.root() + QStringLiteral("/VOICEDRIVE");
  for (const char* folder : {"DSS_FLDA", "DSS_FLDB", "DSS_FLDC"}) {
    ASSERT_TRUE(QDir().mkpath(drive + QLatin1Char('/') + QLatin1String(folder)));
  }
  const QString card = env_.root() + QStringLiteral("/card");
  const struct {
    const char* recorder;
    bool drive;
  } cases[] = {{"drive", true}, {"virtual recorder", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recorder);
    if (c.drive) {
      qunsetenv("VOXTIDE_CARD");
      qputenv("VOXTIDE_DRIVE", QFile::encodeName(drive));
    } else {
      ASSERT_TRUE(vx::test::RunCardTool({QStringLiteral("create"), card}).ok());
      qputenv("VOXTIDE_CARD", QFile::encodeName(card));
      qunsetenv("VOXTIDE_DRIVE");
    }
    StartProgram();
    ASSERT_TRUE(vx::testing::WaitFor([&] { return app_->Session().RecorderPresent(); }));
    ASSERT_EQ(app_->Session().DriveRecorderPresent(), c.drive);
    vx::CommandRegistry& commands = frame_->Commands();
    const struct {
      int id;
      int reason;
    } commandsOfTheRecorder[] = {{vx::cmd::ID_DIRECT_RECORDING, vx::ids::IDS_DRIVE_NO_MICROPHONE},
                                 {vx::cmd::ID_SEND_DATE_TIME, vx::ids::IDS_DRIVE_NO_CLOCK}};
    for (const auto& command : commandsOfTheRecorder) {
      SCOPED_TRACE(command.id);
      ASSERT_TRUE(commands.Update(command.id));
      QAction* action = commands.Action(command.id);
      EXPECT_EQ(action->isEnabled(), !c.drive);
      if (c.drive) {
        EXPECT_EQ(action->statusTip(), vx::LoadString(command.reason));
        EXPECT_EQ(action->toolTip(), vx::LoadString(command.reason));
      } else {
        EXPECT_EQ(action->statusTip(), vx::StatusTipOf(command.id));
      }
    }
    ASSERT_TRUE(commands.Update(vx::cmd::ID_TRANSFER_ALL));
    EXPECT_TRUE(commands.Action(vx::cmd::ID_TRANSFER_ALL)->isEnabled()) << "a drive still transfers";
    if (c.drive) {
      // Reached without the menu: a message, no window.
      env_.messages.clear();
      frame_->OnSendDateTime();
      vx::app::RunDirectRecording(*frame_, *app_);
      ASSERT_EQ(env_.messages.size(), 2u);
      EXPECT_EQ(env_.messages[0].text, vx::LoadString(vx::ids::IDS_DRIVE_NO_CLOCK));
      EXPECT_EQ(env_.messages[1].text, vx::LoadString(vx::ids::IDS_DRIVE_NO_MICROPHONE));
      EXPECT_EQ(frame_->recordingWindow, nullptr);
      EXPECT_FALSE(frame_->isMinimized());
    }
    TearDown();
  }
  qunsetenv("VOXTIDE_DRIVE");
  qunsetenv("VOXTIDE_CARD");
}

}  // namespace

namespace {

// The first window shows every folder of the folder tree and every column of
// the list whole (the screen here allows it); a maximised window comes back
// maximised at the next start, with the size it had before as its normal size.
TEST_F(FrameSettingsTest, TheFirstWindowShowsEveryFolderAndColumnAndComesBackMaximised) {
  StartProgram();
  auto* tree = qobject_cast<CDictationTreeView*>(frame_->FolderTree());
  auto* list = qobject_cast<CDictationListView*>(frame_->FileList());
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(list, nullptr);
  const QRect area = frame_->screen()->availableGeometry();
  EXPECT_GE(frame_->width(), LayoutSettings::FirstSize(area).width());
  EXPECT_EQ(frame_->height(), LayoutSettings::FirstSize(area).height());
  CTreeCtrlEx* control = tree->tree();
  const QFontMetrics metrics(control->font());
  int items = 0;
  for (QTreeWidgetItemIterator it(control); *it != nullptr; ++it) {
    QTreeWidgetItem* item = *it;
    if (item->isHidden() || (item->parent() != nullptr && !item->parent()->isExpanded())) continue;
    ++items;
    const QRect row = control->visualItemRect(item);
    SCOPED_TRACE(item->text(0).toStdString());
    EXPECT_GE(row.top(), 0);
    EXPECT_LE(row.bottom(), control->viewport()->height()) << "scrolled away";
    EXPECT_LE(row.left() + control->iconSize().width() + metrics.horizontalAdvance(item->text(0)),
              control->viewport()->width())
        << "cut";
  }
  EXPECT_GE(items, 6) << "the top, the tray, A, B, the schedule and Recording";
  int columns = 0;
  for (int position = 0; position < list->model()->columnCount(); ++position) columns += list->ColumnWidth(position);
  EXPECT_LE(columns, list->listControl()->viewport()->width()) << "a column reaches past the list's edge";

  const QSize normal = frame_->size();
  frame_->showMaximized();
  ASSERT_TRUE(vx::testing::WaitFor([&] { return frame_->isMaximized(); }));
  frame_->close();
  TearDown();
  EXPECT_EQ(env_.ReadUserSetting(s::kAnotherSection, s::kWindowMaximized).toInt(), 1);
  EXPECT_EQ(env_.ReadUserSetting(s::kAnotherSection, s::kWindowWidth).toInt(), normal.width());
  EXPECT_EQ(env_.ReadUserSetting(s::kAnotherSection, s::kWindowHeight).toInt(), normal.height());
  StartProgram();
  EXPECT_TRUE(frame_->isMaximized()) << "maximised again after a restart";
  EXPECT_EQ(frame_->normalGeometry().size(), normal) << "the size it goes back to";
  frame_->showNormal();
  ASSERT_TRUE(vx::testing::WaitFor([&] { return !frame_->isMaximized(); }));
  frame_->close();
  TearDown();
  EXPECT_EQ(env_.ReadUserSetting(s::kAnotherSection, s::kWindowMaximized).toInt(), 0);
}

}  // namespace
