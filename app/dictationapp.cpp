#include "dictationapp.h"

#include <QThread>
#include <memory>

#include <sys/utsname.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QThread>

#include "aboutdlg.h"
#include "commandids.h"
#include "dictationdoc.h"
#include "handedoverfile.h"
#include "mainframe.h"
#include "messagebox.h"
#include "sessionlink.h"
#include "settings.h"
#include "singleinstance.h"
#include "translations.h"
#include "audiooutput.h"
#include "mainwindow.h"
#include "splashwnd.h"
#include "stringids.h"
#include "stringtable.h"
#include "views.h"

namespace {

constexpr char kConverterLibrary[] = "libratebridge.so";
constexpr char kConverterExport[] = "Resampling";

// The start-up messages: no owner, the error icon and the caption "エラー"
// unless a caption is given.
void StartupMessage(int textId, int captionId = vx::ids::IDS_ERROR_CAPTION) {
  vx::ShowMessage(nullptr, vx::LoadString(textId), vx::MessageIcon::Error, vx::MessageButtons::Ok,
                  vx::LoadString(captionId));
}

}  // namespace

struct CDictationApp::Owned {
  std::unique_ptr<vx::SessionLink> session;
  std::unique_ptr<CDictationDoc> document;
};

CDictationApp::CDictationApp(StartupEnvironment environment)
    : environment_(std::move(environment)), owned_(std::make_unique<Owned>()) {
  owned_->session = std::make_unique<vx::SessionLink>(*this);
  OnCommand(vx::cmd::ID_APP_ABOUT, [this] { OnAppAbout(); });
}

CDictationApp::~CDictationApp() {
  if (frame_ != nullptr) {
    delete frame_.data();
  }
  owned_->document.reset();
  owned_->session.reset();
}

CMainFrame* CDictationApp::MainFrame() const { return frame_.data(); }

CDictationDoc* CDictationApp::Document() const { return owned_->document.get(); }

QString CDictationApp::ArgumentText(const QStringList& arguments) {
  if (arguments.size() >= 2) {
    const QString option = arguments.at(0);
    if (option.compare(QLatin1String("-O"), Qt::CaseInsensitive) == 0 ||
        option.compare(QLatin1String("-P"), Qt::CaseInsensitive) == 0) {
      QString path = arguments.at(1);
      if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"'))) {
        path = path.mid(1, path.size() - 2);
      }
      // A path relative to where the program was started from names a file
      // there, whatever folder the program works in later.
      path = QFileInfo(path).absoluteFilePath();
      return option + QStringLiteral(" \"") + path + QLatin1Char('"');
    }
  }
  return arguments.join(QLatin1Char(' '));
}

