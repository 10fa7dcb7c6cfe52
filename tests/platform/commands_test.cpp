// The command table (texts, keys, toolbar, prompts, menu places), routing
// along frame -> view -> document -> application, and enabling.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <map>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "appstate.h"
#include "busaccess.h"
#include "commands.h"
#include "windowmessages.h"

namespace {

using vx::MenuPopup;

// One expected menu command: its id, the popup it sits in, its shortcuts in the order the action
// must report them, and whether it has a toolbar button.
struct Row {
  int id;
  MenuPopup menu;
  std::vector<QKeySequence> keys;
  bool toolbar;
};

// The menu commands with their places, keys and toolbar buttons, from the
// program's menu and accelerator resources. Their texts are the string
// table's; the checks below hold the texts to the table's structure only.
const std::vector<Row>& Rows() {
  // Built once on the first call and returned by reference, so every test reads the same vector.
  // Key order in a row matters: the test compares action->shortcuts() to row.keys as a list, so
  // the same keys in another order fail.
  static const std::vector<Row> rows = {
      {32799, MenuPopup::File, {QKeySequence(Qt::Key_F12), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12)}, false},
      {32800, MenuPopup::File, {QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_MediaStop), QKeySequence(Qt::Key_MediaPause), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F11)}, false},
      {32801, MenuPopup::File, {QKeySequence(Qt::Key_F10), QKeySequence(Qt::Key_AudioForward), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F10)}, false},
      {32802, MenuPopup::File, {QKeySequence(Qt::Key_F9), QKeySequence(Qt::Key_AudioRewind), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F9)}, false},
      {32803, MenuPopup::File, {QKeySequence(Qt::CTRL | Qt::Key_I)}, true},
      {62001, MenuPopup::File, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Comma)}, false},
      {62002, MenuPopup::File, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Period)}, false},
      {62003, MenuPopup::File, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}, false},
      {32816, MenuPopup::File, {QKeySequence(Qt::CTRL | Qt::Key_R)}, true},
      {57665, MenuPopup::File, {}, false},
      {57634, MenuPopup::Edit, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}, false},
      {57637, MenuPopup::Edit, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}, false},
      {32932, MenuPopup::Edit, {QKeySequence(Qt::CTRL | Qt::Key_F)}, false},
      {57642, MenuPopup::Edit, {QKeySequence(Qt::CTRL | Qt::Key_A)}, false},
      {57632, MenuPopup::Edit, {QKeySequence(Qt::CTRL | Qt::Key_D), QKeySequence(Qt::Key_Delete), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}, false},
      {32779, MenuPopup::Edit, {QKeySequence(Qt::CTRL | Qt::Key_M)}, false},
      {32921, MenuPopup::Edit, {QKeySequence(Qt::CTRL | Qt::Key_N)}, false},
      {32774, MenuPopup::Edit, {}, false},
      {32922, MenuPopup::Edit, {}, false},
      {59392, MenuPopup::View, {}, false},
      {59393, MenuPopup::View, {}, false},
      {32781, MenuPopup::View, {}, false},
      {32786, MenuPopup::View, {QKeySequence(Qt::Key_F5)}, false},
      {32789, MenuPopup::Transfer, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)}, true},
      {32790, MenuPopup::Transfer, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)}, true},
      {32791, MenuPopup::Transfer, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, true},
      {32845, MenuPopup::Transfer, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)}, true},
      {32798, MenuPopup::Transfer, {}, false},
      {32808, MenuPopup::Transfer, {}, false},
      {57667, MenuPopup::Help, {QKeySequence(Qt::Key_F1)}, false},
      {57664, MenuPopup::Help, {}, false},
  };
  return rows;
}

