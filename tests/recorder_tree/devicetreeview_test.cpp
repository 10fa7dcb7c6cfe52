// The recorder tree against the virtual recorder: its items and table, the
// presence update, selection, expanding, context menus, drags, the Delete key,
// the automatic-transfer question and the end of a device-check suspension.
#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <QDir>
#include <QFile>

#include "autodownloaddlg.h"
#include "dssmaker.h"
#include "commandids.h"
#include "recorderfolderdrag.h"
#include "resources.h"
#include "stringids.h"
#include "stringtable.h"
#include "treefixture.h"
#include "windowmessages.h"

namespace treetest {
namespace {

using Kind = CDictationDeviceTreeView::ItemKind;

// Icons are compared through their 16×16 images.
QImage ImageOf(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

// Column-0 texts of the direct children only, in tree order.
QStringList ChildTexts(const QTreeWidgetItem* item) {
  QStringList texts;
  for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
  return texts;
}

// What a context menu showed.
struct ShownMenu {
  // False when no popup appeared within the wait; the other fields are then empty.
  bool shown = false;
  int menuId = 0;
  QStringList texts;
  // One entry per action, in the same order as texts.
  std::vector<bool> enabled;
};

class DeviceTreeTest : public RecorderFixture {
 protected:
  QTreeWidget* Tree() { return view_->tree(); }
  QPoint CenterOf(QTreeWidgetItem* item) {
    // Scrolled first so the centre lies inside the viewport; otherwise a click could land outside
    // it.
    Tree()->scrollToItem(item);
    return Tree()->visualItemRect(item).center();
  }
  void Click(QTreeWidgetItem* item) { QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, CenterOf(item)); }
  void Expand(QTreeWidgetItem* item) {
    item->setExpanded(true);
    // Lets work started by the expansion finish before the test checks its effects.
    QCoreApplication::processEvents();
  }
  // Right-clicks `item` as the user does (button press, then the context-menu
  // event) and, when a menu comes up, chooses the entry `choose` (none: the
  // menu is closed).
  ShownMenu RightClick(QTreeWidgetItem* item, const QString& choose = QString()) {
    ShownMenu seen;
    // The menu's own loop blocks inside sendEvent. This timer fires inside that loop to read the
    // menu and close it. As a local object, it stops at return even when no menu came up.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      timer.stop();
      seen.shown = true;
      seen.menuId = menu->property("vxMenuId").toInt();
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        seen.texts << action->text();
        seen.enabled.push_back(action->isEnabled());
        if (!choose.isEmpty() && action->text() == choose) chosen = action;
      }
      // The menu is closed before the chosen action is triggered, so the action runs with no popup
      // open.
      menu->close();
      if (chosen != nullptr) chosen->trigger();
    });
    timer.start(10);
    const QPoint pos = CenterOf(item);
    QTest::mousePress(Tree()->viewport(), Qt::RightButton, {}, pos);
    QTest::mouseRelease(Tree()->viewport(), Qt::RightButton, {}, pos);
    // The context-menu event is sent after press and release, as a user's right-click produces it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, Tree()->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(Tree()->viewport(), &event);
    // Gives the timer several ticks to find a menu before the result is returned.
    QTest::qWait(30);
    return seen;
  }
};

