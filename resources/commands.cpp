// The command table, the command targets and the registry of actions.
#include "commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include "commandids.h"
#include "resources.h"
#include "stringtable.h"
#include "windowmessages.h"

namespace vx {
namespace {

using enum MenuPopup;

// clang-format off
constexpr CommandInfo kCommands[] = {
    // id      menu      menu text                                          keys                                     toolbar check  separator before
    // The transport keys: F9-F12 and the keyboard's media keys. Ctrl+Alt+F9
    // to F12 switch virtual terminals on Linux desktops before the program
    // sees them; they stay bound for desktops that pass them on, but are not
    // shown.
    {32799, File,     "再生(&P)\tF12",                                  {"F12", "Ctrl+Alt+F12"},                 false, false, false},
    {32800, File,     "停止(&S)\tF11",                                  {"F11", "Media Stop", "Media Pause", "Ctrl+Alt+F11"}, false, false, false},
    {32801, File,     "早送り(&F)\tF10",                                {"F10", "Media Fast Forward", "Ctrl+Alt+F10"}, false, false, false},
    {32802, File,     "早戻し(&R)\tF9",                                 {"F9", "Media Rewind", "Ctrl+Alt+F9"},   false, false, false},
    {32803, File,     "頭出し再生(&I)\tCtrl+I",                         {"Ctrl+I"},                              true,  false, false},
    // The keyboard's play/pause key: plays while stopped, pauses while playing.
    {62010, None,     nullptr,                                          {"Media Play", "Toggle Media Play/Pause"}, false, false, false},
    // The playing speed: keys no desktop takes (Ctrl+Alt+arrows switch
    // workspaces). The arrows work on every layout; Ctrl+Shift+comma and
    // period where the layout passes them on as such.
    {62001, File,     "再生速度を下げる(&L)\tCtrl+Shift+Left",           {"Ctrl+Shift+Left", "Ctrl+Shift+,"},     false, false, true},
    {62002, File,     "再生速度を上げる(&H)\tCtrl+Shift+Right",          {"Ctrl+Shift+Right", "Ctrl+Shift+."},    false, false, false},
    {62003, File,     "標準の再生速度(&N)\tCtrl+Shift+N",                {"Ctrl+Shift+N"},                        false, false, false},
    {32816, File,     "PCにﾀﾞｲﾚｸﾄ録音(&R)\tCtrl+R",                    {"Ctrl+R"},                              true,  false, true},
    {57665, File,     "Voxtideを終了する(&X)",                          {},                                      false, false, true},
    {57634, Edit,     "ﾌｧｲﾙのｺﾋﾟｰ(&C)\tCtrl+C",                        {"Ctrl+C", "Ctrl+Ins"},                  false, false, false},
    {57637, Edit,     "ﾌｧｲﾙの貼り付け(&V)\tCtrl+V",                     {"Ctrl+V", "Shift+Ins"},                 false, false, false},
    {32932, Edit,     "ﾌｧｲﾙの名前を変更(&F)\tCtrl+F",                   {"Ctrl+F"},                              false, false, true},
    {57642, Edit,     "全てのﾌｧｲﾙ選択(&A)\tCtrl+A",                     {"Ctrl+A"},                              false, false, false},
    {57632, Edit,     "ﾌｧｲﾙの削除(&D)\tCtrl+D",                         {"Ctrl+D", "Del", "Shift+Del"},          false, false, false},
    {32779, Edit,     "ﾌｫﾙﾀﾞｰへ移動...(&M)\tCtrl+M",                    {"Ctrl+M"},                              false, false, false},
    {32921, Edit,     "新規ﾌｫﾙﾀﾞｰの作成(&N)\tCtrl+N",                   {"Ctrl+N"},                              false, false, true},
    {32774, Edit,     "ﾌｫﾙﾀﾞｰの名前を変更(&R)",                         {},                                      false, false, false},
    {32922, Edit,     "ﾌｫﾙﾀﾞｰの削除(&E)",                               {},                                      false, false, false},
    {59392, View,     "ﾂｰﾙ ﾊﾞｰ(&T)",                                    {},                                      false, true,  false},
    {59393, View,     "ｽﾃｰﾀｽ ﾊﾞｰ(&S)",                                  {},                                      false, true,  false},
    {32781, View,     "再生ｺﾝﾄﾛｰﾗ(&P)",                                 {},                                      false, true,  false},
    // The sort submenu goes between the two separators before "refresh"
    // (position 4 of the view menu).
    {32786, View,     "最新の情報に更新(&R)\tF5",                       {"F5"},                                  false, false, true},
    {32789, Transfer, "&A ﾌｫﾙﾀﾞｰ を転送\tCtrl+Shift+A",                 {"Ctrl+Shift+A"},                        true,  false, false},
    {32790, Transfer, "&B ﾌｫﾙﾀﾞｰ を転送\tCtrl+Shift+B",                 {"Ctrl+Shift+B"},                        true,  false, false},
    {32791, Transfer, "ｽｹｼﾞｭｰﾙ ﾌｫﾙﾀﾞｰ を転送(&S)\tCtrl+Shift+S",       {"Ctrl+Shift+S"},                        true,  false, false},
    {32845, Transfer, "全てのﾌｫﾙﾀﾞｰを転送(&M)\tCtrl+Shift+M",          {"Ctrl+Shift+M"},                        true,  false, false},
    {32798, Transfer, "日付/時刻の送信...(&T)",                          {},                                      false, false, true},
    {32808, Transfer, "転送のｵﾌﾟｼｮﾝ...(&O)",                            {},                                      false, false, true},
    {57667, Help,     "ﾍﾙﾌﾟを開く(&C)\tF1",                             {"F1"},                                  false, false, false},
    {57664, Help,     "ﾊﾞｰｼﾞｮﾝ情報(&A)",                                {},                                      false, false, true},
    // sort commands: their texts are the column titles, set by the sort submenu
    {36000, None, nullptr, {}, false, true, false},
    {36001, None, nullptr, {}, false, true, false},
    {36002, None, nullptr, {}, false, true, false},
    {36003, None, nullptr, {}, false, true, false},
    {36004, None, nullptr, {}, false, true, false},
    // play control bar buttons
    {1000, None, nullptr, {}, false, false, false},
    {1001, None, nullptr, {}, false, false, false},
    {1002, None, nullptr, {}, false, false, false},
    {1006, None, nullptr, {}, false, false, false},
};
// clang-format on

// The view menu has two separators around the sort submenu; the table marks
// the second one on "refresh", the first is added after "play controller".
constexpr int kSecondSeparatorAfter = cmd::ID_VIEW_PLAY_BAR;

constexpr const char* kPopupTitles[kMenuPopupCount] = {
    "ﾌｧｲﾙ(&F)", "編集(&E)", "表示(&V)", "転送(&R)", "ﾍﾙﾌﾟ(&H)",
};

const char kIdProperty[] = "vxCommandId";

}  // namespace

std::span<const CommandInfo> CommandTable() { return kCommands; }

const CommandInfo* FindCommand(int id) {
  for (const CommandInfo& info : kCommands) {
    if (info.id == id) {
      return &info;
    }
  }
  return nullptr;
}

QByteArray MenuPopupComment(MenuPopup popup) {
  return QByteArrayLiteral("popup ") + QByteArray::number(static_cast<int>(popup));
}

QString MenuPopupSourceTitle(MenuPopup popup) {
  const int index = static_cast<int>(popup);
  if (index < 0 || index >= kMenuPopupCount) {
    return {};
  }
  return QString::fromUtf8(kPopupTitles[index]);
}

QString MenuPopupTitle(MenuPopup popup) {
  const int index = static_cast<int>(popup);
  if (index < 0 || index >= kMenuPopupCount) {
    return {};
  }
  return TranslateText(kMenuContext, kPopupTitles[index], MenuPopupComment(popup).constData());
}

QString MenuSourceTextOf(const CommandInfo& info) {
  if (info.menuText == nullptr) {
    return {};
  }
  return QString::fromUtf8(info.menuText).section(QLatin1Char('\t'), 0, 0);
}

QString MenuTextOf(const CommandInfo& info) {
  if (info.menuText == nullptr) {
    return {};
  }
  const QByteArray source = MenuSourceTextOf(info).toUtf8();
  return TranslateText(kMenuContext, source.constData(), QByteArray::number(info.id).constData());
}

QList<QKeySequence> ShortcutsOf(const CommandInfo& info) {
  QList<QKeySequence> keys;
  for (const char* key : info.keys) {
    if (key == nullptr) {
      break;
    }
    keys << QKeySequence::fromString(QString::fromLatin1(key), QKeySequence::PortableText);
  }
  return keys;
}

QString StatusTipOf(int id) { return LoadString(id).section(QLatin1Char('\n'), 0, 0); }

QString ToolTipOf(int id) {
  const QString prompt = LoadString(id);
  const qsizetype newline = prompt.indexOf(QLatin1Char('\n'));
  return newline < 0 ? QString() : prompt.mid(newline + 1);
}

// --- CommandTarget ---

void CommandTarget::OnCommand(int id, std::function<void()> handler) {
  commands_.push_back({id, id, [handler = std::move(handler)](int) { handler(); }});
}

void CommandTarget::OnCommandRange(int first, int last, Handler handler) {
  commands_.push_back({first, last, std::move(handler)});
}

void CommandTarget::OnUpdate(int id, UpdateHandler handler, WhileClosing mode) {
  updates_.push_back({id, id, std::move(handler), mode});
}

void CommandTarget::OnUpdateRange(int first, int last, UpdateHandler handler, WhileClosing mode) {
  updates_.push_back({first, last, std::move(handler), mode});
}

bool CommandTarget::HandleCommand(int id) {
  // The latest registration for an id wins.
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    if (id >= it->first && id <= it->last) {
      const Handler handler = it->handler;  // the handler may register others
      handler(id);
      return true;
    }
  }
  return false;
}

