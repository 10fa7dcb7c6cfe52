// The command table of the main window and the routing of commands and their
// enabling through a chain of command targets.
//
// Each command id has one QAction (created by CommandRegistry) carrying its
// menu text, shortcuts, status tip and tooltip. Triggering an action routes
// the command: frame, then the active view, the document, the application;
// the first target with a handler for the id runs it. Enabling works the same
// way and runs before a menu opens, when a command's key is pressed (before
// the key is matched, so that a key and its menu item always follow the same
// rule as it stands at that moment) and, with FollowChanges, whenever something
// a rule reads may have changed (no timer: an idle window does not wake up).
// A command whose route
// has no enabling handler keeps its state (it stays enabled: the program has no
// automatic disabling). While AppState::closing is set, enabling handlers
// registered with WhileClosing::Keep are not called and the state stays as it is.
#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <span>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;
class QWidget;

namespace vx {

// The popups of the main menu, in menu-bar order.
enum class MenuPopup { None = -1, File = 0, Edit = 1, View = 2, Transfer = 3, Help = 4 };
inline constexpr int kMenuPopupCount = 5;

// One row of the command table.
struct CommandInfo {
  int id = 0;
  MenuPopup menu = MenuPopup::None;
  const char* menuText = nullptr;  // as in the menu resource, "text\tkeys"; null: not in the menu
  std::array<const char*, 5> keys{};  // portable QKeySequence texts ("F12"), the first shown, null-ended
  bool toolbar = false;
  bool checkable = false;
  bool separatorBefore = false;  // a menu separator precedes the item
};

// Every command: the menu items in menu order, then the sort commands
// 36000..36004 and the play control bar commands 1000, 1001, 1002, 1006.
std::span<const CommandInfo> CommandTable();
// The row of `id`, or null.
const CommandInfo* FindCommand(int id);
// The toolbar's buttons, left to right.
inline constexpr std::array<int, 6> kToolbarCommands = {32845, 32789, 32790, 32791, 32816, 32803};

// Texts of the main menu's popups ("ﾌｧｲﾙ(&F)" ...), indexed by MenuPopup, in
// the interface's language (translation context kMenuContext, disambiguation
// MenuPopupComment: "popup 0" ...); MenuPopupSourceTitle is the table's own text.
QString MenuPopupTitle(MenuPopup popup);
QByteArray MenuPopupComment(MenuPopup popup);
QString MenuPopupSourceTitle(MenuPopup popup);
// The menu text without its "\t<keys>" part (mnemonics kept); empty when none.
// Translated in context kMenuContext with the command id as disambiguation;
// MenuSourceTextOf is the table's own text.
QString MenuTextOf(const CommandInfo& info);
QString MenuSourceTextOf(const CommandInfo& info);
// The keys of a command as key sequences, in table order.
QList<QKeySequence> ShortcutsOf(const CommandInfo& info);
// The prompt of command `id` (the string of the same id): the part before "\n"
// is the status tip, the part after it the tooltip (empty when there is none).
QString StatusTipOf(int id);
QString ToolTipOf(int id);

// The enabling query of one command: handlers set the state they want; what
// they leave alone keeps its current value.
class CommandUpdate {
 public:
  CommandUpdate(int id, bool enabled, bool checked, bool closing = false)
      : id_(id), enabled_(enabled), checked_(checked), closing_(closing) {}
  int id() const { return id_; }
  bool closing() const { return closing_; }
  void Enable(bool on = true) { enabled_ = on; }
  void SetCheck(bool on = true) { checked_ = on; }
  void SetText(const QString& text) { text_ = text; hasText_ = true; }
  // The status tip and tooltip the command shows now (a disabled command may
  // say why it is); null: those of the table, as made.
  void SetTips(const QString& statusTip, const QString& toolTip) {
    statusTip_ = statusTip;
    toolTip_ = toolTip;
    hasTips_ = true;
  }
  bool enabled() const { return enabled_; }
  bool checked() const { return checked_; }
  bool hasText() const { return hasText_; }
  const QString& text() const { return text_; }
  bool hasTips() const { return hasTips_; }
  const QString& statusTip() const { return statusTip_; }
  const QString& toolTip() const { return toolTip_; }

 private:
  int id_;
  bool enabled_;
  bool checked_;
  bool closing_;
  bool hasText_ = false;
  QString text_;
  bool hasTips_ = false;
  QString statusTip_;
  QString toolTip_;
};

// Whether an enabling handler runs while the main window is closing.
enum class WhileClosing { Keep, Run };

// Something on the command route: the frame, a view, the document, the
// application. Handlers are registered by id or id range; a derived class may
// also override HandleCommand/HandleUpdate (return false to let the command
// continue along the route). User-interface thread only.
class CommandTarget {
 public:
  using Handler = std::function<void(int id)>;
  using UpdateHandler = std::function<void(CommandUpdate& update)>;

  CommandTarget() = default;
  virtual ~CommandTarget() = default;
  CommandTarget(const CommandTarget&) = delete;
  CommandTarget& operator=(const CommandTarget&) = delete;

