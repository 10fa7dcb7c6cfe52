// The fast forward and rewind keys of the main window (F10, F9, the
// keyboard's media keys) held down: they act as the play bar's FF and REW
// buttons held with the mouse. The press starts the scan (its first step at
// once), the scan goes on with growing steps while the key is down, and the
// release ends it; playing goes on from the new place when it played before.
// A short tap therefore moves a short step and stops.
//
// The keyboard repeats a key that is held; those repeats are no new presses
// and change nothing. A key whose release cannot come any more (the window
// lost the keyboard while it was down) ends its scan then. The keys are the
// shortcuts of the fast forward and rewind commands; keys that reach the
// window without a release (the menu items) run the commands, one step each.
//
// Installed by the main window in its application-wide event filter.
// User-interface thread only.
#pragma once

#include <functional>

class CDictationDialogBar;
class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace vx {
class CommandRegistry;
}

namespace vx::app {

class TransportKeys {
 public:
  // `bar` gives the play control bar (null while there is none).
  TransportKeys(vx::CommandRegistry& commands, std::function<CDictationDialogBar*()> bar);

  // Takes the events of a held scan key meant for `window`; true when the
  // event was one of them and goes no further.
  bool Filter(QWidget* window, QObject* watched, QEvent* event);
  // Ends the scan of a key held down, as its release would.
  void ReleaseHeld();
  // The key whose hold runs now (Qt::Key), 0 for none.
  int heldKey() const { return heldKey_; }

 private:
  // The bar's button (REW or FF) whose command has `key` as a shortcut; 0 for none.
  int ButtonOfKey(const QKeyEvent& key) const;
  void Press(int button, int key);

  vx::CommandRegistry& commands_;
  std::function<CDictationDialogBar*()> bar_;
  int heldKey_ = 0;
  int heldButton_ = 0;
};

}  // namespace vx::app