// A target that records what reached it.
class Recorder : public vx::CommandTarget {
 public:
  // The log is borrowed, not owned, and must outlive the Recorder. Several recorders share one
  // vector, so its entries show which target ran a command.
  Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  // Registers a handler for id on this target that appends "name:id", for example "list:32786",
  // which the routing test compares with its expected string.
  void Handle(int id) {
    OnCommand(id, [this, id] { log_->push_back(name_ + ":" + std::to_string(id)); });
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(CommandTable, IdsAndKeysAreUniqueAndEveryMenuCommandHasItsTexts) {
  // ids holds each id seen so far. keyOwner maps every key sequence to the first command that
  // claimed it, so a second claimant can name that owner when it fails.
  std::set<int> ids;
  std::map<QKeySequence, int> keyOwner;
  for (const vx::CommandInfo& info : vx::CommandTable()) {
    SCOPED_TRACE(info.id);
    EXPECT_TRUE(ids.insert(info.id).second) << "id twice in the table";
    for (const QKeySequence& key : vx::ShortcutsOf(info)) {
      EXPECT_FALSE(key.isEmpty()) << "a key text that does not parse";
      // emplace leaves an existing entry as it is and returns fresh == false, with owner pointing
      // at the earlier command's entry.
      const auto [owner, fresh] = keyOwner.emplace(key, info.id);
      EXPECT_TRUE(fresh) << key.toString().toStdString() << " also belongs to " << owner->second;
    }
    // Commands outside the menus are checked only for unique ids and keys. The text checks that
    // follow apply to menu commands alone.
    if (info.menu == MenuPopup::None) {
      EXPECT_EQ(info.menuText, nullptr) << "a command outside the menus has no menu text";
      continue;
    }
    ASSERT_NE(info.menuText, nullptr);
    const QString text = vx::MenuTextOf(info);
    EXPECT_FALSE(text.isEmpty());
    // MenuTextOf returns the label without the keys part, so no tab may remain in it.
    EXPECT_FALSE(text.contains(QLatin1Char('\t')));
    EXPECT_TRUE(text.contains(QLatin1Char('&'))) << "no mnemonic";
    // The keys part shown in the menu is the first key of the command.
    const QString shown = QString::fromUtf8(info.menuText).section(QLatin1Char('\t'), 1);
    // keys[0] is a C string, and null means the command has no key. In that case the menu text
    // must have no keys part.
    if (info.keys[0] == nullptr) {
      EXPECT_TRUE(shown.isEmpty());
    } else {
      EXPECT_EQ(shown, QString::fromLatin1(info.keys[0]));
    }
    EXPECT_FALSE(vx::StatusTipOf(info.id).isEmpty()) << "no prompt in the string table";
    if (info.toolbar) {
      EXPECT_FALSE(vx::ToolTipOf(info.id).isEmpty()) << "a toolbar button without a tooltip";
    }
  }
}

TEST(CommandTable, EveryMenuCommandHasItsKeysPromptAndPlace) {
  vx::CommandRegistry registry;
  QMenuBar bar;
  // The menu bar and toolbar are built from one registry and share its actions. This is why the
  // pointer comparisons below can match a toolbar button to its command.
  registry.BuildMenuBar(&bar);
  QToolBar toolBar;
  registry.BuildToolBar(&toolBar);

  std::vector<int> toolbarIds;
  // Maps each toolbar action back to its row id by pointer. Separators and actions missing from
  // Rows() match nothing, so the resulting list is the left-to-right order of the table's buttons.
  for (QAction* action : toolBar.actions()) {
    for (const Row& row : Rows()) {
      if (registry.Action(row.id) == action) {
        toolbarIds.push_back(row.id);
      }
    }
  }
  // The expected order is the toolbar's own, not the order of Rows().
  EXPECT_EQ(toolbarIds, (std::vector<int>{32845, 32789, 32790, 32791, 32816, 32803}));

  // One zero-initialised counter per popup, indexed by the enum's integer value.
  std::array<int, vx::kMenuPopupCount> itemsPerMenu{};
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.id);
    QAction* action = registry.Action(row.id);
    ASSERT_NE(action, nullptr);
    const vx::CommandInfo* info = vx::FindCommand(row.id);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(action->text().isEmpty());
    EXPECT_EQ(action->text(), vx::MenuTextOf(*info));
    // A list comparison, so both which keys are bound and their order must match the row.
    EXPECT_EQ(action->shortcuts(), QList<QKeySequence>(row.keys.begin(), row.keys.end()));
    EXPECT_FALSE(action->statusTip().isEmpty());
    EXPECT_EQ(action->statusTip(), vx::StatusTipOf(row.id));
    if (const QString tip = vx::ToolTipOf(row.id); !tip.isEmpty()) {
      EXPECT_EQ(action->toolTip(), tip);
    }
    // Holds both ways: a row marked toolbar must have a button, and an unmarked row must not.
    EXPECT_EQ(toolBar.actions().contains(action), row.toolbar);
    QMenu* popup = registry.Popup(row.menu);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->actions().contains(action));
    // Counts the expected items per popup for the check after the loop.
    ++itemsPerMenu[static_cast<size_t>(row.menu)];
  }
  // no command in the menus beyond those of the table
  for (int i = 0; i < vx::kMenuPopupCount; ++i) {
    // Separators are not counted. Any action in a popup beyond the rows of Rows() makes the count
    // differ from itemsPerMenu.
    int items = 0;
    for (QAction* action : registry.Popup(static_cast<MenuPopup>(i))->actions()) {
      items += action->isSeparator() ? 0 : 1;
    }
    EXPECT_EQ(items, itemsPerMenu[static_cast<size_t>(i)]) << "menu " << i;
  }
}

