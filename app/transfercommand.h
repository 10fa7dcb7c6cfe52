// The transfer commands of the main window (A, B, schedule, all, and the
// transfers the recorder tree and drops start): device checks suspended, the
// status line, the progress dialog with the transfer job, the messages, the
// delete-after-transfer question with its check, and the refresh of the file
// list.
#pragma once

#include "transferrequest.h"

class CDictationApp;
class CMainFrame;

namespace vx::app {

// Runs `request` modally on the user-interface thread.
void RunTransferCommand(CMainFrame& frame, CDictationApp& app, const TransferRequest& request);

}  // namespace vx::app
