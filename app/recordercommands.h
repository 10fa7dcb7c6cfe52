// The recorder commands of the main window: the transfers of folder A, B,
// schedule and all folders to their default destinations, the transfer
// options, and sending the PC's date and time to the recorder, each with its
// enabling (a recorder is present).
#pragma once

class CDictationApp;
class CMainFrame;

namespace vx::app {

// Registers the commands on `frame`.
void RegisterRecorderCommands(CMainFrame& frame, CDictationApp& app);

}  // namespace vx::app