TEST(CommandTable, MenuBarLayout) {
  vx::CommandRegistry registry;
  QMenuBar bar;
  registry.BuildMenuBar(&bar);
  QStringList titles;
  for (QAction* action : bar.actions()) {
    titles << action->text();
  }
  // Titles are compared as exact strings, mnemonic marker included.
  EXPECT_EQ(titles, (QStringList{"ﾌｧｲﾙ(&F)", "編集(&E)", "表示(&V)", "転送(&R)", "ﾍﾙﾌﾟ(&H)"}));

  // The sort submenu is inserted at position 4 of the view menu, between its two separators.
  const QList<QAction*> view = registry.Popup(MenuPopup::View)->actions();
  // At least six entries, so the indexes 0 to 5 below are in range. The ASSERT stops the test
  // instead of indexing past the end; index 1 is left unchecked.
  ASSERT_GE(view.size(), 6);
  EXPECT_EQ(view[0], registry.Action(59392));
  EXPECT_EQ(view[2], registry.Action(32781));
  EXPECT_TRUE(view[3]->isSeparator());
  EXPECT_TRUE(view[4]->isSeparator());
  EXPECT_EQ(view[5], registry.Action(32786));

  // the bars start shown, and their items are checked
  for (int id : {59392, 59393, 32781}) {
    // These are checked right after BuildMenuBar with no update run, so the checked state comes
    // from building the actions.
    EXPECT_TRUE(registry.Action(id)->isCheckable()) << id;
    EXPECT_TRUE(registry.Action(id)->isChecked()) << id;
  }
  // the play bar's and the sort commands exist but are in no menu
  for (int id : {1000, 1001, 1002, 1006, 36000, 36004}) {
    // These ids have actions even though Rows() does not list them.
    ASSERT_NE(registry.Action(id), nullptr) << id;
    for (QAction* menu : bar.actions()) {
      // Each action on the bar is taken to carry its popup. Only the direct items of each popup
      // are searched.
      EXPECT_FALSE(menu->menu()->actions().contains(registry.Action(id))) << id;
    }
  }
}