bool CommandTarget::HandleUpdate(CommandUpdate& update) {
  for (auto it = updates_.rbegin(); it != updates_.rend(); ++it) {
    if (update.id() >= it->first && update.id() <= it->last) {
      if (update.closing() && it->mode == WhileClosing::Keep) {
        return true;  // found, but the state stays as it is while closing
      }
      const UpdateHandler handler = it->handler;
      handler(update);
      return true;
    }
  }
  return false;
}

// --- CommandRegistry ---

CommandRegistry::CommandRegistry(QObject* parent) : QObject(parent) {}

CommandRegistry::~CommandRegistry() {
  if (window_ != nullptr && qApp != nullptr) qApp->removeEventFilter(this);
}

void CommandRegistry::SetFrame(CommandTarget* frame) { frame_ = frame; }

void CommandRegistry::SetActiveViewProvider(std::function<CommandTarget*()> provider) {
  activeView_ = std::move(provider);
}

void CommandRegistry::SetDocument(CommandTarget* document) { document_ = document; }

void CommandRegistry::SetApplication(CommandTarget* application) { application_ = application; }

std::vector<CommandTarget*> CommandRegistry::Route() const {
  std::vector<CommandTarget*> route;
  const auto add = [&route](CommandTarget* target) {
    if (target != nullptr && std::find(route.begin(), route.end(), target) == route.end()) {
      route.push_back(target);
    }
  };
  add(frame_);
  if (activeView_) {
    add(activeView_());
  }
  add(document_);
  add(application_);
  return route;
}