// Without a card, the tree holds only the root item, with table entry 0 free. After arrival there
// are five items: root, recorder and three folders. All four new items point at table entry 0, and
// only the root is expanded.
TEST_F(DeviceTreeTest, RootAloneThenTheRecorderWithItsFoldersAndIcons) {
  Plug(false);
  MakeView();
  ASSERT_NE(view_->RootItem(), nullptr);
  EXPECT_EQ(view_->ItemCount(), 1);
  EXPECT_EQ(view_->RootItem()->text(0), QStringLiteral("ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ"));
  EXPECT_EQ(ImageOf(view_->RootItem()->icon(0)), ImageOf(vx::Icon(vx::res::IDI_RECORDER_ROOT)));
  EXPECT_EQ(view_->Entry(0).type, CDictationDeviceTreeView::kTypeFree);

  Plug(true);
  DeviceChange();
  ASSERT_EQ(view_->ItemCount(), 5);
  QTreeWidgetItem* recorder = view_->RecorderItem(0);
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(recorder->parent(), view_->RootItem());
  EXPECT_EQ(recorder->text(0), QStringLiteral("QL-73"));
  EXPECT_EQ(app_.selection.recorderName(), QStringLiteral("QL-73"));
  EXPECT_EQ(ChildTexts(recorder), QStringList({QStringLiteral("A ﾌｫﾙﾀﾞｰ"), QStringLiteral("B ﾌｫﾙﾀﾞｰ"),
                                               QStringLiteral("ｽｹｼﾞｭｰﾙ")}));
  const struct {
    QTreeWidgetItem* item;
    int icon;
    Kind kind;
  } items[] = {
      {recorder, vx::res::IDI_RECORDER, Kind::Recorder},
      {view_->FolderItem(RecorderFolder::A), vx::res::IDI_FOLDER_A, Kind::FolderA},
      {view_->FolderItem(RecorderFolder::B), vx::res::IDI_FOLDER_B, Kind::FolderB},
      {view_->FolderItem(RecorderFolder::S), vx::res::IDI_SCHEDULE, Kind::FolderS},
  };
  for (const auto& row : items) {
    ASSERT_NE(row.item, nullptr);
    SCOPED_TRACE(row.item->text(0).toStdString());
    EXPECT_EQ(ImageOf(row.item->icon(0)), ImageOf(vx::Icon(row.icon)));
    EXPECT_EQ(view_->KindOf(row.item), row.kind);
    EXPECT_EQ(view_->TableIndexOf(row.item), 0);
  }
  EXPECT_TRUE(view_->RootItem()->isExpanded());
  EXPECT_FALSE(recorder->isExpanded());
  const auto& entry = view_->Entry(0);
  EXPECT_EQ(entry.type, CDictationDeviceTreeView::kTypeLibraryRecorder);
  EXPECT_EQ(entry.folderCount, 3);
  EXPECT_EQ(view_->IdentifierOf(0), QLatin1String(kIdentifier));
  EXPECT_EQ(view_->LastAddedIndex(), 0);
  // The restore request arrives through the event loop, so it is counted only after processEvents.
  QCoreApplication::processEvents();
  EXPECT_EQ(mainWindow_.Count(WM_USER_RESTORE_WINDOW), 1);  // the arrival brings the window up

  // Another device change with the same recorder: nothing moves, nothing is raised.
  Expand(recorder);
  DeviceChange();
  QCoreApplication::processEvents();
  EXPECT_EQ(view_->RecorderItem(0), recorder);
  EXPECT_TRUE(recorder->isExpanded());
  EXPECT_EQ(mainWindow_.Count(WM_USER_RESTORE_WINDOW), 1);

  // Pulled out: the next device change removes it.
  Plug(false);
  DeviceChange();
  EXPECT_EQ(view_->ItemCount(), 1);
  EXPECT_EQ(view_->RecorderItem(0), nullptr);
  EXPECT_EQ(view_->Entry(0).type, CDictationDeviceTreeView::kTypeFree);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DeviceTreeTest, ABusyLibraryKeepsTheTreeUntilTheNextChangeAfterIt) {
  AddRecording("A");
  MakeView();
  ASSERT_EQ(view_->ItemCount(), 5);
  // A listing is open in the library, as during a transfer.
  ASSERT_EQ(session_->usb().InitUSBPortEx(nullptr, 0), CVX90USB::kSuccess);
  vx::RecorderFileInfo info{};
  ASSERT_EQ(session_->usb().GetDSSFileInfoFirst(1, &info), CVX90USB::kSuccess);
  ASSERT_NE(session_->state().busy, 0);

  Plug(false);
  DeviceChange();
  EXPECT_EQ(view_->ItemCount(), 5) << "device changes wait while the library is busy";

  // StopKT1 reaches the library because the wrapper is busy, and it clears the flag.
  session_->usb().StopKT1();
  ASSERT_EQ(session_->state().busy, 0);
  // The unplug has not been acted on yet. The first device change after busy ends is the one that
  // removes the recorder.
  DeviceChange();
  EXPECT_EQ(view_->ItemCount(), 1);
}

