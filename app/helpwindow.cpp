#include "helpwindow.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "stringids.h"
#include "stringtable.h"

CHelpWindow::CHelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowTitle(vx::LoadString(vx::ids::IDS_HELP_CAPTION));
  browser_ = new QTextBrowser(this);
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(640, 520);
}

void CHelpWindow::keyPressEvent(QKeyEvent* event) {
  // Escape closes the window, also where no window manager draws a close
  // button. The browser passes the keys it does not use on to here.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

QString CHelpWindow::AnchorOf(int contextId) { return QStringLiteral("ctx%1").arg(contextId); }

bool CHelpWindow::Show(const QString& path, int command, int contextId) {
  lastCommand_ = command;
  lastContextId_ = command == HH_HELP_CONTEXT ? contextId : 0;
  lastPath_ = path;
  bool shown = false;
  if (QFileInfo(path).isFile()) {
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    browser_->setSource(url);
    if (command == HH_HELP_CONTEXT) {
      browser_->scrollToAnchor(AnchorOf(contextId));
    } else {
      browser_->verticalScrollBar()->setValue(0);
    }
    shown = true;
  } else {
    browser_->setHtml(vx::LoadString(vx::ids::IDS_HELP_NOT_FOUND)
                          .arg(path.toHtmlEscaped()));
  }
  show();
  raise();
  activateWindow();
  return shown;
}
