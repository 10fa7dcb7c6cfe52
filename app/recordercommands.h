// The recorder commands of the main window: the transfers of folder A, B,
// schedule and all folders to their default destinations, the transfer
// options, and sending the PC's date and time to the recorder, each with its
// enabling (a recorder is present; for the clock, not a drive).
#pragma once

class CDictationApp;
class CMainFrame;

namespace vx {
class CommandUpdate;
}

namespace vx::app {

// The enabling of a command that needs a recorder connected over USB (its
// microphone or its clock): enabled while one is present; greyed with a
// recorder that mounts as a drive, whose status tip and tooltip then give
// the reason (string `reasonId`).
void EnableUnlessDrive(vx::CommandUpdate& update, CDictationApp& app, int reasonId);

// Registers the commands on `frame`.
void RegisterRecorderCommands(CMainFrame& frame, CDictationApp& app);

}  // namespace vx::app
