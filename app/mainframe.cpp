#include "mainframe.h"
#include "screenfit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "busaccess.h"
#include "commandids.h"
#include "datetimedlg.h"
#include "alsaplaybackdevice.h"
#include "devicewatcher.h"
#include "dssdevicectrl.h"
#include "dictationdialogbar.h"
#include "dictationapp.h"
#include "dictationdoc.h"
#include "helpwindow.h"
#include "librarycommands.h"
#include "messagebox.h"
#include "messagestore.h"
#include "optionsheet.h"
#include "playbackcommands.h"
#include "playbackids.h"
#include "playbacktransport.h"
#include "playctrl.h"
#include "powerwatcher.h"
#include "recordercommands.h"
#include "recordingcommand.h"
#include "jobnotifier.h"
#include "remotecontrol.h"
#include "resources.h"
#include "sessionlink.h"
#include "settings.h"
#include "settingskeys.h"
#include "splashwnd.h"
#include "statustext.h"
#include "storesetup.h"
#include "stringids.h"
#include "stringtable.h"
#include "transfercommand.h"
#include "transportkeys.h"
#include "views.h"
#include "windowmessages.h"

namespace {

constexpr int kPlayBarId = 103;
constexpr char kTemporaryPattern[] = "avi*.tmp";
bool IsTransferAllKey(const QKeyEvent* key) {
  const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                         Qt::AltModifier | Qt::MetaModifier);
  return key->key() == Qt::Key_M && mods == (Qt::ControlModifier | Qt::ShiftModifier);
}

}  // namespace

CMainFrame::CMainFrame(CDictationApp& app, CDictationDoc* document)
    : QMainWindow(nullptr),
      app_(app),
      document_(document),
      help_(this, [&app] { return app.install.helpPath; }),
      player_(std::make_unique<CPlayCtrl>(app.selection, [device = app.AudioDevice()] {
        return std::make_unique<vx::AlsaPlaybackDevice>(device);
      })) {
  setObjectName(QLatin1String(kClassName));
  setWindowIcon(vx::Icon(vx::res::IDI_PROGRAM));
  RegisterCommands();
  transportKeys_ = std::make_unique<vx::app::TransportKeys>(commands_, [this] { return playControlBar_; });
  qApp->installEventFilter(this);
  // Queued: the window has been shown and painted before it is raised.
  connect(this, &CMainFrame::frameReady, this, &CMainFrame::OnFrameReady, Qt::QueuedConnection);
  connect(this, &CMainFrame::statusUpdate, this, &CMainFrame::OnStatusUpdate);
  connect(this, &CMainFrame::deviceDetected, this, [this] { OnStatusUpdate(vx::Status::FileCount); });
  connect(&deviceChecks_, &vx::DeviceCheckRequests::requested, this, &CMainFrame::OnDeviceCheckRequested);
  // A job's or a view's report and the window's readiness can change which
  // commands are enabled.
  for (const auto signal : {&CMainFrame::frameReady, &CMainFrame::deviceDetected}) {
    connect(this, signal, &commands_, &vx::CommandRegistry::NoticeChange);
  }
  connect(this, &CMainFrame::statusUpdate, &commands_, &vx::CommandRegistry::NoticeChange);
}

CMainFrame::~CMainFrame() {
  qApp->removeEventFilter(this);
  if (power_) {
    vx::session::StopFollowingBusyState(app_.Session().DeviceCtrl().state());
  }
  if (transport_) {
    transport_->KillTimers();
  }
  // The transport refers to the bar, which the window's children take down.
  transport_.reset();
  CSplashWnd::HideSplash();
}

void CMainFrame::RegisterCommands() {
  using namespace vx::cmd;
  OnCommand(ID_APP_EXIT, [this] { close(); });
  OnCommand(ID_VIEW_TOOLBAR, [this] {
    if (toolBar_ != nullptr) toolBar_->setVisible(toolBar_->isHidden());
  });
  OnUpdate(ID_VIEW_TOOLBAR, [this](vx::CommandUpdate& update) {
    update.SetCheck(toolBar_ != nullptr && !toolBar_->isHidden());
  }, vx::WhileClosing::Run);
  OnCommand(ID_VIEW_STATUS_BAR, [this] {
    if (statusBar_ != nullptr) statusBar_->setVisible(statusBar_->isHidden());
  });
  OnUpdate(ID_VIEW_STATUS_BAR, [this](vx::CommandUpdate& update) {
    update.SetCheck(statusBar_ != nullptr && !statusBar_->isHidden());
  }, vx::WhileClosing::Run);
  vx::app::RegisterRecorderCommands(*this, app_);
  vx::app::RegisterRecordingCommand(*this, app_);
  OnCommand(ID_HELP_OPEN, [this] { OnHelpOpen(); });
  vx::app::RegisterLibraryCommands(*this, app_);
  vx::app::RegisterPlaybackCommands(*this);
}

