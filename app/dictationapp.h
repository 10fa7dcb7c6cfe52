// The application object: the one AppState of the process, its start-up
// sequence, the objects it owns for the whole run and its idle processing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "appstate.h"
#include "commands.h"
#include "ratebridge.h"
#include "runtimelibrary.h"

class CMainFrame;
class CDictationDoc;
class QAbstractEventDispatcher;

namespace vx {
class SessionLink;
class SingleInstance;
}

// Where start-up looks for what it needs. The defaults are those of a real
// run; tests hand in folders and names of their own.
struct StartupEnvironment {
  // Folder holding libratebridge.so; empty: <exe dir>/../lib/voxtide.
  QString libraryDir;
  // ALSA output device checked at start-up; empty: vx::AudioDeviceName().
  QString audioDevice;
  // Resource pack replacing the string table; empty: vx::FindResourcePack().
  QString resourcePack;
  // The start argument as one text ("-O \"/path/file.wav\""), see ArgumentText().
  QString argument;
  // Name of the single-instance socket; empty: vx::kSingleInstanceName.
  QString instanceName;
  // Started for automation or embedding: no splash screen, no main window.
  bool automation = false;
};

class CDictationApp : public QObject, public AppState, public vx::CommandTarget {
  Q_OBJECT
 public:
  // Builds the application state (every text empty but productName and
  // versionText, the selection's recorderItem 255, time axis scale 1) and the owned
  // recorder session and voice file writer. Needs a QApplication.
  explicit CDictationApp(StartupEnvironment environment = {});
  ~CDictationApp() override;

  // The start-up sequence. False: start-up ended (a message has been shown
  // where one is due) and the process is to exit without a window. True: the
  // main window is shown (or, for automation, the program just runs).
  bool InitInstance();
  // Releases what start-up acquired; the exit code of the process.
  int ExitInstance();
  // The exit status after InitInstance returned false: 0 when the start was
  // handed over to a running instance, 1 when start-up failed.
  int StartupExitCode() const { return startupExitCode_; }
  // The ALSA output device start-up checks and playback uses.
  QString AudioDevice() const;
  // Puts statusText into the status bar. Called whenever the event loop is
  // about to wait; `count` is the number of idle calls in a row.
  bool OnIdle(int count);

  // Asks the kernel for its version; false when it cannot be read.
  bool ReadPlatformVersion();
  // Takes folder and file name of the start argument ("-O" / "-P", a blank and
  // a double-quoted path) into the selection's folderPath and fileName.
  void ParseStartFile(const QString& argument);
  // The folder and file name ParseStartFile takes from `argument`.
  static void SplitStartFile(const QString& argument, QString& folder, QString& fileName);
  // The file path of an "-O"/"-P" start argument (folder, "/", file name);
  // empty for any other argument. A start with it while another instance
  // runs hands it over to that instance.
  static QString StartFileOf(const QString& argument);
  // Step 10 of start-up: sets openOnStart / playOnStart and runs ParseStartFile.
  void ApplyStartArgument(const QString& argument);

  // The about box (command 57664).
  void OnAppAbout();

  CMainFrame* MainFrame() const;
  CDictationDoc* Document() const;
  // The recorder session and the objects that go with it, owned for the
  // whole run.
  vx::SessionLink& Session() const;

  // The converter library and its export, bound by InitInstance.
  vx::RuntimeLibrary ratebridgeLibrary;
  ResamplingFunction resamplingEntry = nullptr;

  // The argument text of a command line (argv without the program name): an
  // "-O"/"-P" option followed by a path becomes the option, a blank and the
  // path in double quotes, as a desktop shell passes it; anything else is
  // joined with blanks.
  static QString ArgumentText(const QStringList& arguments);
  // Whether the arguments ask for an automation start ("-Embedding", "-Automation").
  static bool IsAutomationStart(const QStringList& arguments);

  // True when ALSA can open `device` for playback.
  static bool HasWaveOutput(const QString& device);

 private:
  // Makes the Japanese interface font the application's font where installed.
  static void UseInterfaceFont();
  bool BindConverter();
  bool CreateMainWindow();
  void AboutToBlock();
  void Awake();

  StartupEnvironment environment_;
  std::unique_ptr<vx::SingleInstance> instance_;
  struct Owned;
  std::unique_ptr<Owned> owned_;
  QPointer<CMainFrame> frame_;
  int idleCount_ = 0;
  int startupExitCode_ = 1;
};
