// The playback commands of the main window: play, stop, fast forward,
// rewind, cue play and the speed steps of the Play menu, the play control
// bar's buttons, and the play bar's View menu entry, each with its enabling.
#pragma once

class CMainFrame;

namespace vx::app {

// Registers the commands on `frame`. Each acts once the frame's transport
// exists (Create makes the bars).
void RegisterPlaybackCommands(CMainFrame& frame);

}  // namespace vx::app
