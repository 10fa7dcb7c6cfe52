/*
 * Runs the direct recording window modally and puts the main window back afterwards.
 * RunDirectRecording stops playback, minimises the frame, builds the dialog's services from the
 * app session and shows the dialog. It then stores the chosen quality and folder, restores the
 * frame and selects either the new recording or the row that was selected before. The hook, when
 * set, sees each dialog before it is shown.
 */
#include "recordingcommand.h"

#include "activeview.h"
#include "commandids.h"
#include "dictationapp.h"
#include "dictationdialogbar.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "dssdevicectrl.h"
#include "jobnotifier.h"
#include "mainframe.h"
#include "playbacktransport.h"
#include "messagebox.h"
#include "playctrl.h"
#include "recordercommands.h"
#include "sessionlink.h"
#include "settings.h"
#include "settingskeys.h"
#include "stringids.h"
#include "stringtable.h"
#include "waitcursor.h"
#include "wavefilerecdialog.h"

namespace vx::app {

namespace {
RecordingWindowHook windowHook = nullptr;
}  // namespace

void SetRecordingWindowHook(RecordingWindowHook hook) { windowHook = hook; }

void RunDirectRecording(CMainFrame& frame, CDictationApp& app) {
  // Without a recorder the command does nothing, not even a message.
  if (!app.Session().RecorderPresent()) return;
  if (app.Session().DriveRecorderPresent()) {
    // Reached without the greyed command (a key pressed before the state
    // followed the recorder): said, not a window whose Rec does nothing.
    vx::ShowMessage(&frame, vx::LoadString(vx::ids::IDS_DRIVE_NO_MICROPHONE), vx::MessageIcon::Information);
    return;
  }
  CDssDeviceCtrl& session = app.Session().DeviceCtrl();
  auto* tree = qobject_cast<CDictationTreeView*>(frame.FolderTree());
  auto* list = qobject_cast<CDictationListView*>(frame.FileList());

  // Playback stops first, and the list's row is remembered so it can be selected again when no
  // recording was made.
  if (frame.Transport() != nullptr) frame.Transport()->OnStopCommand();
  const int rememberedRow = list != nullptr ? list->RememberedRow() : -1;

  // The window comes back as it was: maximised if it was.
  const bool wasMaximized = frame.isMaximized();
  frame.showMinimized();
  CWaveFileRecDialog::Services services;
  services.messageRoot = app.install.messageRoot;
  services.usb = &session.usb();
  services.recorder = &session.state();
  services.writer = &app.Session().VoiceWriter();
  services.resampling = app.resamplingEntry;
  services.mainWindow = &frame;
  services.deviceChecks = &frame.deviceChecks();
  services.help = [&frame] { frame.OnHelpRequest(); };
  JobWatch watch;
  CWaveFileRecDialog dialog(services);
  // Set before exec so the frame knows the window is open; the recorderChanged connection lets
  // arrivals and removals reach the dialog.
  frame.recordingWindow = &dialog;
  QObject::connect(&frame, &CMainFrame::recorderChanged, &dialog, &CWaveFileRecDialog::OnRecorderChanged);
  dialog.SetQuality(app.audio.recordingQuality);
  if (windowHook != nullptr) windowHook(dialog);
  dialog.exec();
  // The folder is kept even when no file was recorded; a job end is reported only when there is a
  // file name.
  if (!dialog.recordingFolder.isEmpty()) {
    app.directRecordingFolder = dialog.recordingFolder;
  }
  if (!dialog.recordingFileName.isEmpty()) {
    watch.JobEnded(frame, JobKind::Recording, 1, app.directRecordingFolder);
  }

  // The quality is stored whether or not anything was recorded.
  app.audio.recordingQuality = dialog.quality();
  vx::WriteUserInt(vx::settings::kAnotherSection, vx::settings::kRecordingQuality, app.audio.recordingQuality);
  // Cleared before the frame is shown again, since restoring the window is held off while a
  // recording window is open.
  frame.recordingWindow = nullptr;
  if (wasMaximized) {
    frame.showMaximized();
  } else {
    frame.showNormal();
  }
  frame.raise();
  frame.activateWindow();

  if (!dialog.recordingFileName.isEmpty() && tree != nullptr) {
    if (auto* tracker = frame.findChild<ActiveViewTracker*>(QStringLiteral("activeViewTracker"))) {
      tracker->SetActive(tree);
    }
    tree->SelectRecording();
    app.selection.SetFolderPath(app.directRecordingFolder);
    if (list != nullptr) {
      {
        // The wait cursor lasts only for the list refresh; the new file name is set after it and
        // then selected.
        vx::WaitCursor wait;
        list->Refresh();
      }
      app.selection.SetFileName(dialog.recordingFileName);
      list->SelectCurrentFile();
    }
  } else if (list != nullptr && rememberedRow >= 0) {
    list->SelectRow(rememberedRow);
  }
  if (frame.PlayControlBar() != nullptr && frame.Player() != nullptr) {
    // The play control bar is reloaded with the player's length whichever branch ran.
    frame.PlayControlBar()->LoadFile(frame.Player()->GetLength());
  }
}

void RegisterRecordingCommand(CMainFrame& frame, CDictationApp& app) {
  CMainFrame* f = &frame;
  CDictationApp* a = &app;
  frame.OnCommand(vx::cmd::ID_DIRECT_RECORDING, [f, a] { RunDirectRecording(*f, *a); });
  // A drive recorder has no microphone: greyed, with the reason as its tips.
  frame.OnUpdate(vx::cmd::ID_DIRECT_RECORDING, [a](vx::CommandUpdate& update) {
    EnableUnlessDrive(update, *a, vx::ids::IDS_DRIVE_NO_MICROPHONE);
  });
}

}  // namespace vx::app