TEST(CommandRouting, FirstTargetWithAHandlerRunsTheCommand) {
  std::vector<std::string> log;
  Recorder frame("frame", &log), listView("list", &log), treeView("tree", &log), document("doc", &log),
      application("app", &log);
  // Handlers are spread so that several ids have more than one target: 32800 on frame and list,
  // 32786 on list, tree and document, 32932 on document and application. The route order then
  // decides which handler runs.
  frame.Handle(32800);
  listView.Handle(32800);
  listView.Handle(32786);
  treeView.Handle(32786);
  document.Handle(32786);
  document.Handle(32932);
  application.Handle(32932);
  application.Handle(57664);

  vx::CommandRegistry registry;
  Recorder* active = &listView;
  registry.SetFrame(&frame);
  // The provider is asked on each Execute, so changing `active` between cases switches the view
  // without registering again. A null result means there is no active view.
  registry.SetActiveViewProvider([&active] { return static_cast<vx::CommandTarget*>(active); });
  registry.SetDocument(&document);
  registry.SetApplication(&application);

  const struct {
    Recorder* activeView;
    int id;
    bool handled;
    const char* expected;
  } cases[] = {
      {&listView, 32800, true, "frame:32800"},  // the frame comes first
      {&listView, 32786, true, "list:32786"},   // then the active view
      {&treeView, 32786, true, "tree:32786"},
      {nullptr, 32786, true, "doc:32786"},      // no active view: the document
      {&listView, 32932, true, "doc:32932"},    // then the document
      {&listView, 57664, true, "app:57664"},    // the application last
      {&listView, 32808, false, ""},            // nobody
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Cleared on every case, so each case sees only its own entries.
    log.clear();
    active = c.activeView;
    // Execute returns whether some target handled the id. Only the first handler along the route
    // runs, so a handled case logs exactly one entry.
    EXPECT_EQ(registry.Execute(c.id), c.handled);
    if (c.handled) {
      EXPECT_EQ(log, std::vector<std::string>{c.expected});
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
}

TEST(CommandRouting, AnOverrideMayActAndLetTheCommandContinue) {
  // The frame sorts on the sort commands and lets them go on along the route.
  struct Frame : vx::CommandTarget {
    std::vector<int> sorted;
    // Returning false tells the registry the command is not finished, so routing goes on to the
    // active view. Other ids get the base class's ordinary handling.
    bool HandleCommand(int id) override {
      // The range runs from 36000 to 36004 inclusive, and the recorded value is the offset: 36003
      // gives 3.
      if (id >= 36000 && id < 36005) {
        sorted.push_back(id - 36000);
        return false;
      }
      return vx::CommandTarget::HandleCommand(id);
    }
  } frame;
  std::vector<std::string> log;
  Recorder view("list", &log);
  // OnCommandRange binds one handler to ids 36000 to 36004 and passes it the id that ran.
  view.OnCommandRange(36000, 36004, [&log](int id) { log.push_back("list range " + std::to_string(id)); });
  vx::CommandRegistry registry;
  registry.SetFrame(&frame);
  registry.SetActiveViewProvider([&view] { return &view; });
  // Returns true because the view handled the command after the frame let it through.
  EXPECT_TRUE(registry.Execute(36003));
  EXPECT_EQ(frame.sorted, std::vector<int>{3});
  EXPECT_EQ(log, std::vector<std::string>{"list range 36003"});
}

class Enabling : public ::testing::Test {
 protected:
  void SetUp() override {
    // The actions must exist before UpdateAll or Action() are used. The view provider always
    // returns the same fixture target.
    registry.CreateActions();
    registry.SetFrame(&frame);
    registry.SetActiveViewProvider([this] { return &view; });
    registry.SetDocument(&document);
  }
  vx::CommandRegistry registry;
  // Plain targets with no handlers until a test adds some.
  vx::CommandTarget frame, view, document;
};

TEST_F(Enabling, HandlersSetTheStateAndCommandsWithoutOneStayEnabled) {
  bool copyEnabled = false;
  view.OnUpdate(57634, [&copyEnabled](vx::CommandUpdate& u) { u.Enable(copyEnabled); });
  // Rules are looked up frame, view, document. The view's rule is found first, so the document's
  // Enable(true) never decides the state.
  document.OnUpdate(57634, [](vx::CommandUpdate& u) { u.Enable(true); });  // hidden by the view
  frame.OnUpdate(32781, [](vx::CommandUpdate& u) { u.SetCheck(false); });
  int pastes = 0;
  view.OnCommand(57634, [&pastes] { ++pastes; });

  // Each command's update rule is found along the same route that commands take.
  registry.UpdateAll();
  EXPECT_FALSE(registry.Action(57634)->isEnabled());
  EXPECT_FALSE(registry.Action(32781)->isChecked());
  EXPECT_TRUE(registry.Action(32808)->isEnabled()) << "no enabling handler: stays enabled";
  EXPECT_TRUE(registry.Action(1000)->isEnabled());

  // A disabled command does not run even when asked directly.
  EXPECT_FALSE(registry.Execute(57634));
  EXPECT_EQ(pastes, 0);
  copyEnabled = true;
  EXPECT_TRUE(registry.Execute(57634));
  EXPECT_EQ(pastes, 1);
  // The registry refreshes states after a command runs, so the action shows copyEnabled == true
  // without another UpdateAll.
  EXPECT_TRUE(registry.Action(57634)->isEnabled()) << "the state is refreshed after the command";
}

TEST_F(Enabling, StatesStayAsTheyAreWhileClosing) {
  // While app.closing is nonzero, the test expects only rules registered with WhileClosing::Run to
  // be asked. Every other action keeps its last state.
  AppState app;
  bool enable = true;
  view.OnUpdate(57642, [&enable](vx::CommandUpdate& u) { u.Enable(enable); });
  view.OnUpdate(32932, [&enable](vx::CommandUpdate& u) { u.Enable(enable); }, vx::WhileClosing::Run);
  registry.UpdateAll();
  ASSERT_TRUE(registry.Action(57642)->isEnabled());

  app.closing = 1;
  enable = false;
  registry.UpdateAll();
  EXPECT_TRUE(registry.Action(57642)->isEnabled()) << "kept while closing";
  EXPECT_FALSE(registry.Action(32932)->isEnabled()) << "this handler runs while closing";

  // With closing back at zero, 57642's rule is asked again and now disables it.
  app.closing = 0;
  registry.UpdateAll();
  EXPECT_FALSE(registry.Action(57642)->isEnabled());
}

TEST_F(Enabling, AMenuUpdatesItsItemsBeforeItOpens) {
  QMenuBar bar;
  registry.BuildMenuBar(&bar);
  bool enabled = false;
  int calls = 0;
  // Counts how often the rule is asked, to show that opening its own popup asks it and opening
  // another popup does not.
  view.OnUpdate(32922, [&](vx::CommandUpdate& u) {
    ++calls;
    u.Enable(enabled);
  });
  QMenu* edit = registry.Popup(MenuPopup::Edit);
  // Emitting aboutToShow directly triggers the refresh the registry ties to the Edit popup
  // opening.
  emit edit->aboutToShow();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(registry.Action(32922)->isEnabled());
  enabled = true;
  emit edit->aboutToShow();
  EXPECT_TRUE(registry.Action(32922)->isEnabled());
  emit registry.Popup(MenuPopup::Help)->aboutToShow();
  EXPECT_EQ(calls, 2) << "another menu does not ask about this item";
}

TEST_F(Enabling, TheIdleTimerRefreshesStates) {
  bool enabled = false;
  view.OnUpdate(32799, [&enabled](vx::CommandUpdate& u) { u.Enable(enabled); });
  // The final call with 0 ends the periodic updates before `enabled`, which the rule captures by
  // reference, goes out of scope.
  registry.StartIdleUpdates(10);
  // qWaitFor spins the event loop so the timer can fire. The wait holds once a refresh has applied
  // enabled == false.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !registry.Action(32799)->isEnabled(); }, 2000));
  enabled = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return registry.Action(32799)->isEnabled(); }, 2000));
  registry.StartIdleUpdates(0);
}

