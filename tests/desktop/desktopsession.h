// A private X desktop for one test: an Xvfb server with the openbox window
// manager, the program started in it as a user starts it, and the mouse and
// keys of a person sent through the X server with xdotool.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace vx::test {

class DesktopSession {
 public:
  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Empty when Xvfb, openbox, xdotool and xwininfo are all there; otherwise
  // which one is missing (the test is skipped then).
  static QString MissingTool();

  // Starts the X server and the window manager; false when they do not come up.
  bool Start();
  // Starts `program` on this desktop with `environment` (DISPLAY and the
  // platform plugin are set here).
  bool StartProgram(const QString& program, const QStringList& arguments, QProcessEnvironment environment);
  QProcess& Program() { return *program_; }
  // The X display of this desktop (":93"), for other programs started in it.
  const QString& Display() const { return display_; }

  // The first visible window whose title matches, waiting up to `timeoutMs`;
  // 0 when none appears.
  unsigned long WaitForWindow(const QRegularExpression& title, int timeoutMs = 20000);
  // Whether a visible window with a matching title is there now.
  bool HasWindow(const QRegularExpression& title);
  // Waits until no visible window matches; false when one is still there.
  bool WaitForWindowGone(const QRegularExpression& title, int timeoutMs = 20000);
  QString TitleOf(unsigned long window);
  // The window's inside (without the frame the window manager adds), in
  // screen coordinates.
  QRect RectOf(unsigned long window);

  // A click of the left button at a screen point.
  void Click(const QPoint& point);
  // Keys as xdotool names them ("Return", "ctrl+v", "Delete") to the window
  // that has the focus.
  void Key(const QString& keys);
  // Types `text` into the window that has the focus, a key at a time.
  void Type(const QString& text);
  // Saves the window's picture as an X window dump (xwd) in `path`.
  void Shot(unsigned long window, const QString& path);

 private:
  QString Run(const QString& tool, const QStringList& arguments);

  QString display_;
  std::unique_ptr<QProcess> server_, manager_, program_;
};

// A person's pause before they answer a question they have just seen.
void PersonPause(int ms = 2000);

}  // namespace vx::test
