// vxp: the program's entry.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "busaccess.h"
#include "dictationapp.h"
#include "mainframe.h"
#include "resources.h"
#include "startoptions.h"
#include "importcli.h"
#include "interrupts.h"
#include "transfercli.h"
#include "translations.h"

namespace {

constexpr char kUsage[] =
    "Usage: vxp [-O \"<file>\" | -P \"<file>\" | <file>]\n"
    "       vxp --transfer A|B|S|all [--to FOLDER] [--delete-after]\n"
    "       vxp --import FILE_OR_FOLDER... [--to FOLDER]\n"
    "\n"
    "Voxtide: transfers the recordings of a connected voice recorder into the\n"
    "message store and plays them back.\n"
    "\n"
    "  -O \"<file>\"   start with the folder of <file> selected and <file> chosen\n"
    "  -P \"<file>\"   the same (playback is started by the user)\n"
    "  <file>        the same as -O\n"
    "                While Voxtide runs, each hands <file> over to its window.\n"
    "  --help        show this text and end\n"
    "\n"
    "Transfer without a window (no display or sound needed):\n"
    "  --transfer A|B|S|all   transfer recorder folder A, B, the schedule folder S or\n"
    "                         all three into the message store, converting each\n"
    "                         recording to a voice file; recordings already on the\n"
    "                         PC are skipped, other files of the same name are kept\n"
    "                         and the new file is saved as NAME_1.wav, NAME_2.wav ...\n"
    "  --to FOLDER            use FOLDER as the message store instead of the one of\n"
    "                         the settings: FolderA, FolderB and Schedule (with its\n"
    "                         date folders) are made in it as needed\n"
    "  --delete-after         afterwards delete from the recorder the recordings\n"
    "                         that are on the PC as finished voice files (also\n"
    "                         those an earlier run transferred); others stay\n"
    "  One transfer runs at a time: a second one waits for the first.\n"
    "  Exit status: 0 done, 1 failed, a recording not transferred or kept on the\n"
    "  recorder, or interrupted (Ctrl+C, SIGTERM, SIGHUP remove the file being\n"
    "  written; finished files stay), 2 wrong arguments, 3 no recorder connected.\n"
    "\n"
    "Import without a window:\n"
    "  --import FILE_OR_FOLDER...  import .dss recordings (SP and LP, converted to\n"
    "                         voice files of standard or long-play quality) and\n"
    "                         voice files (.wav, copied); folders are searched for\n"
    "                         both. A recording already in the destination (same\n"
    "                         date, time, quality and length) is not imported again;\n"
    "                         NAME.dss becomes NAME.wav, or NAME_1.wav ... when taken\n"
    "  --to FOLDER            import into FOLDER (default: folder A of the message\n"
    "                         store of the settings)\n"
    "  Exit status: 0 when a file was imported or all were there already, 1 when\n"
    "  nothing could be imported, 2 wrong arguments.\n"
    "\n"
    "Environment:\n"
    "  VOXTIDE_AUDIO_DEVICE   ALSA output device (default: the setting, else \"default\")\n"
    "  VOXTIDE_CARD           folder of a virtual recorder card\n"
    "  VOXTIDE_DRIVE          folder of a recorder mounted as a USB drive (DSS_FLDA,\n"
    "                         DSS_FLDB, DSS_FLDC); without it, drives mounted under\n"
    "                         /media/$USER, /run/media/$USER and /mnt are looked at\n";

// The install is relocatable: the machine-wide settings written by the
// install step live in <prefix>/etc/xdg, which is put in front of the XDG
// configuration folders when it exists.
void UseInstalledConfiguration(const char* argv0) {
  QString exeDir = QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
  const QFileInfo self(QStringLiteral("/proc/self/exe"));
  if (self.exists()) {
    exeDir = QFileInfo(self.symLinkTarget()).absolutePath();
  }
  const QString xdg = QDir::cleanPath(exeDir + QStringLiteral("/../etc/xdg"));
  if (!QFileInfo(xdg).isDir()) {
    return;
  }
  QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
  dirs = dirs.isEmpty() ? xdg : xdg + QLatin1Char(':') + dirs;
  qputenv("XDG_CONFIG_DIRS", dirs.toLocal8Bit());
}

// Started from a plain shell (no desktop session), XDG_RUNTIME_DIR is unset
// and Qt warns at every start before falling back to a private folder in the
// temporary folder. The login's runtime folder is chosen when the user has
// one (so that the transfer's recorder lock is the one the desktop's runs
// take), else the same private folder as Qt's, silently, when it is the
// user's own and closed to others.
void UsePrivateRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    return;
  }
  const QByteArray login = "/run/user/" + QByteArray::number(::getuid());
  struct stat own {};
  if (::lstat(login.constData(), &own) == 0 && S_ISDIR(own.st_mode) && own.st_uid == ::getuid() &&
      (own.st_mode & 0077) == 0) {
    qputenv("XDG_RUNTIME_DIR", login);
    return;
  }
  const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray::number(::getuid());
  if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
    return;
  }
  struct stat st {};
  if (::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 0777) == 0700) {
    qputenv("XDG_RUNTIME_DIR", folder);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  // The command-line runs take Ctrl+C and a polite kill from their first
  // moment on, so that one arriving early never ends them by the default action.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--import") == 0 || std::strcmp(argv[i], "--transfer") == 0) {
      vx::WatchForInterrupts();
      break;
    }
  }
  UseInstalledConfiguration(argv[0]);
  UsePrivateRuntimeFolder();
  vx::KeepSessionBusFromAutolaunching();

  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--import") == 0) {
      QCoreApplication core(argc, argv);
      QCoreApplication::setApplicationName(QStringLiteral("Voxtide"));
      QCoreApplication::setOrganizationName(QStringLiteral("Brightwell"));
      vx::InstallInterfaceLanguage(vx::ChosenLanguage());
      return vx::app::RunImportCommandLine(QCoreApplication::arguments().mid(1));
    }
    if (std::strcmp(argv[i], "--transfer") == 0) {
      QCoreApplication core(argc, argv);
      QCoreApplication::setApplicationName(QStringLiteral("Voxtide"));
      QCoreApplication::setOrganizationName(QStringLiteral("Brightwell"));
      vx::InstallInterfaceLanguage(vx::ChosenLanguage());
      return vx::app::RunTransferCommandLine(QCoreApplication::arguments().mid(1));
    }
  }

  // A window start: its options are checked before a display is needed.
  vx::app::StartOptions options = vx::app::CheckStartOptions(argc, argv);
  if (!options.ok) {
    std::fprintf(stderr, "vxp: %s (see vxp --help)\n", options.problem.c_str());
    return 2;
  }
  std::vector<char*> startArgv;
  startArgv.push_back(argv[0]);
  for (std::string& argument : options.arguments) startArgv.push_back(argument.data());
  startArgv.push_back(nullptr);
  int startArgc = static_cast<int>(startArgv.size()) - 1;

  QApplication application(startArgc, startArgv.data());
  QApplication::setApplicationName(QStringLiteral("Voxtide"));
  QApplication::setOrganizationName(QStringLiteral("Brightwell"));
  QApplication::setDesktopFileName(QStringLiteral("org.voxtide.Voxtide"));
  QApplication::setWindowIcon(vx::Icon(vx::res::IDI_PROGRAM));

  const QStringList arguments = QApplication::arguments().mid(1);
  StartupEnvironment environment;
  environment.argument = CDictationApp::ArgumentText(arguments);
  environment.automation = CDictationApp::IsAutomationStart(arguments);

  int exitCode = 0;
  {
    CDictationApp app(environment);
    if (!app.InitInstance()) {
      exitCode = app.StartupExitCode();
    } else if (environment.automation) {
      // There is no automation server on Linux: such a start has nothing to
      // serve and ends at once instead of holding the instance without a window.
      exitCode = 0;
    } else {
      if (CMainFrame* frame = app.MainFrame()) {
        QObject::connect(frame, &QObject::destroyed, &application, &QCoreApplication::quit);
      }
      exitCode = QApplication::exec();
    }
    const int exitInstance = app.ExitInstance();
    if (exitCode == 0) {
      exitCode = exitInstance;
    }
  }
  return exitCode;
}
