// The program's help window: shows the HTML help file, either from its start
// (the topic view) or at the anchor of a numeric context id ("ctx<id>"); and
// where each help request goes.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QTextBrowser;

class CHelpWindow : public QWidget {
  Q_OBJECT
 public:
  // The two requests of the help commands.
  static constexpr int HH_DISPLAY_TOPIC = 0x0000;
  static constexpr int HH_HELP_CONTEXT = 0x000F;

  explicit CHelpWindow(QWidget* owner = nullptr);

  // Shows `path` from its start (HH_DISPLAY_TOPIC) or at the anchor of
  // `contextId` (HH_HELP_CONTEXT), raises the window. A file that cannot be
  // read is reported inside the window. Returns whether the file was shown.
  bool Show(const QString& path, int command, int contextId = 0);

  // The anchor name of a context id.
  static QString AnchorOf(int contextId);

  // What the last request asked for.
  int lastCommand() const { return lastCommand_; }
  int lastContextId() const { return lastContextId_; }
  QString lastPath() const { return lastPath_; }
  QTextBrowser* Browser() const { return browser_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTextBrowser* browser_ = nullptr;
  int lastCommand_ = -1;
  int lastContextId_ = 0;
  QString lastPath_;
};

// Where the help requests go. The help command and F1 in the main window
// open the main window's help window, F1 with the topic of the focused
// control where it has a context id; F1 in one of our dialogs opens a help
// window of the dialog's own (the main window's would sit behind the modal
// dialog), which goes with the dialog. User-interface thread.
class HelpRouting {
 public:
  // `helpFolder` gives the installed help folder when asked.
  HelpRouting(QWidget* mainWindow, std::function<QString()> helpFolder);
  ~HelpRouting();
  HelpRouting(const HelpRouting&) = delete;
  HelpRouting& operator=(const HelpRouting&) = delete;

  // The help command: the topic view; a missing file is reported in a
  // message box instead.
  void Open();
  // F1 in the main window.
  void Request();
  // F1 in another window of ours (a dialog): the help from its start.
  void RequestFor(QWidget* dialog);
  // The help file: the help folder + "/VXP.html", or the translated
  // interface's own "VXP.<language>.html" when that is installed.
  QString HelpFilePath() const;
  // The main window's help window; null until the first request.
  CHelpWindow* Window() const { return help_.get(); }

 private:
  CHelpWindow& MainHelp();

  QWidget* mainWindow_;
  std::function<QString()> helpFolder_;
  std::unique_ptr<CHelpWindow> help_;
};