QWidget* CMainFrame::MakePane(const std::function<QWidget*(CMainFrame&, QWidget*)>& factory,
                              QWidget* parent, const char* placeholderName) {
  QWidget* pane = factory ? factory(*this, parent) : nullptr;
  if (pane == nullptr) {
    pane = new QWidget(parent);
    pane->setObjectName(QLatin1String(placeholderName));
    pane->setAutoFillBackground(true);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    pane->setPalette(palette);
  }
  pane->setMinimumSize(0, 0);
  return pane;
}

bool CMainFrame::CreateClient() {
  outer_ = new QSplitter(Qt::Horizontal, this);
  outer_->setObjectName(QStringLiteral("outerSplitter"));
  outer_->setChildrenCollapsible(false);
  outer_->setHandleWidth(kSplitterHandleWidth);
  inner_ = new QSplitter(Qt::Vertical, outer_);
  inner_->setObjectName(QStringLiteral("innerSplitter"));
  inner_->setChildrenCollapsible(false);
  inner_->setHandleWidth(kSplitterHandleWidth);
  outer_->addWidget(inner_);
  fileList_ = MakePane(factories_.fileList, outer_, vx::app::kFileListName);
  outer_->addWidget(fileList_);
  folderTree_ = MakePane(factories_.folderTree, inner_, vx::app::kFolderTreeName);
  recorderTree_ = MakePane(factories_.recorderTree, inner_, vx::app::kRecorderTreeName);
  inner_->addWidget(folderTree_);
  inner_->addWidget(recorderTree_);
  if (fileList_ == nullptr || folderTree_ == nullptr || recorderTree_ == nullptr) {
    return false;
  }
  // The left column and the folder tree keep their sizes when the window
  // grows; the file list and the recorder tree take the rest.
  outer_->setStretchFactor(0, 0);
  outer_->setStretchFactor(1, 1);
  inner_->setStretchFactor(0, 0);
  inner_->setStretchFactor(1, 1);
  setCentralWidget(outer_);
  vx::app::ConnectPanes(*this);

  app_.Session().SetNotifyWindow(recorderTree_);
  app_.Session().SetDeviceCheckRequests(&deviceChecks_);

  app_.layout.LoadSplitterSizes();
  const int treeHeight = std::max(app_.layout.folderTreeHeight, kMinFolderTreeHeight);
  const int treeWidth = std::max(app_.layout.treePaneWidth, kMinTreePaneWidth);
  inner_->setSizes({treeHeight, std::max(app_.layout.windowHeight - treeHeight, 1)});
  outer_->setSizes({treeWidth, std::max(app_.layout.windowWidth - treeWidth, 1)});
  return true;
}