namespace {
std::function<bool()>& ClosingSource() {
  static std::function<bool()> source;
  return source;
}
}  // namespace

void CommandRegistry::SetClosingSource(std::function<bool()> source) { ClosingSource() = std::move(source); }

bool CommandRegistry::IsClosing() {
  const std::function<bool()>& source = ClosingSource();
  return source && source();
}

bool CommandRegistry::Update(int id) {
  QAction* action = Action(id);
  CommandUpdate update(id, action == nullptr || action->isEnabled(), action != nullptr && action->isChecked(),
                       IsClosing());
  bool found = false;
  for (CommandTarget* target : Route()) {
    if (target->HandleUpdate(update)) {
      found = true;
      break;
    }
  }
  if (found && action != nullptr) {
    action->setEnabled(update.enabled());
    if (action->isCheckable()) {
      action->setChecked(update.checked());
    }
    if (update.hasText()) {
      action->setText(update.text());
    }
    if (update.hasTips()) {
      action->setStatusTip(update.statusTip().isNull() ? StatusTipOf(id) : update.statusTip());
      // An empty tooltip gives the action's text, as one never set does.
      action->setToolTip(update.toolTip().isNull() ? ToolTipOf(id) : update.toolTip());
    }
  }
  return found;
}

void CommandRegistry::UpdateAll() {
  for (const auto& [id, action] : actions_) {
    Update(id);
  }
}