TEST_F(DeviceTreeTest, AnotherRecorderReplacesTheShownOneAndTakesTheSelectionToTheRoot) {
  MakeView();
  Expand(view_->RecorderItem(0));
  Click(view_->FolderItem(RecorderFolder::B));
  // A recorder folder's path is the recorder's identifier followed by the folder's directory name.
  ASSERT_EQ(app_.selection.folderPath(), QStringLiteral("QL7300A1/DSS_FLDB"));

  const QString other = dir_.path() + QStringLiteral("/other");
  ASSERT_EQ(RunCardTool({QStringLiteral("create"), other, QStringLiteral("--id"), QStringLiteral("QL7399Z9")}).status(), 0);
  // VOXTIDE_CARD now names the second card, so the next device change finds a different
  // identifier.
  qputenv("VOXTIDE_CARD", other.toLocal8Bit());
  DeviceChange();

  EXPECT_EQ(view_->ItemCount(), 5);
  EXPECT_EQ(view_->IdentifierOf(0), QStringLiteral("QL7399Z9"));
  // Replacing the recorder does not keep the old folder selection: it falls back to the root, and
  // the recorder folder fields are cleared.
  EXPECT_EQ(view_->SelectedItem(), view_->RootItem());
  EXPECT_TRUE(view_->RootItem()->isSelected());
  EXPECT_EQ(app_.selection.folderPath(), QString());
  EXPECT_EQ(app_.selection.folderKind(), FolderKind::None);
  EXPECT_EQ(host_.rescans.back(), true);  // the list shows the root's (empty) folder
}

TEST_F(DeviceTreeTest, SelectingMakesTheRecorderFolderCurrentAndTellsTheFolderTreeOnce) {
  MakeView();
  Expand(view_->RecorderItem(0));
  EXPECT_TRUE(view_->NoSelectionYet());
  struct Case {
    RecorderFolder folder;
    const char* path;
    const char* display;
  };
  const Case cases[] = {
      {RecorderFolder::A, "QL7300A1/DSS_FLDA", "ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ/QL-73/A ﾌｫﾙﾀﾞｰ"},
      {RecorderFolder::B, "QL7300A1/DSS_FLDB", "ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ/QL-73/B ﾌｫﾙﾀﾞｰ"},
      {RecorderFolder::S, "QL7300A1/DSS_FLDC", "ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ/QL-73/ｽｹｼﾞｭｰﾙ"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Counts are taken before each click so every case checks only its own increments.
    const int forgotten = host_.forgottenCounts;
    const std::size_t rescans = host_.rescans.size();
    Click(view_->FolderItem(c.folder));
    EXPECT_EQ(view_->SelectedItem(), view_->FolderItem(c.folder));
    EXPECT_FALSE(view_->NoSelectionYet());
    EXPECT_EQ(app_.selection.folderKind(), FolderKind::Recorder);
    EXPECT_EQ(app_.selection.recorderFolderCode(), c.folder);
    EXPECT_EQ(app_.selection.recorderItem(), static_cast<int16_t>(c.folder));
    EXPECT_EQ(app_.selection.folderPath(), QString::fromUtf8(c.path));
    EXPECT_EQ(app_.selection.activeTree(), ActiveTree::Recorder);
    EXPECT_EQ(host_.activeView, view_.get());
    // The document path is the display path through the tree: root, recorder name, folder name.
    EXPECT_EQ(host_.documentPaths.back(), QString::fromUtf8(c.display));
    EXPECT_EQ(host_.forgottenCounts, forgotten + 1);
    // The first selection moves it from the folder tree, which shows the
    // folder in the list; later ones rescan the list themselves.
    EXPECT_EQ(folderTree_.Count(MessageLog::kTreeSelectionMoved), 1);
    EXPECT_EQ(host_.rescans.size(), first ? rescans : rescans + 1);
    first = false;
  }

  // Selecting the recorder itself keeps the recorder kind but names no folder and sets no path.
  Click(view_->RecorderItem(0));
  EXPECT_EQ(app_.selection.folderKind(), FolderKind::Recorder);
  EXPECT_EQ(app_.selection.recorderItem(), 255);
  EXPECT_EQ(app_.selection.recorderFolderCode(), RecorderFolder::None);
  EXPECT_TRUE(app_.selection.folderPath().isEmpty());
  Click(view_->RootItem());
  EXPECT_EQ(app_.selection.folderKind(), FolderKind::None);
  EXPECT_TRUE(app_.selection.folderPath().isEmpty());
  EXPECT_EQ(host_.documentPaths.back(), QStringLiteral("ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ"));

  // The folder tree takes the selection: the highlight goes and the item is forgotten.
  Click(view_->FolderItem(RecorderFolder::A));
  view_->OnSelectionMovedToFolderTree();
  EXPECT_TRUE(Tree()->selectedItems().isEmpty());
  EXPECT_EQ(view_->SelectedItem(), nullptr);
  // Clicking the same item again selects it anew and takes it from the folder tree again.
  app_.selection.SetFolderPath(QStringLiteral("/store/FolderB"));
  Click(view_->FolderItem(RecorderFolder::A));
  EXPECT_TRUE(view_->FolderItem(RecorderFolder::A)->isSelected());
  EXPECT_EQ(app_.selection.folderPath(), QStringLiteral("QL7300A1/DSS_FLDA"));
  // The second click takes the selection from the folder tree again, so the move is reported a
  // second time.
  EXPECT_EQ(folderTree_.Count(MessageLog::kTreeSelectionMoved), 2);
}

// Expanding opens the port. When the open fails, the item folds back, the port stays closed and
// one warning is shown. Only the no-response case also asks the main window for a new device
// check.
TEST_F(DeviceTreeTest, ExpandingOpensThePortAndFoldsBackWhenItCannot) {
  MakeView();
  QTreeWidgetItem* recorder = view_->RecorderItem(0);
  Expand(recorder);
  EXPECT_TRUE(recorder->isExpanded());
  EXPECT_NE(session_->state().portOpen, 0);
  EXPECT_TRUE(messages_.empty());

  struct Case {
    const char* fault;
    int message;
    bool rescan;  // the report asks the main window for a new device check
  };
  for (const Case& c : {Case{"InitUSBPortEx 3", vx::ids::IDS_REC_NO_RESPONSE, true},
                        Case{"InitUSBPortEx 5", vx::ids::IDS_REC_BATTERY, false}}) {
    SCOPED_TRACE(c.fault);
    // Folded and closed again so the next Expand has to open the port anew.
    recorder->setExpanded(false);
    session_->usb().CloseUSBPort(0);
    ASSERT_EQ(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).status(), 0);
    ASSERT_EQ(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("add"), QString::fromUtf8(c.fault)}).status(), 0);
    messages_.clear();
    // Cleared so the device-check count covers only this case.
    mainWindow_.received.clear();
    Expand(recorder);
    EXPECT_FALSE(recorder->isExpanded());
    EXPECT_EQ(session_->state().portOpen, 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, MessageText(c.message));
    EXPECT_EQ(messages_[0].icon, vx::MessageIcon::Warning);
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWindow_.Count(MessageLog::kDeviceCheck), c.rescan ? 1 : 0);
  }
}