bool CMainFrame::CreateBars() {
  toolBar_ = new QToolBar(vx::LoadString(vx::ids::IDS_TOOLBAR_TITLE), this);
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setProperty("vxControlId", vx::cmd::ID_VIEW_TOOLBAR);
  toolBar_->setIconSize(QSize(22, 22));
  toolBar_->setMovable(true);
  toolBar_->setFloatable(true);
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  commands_.BuildToolBar(toolBar_);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("statusBar"));
  statusBar_->setProperty("vxControlId", vx::cmd::ID_VIEW_STATUS_BAR);
  statusBar_->setSizeGripEnabled(true);
  statusPane_ = new QLabel(statusBar_);
  statusPane_->setObjectName(QStringLiteral("statusPane"));
  statusBar_->addWidget(statusPane_, 1);
  setStatusBar(statusBar_);

  // The play control bar's place: docked at the top only. Its controls are
  // put in by the play control bar itself.
  playBar_ = new QToolBar(vx::LoadString(vx::ids::IDS_PLAYBAR_TITLE), this);
  playBar_->setObjectName(QStringLiteral("playBar"));
  playBar_->setProperty("vxControlId", kPlayBarId);
  playBar_->setAllowedAreas(Qt::TopToolBarArea);
  playBar_->setFloatable(false);
  playControlBar_ = new CDictationDialogBar(app_.audio, app_.timeAxis, *player_, playBar_);
  playControlBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  playBar_->addWidget(playControlBar_);
  transport_ = std::make_unique<CPlaybackTransport>(app_.selection, app_.timeAxis, *player_, *playControlBar_);
  // The bar's buttons go the command route (enabling, then the handler).
  playControlBar_->SetCommandHandler([this](int id) { commands_.Execute(id); });
  // Playback's reports fill the status bar; what playback does changes
  // which playback commands are enabled.
  connect(transport_.get(), &CPlaybackTransport::statusUpdate, this, [this](vx::Status status) {
    OnStatusUpdate(status);
    FollowPlayback();
  });
  connect(player_.get(), &CPlayCtrl::stateChanged, this, [this] { FollowPlayback(); });
  connect(this, &CMainFrame::frameActivated, playControlBar_, &CDictationDialogBar::OnFrameActivated,
          Qt::QueuedConnection);
  vx::app::ConnectPlayback(*this, *transport_);

  addToolBar(Qt::TopToolBarArea, toolBar_);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, playBar_);
  return true;
}

bool CMainFrame::Create() {
  // The two-second wait starts with the frame's creation, before the splash
  // screen is drawn and shown, so that the splash, the menus, the panes and
  // the bars are made while it runs instead of before it: the window never
  // shows earlier than two seconds after its creation starts, and no later
  // than needed. Create returns once the frame is built; the timer finishes
  // the start-up.
  app_.splashTimeElapsed.store(0);
  built_ = false;
  // Precise: a coarse timer may fire up to 5 % early.
  QTimer::singleShot(kSplashWaitMs, Qt::PreciseTimer, this, [this] {
    app_.splashTimeElapsed.store(1);
    // A frame that could not be built stays behind the splash until it goes.
    if (built_) FinishCreation();
  });
  CSplashWnd::ShowSplash(this);

  // The frame itself: menu 128 and its accelerators, then the panes.
  commands_.SetFrame(this);
  commands_.SetApplication(&app_);
  commands_.SetActiveViewProvider([this]() -> vx::CommandTarget* {
    return dynamic_cast<vx::CommandTarget*>(vx::app::ActiveView(*this));
  });
  commands_.CreateActions(this);
  commands_.BuildMenuBar(menuBar());
  // The play/pause key held down toggles once, not with each repeat.
  if (QAction* playPause = commands_.Action(vx::cmd::ID_PLAY_PAUSE)) playPause->setAutoRepeat(false);
  // The listed files are checked when the user comes back to the program
  // from another one, not each time a dialog or message box of ours closes.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) OnApplicationActivated();
  });
  // The list takes its column titles, fields and widths from these settings
  // when it is made, so they are read before the views are.
  app_.list.Load();
  vx::app::ConnectSortSubmenu(*this, app_);
  if (!CreateClient()) {
    return false;
  }

  // No browser component on this platform: the play bar's tooltips take
  // their plain form.
  app_.ieVersionText.clear();

  app_.folders.LoadNames();
  app_.install.Load();
  vx::app::CreateProgramMessageStore(app_);
  app_.audio.Load();
  app_.layout.LoadFrameSize(this);

  if (!CreateBars()) {
    return false;
  }
  playBarVisible = 1;

  resize(app_.layout.windowWidth, app_.layout.windowHeight);
  if (QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  UpdateWindowTitle();
  if (document_ != nullptr) {
    connect(document_, &CDictationDoc::titleChanged, this, [this] { UpdateWindowTitle(); });
  }
  // Command states follow what changes (clipboard, focus, input, the
  // program's notices) rather than a timer, so an idle window stays asleep.
  commands_.FollowChanges();
  // The recorder library going idle (on a worker thread: queued here).
  connect(&app_.Session().DeviceCtrl().state().events, &RecorderEvents::recorderIdle, &commands_,
          &vx::CommandRegistry::NoticeChange);

  // The wait behind the splash is idle time: the folder tree and the list of
  // its first folder are built now, so that the window shows complete.
  vx::app::PrepareViews(*this);
  if (!app_.layout.splittersStored) FitPanesToContent();
  built_ = true;
  return true;
}