bool CommandRegistry::Execute(int id) {
  // A command whose enabling says "disabled" does not run, also when it comes
  // from a shortcut or a caller before the idle update caught up.
  const std::vector<CommandTarget*> route = Route();
  CommandUpdate probe(id, true, false, IsClosing());
  for (CommandTarget* target : route) {
    if (target->HandleUpdate(probe)) {
      break;
    }
  }
  bool handled = false;
  if (probe.enabled()) {
    for (CommandTarget* target : route) {
      if (target->HandleCommand(id)) {
        handled = true;
        break;
      }
    }
  }
  if (actions_.count(id) != 0) {
    Update(id);
  }
  emit commandExecuted(id, handled);
  return handled;
}

void CommandRegistry::CreateActions(QWidget* window) {
  for (const CommandInfo& info : kCommands) {
    if (actions_.count(info.id) != 0) {
      continue;
    }
    auto* action = new QAction(this);
    action->setProperty(kIdProperty, info.id);
    action->setText(MenuTextOf(info));
    action->setShortcuts(ShortcutsOf(info));
    action->setStatusTip(StatusTipOf(info.id));
    const QString tip = ToolTipOf(info.id);
    if (!tip.isEmpty()) {
      action->setToolTip(tip);
    }
    action->setCheckable(info.checkable);
    if (info.id == cmd::ID_VIEW_TOOLBAR || info.id == cmd::ID_VIEW_STATUS_BAR ||
        info.id == cmd::ID_VIEW_PLAY_BAR) {
      action->setChecked(true);  // the bars start shown
    }
    if (info.toolbar) {
      action->setIcon(ToolbarIcon(info.id));
    }
    const int id = info.id;
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    actions_[info.id] = action;
    if (window != nullptr && !info.keys.empty() && info.keys[0] != nullptr) {
      window->addAction(action);
    }
  }
  if (window != nullptr && window_ == nullptr) {
    window_ = window;
    // The key reaches Qt's shortcut matching only after the focus widget was
    // offered it as a shortcut override; that offer passes through here.
    qApp->installEventFilter(this);
  }
}

bool CommandRegistry::eventFilter(QObject* watched, QEvent* event) {
  if (following_ && !updatePending_.load(std::memory_order_relaxed) && MayChangeStates(watched, *event)) {
    RequestUpdateAll();
  }
  // A disabled action's key is not matched at all, so its state must be the
  // rule's present answer when the key comes, not the one of the last idle
  // update: the clipboard, the selection or the focus may have changed since.
  // The override is offered to the focus widget and then to its parents;
  // the enabling runs once, for the focus widget.
  if (event->type() == QEvent::ShortcutOverride && window_ != nullptr && watched == QGuiApplication::focusObject()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && widget->window() == window_) {
      UpdateCommandsOfKey(*static_cast<QKeyEvent*>(event));
    }
  }
  return QObject::eventFilter(watched, event);
}

void CommandRegistry::UpdateCommandsOfKey(const QKeyEvent& event) {
  if (event.key() == 0 || event.key() == Qt::Key_unknown) return;
  // The keypad's keys match the same shortcuts as the main keyboard's.
  const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
  for (const auto& [id, action] : actions_) {
    if (action->shortcuts().contains(pressed)) {
      Update(id);
    }
  }
}