// Without a timer: each change a rule may read leads to one refresh of every
// command on the next pass of the event loop (QCoreApplication::processEvents
// below runs no timer that is not due).
class Following : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.CreateActions(&window);
    registry.SetFrame(&frame);
    // The rule counts every call and enables paste only when the clipboard carries URLs, so plain
    // text disables it.
    frame.OnUpdate(57637, [this](vx::CommandUpdate& u) {
      ++asked;
      const QMimeData* data = QGuiApplication::clipboard()->mimeData();
      u.Enable(data != nullptr && data->hasUrls());
    });
    edit = new QLineEdit(&window);
    other = new QLineEdit(&window);
    window.setCentralWidget(new QWidget(&window));
    // Both line edits become children of the central widget, and `other` sits 40 pixels below
    // `edit`. This lets clicks and focus moves reach each one separately.
    edit->setParent(window.centralWidget());
    other->setParent(window.centralWidget());
    other->move(0, 40);
    // Starting from an empty clipboard makes paste start disabled whatever the desktop held
    // before.
    QGuiApplication::clipboard()->clear();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Following starts only after the window is active. Settle then lets the refresh caused by
    // setting up pass before any test counts calls.
    registry.FollowChanges();
    Settle();
  }
  void TearDown() override {
    registry.FollowChanges(false);
    QGuiApplication::clipboard()->clear();
  }
  // A few passes of the event loop: a posted message is delivered in one,
  // the refresh it asks for runs in the next. Timers that are not due do not run.
  static void Settle() {
    // processEvents with no arguments handles only what is pending, so each call is one pass.
    // Three passes cover delivery and the refresh, with one to spare.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // The rule's calls caused by `change`, once the event loop has passed.
  int AskedAfter(const std::function<void()>& change) {
    // Drains refreshes left from earlier steps so they are not counted against change.
    Settle();
    asked = 0;
    change();
    Settle();
    return asked;
  }
  QMainWindow window;
  vx::CommandRegistry registry;
  vx::CommandTarget frame;
  QLineEdit* edit = nullptr;
  QLineEdit* other = nullptr;
  int asked = 0;
};