void CMainFrame::FitPanesToContent() {
  // A first start: the folder tree shows all its folders and their names
  // whole, within a third of the window's width and two thirds of its height.
  const QSize wanted = vx::app::FolderTreeContentSize(*this);
  if (!wanted.isValid() || inner_ == nullptr || outer_ == nullptr) return;
  const int width = std::clamp(wanted.width(), kMinTreePaneWidth, std::max(app_.layout.windowWidth / 3, kMinTreePaneWidth));
  const int height = std::clamp(wanted.height(), kMinFolderTreeHeight,
                                std::max(app_.layout.windowHeight * 2 / 3, kMinFolderTreeHeight));
  app_.layout.treePaneWidth = std::max(width, app_.layout.treePaneWidth);
  app_.layout.folderTreeHeight = std::max(height, app_.layout.folderTreeHeight);
  // A first window wide enough for every column of the list too, as far as
  // the screen allows.
  if (!app_.layout.sizeStored) {
    const int wantedWidth = app_.layout.treePaneWidth + kSplitterHandleWidth + vx::app::FileListColumnsWidth(*this);
    const int screenWidth = screen() != nullptr ? screen()->availableGeometry().width() - 1 : app_.layout.windowWidth;
    if (wantedWidth > app_.layout.windowWidth) {
      app_.layout.windowWidth = std::min(wantedWidth, screenWidth);
      resize(app_.layout.windowWidth, app_.layout.windowHeight);
      if (QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());
    }
  }
  inner_->setSizes({app_.layout.folderTreeHeight, std::max(app_.layout.windowHeight - app_.layout.folderTreeHeight, 1)});
  outer_->setSizes({app_.layout.treePaneWidth, std::max(app_.layout.windowWidth - app_.layout.treePaneWidth, 1)});
}

void CMainFrame::FinishCreation() {
  CSplashWnd::HideSplash();
  update();

  // Device changes and power events.
  auto* watcher = new vx::DeviceWatcher(this);
  connect(watcher, &vx::DeviceWatcher::deviceNodesChanged, &deviceChecks_, &vx::DeviceCheckRequests::Send);
  deviceWatcher_ = watcher;
  power_ = std::make_unique<CPowerWatcher>(
      [this] { return app_.Session().Suspended() || app_.Session().Busy(); },
      [this](bool sleeping) {
        OnPowerBroadcast(sleeping ? PBT_APMQUERYSUSPEND : PBT_APMRESUMESUSPEND);
      },
      // Without a system bus no connection is made at all (not even the
      // D-Bus library's connection thread starts).
      vx::SystemBusConfigured() ? QDBusConnection::systemBus() : QDBusConnection(QString()));
  // A transfer or a recording keeps the machine awake from the moment the
  // session turns busy, on whichever thread that happens.
  vx::session::FollowBusyState(app_.Session().DeviceCtrl().state(), *power_,
                               [this] { commands_.RequestUpdateAll(); });

  created_ = true;
  // Maximised if it was when it last closed.
  if (app_.layout.maximized) {
    showMaximized();
  } else {
    show();
  }
  repaint();
  emit frameReady();
}

void CMainFrame::UpdateWindowTitle() {
  // Document title first, then the program's title.
  QString title = vx::LoadString(vx::ids::IDS_UNTITLED);
  if (document_ != nullptr && !document_->GetTitle().isEmpty()) {
    title = document_->GetTitle();
  }
  setWindowTitle(title + QStringLiteral(" - ") + vx::LoadString(vx::ids::IDS_MAIN_TITLE));
}

bool CMainFrame::GetCurrentFilePath(QString& path) const {
  path.clear();
  if (vx::app::CurrentListRow(const_cast<CMainFrame&>(*this)) < 0 ||
      app_.selection.folderPath().isEmpty() || app_.selection.fileName().isEmpty()) {
    return false;
  }
  path = app_.selection.folderPath() + QLatin1Char('/') + app_.selection.fileName();
  return true;
}