QAction* CommandRegistry::Action(int id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void CommandRegistry::BuildMenuBar(QMenuBar* menuBar) {
  if (actions_.empty()) {
    CreateActions();
  }
  for (int i = 0; i < kMenuPopupCount; ++i) {
    QMenu* menu = menuBar->addMenu(MenuPopupTitle(static_cast<MenuPopup>(i)));
    menu->setSeparatorsCollapsible(false);
    popups_[static_cast<size_t>(i)] = menu;
    WatchMenu(menu);
  }
  for (const CommandInfo& info : kCommands) {
    if (info.menu == None) {
      continue;
    }
    QMenu* menu = popups_[static_cast<size_t>(info.menu)];
    if (info.separatorBefore) {
      menu->addSeparator();
    }
    menu->addAction(Action(info.id));
    if (info.id == kSecondSeparatorAfter) {
      menu->addSeparator();
    }
  }
}

QMenu* CommandRegistry::Popup(MenuPopup popup) const {
  const int index = static_cast<int>(popup);
  return index < 0 || index >= kMenuPopupCount ? nullptr : popups_[static_cast<size_t>(index)];
}

void CommandRegistry::BuildToolBar(QToolBar* toolBar) {
  if (actions_.empty()) {
    CreateActions();
  }
  toolBar->setIconSize(QSize(res::kToolbarButtonSize, res::kToolbarButtonSize));
  for (int id : kToolbarCommands) {
    toolBar->addAction(Action(id));
  }
}

void CommandRegistry::WatchMenu(QMenu* menu) {
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
}

void CommandRegistry::UpdateMenu(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    const QVariant id = action->property(kIdProperty);
    if (id.isValid()) {
      Update(id.toInt());
    }
  }
}

bool CommandRegistry::MayChangeStates(QObject* watched, const QEvent& event) const {
  const QEvent::Type type = event.type();
  // The restore request of a second start brings the window back. (Device
  // checks, jobs, playback, the recording's level and clock ticks and the
  // views' own changes are signals and no messages: see NoticeChange.)
  if (vx::MessageOf(type) == WM_USER_RESTORE_WINDOW) {
    return true;
  }
  switch (type) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Show:
    case QEvent::Hide:
      // Input and windows coming and going: only the program's widgets count
      // (the event reaches each widget up the parent chain; the window's own
      // widgets and its dialogs are all widgets).
      return watched->isWidgetType();
    default:
      return false;
  }
}

void CommandRegistry::NoticeChange() {
  if (following_) RequestUpdateAll();
}

void CommandRegistry::RequestUpdateAll() {
  if (updatePending_.exchange(true)) return;
  QMetaObject::invokeMethod(this, [this] {
    updatePending_.store(false);
    UpdateAll();
  }, Qt::QueuedConnection);
}

void CommandRegistry::FollowChanges(bool on) {
  if (on == following_) return;
  following_ = on;
  if (on) {
    // A paste becomes possible or impossible when another program takes the
    // clipboard; the platform reports that, so nothing needs to ask for it.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CommandRegistry::RequestUpdateAll);
    connect(qApp, &QApplication::focusChanged, this, &CommandRegistry::RequestUpdateAll);
    connect(this, &CommandRegistry::commandExecuted, this, &CommandRegistry::RequestUpdateAll);
    if (window_ == nullptr) qWarning("CommandRegistry::FollowChanges: no window, input is not followed");
    RequestUpdateAll();
  } else {
    disconnect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CommandRegistry::RequestUpdateAll);
    disconnect(qApp, &QApplication::focusChanged, this, &CommandRegistry::RequestUpdateAll);
    disconnect(this, &CommandRegistry::commandExecuted, this, &CommandRegistry::RequestUpdateAll);
  }
}

void CommandRegistry::StartIdleUpdates(int intervalMs) {
  if (intervalMs <= 0) {
    if (idleTimer_ != nullptr) {
      idleTimer_->stop();
    }
    return;
  }
  if (idleTimer_ == nullptr) {
    idleTimer_ = new QTimer(this);
    connect(idleTimer_, &QTimer::timeout, this, &CommandRegistry::UpdateAll);
  }
  idleTimer_->start(intervalMs);
}

}  // namespace vx