  void OnCommand(int id, std::function<void()> handler);
  void OnCommandRange(int first, int last, Handler handler);
  void OnUpdate(int id, UpdateHandler handler, WhileClosing mode = WhileClosing::Keep);
  void OnUpdateRange(int first, int last, UpdateHandler handler,
                     WhileClosing mode = WhileClosing::Keep);

  // Runs this target's handler of `id`; false when it has none.
  virtual bool HandleCommand(int id);
  // Runs this target's enabling handler of update.id(); false when it has none.
  // A Keep handler is not called while update.closing(), but counts as found.
  virtual bool HandleUpdate(CommandUpdate& update);

 private:
  struct Range {
    int first, last;
    Handler handler;
  };
  struct UpdateRange {
    int first, last;
    UpdateHandler handler;
    WhileClosing mode;
  };
  std::vector<Range> commands_;
  std::vector<UpdateRange> updates_;
};

// Owns the QActions of the command table and routes their commands and
// enabling. One per main window.
class CommandRegistry : public QObject {
  Q_OBJECT
 public:
  explicit CommandRegistry(QObject* parent = nullptr);
  ~CommandRegistry() override;

  // --- the route ---
  void SetFrame(CommandTarget* frame);
  void SetActiveViewProvider(std::function<CommandTarget*()> provider);
  void SetDocument(CommandTarget* document);
  void SetApplication(CommandTarget* application);
  // The targets in routing order, nulls left out.
  std::vector<CommandTarget*> Route() const;

  // Runs command `id` on the first target of the route that handles it, then
  // refreshes the command's state. False when no target handled it.
  bool Execute(int id);
  // Runs the enabling of `id` along the route and applies the result to its
  // action. Returns whether some target had an enabling handler.
  bool Update(int id);
  // Update() for every command that has an action.
  void UpdateAll();
  // Whether the application state says the main window is closing.
  static bool IsClosing();
  // Where IsClosing reads the program's closing flag (set by the application
  // state while it lives; without a source nothing is closing).
  static void SetClosingSource(std::function<bool()> source);

  // --- actions ---
  // Creates one QAction per table row (parent: this registry), with text,
  // shortcuts, tips, checkability and, for toolbar commands, the toolbar
  // image. When `window` is given the actions are added to it so that their
  // shortcuts work wherever the focus is inside that window, and a key
  // pressed there first runs the enabling of the commands it is bound to.
  void CreateActions(QWidget* window = nullptr);
  // The action of `id`, or null (CreateActions not run, or unknown id).
  QAction* Action(int id) const;
  // Fills `menuBar` with the five popups and their items (separators as in the
  // table); each popup runs the enabling of its items before it opens.
  void BuildMenuBar(QMenuBar* menuBar);
  // The popup made by BuildMenuBar, or null.
  QMenu* Popup(MenuPopup popup) const;
  // Adds the toolbar commands to `toolBar`, in kToolbarCommands order.
  void BuildToolBar(QToolBar* toolBar);
  // Runs the enabling of `menu`'s actions each time before it opens (for
  // context menus built by the views from these actions).
  void WatchMenu(QMenu* menu);
  // Runs UpdateAll every `intervalMs` while the event loop idles; 0 stops it.
  void StartIdleUpdates(int intervalMs = 250);
  // Keeps every command's state current without a timer: one UpdateAll runs
  // on the next pass of the event loop after the clipboard changed, the focus
  // moved, a command ran, the user pressed a key or a mouse button or turned
  // the wheel in one of the program's windows, a window was shown, hidden,
  // activated or deactivated, or a second start's restore request was
  // delivered; the program's own reports (device checks, jobs, playback) come
  // through NoticeChange. Needs the window given to CreateActions. false
  // stops following.
  void FollowChanges(bool on = true);
  // Asks for one UpdateAll on the next pass of the event loop; requests made
  // before it runs are served by that one run. Any thread.
  void RequestUpdateAll();
  // A change the program reports by a signal (a job's status, the window
  // becoming ready, the recorder going idle, a device check): RequestUpdateAll while
  // following changes, nothing otherwise. User-interface thread.
  void NoticeChange();
  // Whether an UpdateAll asked for is still to run.
  bool UpdatePending() const { return updatePending_.load(); }

 signals:
  // Emitted after a command ran (handled is false when no target took it).
  void commandExecuted(int id, bool handled);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateMenu(QMenu* menu);
  // Runs the enabling of every command bound to the key of `event`.
  void UpdateCommandsOfKey(const QKeyEvent& event);
  // Whether `event` delivered to `watched` may change what a rule answers.
  bool MayChangeStates(QObject* watched, const QEvent& event) const;

  CommandTarget* frame_ = nullptr;
  std::function<CommandTarget*()> activeView_;
  CommandTarget* document_ = nullptr;
  CommandTarget* application_ = nullptr;
  std::map<int, QAction*> actions_;
  std::array<QMenu*, kMenuPopupCount> popups_{};
  QTimer* idleTimer_ = nullptr;
  bool following_ = false;
  std::atomic<bool> updatePending_{false};
  QPointer<QWidget> window_;  // whose keys refresh the enabling of their commands
};

}  // namespace vx