TEST_F(Following, TheClipboardGainingFilesEnablesPasteWithoutATimer) {
  QAction* paste = registry.Action(57637);
  EXPECT_FALSE(paste->isEnabled());
  // The clipboard takes ownership of the QMimeData given to setMimeData, so it is not deleted
  // here.
  auto* files = new QMimeData;
  files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/memo.wav"))});
  QGuiApplication::clipboard()->setMimeData(files);
  Settle();
  EXPECT_TRUE(paste->isEnabled()) << "the clipboard's change did not reach the paste command";
  // setText replaces the URL data, so hasUrls becomes false and the next refresh disables paste.
  QGuiApplication::clipboard()->setText(QStringLiteral("no files"));
  Settle();
  EXPECT_FALSE(paste->isEnabled());
  // findChildren finds only timers that are QObject descendants of the registry.
  for (QTimer* timer : registry.findChildren<QTimer*>()) {
    EXPECT_FALSE(timer->isActive()) << "a timer of the registry runs while nothing happens";
  }
}

TEST_F(Following, EachKindOfChangeRefreshesOnceAndIdlenessRefreshesNothing) {
  // Only one rule is registered, so `asked` counts full refreshes: 1 means exactly one, and 0
  // means none happened.
  const struct {
    const char* what;
    std::function<void()> change;
    int asked;
  } cases[] = {
      {"nothing happens", [] {}, 0},
      {"a mouse move", [this] { QTest::mouseMove(edit, QPoint(3, 3)); }, 0},
      {"the focus moves", [this] { other->setFocus(); }, 1},
      {"a key is typed", [this] { QTest::keyClick(other, Qt::Key_A); }, 1},
      {"a click", [this] { QTest::mouseClick(edit, Qt::LeftButton); }, 1},
      {"a command runs", [this] { registry.Execute(32786); }, 1},
      {"a second start's restore request is delivered",
       [this] { vx::SendWindowMessage(&window, WM_USER_RESTORE_WINDOW, kRestoreFromSecondStart, 0); }, 1},
      {"a job's notice", [this] { registry.NoticeChange(); }, 1},
      {"a queued signal such as the recording's level",
       [this] { QMetaObject::invokeMethod(&window, [] {}, Qt::QueuedConnection); }, 0},
      {"several changes at once",
       [this] {
         // A focus move, a clipboard change and an explicit request in one turn are expected to
         // merge into a single refresh.
         edit->setFocus();
         QGuiApplication::clipboard()->setText(QStringLiteral("x"));
         registry.RequestUpdateAll();
       },
       1},
  };
  // The cases run in order on one window, so the focus left by one case is the starting point of
  // the next.
  for (const auto& c : cases) {
    EXPECT_EQ(AskedAfter(c.change), c.asked) << c.what;
  }
  // After this call, neither input events nor NoticeChange lead to a refresh.
  registry.FollowChanges(false);
  EXPECT_EQ(AskedAfter([this] { QTest::keyClick(other, Qt::Key_B); }), 0) << "no longer following";
  EXPECT_EQ(AskedAfter([this] { registry.NoticeChange(); }), 0) << "no longer following a job's notice";
}

