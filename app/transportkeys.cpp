#include "transportkeys.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

#include "commandids.h"
#include "commands.h"
#include "dictationdialogbar.h"
#include "playbackids.h"

namespace vx::app {

TransportKeys::TransportKeys(vx::CommandRegistry& commands, std::function<CDictationDialogBar*()> bar)
    : commands_(commands), bar_(std::move(bar)) {}

int TransportKeys::ButtonOfKey(const QKeyEvent& key) const {
  if (key.key() == 0 || key.key() == Qt::Key_unknown) return 0;
  const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
  const struct {
    int command;
    int button;
  } scans[] = {{vx::cmd::ID_FAST_FORWARD, vx::play::IDC_FF}, {vx::cmd::ID_REWIND, vx::play::IDC_REW}};
  for (const auto& scan : scans) {
    const QAction* action = commands_.Action(scan.command);
    if (action != nullptr && action->shortcuts().contains(pressed)) return scan.button;
  }
  return 0;
}

bool TransportKeys::Filter(QWidget* window, QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::WindowDeactivate) {
    // The release would go to another window now.
    if (watched == window) ReleaseHeld();
    return false;
  }
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) {
    return false;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  if (type == QEvent::KeyRelease) {
    // Whichever widget has the focus now: the release of the held key ends
    // its hold (a repeat's release does not).
    if (heldKey_ == 0 || key->key() != heldKey_) return false;
    if (!key->isAutoRepeat()) ReleaseHeld();
    return true;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != window) return false;
  const bool held = heldKey_ != 0 && key->key() == heldKey_;
  const int button = held ? heldButton_ : ButtonOfKey(*key);
  if (button == 0) return false;
  // The shortcut override is taken so that the command's shortcut does not
  // run as well; the key press that follows it is taken too.
  if (type == QEvent::ShortcutOverride) {
    event->accept();
    if (!held && !key->isAutoRepeat()) Press(button, key->key());
  }
  return true;
}

void TransportKeys::Press(int button, int key) {
  CDictationDialogBar* bar = bar_ ? bar_() : nullptr;
  if (bar == nullptr) return;
  // A hold already running (the mouse on a button, a pedal) keeps it.
  const bool wasHeld = bar->holdActive;
  bar->ScanButtonPressed(button);
  if (!wasHeld && bar->holdActive) {
    heldKey_ = key;
    heldButton_ = button;
  }
}

void TransportKeys::ReleaseHeld() {
  if (heldKey_ == 0) return;
  const int button = heldButton_;
  heldKey_ = 0;
  heldButton_ = 0;
  CDictationDialogBar* bar = bar_ ? bar_() : nullptr;
  if (bar != nullptr && bar->holdActive) bar->ScanButtonReleased(button);
}

}  // namespace vx::app