TEST_F(DeviceTreeTest, ContextMenusOfTheRecorderAndItsFoldersStartTheirTransfers) {
  MakeView();
  QTreeWidgetItem* recorder = view_->RecorderItem(0);
  // No menu for the root.
  EXPECT_FALSE(RightClick(view_->RootItem()).shown);

  // The recorder item: menu 1035 with "開く" while it is folded up.
  ShownMenu menu = RightClick(recorder);
  ASSERT_TRUE(menu.shown);
  EXPECT_EQ(menu.menuId, vx::cmd::IDR_RECORDER_MENU);
  EXPECT_EQ(menu.texts, QStringList({QStringLiteral("開く"), QStringLiteral("全て転送")}));
  EXPECT_EQ(menu.enabled, std::vector<bool>({true, true}));
  // The right-clicked item and its table index are remembered for commands taken from the menu.
  EXPECT_EQ(view_->ContextItem(), recorder);
  EXPECT_EQ(view_->ContextIndex(), 0);
  EXPECT_TRUE(starter_.requests.empty());
  // "開く" unfolds it and opens the port; then it is greyed.
  RightClick(recorder, QStringLiteral("開く"));
  EXPECT_TRUE(recorder->isExpanded());
  EXPECT_NE(session_->state().portOpen, 0);
  menu = RightClick(recorder);
  EXPECT_EQ(menu.enabled, std::vector<bool>({false, true}));

  struct Case {
    QTreeWidgetItem* item;
    int menuId;
    const char* text;
    TransferFolders folders;
    TransferDestination destination;
    const char* source;
  };
  // The recorder's "all" transfer goes to folder A with the bare identifier and a slash as source.
  // Each folder's transfer uses its directory followed by a slash.
  const Case cases[] = {
      {recorder, vx::cmd::IDR_RECORDER_MENU, "全て転送", TransferFolders::All, TransferDestination::FolderA,
       "QL7300A1/"},
      {view_->FolderItem(RecorderFolder::A), vx::cmd::IDR_FOLDER_A_MENU, "A ﾌｫﾙﾀﾞｰ の転送", TransferFolders::A,
       TransferDestination::FolderA, "QL7300A1/DSS_FLDA/"},
      {view_->FolderItem(RecorderFolder::B), vx::cmd::IDR_FOLDER_B_MENU, "B ﾌｫﾙﾀﾞｰ の転送", TransferFolders::B,
       TransferDestination::FolderB, "QL7300A1/DSS_FLDB/"},
      {view_->FolderItem(RecorderFolder::S), vx::cmd::IDR_FOLDER_S_MENU, "ｽｹｼﾞｭｰﾙ ﾌｫﾙﾀﾞｰの転送",
       TransferFolders::S, TransferDestination::Schedule, "QL7300A1/DSS_FLDC/"},
  };
  // B is selected first so the loop can show that none of the right-clicks moves the selection off
  // it.
  Click(view_->FolderItem(RecorderFolder::B));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    starter_.requests.clear();
    menu = RightClick(c.item, QString::fromUtf8(c.text));
    ASSERT_TRUE(menu.shown);
    EXPECT_EQ(menu.menuId, c.menuId);
    EXPECT_TRUE(menu.texts.contains(QString::fromUtf8(c.text)));
    ASSERT_EQ(starter_.requests.size(), 1u);
    EXPECT_EQ(starter_.requests[0].folders, c.folders);
    EXPECT_EQ(starter_.requests[0].destination, c.destination);
    EXPECT_EQ(starter_.requests[0].sourcePath, QString::fromUtf8(c.source));
    EXPECT_FALSE(starter_.requests[0].deleteAfter);
    // The right button does not move the selection.
    EXPECT_EQ(view_->SelectedItem(), view_->FolderItem(RecorderFolder::B));
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DeviceTreeTest, TransferOfTheRightClickedFolderAndOfFoldersAAndBOnly) {
  MakeView();
  Expand(view_->RecorderItem(0));
  struct Case {
    RecorderFolder folder;
    int command;
    bool transfers;
  };
  for (const Case& c : {Case{RecorderFolder::S, vx::cmd::ID_RECORDER_TRANSFER_ITEM, true},
                        Case{RecorderFolder::S, vx::cmd::ID_RECORDER_TRANSFER_AB, false},
                        Case{RecorderFolder::B, vx::cmd::ID_RECORDER_TRANSFER_AB, true},
                        Case{RecorderFolder::A, vx::cmd::ID_RECORDER_TRANSFER_ITEM, true}}) {
    SCOPED_TRACE(c.command);
    // The menu is closed without a choice. Only the remembered item matters to the command that
    // follows.
    RightClick(view_->FolderItem(c.folder));  // remembered for the command
    starter_.requests.clear();
    // The command counts as handled even when it starts nothing, as the A/B transfer does for the
    // schedule folder.
    EXPECT_TRUE(view_->HandleCommand(c.command));
    ASSERT_EQ(starter_.requests.size(), c.transfers ? 1u : 0u);
    if (c.transfers) {
      // Each TransferFolders value checked here equals its RecorderFolder value minus 10.
      EXPECT_EQ(static_cast<int>(starter_.requests[0].folders), static_cast<int>(c.folder) - 10);
    }
  }
}

