// The program's main window: menu, toolbar, status bar, the play control
// bar's place and the three panes (folder tree above the recorder tree on the
// left, the file list on the right). It loads and saves the window layout,
// routes commands and turns platform notifications into calls on the panes
// and the recorder session.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "commands.h"
#include "helpwindow.h"
#include "sessionlink.h"
#include "devicecheck.h"
#include "statusupdate.h"
#include "transferrequest.h"

class AppState;
class CDictationApp;
namespace vx::app {
class TransportKeys;
}
class CDictationDialogBar;
class CPlaybackTransport;
class CPlayCtrl;
class CDictationDoc;
class CPowerWatcher;
class QLabel;
class QSplitter;
class QStatusBar;
class QToolBar;

class CMainFrame : public QMainWindow, public vx::CommandTarget, public TransferStarter {
  Q_OBJECT
 public:
  // Makes the three panes. Each factory gets the frame and the splitter that
  // is to hold the pane; null: the pane stays an empty placeholder.
  struct PaneFactories {
    std::function<QWidget*(CMainFrame&, QWidget*)> folderTree;
    std::function<QWidget*(CMainFrame&, QWidget*)> recorderTree;
    std::function<QWidget*(CMainFrame&, QWidget*)> fileList;
  };

  // Window class name and object name of the main window.
  static constexpr char kClassName[] = "Voxtide";
  // The minimum sizes of the left column and of the folder tree pane.
  static constexpr int kMinTreePaneWidth = 80;
  static constexpr int kMinFolderTreeHeight = 100;
  // Width of the bars between the panes, wide enough to take hold of at
  // once (styles draw them two to four pixels wide).
  static constexpr int kSplitterHandleWidth = 8;
  // The splash wait: the frame never shows earlier than this after Create starts.
  static constexpr int kSplashWaitMs = 2000;
  // Power events and the refusal code (vx::SessionLink::OnPowerEvent).
  static constexpr int PBT_APMQUERYSUSPEND = vx::session::PBT_APMQUERYSUSPEND;
  static constexpr int PBT_APMQUERYSUSPENDFAILED = vx::session::PBT_APMQUERYSUSPENDFAILED;
  static constexpr int PBT_APMRESUMESUSPEND = vx::session::PBT_APMRESUMESUSPEND;
  static constexpr int BROADCAST_QUERY_DENY = vx::session::BROADCAST_QUERY_DENY;

  explicit CMainFrame(CDictationApp& app, CDictationDoc* document = nullptr);
  ~CMainFrame() override;

  void SetPaneFactories(PaneFactories factories) { factories_ = std::move(factories); }

  // Creates the panes, bars and settings behind the splash screen and
  // returns; false when a pane or a bar cannot be made. Two seconds after the
  // call began the splash goes, the window shows and frameReady is emitted
  // (the event loop runs meanwhile: the splash paints, the single-instance
  // socket answers).
  bool Create();
  // Create's two seconds are over and the window shows.
  bool IsReady() const { return created_; }

  // the selection's folder path + "/" + file name; false (path empty) when the
  // file list has no current row or either part is empty.
  bool GetCurrentFilePath(QString& path) const;
  void SuspendDeviceChecks();
  void ResumeDeviceChecks();

  // The handling of a power event (PBT_* above): the session's rule, with
  // the recorder tree's device check after a resume; returns the result code.
  int OnPowerBroadcast(int event);

  // The help command 57667 and the help request of the F1 key.
  void OnHelpOpen();
  void OnHelpRequest();
  // F1 in another window of ours (a dialog): the help from its start.
  void OnDialogHelpRequest(QWidget* dialog);
  // The help file (HelpRouting::HelpFilePath).
  QString HelpFilePath() const;
  CHelpWindow* HelpWindow() const { return help_.Window(); }

  // The transfer options (command 32808).
  void OnTransferOptions();
  // Runs a transfer with its progress dialog (the transfer commands, the
  // recorder tree and drops of recorder folders).
  void StartTransfer(const TransferRequest& request) override;

  // Sends the PC's date and time to the recorder (command 32798): dialog 1039
  // with the device checks suspended around it.
  void OnSendDateTime();

