#include "helpwindow.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <QApplication>

#include "messagebox.h"
#include "stringids.h"
#include "stringtable.h"
#include "translations.h"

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

// --- where the requests go ---

namespace {

constexpr char kHelpFileName[] = "VXP.html";
constexpr char kMissingHelpFormat[] = "Not Exist Html Help File\n\n   File Path [ %s ]";

// The help request's rule: control ids of the framework's own ranges (menu
// commands 0x7000..0x7FFF and 0xE000..0xEEFF) and 0 show the topic view.
bool IsContextId(int id) {
  return id != 0 && !(id >= 0x7000 && id <= 0x7FFF) && !(id >= 0xE000 && id <= 0xEEFF);
}

// The control id of a widget (the "vxControlId" property), 0 when it has none.
int ControlIdOf(const QWidget* widget) {
  return widget != nullptr ? widget->property("vxControlId").toInt() : 0;
}

}  // namespace

HelpRouting::HelpRouting(QWidget* mainWindow, std::function<QString()> helpFolder)
    : mainWindow_(mainWindow), helpFolder_(std::move(helpFolder)) {}

HelpRouting::~HelpRouting() = default;

QString HelpRouting::HelpFilePath() const {
  const QString folder = helpFolder_ ? helpFolder_() : QString();
  // A translated interface shows the help of its language (VXP.en.html) when
  // that is installed beside the program's own.
  const vx::InterfaceLanguage language = vx::InstalledLanguage();
  if (language != vx::InterfaceLanguage::Japanese) {
    const QString translated =
        folder + QStringLiteral("/VXP.") + vx::LanguageCode(language) + QStringLiteral(".html");
    if (QFileInfo(translated).isFile()) {
      return translated;
    }
  }
  return folder + QLatin1Char('/') + QLatin1String(kHelpFileName);
}

CHelpWindow& HelpRouting::MainHelp() {
  if (!help_) {
    help_ = std::make_unique<CHelpWindow>(mainWindow_);
  }
  return *help_;
}

void HelpRouting::Open() {
  const QString path = HelpFilePath();
  if (!QFileInfo(path).isFile()) {
    vx::ShowMessage(mainWindow_, vx::FormatMessage(QLatin1String(kMissingHelpFormat), path), vx::MessageIcon::None);
    return;
  }
  MainHelp().Show(path, CHelpWindow::HH_DISPLAY_TOPIC);
}

void HelpRouting::Request() {
  const QString path = HelpFilePath();
  int command = CHelpWindow::HH_DISPLAY_TOPIC;
  int id = 0;
  if (QApplication::activeWindow() == mainWindow_) {
    id = ControlIdOf(QApplication::focusWidget());
    if (IsContextId(id)) {
      command = CHelpWindow::HH_HELP_CONTEXT;
    } else {
      id = 0;
    }
  }
  MainHelp().Show(path, command, id);
}

void HelpRouting::RequestFor(QWidget* dialog) {
  auto* help = dialog->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
  if (help == nullptr) {
    help = new CHelpWindow(dialog);
    help->setAttribute(Qt::WA_DeleteOnClose);
  }
  help->Show(HelpFilePath(), CHelpWindow::HH_DISPLAY_TOPIC, 0);
}