TEST_F(DeviceTreeTest, RefreshAndPasteGoToTheFileList) {
  MakeView();
  Expand(view_->RecorderItem(0));
  EXPECT_TRUE(view_->HandleCommand(vx::cmd::ID_REFRESH));
  ASSERT_EQ(host_.rescans.size(), 1u);
  // Before any recorder folder is selected, a refresh asks for a plain rescan (false). Once a
  // folder is selected, it asks for the other kind (true).
  EXPECT_FALSE(host_.rescans[0]) << "the folder tree holds the selection: a plain rescan";
  Click(view_->FolderItem(RecorderFolder::A));
  EXPECT_TRUE(view_->HandleCommand(vx::cmd::ID_REFRESH));
  EXPECT_TRUE(host_.rescans.back());
  EXPECT_TRUE(view_->HandleCommand(vx::cmd::ID_EDIT_PASTE));
  EXPECT_EQ(host_.pastes, 1);
}

TEST_F(DeviceTreeTest, TheDeleteKeyStopsInTheTree) {
  MakeView();
  // The view in a window with a delete shortcut, as the main window has one.
  QWidget window;
  // The view is reparented into a local window. It is taken back at the end so the window's
  // destruction does not delete what view_ owns.
  auto* layout = new QVBoxLayout(&window);
  view_->setParent(&window);
  layout->addWidget(view_.get());
  auto* button = new QPushButton(QStringLiteral("other"), &window);
  layout->addWidget(button);
  QAction del(&window);
  del.setShortcut(QKeySequence::Delete);
  del.setShortcutContext(Qt::WindowShortcut);
  window.addAction(&del);
  int deletes = 0;
  QObject::connect(&del, &QAction::triggered, [&deletes] { ++deletes; });
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // Control case: outside the tree, the window's Delete shortcut fires.
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Delete);
  ASSERT_EQ(deletes, 1) << "the shortcut works elsewhere in the window";

  Expand(view_->RecorderItem(0));
  Click(view_->FolderItem(RecorderFolder::A));
  Tree()->setFocus();
  // In the tree, the key is consumed. The shortcut does not fire, and no item or selection
  // changes.
  QTest::keyClick(Tree(), Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(view_->ItemCount(), 5);
  EXPECT_EQ(view_->SelectedItem(), view_->FolderItem(RecorderFolder::A));
  view_->setParent(nullptr);
}