void CMainFrame::StartTransfer(const TransferRequest& request) {
  vx::app::RunTransferCommand(*this, app_, request);
}

void CMainFrame::SuspendDeviceChecks() {
  app_.Session().SetSuspended(true);
  if (power_) {
    power_->Refresh();
  }
}

void CMainFrame::ResumeDeviceChecks() {
  if (app_.Session().Suspended()) {
    emit resumeDeviceCheck(2);
  }
  if (power_) {
    power_->Refresh();
  }
}

int CMainFrame::OnPowerBroadcast(int event) {
  return app_.Session().OnPowerEvent(event, [this] { emit deviceChange(vx::DBT_DEVNODES_CHANGED); });
}

void CMainFrame::OnTransferOptions() {
  SuspendDeviceChecks();
  COptionSheet sheet(this);
  const int result = sheet.exec();
  ResumeDeviceChecks();
  if (result == QDialog::Accepted) {
    sheet.SaveOptions();
  }
}

void CMainFrame::OnSendDateTime() {
  if (app_.Session().DriveRecorderPresent()) {
    // A drive has no clock: said instead of a dialog that sets nothing.
    vx::ShowMessage(this, vx::LoadString(vx::ids::IDS_DRIVE_NO_CLOCK), vx::MessageIcon::Information);
    return;
  }
  SuspendDeviceChecks();
  CDateTimeDlg dialog(&app_.Session().DeviceCtrl(), this);
  dialog.exec();
  ResumeDeviceChecks();
}

QString CMainFrame::HelpFilePath() const { return help_.HelpFilePath(); }

void CMainFrame::OnHelpOpen() {
  if (!f1Down_) {  // else the key's own help request serves it
    help_.Open();
  }
}

void CMainFrame::OnHelpRequest() { help_.Request(); }

void CMainFrame::OnDialogHelpRequest(QWidget* dialog) { help_.RequestFor(dialog); }

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (transportKeys_ && transportKeys_->Filter(this, watched, event)) {
    return true;
  }
  if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool inFrame = widget != nullptr && widget->window() == this;
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
      if (!f1Down_ && !key->isAutoRepeat()) {
        f1Down_ = true;
        QWidget* window = widget != nullptr ? widget->window() : nullptr;
        if (window == nullptr || window == this) {
          OnHelpRequest();
        } else if (qobject_cast<CHelpWindow*>(window) == nullptr) {
          OnDialogHelpRequest(window);
        }
      }
      return false;  // the accelerator still sees the key (and does nothing)
    }
    if (inFrame && IsTransferAllKey(key)) {
      // Ctrl+Shift+M runs the transfer of all folders wherever the focus is
      // in the window; the key goes no further.
      if (type == QEvent::ShortcutOverride) {
        commands_.Execute(vx::cmd::ID_TRANSFER_ALL);
        event->accept();
      }
      return true;
    }
  } else if (type == QEvent::Hide && statusBar_ != nullptr) {
    // A menu that opened over a toolbar button took the mouse without the
    // button hearing it leave: the button's tip would stay in the status bar
    // and hide the file count. Once the menu has closed the tip goes.
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu != nullptr && menu->parentWidget() != nullptr && menu->parentWidget()->window() == this) {
      QTimer::singleShot(0, statusBar_, [bar = QPointer<QStatusBar>(statusBar_)] {
        if (bar != nullptr) bar->clearMessage();
      });
    }
  } else if (type == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
      f1Down_ = false;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::SweepTemporaryFiles() {
  // Files (or links) only, never a folder or what a link points to; a file
  // that cannot go stays.
  const QString pattern = QLatin1String(kTemporaryPattern);
  if (!app_.directRecordingFolder.isEmpty()) {
    vx::SystemFileOperations().RemoveMatchingFiles(app_.directRecordingFolder, pattern);
  }
  if (!app_.install.messageRoot.isEmpty()) {
    // Folders A and B, and "FolderC", a name the store never creates, swept
    // as the program always has.
    vx::MessageStore(app_.install.messageRoot)
        .SweepFiles({vx::MessageStore::FixedFolderName(vx::StoreFolderKind::FolderA),
                     vx::MessageStore::FixedFolderName(vx::StoreFolderKind::FolderB), QStringLiteral("FolderC")},
                    pattern);
  }
}

void CMainFrame::SaveLayout() {
  if (destroyed_) {
    return;
  }
  destroyed_ = true;
  commands_.FollowChanges(false);
  // A maximised window keeps the size it has when not maximised, and comes
  // back maximised.
  app_.layout.maximized = isMaximized();
  const QSize normalSize = isMaximized() || isMinimized() ? normalGeometry().size() : size();
  if (normalSize.isValid() && !normalSize.isEmpty()) {
    app_.layout.windowWidth = normalSize.width();
    app_.layout.windowHeight = normalSize.height();
  }
  if (inner_ != nullptr && !inner_->sizes().isEmpty()) {
    app_.layout.folderTreeHeight = inner_->sizes().at(0);
  }
  if (outer_ != nullptr && !outer_->sizes().isEmpty()) {
    app_.layout.treePaneWidth = outer_->sizes().at(0);
  }
  app_.layout.Save();
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  vx::WriteUserInt(vx::settings::kAnotherSection, vx::settings::kWindowTop, normal.top());
  vx::WriteUserInt(vx::settings::kAnotherSection, vx::settings::kWindowLeft, normal.left());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (recordingWindow != nullptr) {
    event->ignore();
    return;
  }
  app_.closing = 1;
  if (transport_) {
    transport_->KillTimers();
  }
  if (player_) {
    player_->CloseMedia();
  }
  SweepTemporaryFiles();
  SaveLayout();
  if (CHelpWindow* help = help_.Window()) {
    help->close();
  }
  event->accept();
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The size rule above knows the screen but not the window manager's frame,
  // which is known only once the window is mapped: then the whole frame,
  // title bar included, is kept on the screen.
  for (const int delay : {0, 300}) {
    QTimer::singleShot(delay, this, [this] { vx::KeepFrameOnScreen(this); });
  }
}

void CMainFrame::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    emit frameActivated(isActiveWindow(), isMinimized());
  }
  QMainWindow::changeEvent(event);
}

