/*
 * Binds the recorder commands to the frame and decides their enabling from the app's recorder
 * session.
 */
#include "recordercommands.h"

#include "commandids.h"
#include "dictationapp.h"
#include "mainframe.h"
#include "sessionlink.h"
#include "stringids.h"
#include "stringtable.h"
#include "transfercommand.h"
#include "transferrequest.h"

namespace vx::app {

void EnableUnlessDrive(vx::CommandUpdate& update, CDictationApp& app, int reasonId) {
  const bool drive = app.Session().DriveRecorderPresent();
  // Enabled only when a recorder is present and is not a drive, so a drive recorder greys the
  // command even though a recorder is present.
  update.Enable(app.Session().RecorderPresent() && !drive);
  if (drive) {
    update.SetTips(vx::LoadString(reasonId), vx::LoadString(reasonId));
  } else {
    // Clearing the tips when there is no drive keeps an earlier reason from lingering after the
    // drive recorder goes.
    update.SetTips(QString(), QString());
  }
}

void RegisterRecorderCommands(CMainFrame& frame, CDictationApp& app) {
  using namespace vx::cmd;
  CMainFrame* f = &frame;
  CDictationApp* a = &app;
  frame.OnCommand(ID_TRANSFER_OPTIONS, [f] { f->OnTransferOptions(); });
  // The transfers of one or all recorder folders to their default destinations.
  const struct {
    int id;
    TransferFolders folders;
    TransferDestination destination;
  } transfers[] = {{ID_TRANSFER_A, TransferFolders::A, TransferDestination::FolderA},
                   {ID_TRANSFER_B, TransferFolders::B, TransferDestination::FolderB},
                   {ID_TRANSFER_S, TransferFolders::S, TransferDestination::Schedule},
                   {ID_TRANSFER_ALL, TransferFolders::All, TransferDestination::FolderA}};
  for (const auto& t : transfers) {
    // The all-folders transfer also goes to folder A's destination; each row is captured by value,
    // so the handler keeps its ids after the array is gone.
    frame.OnCommand(t.id, [f, t] {
      TransferRequest request;
      request.folders = t.folders;
      request.destination = t.destination;
      f->StartTransfer(request);
    });
    // The transfers need only a present recorder; a drive recorder does not grey them.
    frame.OnUpdate(t.id, [a](vx::CommandUpdate& update) { update.Enable(a->Session().RecorderPresent()); });
  }
  frame.OnCommand(ID_SEND_DATE_TIME, [f] { f->OnSendDateTime(); });
  // Enabled while a recorder with a clock is present; a drive has none, and
  // the command says so.
  frame.OnUpdate(ID_SEND_DATE_TIME, [a](vx::CommandUpdate& update) {
    EnableUnlessDrive(update, *a, vx::ids::IDS_DRIVE_NO_CLOCK);
  });
}

}  // namespace vx::app