TEST_F(DeviceTreeTest, OnlyFoldersAreDraggedAndCarryTheirSourcePath) {
  MakeView();
  EXPECT_TRUE(Tree()->dragEnabled());
  // The tree starts drags but accepts none.
  EXPECT_FALSE(Tree()->acceptDrops());
  struct Case {
    QTreeWidgetItem* item;
    const char* source;  // null: no drag
  };
  for (const Case& c : {Case{view_->RootItem(), nullptr}, Case{view_->RecorderItem(0), nullptr},
                        Case{view_->FolderItem(RecorderFolder::A), "QL7300A1/DSS_FLDA"},
                        Case{view_->FolderItem(RecorderFolder::B), "QL7300A1/DSS_FLDB"},
                        Case{view_->FolderItem(RecorderFolder::S), "QL7300A1/DSS_FLDC"}}) {
    SCOPED_TRACE(c.item->text(0).toStdString());
    // CreateDragData hands over ownership or returns null; the unique_ptr frees whatever comes
    // back.
    std::unique_ptr<QMimeData> data(view_->CreateDragData(c.item));
    // The drag flag is set exactly on the items that produce drag data.
    EXPECT_EQ((c.item->flags() & Qt::ItemIsDragEnabled) != 0, c.source != nullptr);
    if (c.source == nullptr) {
      EXPECT_EQ(data, nullptr);
      continue;
    }
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QLatin1String(vx::kRecorderFolderMimeType)));
    // The data names the recorder folder through its own format and carries no file URLs.
    EXPECT_FALSE(data->hasUrls()) << "a recorder folder is not a file of the PC";
    EXPECT_EQ(vx::RecorderFolderSourceOf(data.get()), QString::fromUtf8(c.source));
  }
}

TEST_F(DeviceTreeTest, ThePortClosesWhenTheViewGoes) {
  AddRecording("B");
  MakeView();
  Expand(view_->RecorderItem(0));
  uint32_t count = 0;
  ASSERT_EQ(session_->usb().GetDSSFileNum(2, &count), CVX90USB::kSuccess);
  EXPECT_EQ(count, 1u);
  // Destroying the view closes the port in both the session flags and the library.
  view_.reset();
  EXPECT_EQ(session_->state().portOpen, 0);
  // The library's port is shut too: it answers no more until opened again.
  EXPECT_EQ(session_->usb().GetDSSFileNum(2, &count), VX_NO_RESPONSE);
}

// --- the automatic transfer ---

TEST_F(DeviceTreeTest, ArrivalWithAutomaticTransferAsksAndOnlyOkTransfers) {
  struct Case {
    bool ok;
    std::size_t requests;
  };
  for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.ok ? "OK" : "Cancel");
    // The option is turned on and the card pulled before the view exists, so the recorder arrives
    // afterwards as a new one.
    SetAutoTransfer(1);
    Plug(false);
    MakeView();
    starter_.requests.clear();
    Plug(true);
    bool suspendedWhileAsked = false;
    QString caption, question, okText, cancelText;
    Qt::WindowModality modality = Qt::NonModal;
    // The callback runs while the question is open as a modal dialog. It records what the dialog
    // shows and whether device checks are suspended, then presses OK or Cancel.
    ModalWatcher<CAutoDownloadDlg> watcher([&](CAutoDownloadDlg* dialog) {
      suspendedWhileAsked = session_->suspended != 0;
      caption = dialog->windowTitle();
      question = dialog->Question()->text();
      okText = dialog->OkButton()->text();
      cancelText = dialog->CancelButton()->text();
      modality = dialog->windowModality();
      QTest::mouseClick(c.ok ? dialog->OkButton() : dialog->CancelButton(), Qt::LeftButton);
    });
    DeviceChange();
    EXPECT_EQ(watcher.seen, 1);
    EXPECT_TRUE(suspendedWhileAsked);
    EXPECT_EQ(caption, QStringLiteral("ﾌｧｲﾙの転送"));
    EXPECT_EQ(question, QStringLiteral("検出されたﾚｺｰﾀﾞｰから転送を行いますか？"));
    EXPECT_EQ(okText, QStringLiteral("OK"));
    EXPECT_EQ(cancelText, QStringLiteral("ｷｬﾝｾﾙ"));
    EXPECT_EQ(modality, Qt::ApplicationModal);
    // Suspension lasts only while the question is open; either answer ends it, and the tree still
    // shows the recorder.
    EXPECT_EQ(session_->suspended, 0);
    EXPECT_EQ(view_->ItemCount(), 5);
    ASSERT_EQ(starter_.requests.size(), c.requests);
    if (c.ok) {
      EXPECT_EQ(starter_.requests[0].folders, TransferFolders::All);
      EXPECT_EQ(starter_.requests[0].destination, TransferDestination::FolderA);
      EXPECT_EQ(starter_.requests[0].sourcePath, QStringLiteral("QL7300A1/"));
    }
    // The same recorder at the next device change is not asked about again.
    DeviceChange();
    EXPECT_EQ(watcher.seen, 1);
    // View and session are dropped so the next case builds both from the new card state.
    view_.reset();
    session_.reset();
  }
}

