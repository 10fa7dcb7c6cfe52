// Names of every stored setting: the user settings (QSettings groups under
// "Download") and the machine-wide installation values written by the install step.
#pragma once

namespace vx::settings {

// --- where the settings live ---
inline constexpr char kOrganization[] = "Brightwell";
inline constexpr char kApplication[] = "Voxtide";

// --- user settings: groups ---
inline constexpr char kDownloadSection[] = "Download";
inline constexpr char kListViewSection[] = "Download/ListViewSetting";
inline constexpr char kTreeViewSection[] = "Download/TreeViewSetting";
inline constexpr char kInstallSection[] = "Download/InstallSetting";
inline constexpr char kAnotherSection[] = "Download/AnotherSetting";

// --- group "Download": transfer options ---
inline constexpr char kDeleteAfterTransfer[] = "Delete";  // int, default 0
inline constexpr char kAutoTransfer[] = "Auto";           // int, default 0

// --- group "Download/ListViewSetting" ---
inline constexpr char kColumnWidthFormat[] = "Column%1Width";  // %1 = display position 0..4
inline constexpr char kColumnNameFormat[] = "Column%1Name";
inline constexpr char kVisibleCount[] = "VisibleCount";  // written only
inline constexpr char kSortColumn[] = "SortColumn";

// --- group "Download/TreeViewSetting" ---
inline constexpr char kFolderAName[] = "FolderAName";
inline constexpr char kFolderBName[] = "FolderBName";
inline constexpr char kFolderSName[] = "FolderSName";
inline constexpr char kRecordingName[] = "Recording";
inline constexpr char kFolderAPath[] = "FolderAPath";  // written only
inline constexpr char kFolderBPath[] = "FolderBPath";
inline constexpr char kFolderSPath[] = "FolderSPath";

// --- group "Download/InstallSetting" ---
inline constexpr char kDefaultPath[] = "DefaultPath";
inline constexpr char kProgramPath[] = "ProgramPath";
inline constexpr char kDownloadPath[] = "DownloadPath";

// --- group "Download/AnotherSetting" ---
inline constexpr char kVolume[] = "Volume";
inline constexpr char kRecordingQuality[] = "RecordingQuality";
inline constexpr char kWindowWidth[] = "X_Width";
inline constexpr char kWindowHeight[] = "Y_Width";
inline constexpr char kSplitterWidth[] = "Splitter_Width";
inline constexpr char kSplitterHeight[] = "Splitter_Hight";  // the stored name is spelt this way
inline constexpr char kWindowMaximized[] = "Maximized";   // 1: the window was maximised when it closed
inline constexpr char kWindowTop[] = "WindowTop";            // written only, by the frame
inline constexpr char kWindowLeft[] = "WindowLeft";
inline constexpr char kAudioDevice[] = "AudioDevice";  // ALSA device name, default "default"
// The interface's language: 0 automatic (the desktop's), 1 Japanese, 2 English.
inline constexpr char kInterfaceLanguage[] = "Language";

// --- group "Download/PlaybackSetting": transcription aids of the play bar ---
inline constexpr char kPlaybackSection[] = "Download/PlaybackSetting";
inline constexpr char kPlaybackSpeed[] = "Speed";               // int percent 50..200, default 100
inline constexpr char kRewindOnResume[] = "RewindOnResume";     // int seconds 0..10, default 2
inline constexpr char kLastPositions[] = "LastPositions";       // list of "<ms>\t<path>", newest first
inline constexpr int kDefaultPlaybackSpeed = 100;
inline constexpr int kDefaultRewindOnResume = 2;
inline constexpr int kMaxRewindOnResume = 10;
inline constexpr int kMaxLastPositions = 200;

// Environment variable that overrides the audio device setting (tests use "null").
inline constexpr char kAudioDeviceEnv[] = "VOXTIDE_AUDIO_DEVICE";
inline constexpr char kDefaultAudioDevice[] = "default";

// --- machine-wide installation values (read only) ---
inline constexpr char kMachineInstallGroup[] = "Install";
inline constexpr char kMachineVersion[] = "Version";
inline constexpr char kMachineLanguagesGroup[] = "Install/Languages";
inline constexpr char kMachineLanguage[] = "Language";
inline constexpr char kMachineDirectoriesGroup[] = "Directories";
inline constexpr char kMachinePath[] = "Path";
inline constexpr char kMachineHelpPath[] = "HelpPath";

// --- defaults ---
inline constexpr int kColumnCount = 5;
inline constexpr int kDefaultColumnWidths[kColumnCount] = {130, 110, 110, 85, 85};
inline constexpr int kMaxColumnWidth = 1000;        // a larger stored width reads as the default
inline constexpr int kReplacementColumnWidth = 130;  // a width of 0 or less is saved as this
inline constexpr int kDefaultVolume = 7;
inline constexpr int kDefaultRecordingQuality = 0;
inline constexpr int kDefaultWindowWidth = 590;
inline constexpr int kDefaultWindowHeight = 435;
inline constexpr int kDefaultTreePaneWidth = 140;
inline constexpr int kDefaultFolderTreeHeight = 120;

// The message store's folder, created under the installation folder (its
// fixed folders are named by the store, MessageStore::FixedFolderName).
inline constexpr char kMessageFolder[] = "Message";

// The foot pedal: which input device is the pedal (empty: every known pedal;
// a path "/dev/input/..."; or a device name).
inline constexpr char kFootPedalSection[] = "Download/FootPedal";
inline constexpr char kFootPedalDevice[] = "Device";  // text, default empty

}  // namespace vx::settings
