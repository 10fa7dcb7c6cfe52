// The application's shared state and its settings mirrors. CDictationApp (app/)
// is the one AppState of the process. Only app/ sees the whole of it: the
// subsystems below get the groups they use (the selection, a settings group,
// the time axis, the library's LibraryState). It holds values only: the
// objects the application owns (the recorder session, the voice file writer,
// the main window) are handed to the subsystems that need them by app/,
// through narrow interfaces of their own.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

#include "currentselection.h"

class QWidget;

// The file list's columns (section "Download/ListViewSetting").
struct ListSettings {
  std::array<QString, 5> columnNames;
  std::array<int32_t, 5> columnWidths{};
  int32_t columnCount = 5;
  int32_t visibleCount = 5;
  int32_t sortColumn = 0;
  // The field (COL_*) shown at each position, set by the file list from the
  // column names; not saved.
  std::array<int32_t, 5> columnFields{};

  void Load();
  void Save();  // a width of 0 or less is saved (and kept) as the replacement width
};

// The store's fixed folders: the paths they were last seen at and their
// display names (section "Download/TreeViewSetting").
struct FolderSettings {
  QString folderAPath, folderBPath, folderSPath;
  QString folderAName, folderBName, folderSName, recordingName;

  // The names only: an empty or missing name reads as its default.
  void LoadNames();
  void Save() const;
};

// Where the program, the message store and the help are (section
// "Download/InstallSetting" and the machine-wide directories).
struct InstallSettings {
  QString defaultPath, programPath, messageRoot, helpPath;

  // Reads where the program's folder and the message store are (on a first
  // run from the machine-wide "Path"), then the help folder. The caller
  // creates the store's folders under programPath + "/Message".
  void Load();
  // The machine-wide "HelpPath"; false (and the default folder) without it.
  bool ReadHelpPath();
};

// Playback volume and recording quality (section "Download/AnotherSetting").
struct AudioSettings {
  int32_t volumeSetting = 7;
  int32_t recordingQuality = 0;

  void Load();
  void Save() const;
};

// The main window's size and its panes' sizes (section
// "Download/AnotherSetting").
struct LayoutSettings {
  int32_t windowWidth = 590, windowHeight = 435;
  int32_t treePaneWidth = 140, folderTreeHeight = 120;
  // The window was maximised when it last closed (its size above is then
  // the size it has when not maximised).
  bool maximized = false;
  // Whether the settings held the splitter sizes (false at a first start:
  // the panes are then sized to what they show).
  bool splittersStored = false;
  // Whether the settings held the window's size (false at a first start).
  bool sizeStored = false;

  // The size of a first window on a screen whose available area is
  // `available`: most of it, never less than the old fixed size where the
  // screen allows, always leaving room for the window's frame.
  static QSize FirstSize(const QRect& available);
  // The window size, made to fit the screen of `mainWindow` (or the primary
  // screen); without a stored size, FirstSize of that screen.
  void LoadFrameSize(QWidget* mainWindow);
  void LoadSplitterSizes();
  void Save() const;
};

// What the start argument asks of the first file the views select: open it
// ("-O") or play it ("-P"). The folder tree clears both once it has acted.
struct StartRequest {
  int32_t openOnStart = 0, playOnStart = 0;
};

// The time axis of the play control bar: its zoom scale (1 shows the whole
// file), the page shown and whether that page is the last. Not saved.
struct TimeAxisState {
  int32_t timeAxisScale = 1, timeAxisPage = 0, timeAxisLastPage = 0;
};

// What the library's document and views share with the rest of the program:
// the selection they show and change, the list's columns, the store's fixed
// folders and root, the start request, the sort language and the folder a
// direct recording writes to. AppState::Library() hands it out; it refers
// to that AppState and must not outlive it.
struct LibraryState {
  CurrentSelection& selection;
  ListSettings& list;
  FolderSettings& folders;
  const InstallSettings& install;
  StartRequest& start;
  const uint32_t& languageCode;
  const QString& directRecordingFolder;
};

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

  // --- settings mirrors, by group, each with its loader and saver ---
  ListSettings list;
  FolderSettings folders;
  InstallSettings install;
  AudioSettings audio;
  LayoutSettings layout;

  // --- shared application state, not saved ---
  // What is selected now; the views and commands read and change it here.
  CurrentSelection selection;
  QString statusText;
  int32_t closing = 0;
  StartRequest start;
  TimeAxisState timeAxis;
  QString directRecordingFolder;
  std::atomic<int32_t> jobHandOver{0};

  // The installation's language and version; sets the column count. False
  // (after an error message) when the language cannot be read.
  bool ReadInstallInfo();

  LibraryState Library() {
    return {selection, list, folders, install, start, languageCode, directRecordingFolder};
  }
};