TEST_F(DeviceTreeTest, NoQuestionWithoutTheOptionOrWithARecordingWindowOpen) {
  ModalWatcher<CAutoDownloadDlg> watcher([](CAutoDownloadDlg* dialog) { dialog->reject(); });
  SetAutoTransfer(0);
  Plug(false);
  MakeView();
  // With the option off, the arrival fills the tree without asking.
  Plug(true);
  DeviceChange();
  EXPECT_EQ(view_->ItemCount(), 5);
  EXPECT_EQ(watcher.seen, 0);

  // With the option set and the direct recording window open, only that window hears of it.
  SetAutoTransfer(1);
  Plug(false);
  DeviceChange();
  ASSERT_EQ(view_->ItemCount(), 1);
  MessageLog recording;
  // A recording window is present only while this pointer is set. It is cleared at the end.
  host_.recordingWindow = &recording;
  QObject::connect(view_.get(), &CDictationDeviceTreeView::recorderChanged, &recording,
                   [&recording] { recording.Log(MessageLog::kRecorderChanged); });
  Plug(true);
  DeviceChange();
  EXPECT_EQ(view_->ItemCount(), 5);
  EXPECT_EQ(watcher.seen, 0);
  EXPECT_EQ(recording.Count(MessageLog::kRecorderChanged), 1);
  EXPECT_EQ(recording.received.size(), 1u);  // and nothing else
  EXPECT_TRUE(starter_.requests.empty());
  host_.recordingWindow = nullptr;
}

// OnResumeDeviceCheck always ends the suspension. When device checks were suspended, its parameter
// decides what follows: 2 makes no new check, 1 checks without asking, and 0 checks and may ask
// about automatic transfer.
TEST_F(DeviceTreeTest, EndOfASuspensionChecksAgainByItsParameter) {
  struct Case {
    const char* name;
    bool suspended;
    std::uintptr_t wParam;
    bool plugged;      // the card at the time of the message
    int items;         // tree items afterwards
    int questions;     // automatic-transfer questions
  };
  const Case cases[] = {
      {"not suspended: nothing", false, 1, true, 1, 0},
      {"2: no new check", true, 2, true, 1, 0},
      {"1: checks, no question", true, 1, true, 5, 0},
      {"0: checks and asks", true, 0, true, 5, 1},
      {"1: a pulled recorder goes", true, 1, false, 1, 0},
  };
  SetAutoTransfer(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The view is built on the opposite card state, so a check made later shows as a change in the
    // item count.
    Plug(!c.plugged);
    MakeSession();
    MakeView();
    const int before = view_->ItemCount();
    ASSERT_EQ(before, c.plugged ? 1 : 5);
    ModalWatcher<CAutoDownloadDlg> watcher([](CAutoDownloadDlg* dialog) { dialog->reject(); });
    // Suspended before the card changes, so the device change that follows is ignored and the tree
    // keeps its old count.
    session_->suspended = 1;
    Plug(c.plugged);
    DeviceChange();  // ignored while suspended
    EXPECT_EQ(view_->ItemCount(), before);
    // The suspension is then set as each case needs before the resume message arrives.
    session_->suspended = c.suspended ? 1 : 0;
    view_->OnResumeDeviceCheck(c.wParam);
    EXPECT_EQ(session_->suspended, 0);
    EXPECT_EQ(view_->ItemCount(), c.items);
    EXPECT_EQ(watcher.seen, c.questions);
    view_.reset();
    session_.reset();
  }
}