void CMainFrame::OnApplicationActivated() {
  if (!isEnabled() || !isVisible() || app_.selection.activeTree() != ActiveTree::Folders) {
    return;
  }
  vx::app::CheckListedFiles(*this, app_.selection.folderPath());
}

void CMainFrame::OnDeviceCheckRequested() {
  emit deviceChange(vx::DBT_DEVNODES_CHANGED);
  if (recordingWindow != nullptr) {
    emit recorderChanged(0);
  }
  commands_.NoticeChange();
}

void CMainFrame::OnFrameReady() {
  raise();
  activateWindow();
  // Pedals and the media player on the session bus, once the window shows.
  vx::app::StartRemoteControl(*this);
  // Recordings converted by a drop or paste end with a desktop notice.
  vx::app::WatchImports(*this);
}

void CMainFrame::RestoreWindow(bool bringToFront) {
  ++restoreCount_;
  if (recordingWindow != nullptr) {
    return;  // the recording window keeps the screen as it is
  }
  if (!created_) {
    return;  // still behind the splash: start-up shows the window when ready
  }
  if (isMinimized()) {
    // Back to the state it had before it was minimised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
  } else if (bringToFront) {
    // A second start of the program: the person wants this window.
    show();
    raise();
    activateWindow();
  }
  // Otherwise (a recorder plugged in) a window in use stays where it is and
  // keeps or leaves the focus as it had it.
}

void CMainFrame::OnStatusUpdate(vx::Status status) {
  ShowStatusText(vx::app::StatusText(status, document_));
}

void CMainFrame::ShowStatusText(const QString& text) {
  app_.statusText = text;
  if (QLabel* pane = StatusPane()) {
    pane->setText(text);
  }
}

void CMainFrame::FollowPlayback() {
  // Command states are not followed while the window closes.
  if (!destroyed_) {
    commands_.RequestUpdateAll();
  }
}

bool CMainFrame::event(QEvent* event) {
  if (vx::IsMessage(event, WM_USER_RESTORE_WINDOW)) {
    RestoreWindow(static_cast<vx::WindowMessageEvent*>(event)->wParam() == kRestoreFromSecondStart);
    return true;
  }
  return QMainWindow::event(event);
}
