// The application's shared state and its settings mirrors. CDictationApp (app/)
// is the one AppState of the process; app/ hands it, or the narrow values they
// need, to the subsystems below it. It holds values only: the objects the
// application owns (the recorder session, the voice file writer, the main
// window) are handed to the subsystems that need them by app/, through narrow
// interfaces of their own.
#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

#include "currentselection.h"

class QWidget;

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
  // What is selected now; the views and commands read and change it here.
  CurrentSelection selection;
  std::array<int32_t, 5> columnFields{};
  QString statusText;
  int32_t closing = 0;
  int32_t openOnStart = 0, playOnStart = 0;
  int32_t timeAxisScale = 1, timeAxisPage = 0, timeAxisLastPage = 0;
  QString directRecordingFolder;
  std::atomic<int32_t> jobHandOver{0};

  // --- settings loaders and savers (section "Download/<name>") ---
  void LoadListSettings();
  void SaveListSettings();
  void LoadFolderNames();
  void SaveFolderSettings();
  // Reads where the program's folder and the message store are (on a first
  // run from the machine-wide "Path"). The caller creates the store's folders
  // under programPath + "/Message".
  void LoadInstallSettings();
  void LoadAudioSettings();
  void SaveAudioSettings();
  void LoadFrameSize(QWidget* mainWindow);
  void LoadSplitterSizes();
  void SaveLayoutSettings();
  bool ReadHelpPath();
  bool ReadInstallInfo();
};