// A recorder mounted as a drive (a folder standing for it, the card pulled)
// shows under its drive's name with the three folders, counts its
// recordings, starts its transfers like the library's recorder and goes when
// the drive does.
TEST_F(DeviceTreeTest, ARecorderMountedAsADriveShowsWithItsFoldersAndStartsItsTransfers) {
  // The card is pulled so the only recorder found is the folder named by VOXTIDE_DRIVE.
  Plug(false);
  const QString drive = dir_.path() + QStringLiteral("/VOICEDRIVE");
  for (const char* folder : {"DSS_FLDA", "DSS_FLDB", "DSS_FLDC"}) {
    ASSERT_TRUE(QDir().mkpath(drive + QLatin1Char('/') + QLatin1String(folder)));
  }
  vx::testing::DssRecipe recipe;
  // Every file gets the same recording bytes; only their places matter here.
  const std::vector<std::uint8_t> bytes = vx::testing::MakeDss(recipe, vx::testing::MakeSpFrames(40, 3));
  // REC0004 lies at the drive's root, and folder A's count includes it.
  for (const char* name : {"DSS_FLDA/REC0001.dss", "DSS_FLDA/REC0002.dss", "DSS_FLDC/REC0003.dss", "REC0004.dss"}) {
    ASSERT_TRUE(vx::testing::WriteFileBytes((drive + QLatin1Char('/') + QLatin1String(name)).toStdString(), bytes));
  }
  qputenv("VOXTIDE_DRIVE", QFile::encodeName(drive));
  MakeView();
  ASSERT_EQ(view_->ItemCount(), 5);
  QTreeWidgetItem* recorder = view_->RecorderItem(0);
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(recorder->text(0), QStringLiteral("VOICEDRIVE (USBﾄﾞﾗｲﾌﾞ)"));
  EXPECT_EQ(app_.selection.recorderName(), recorder->text(0));
  EXPECT_EQ(ChildTexts(recorder), QStringList({QStringLiteral("A ﾌｫﾙﾀﾞｰ"), QStringLiteral("B ﾌｫﾙﾀﾞｰ"),
                                               QStringLiteral("ｽｹｼﾞｭｰﾙ")}));
  const QString id = view_->IdentifierOf(0);
  // The drive recorder's identifier takes the place of the card identifier in its source paths.
  EXPECT_TRUE(id.startsWith(QStringLiteral("DRV"))) << id.toStdString();

  // The counts the file list shows come from the session: A holds the root's
  // recording too.
  Expand(recorder);
  EXPECT_NE(session_->state().portOpen, 0);
  // Codes 1, 2 and 3 are asked for A, B and S. A holds its two files plus the root's one, B holds
  // none, and S holds one. files starts at 99 so an unwritten count would show.
  for (const auto& [code, count] : {std::pair<uint8_t, uint32_t>{1, 3}, {2, 0}, {3, 1}}) {
    uint32_t files = 99;
    EXPECT_EQ(session_->usb().GetDSSFileNum(code, &files), VX_OK);
    EXPECT_EQ(files, count) << int(code);
  }

  // Its transfers, by the context menu and by a drag.
  ShownMenu menu = RightClick(view_->FolderItem(RecorderFolder::S), QStringLiteral("ｽｹｼﾞｭｰﾙ ﾌｫﾙﾀﾞｰの転送"));
  ASSERT_TRUE(menu.shown);
  ASSERT_EQ(starter_.requests.size(), 1u);
  EXPECT_EQ(starter_.requests[0].folders, TransferFolders::S);
  EXPECT_EQ(starter_.requests[0].sourcePath, id + QStringLiteral("/DSS_FLDC/"));
  std::unique_ptr<QMimeData> data(view_->CreateDragData(view_->FolderItem(RecorderFolder::A)));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(vx::RecorderFolderSourceOf(data.get()), id + QStringLiteral("/DSS_FLDA"));

  // The drive goes away.
  ASSERT_TRUE(QDir().rename(drive, drive + QStringLiteral("-gone")));
  DeviceChange();
  EXPECT_EQ(view_->ItemCount(), 1);
  EXPECT_TRUE(messages_.empty());
  // Unset so later tests do not find the drive.
  qunsetenv("VOXTIDE_DRIVE");
}

}  // namespace
}  // namespace treetest