TEST(BusAccess, ABusIsUsedOnlyWhereTheDesktopConfiguredOne) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  // An address alone is enough to give true. Without one, the answer depends on the runtime
  // folder.
  EXPECT_TRUE(vx::SessionBusConfigured("unix:path=/somewhere/bus", QString()));
  // QByteArray() is a null address and QString() an empty folder, so there is nothing to look in.
  EXPECT_FALSE(vx::SessionBusConfigured(QByteArray(), QString()));
  EXPECT_FALSE(vx::SessionBusConfigured(QByteArray(), runtime.path())) << "no bus socket in the run-time folder";
  QFile socket(runtime.path() + QStringLiteral("/bus"));
  ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
  socket.close();
  // Here an empty plain file named bus in the folder is enough to give true.
  EXPECT_TRUE(vx::SessionBusConfigured(QByteArray(), runtime.path()));
}

TEST(CommandShortcuts, KeysInTheWindowRunTheirCommands) {
  QMainWindow window;
  vx::CommandRegistry registry;
  registry.CreateActions(&window);
  registry.BuildMenuBar(window.menuBar());
  vx::CommandTarget frame;
  std::vector<int> ran;
  // Each handler logs its own id, so the order in `ran` is the order in which keys reached their
  // commands.
  for (int id : {32786, 57632, 57634, 32845}) {
    frame.OnCommand(id, [&ran, id] { ran.push_back(id); });
  }
  registry.SetFrame(&frame);
  window.show();
  window.activateWindow();
  // Keys are sent only once the window is active, since window-bound shortcuts are matched in the
  // active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // Per Rows(), F5 is 32786's only key, Shift+Delete is 57632's third, Ctrl+Insert is 57634's
  // second and Ctrl+Shift+M is 32845's only key. Keys that are not a command's first work too.
  QTest::keyClick(&window, Qt::Key_F5);
  QTest::keyClick(&window, Qt::Key_Delete, Qt::ShiftModifier);
  QTest::keyClick(&window, Qt::Key_Insert, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ran, (std::vector<int>{32786, 57632, 57634, 32845}));
}

// A key follows its command's enabling as it stands when the key is pressed,
// as the menu item does when its menu opens: the state set by the last
// update (here none ran since the rule changed) decides neither.
TEST(CommandShortcuts, AKeyAsksTheEnablingRuleWhenPressed) {
  QMainWindow window;
  // A focusable central widget receives the keys, so each shortcut is resolved from inside the
  // window as it would be when typing.
  auto* focus = new QWidget(&window);
  focus->setFocusPolicy(Qt::StrongFocus);
  window.setCentralWidget(focus);
  vx::CommandRegistry registry;
  registry.CreateActions(&window);
  registry.BuildMenuBar(window.menuBar());
  vx::CommandTarget frame;
  bool canPaste = false;
  int rules = 0;
  frame.OnUpdate(57637, [&](vx::CommandUpdate& u) {
    ++rules;
    u.Enable(canPaste);
  });
  int pastes = 0;
  frame.OnCommand(57637, [&pastes] { ++pastes; });
  registry.SetFrame(&frame);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  focus->setFocus();

  // After this update the action shows disabled. The rule is then changed without another update.
  registry.UpdateAll();
  ASSERT_FALSE(registry.Action(57637)->isEnabled());
  canPaste = true;  // the clipboard got files; no update has run since
  // Recorded so the check below can bound how many times one key press asks the rule.
  const int before = rules;
  // Ctrl+V and Shift+Insert are 57637's first and second keys. Both run the command because the
  // rule is asked at the press, not taken from the action's stale disabled state.
  QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pastes, 1) << "Ctrl+V did nothing while the rule allows it";
  QTest::keyClick(focus, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(pastes, 2);
  EXPECT_LE(rules - before, 6) << "the rule is asked a few times per key, not once per widget on the way";

  canPaste = false;  // the files are gone again; the action still shows enabled
  // Still enabled from the presses above, since no update has run since.
  ASSERT_TRUE(registry.Action(57637)->isEnabled());
  QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pastes, 2);
  // This press asked the rule, which refused, so the command did not run and the action now shows
  // disabled.
  EXPECT_FALSE(registry.Action(57637)->isEnabled());

  // Keys bound to nothing ask no rule.
  const int quiet = rules;
  // The rule count must not change for this key.
  QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(rules, quiet);
}

}  // namespace