bool CDictationApp::IsAutomationStart(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    QString flag = argument;
    // Options begin with "-" (a leading "/" starts a path here).
    if (flag.startsWith(QLatin1Char('-'))) {
      flag.remove(0, 1);
    } else {
      continue;
    }
    if (flag.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0 ||
        flag.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

QString CDictationApp::AudioDevice() const {
  return environment_.audioDevice.isEmpty() ? vx::AudioDeviceName() : environment_.audioDevice;
}

bool CDictationApp::HasWaveOutput(const QString& device) { return vx::HasWaveOutput(device); }

bool CDictationApp::ReadPlatformVersion() {
  struct utsname name {};
  if (::uname(&name) != 0) {
    return false;
  }
  // Every Linux kernel counts as the modern platform family.
  return true;
}

void CDictationApp::SplitStartFile(const QString& argument, QString& folder, QString& fileName) {
  // Split like a path: the folder part runs up to and including the last
  // separator, the rest is the file title with its extension.
  const qsizetype slash = argument.lastIndexOf(QLatin1Char('/'));
  const QString folderPart = slash >= 0 ? argument.left(slash + 1) : QString();
  const QString file = argument.mid(slash + 1);
  // The folder loses its closing separator, then the option, its blank and
  // the opening quote; the file name loses the closing quote.
  folder = folderPart.left(folderPart.size() - 1).mid(4);
  fileName = file.left(file.size() - 1);
}

void CDictationApp::ParseStartFile(const QString& argument) {
  QString folderPath;
  QString fileName;
  SplitStartFile(argument, folderPath, fileName);
  selection.SetFolderPath(folderPath);
  selection.SetFileName(fileName);
}

QString CDictationApp::StartFileOf(const QString& argument) {
  const QString head = argument.left(3);
  if (head.compare(QLatin1String("-O "), Qt::CaseInsensitive) != 0 &&
      head.compare(QLatin1String("-P "), Qt::CaseInsensitive) != 0) {
    return {};
  }
  QString folder, fileName;
  SplitStartFile(argument, folder, fileName);
  return fileName.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
}

void CDictationApp::ApplyStartArgument(const QString& argument) {
  start.openOnStart = 0;
  start.playOnStart = 0;
  if (argument.isEmpty()) {
    return;
  }
  const QString head = argument.left(3);
  if (head.compare(QLatin1String("-O "), Qt::CaseInsensitive) == 0) {
    start.openOnStart = 1;
  } else if (head.compare(QLatin1String("-P "), Qt::CaseInsensitive) == 0) {
    start.playOnStart = 1;
  }
  ParseStartFile(argument);
}

bool CDictationApp::BindConverter() {
  if (!ratebridgeLibrary.Load(environment_.libraryDir, QLatin1String(kConverterLibrary))) {
    return false;
  }
  if (!ratebridgeLibrary.Bind(kConverterExport, resamplingEntry)) {
    ratebridgeLibrary.Unload();
    return false;
  }
  return true;
}

void CDictationApp::UseInterfaceFont() {
  // The texts are Japanese: one CJK family for Latin and Japanese alike keeps
  // their look even, and its narrower figures fit dates and qualities into the
  // list's default column widths.
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  const QString family = QStringLiteral("Noto Sans CJK JP");
  if (gui != nullptr && QFontDatabase::hasFamily(family)) {
    QFont font(family);
    font.setPointSize(9);
    QGuiApplication::setFont(font);
  }
}

bool CDictationApp::InitInstance() {
  // 1. The optional resource pack replaces the string table.
  const QString pack =
      environment_.resourcePack.isEmpty() ? vx::FindResourcePack() : environment_.resourcePack;
  if (!pack.isEmpty() && QFileInfo::exists(pack)) {
    vx::LoadResourcePack(pack);
  }
  // Message boxes without a caption of their own show the program's title.
  QGuiApplication::setApplicationDisplayName(vx::LoadString(vx::ids::IDS_APP_TITLE));
  // The interface's language: the option's choice or the desktop's. Qt's
  // standard buttons, text field menus and file dialogs follow it. Without
  // its translation file the program keeps its own Japanese texts.
  vx::InstallInterfaceLanguage(vx::ChosenLanguage());

  // 2. A splash screen unless started for automation.
  CSplashWnd::EnableSplash(!environment_.automation);
  UseInterfaceFont();

  // 3. One instance per user: a later start hands over to the first and ends.
  instance_ = std::make_unique<vx::SingleInstance>(
      environment_.instanceName.isEmpty() ? QString::fromLatin1(vx::kSingleInstanceName)
                                          : environment_.instanceName);
  // A start with a file hands the file over to a running instance.
  instance_->SetFileToHandOver(StartFileOf(environment_.argument));
  const vx::SingleInstance::Result claim = instance_->Claim();
  if (claim != vx::SingleInstance::Result::First) {
    instance_.reset();
    startupExitCode_ = 0;  // handed over to the running instance: a normal end
    return false;
  }
  startupExitCode_ = 1;  // any later refusal is a failed start

  // 4. The platform version; a failure is reported and start-up goes on.
  if (!ReadPlatformVersion()) {
    StartupMessage(vx::ids::IDS_OS_INFO_FAILED);
  }

  // 5. The 64-bit free-space query is always there (statvfs): nothing to load.

  // 6. The converter library; without it start-up ends silently.
  if (!BindConverter()) {
    return false;
  }

  // 7. A wave output device.
  const QString device = AudioDevice();
  if (!HasWaveOutput(device)) {
    StartupMessage(vx::ids::IDS_NO_WAVE_OUTPUT, vx::ids::IDS_APP_CAPTION);
    return false;
  }

  // 8. The IMA ADPCM encoder.
  if (!vx::session::ImaAdpcmAvailable()) {
    StartupMessage(vx::ids::IDS_IMA_ADPCM_DISABLED);
    return false;
  }

  // 9. The installation information (it reports its own failure).
  if (!ReadInstallInfo()) {
    return false;
  }

  // 10. The start argument.
  ApplyStartArgument(environment_.argument);

  // 12. The recorder session, without a notification window for now.
  owned_->session->Init();

  // 15. For automation no window is made; otherwise the document and the
  // main window.
  if (environment_.automation) {
    return true;
  }
  // The window shows by itself once the splash wait is over.
  if (!CreateMainWindow()) {
    return false;
  }

  // Idle processing: whenever the event loop is about to wait.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CDictationApp::AboutToBlock,
            Qt::UniqueConnection);
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &CDictationApp::Awake,
            Qt::UniqueConnection);
  }
  return true;
}

bool CDictationApp::CreateMainWindow() {
  owned_->document = std::make_unique<CDictationDoc>(Library());
  owned_->document->SetRecorderSummarySource(&owned_->session->SummarySource());
  frame_ = new CMainFrame(*this, owned_->document.get());
  frame_->setAttribute(Qt::WA_DeleteOnClose);
  frame_->SetPaneFactories(vx::app::DefaultPaneFactories(*this));
  // Another selection may change which commands apply; the registry gathers
  // the requests into one update.
  CMainFrame* mainFrame = frame_.data();
  connect(&selection, &CurrentSelection::changed, mainFrame, [mainFrame] { mainFrame->Commands().RequestUpdateAll(); });
  vx::SetMainWindow(frame_);
  instance_->SetRestoreTarget(frame_);
  // Queued: the later start gets its answer at once, and the folder is
  // scanned afterwards.
  connect(instance_.get(), &vx::SingleInstance::openRequested, frame_, [this](const QString& path) {
    if (CMainFrame* frame = frame_.data()) vx::app::OpenHandedOverFile(*frame, *this, path);
  }, Qt::QueuedConnection);
  if (!frame_->Create()) {
    delete frame_.data();
    return false;
  }
  return true;
}

void CDictationApp::Awake() { idleCount_ = 0; }

void CDictationApp::AboutToBlock() {
  OnIdle(idleCount_++);
}

bool CDictationApp::OnIdle(int /*count*/) {
  CMainFrame* frame = frame_.data();
  QLabel* pane = frame != nullptr ? frame->StatusPane() : nullptr;
  if (pane != nullptr) {
    // QLabel leaves an unchanged text alone, so this costs nothing when idle.
    pane->setText(statusText);
  }
  return false;
}

int CDictationApp::ExitInstance() {
  instance_.reset();  // the single-instance socket goes
  return 0;
}

void CDictationApp::OnAppAbout() { ShowAbout(*this, frame_.data()); }

vx::SessionLink& CDictationApp::Session() const { return *owned_->session; }
