// The program's help window: shows the HTML help file, either from its start
// (the topic view) or at the anchor of a numeric context id ("ctx<id>").
#pragma once

#include <QString>
#include <QWidget>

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