  // --- parts reached through the frame ---
  QWidget* FolderTree() const { return folderTree_; }
  QWidget* RecorderTree() const { return recorderTree_; }
  QWidget* FileList() const { return fileList_; }
  QToolBar* PlayBar() const { return playBar_; }
  // The playback engine, the play control bar inside PlayBar(), and the
  // transport that runs the playback commands, messages and timers.
  CPlayCtrl* Player() const { return player_.get(); }
  CDictationDialogBar* PlayControlBar() const { return playControlBar_; }
  CPlaybackTransport* Transport() const { return transport_.get(); }
  QToolBar* ToolBar() const { return toolBar_; }
  QLabel* StatusPane() const { return statusPane_; }
  // Puts `text` into the status bar (and the application's statusText) until
  // the next status update replaces it: the end of a job said in words.
  void ShowStatusText(const QString& text);
  QSplitter* OuterSplitter() const { return outer_; }
  QSplitter* InnerSplitter() const { return inner_; }
  vx::CommandRegistry& Commands() { return commands_; }
  CDictationDoc* Document() const { return document_; }

  // The open direct recording window, if any.
  QPointer<QWidget> recordingWindow;
  int playBarVisible = 1;

  // Where device checks are asked for (any thread may Post).
  vx::DeviceCheckRequests& deviceChecks() { return deviceChecks_; }

  // The number of WM_USER_RESTORE_WINDOW messages handled (the single-instance
  // hand-over reaches the window through it).
  int restoreCount() const { return restoreCount_; }
  bool f1Down() const { return f1Down_; }

 signals:
  // The window became active or inactive (`minimized` as it is now).
  void frameActivated(bool active, bool minimized);
  // The device checks resume: the recorder tree ends its suspension (`how`
  // as CDictationDeviceTreeView::OnResumeDeviceCheck; 2 from the frame).
  void resumeDeviceCheck(quintptr how);
  // The recorder arrived or went away while the recording window is open:
  // 0 after a device change the frame passed on, 1 when the recorder tree
  // showed an arriving recorder.
  void recorderChanged(int how);
  // The recorder tree's presence update for a device change (`event`: the
  // platform's event code); connected directly, so it has run when the
  // emit returns.
  void deviceChange(int event);
  // The splash has gone and the window shows (once, from Create's timer).
  void frameReady();
  // What the status bar is to say: the views, the transfer and the library
  // commands report here (playback through its transport).
  void statusUpdate(vx::Status status);
  // A recorder was detected: the status bar shows the file count.
  void deviceDetected();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool CreateClient();
  bool CreateBars();
  void RegisterCommands();
  void SweepTemporaryFiles();
  // Sizes the panes to what the folder tree shows (a start without saved
  // pane sizes).
  void FitPanesToContent();
  void SaveLayout();
  // A device check was asked for: the recorder tree checks, an open
  // recording window hears of it, the command states follow.
  void OnDeviceCheckRequested();
  // The rest of Create once the splash wait is over: the splash goes, the
  // device and power watchers start, the window shows, frameReady follows.
  void FinishCreation();
  void OnFrameReady();
  // statusUpdate and playback's statusUpdate: puts the text of a status into
  // statusText and the status bar.
  void OnStatusUpdate(vx::Status status);
  // Playback changed: the command states are brought up to date.
  void FollowPlayback();
  void OnApplicationActivated();
  // WM_USER_RESTORE_WINDOW: a minimised window comes back (not while the
  // recording window is open); with `bringToFront` (a second start) a window
  // that is not minimised is raised and activated too.
  void RestoreWindow(bool bringToFront);
  void UpdateWindowTitle();
  QWidget* MakePane(const std::function<QWidget*(CMainFrame&, QWidget*)>& factory,
                    QWidget* parent, const char* placeholderName);

  CDictationApp& app_;
  CDictationDoc* document_ = nullptr;
  HelpRouting help_;
  PaneFactories factories_;
  vx::CommandRegistry commands_;
  QSplitter* outer_ = nullptr;
  QSplitter* inner_ = nullptr;
  QPointer<QWidget> folderTree_;
  QPointer<QWidget> recorderTree_;
  QPointer<QWidget> fileList_;
  QToolBar* toolBar_ = nullptr;
  QToolBar* playBar_ = nullptr;
  std::unique_ptr<CPlayCtrl> player_;
  CDictationDialogBar* playControlBar_ = nullptr;
  std::unique_ptr<CPlaybackTransport> transport_;
  std::unique_ptr<vx::app::TransportKeys> transportKeys_;  // F9/F10 held down
  QStatusBar* statusBar_ = nullptr;
  QLabel* statusPane_ = nullptr;
  std::unique_ptr<CPowerWatcher> power_;
  QObject* deviceWatcher_ = nullptr;
  vx::DeviceCheckRequests deviceChecks_;
  bool built_ = false;    // Create made every part
  bool created_ = false;  // and its two seconds are over
  bool destroyed_ = false;
  bool f1Down_ = false;
  int restoreCount_ = 0;
};
