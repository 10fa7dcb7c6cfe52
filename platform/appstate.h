// The application's shared state and its settings mirrors. CDictationApp (app/)
// is the one AppState of the process; the subsystems below app/ reach it through
// vx::App() without depending on the application class itself.
#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

class QObject;
class QWidget;
class CDssDeviceCtrl;
namespace vx {
class VoiceFileWriter;
}  // namespace vx

class AppState {
 public:
  AppState();
  virtual ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // --- start-up and platform fields ---
  QString productName = QStringLiteral("Voxtide");
  QString versionText = QStringLiteral("Version 1.0.0");
  int32_t osFamily = -1;
  int32_t osVersionCode = -1;
  bool isWindowsNT = true;
  uint32_t languageCode = 0;
  QString ieVersionText;  // no counterpart on Linux: always empty
  std::atomic<int32_t> splashTimeElapsed{0};

  // --- settings mirrors ---
  std::array<QString, 5> columnNames;
  std::array<int32_t, 5> columnWidths{};
  int32_t columnCount = 5;
  int32_t visibleCount = 5;
  int32_t sortColumn = 0;
  QString folderAPath, folderBPath, folderSPath;
  QString folderAName, folderBName, folderSName, recordingName;
  QString defaultPath, programPath, messageRoot, helpPath;
  int32_t volumeSetting = 7;
  int32_t recordingQuality = 0;
  int32_t windowWidth = 590, windowHeight = 435;
  int32_t treePaneWidth = 140, folderTreeHeight = 120;

  // --- shared application state, not saved ---
  QString currentFolderPath;
  QString currentFileName;
  uint8_t currentFileNumber = 0;
  int16_t currentFolderKind = 0;
  int16_t currentRecorderItem = 255;
  int32_t activeTree = 0;  // 1 folder tree, 2 recorder tree
  uint8_t recorderFolderCode = 0;
  QString recorderName;
  std::array<int32_t, 5> columnFields{};
  QString statusText;
  int32_t closing = 0;
  int32_t openOnStart = 0, playOnStart = 0;
  int32_t timeAxisScale = 1, timeAxisPage = 0, timeAxisLastPage = 0;
  QString directRecordingFolder;
  std::atomic<int32_t> jobHandOver{0};

  // --- objects owned by the application, reached through it ---
  CDssDeviceCtrl* deviceCtrl = nullptr;
  vx::VoiceFileWriter* voiceWriter = nullptr;
  QWidget* mainFrame = nullptr;  // the main window once it exists

  // --- settings loaders and savers (section "Download/<name>") ---
  void LoadListSettings();
  void SaveListSettings();
  void LoadFolderNames();
  void SaveFolderSettings();
  void LoadInstallSettings();
  void LoadAudioSettings();
  void SaveAudioSettings();
  void LoadFrameSize(QWidget* mainWindow);
  void LoadSplitterSizes();
  void SaveLayoutSettings();
  bool ReadHelpPath();
  bool ReadInstallInfo();

  // Passes an eight-digit date folder name to the folder tree; false when
  // there is no tree or it refuses. Overridden by the application.
  virtual bool AddScheduleDateFolder(const QString& name);
};

namespace vx {
// The process's application state; valid between the construction and the
// destruction of the application object (tests may construct an AppState).
AppState& App();
bool HasApp();
}  // namespace vx
