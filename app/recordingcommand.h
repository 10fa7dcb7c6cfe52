// Direct recording to the PC (command 32816) as the main frame runs it: the
// recording window, modal, with the main window minimised meanwhile; then the
// new recording selected and loaded in the file list.
#pragma once

class CDictationApp;
class CMainFrame;
class CWaveFileRecDialog;

namespace vx::app {

// Runs command 32816 (only while a recorder is present).
void RunDirectRecording(CMainFrame& frame, CDictationApp& app);
// Registers command 32816 on `frame`: enabled while a recorder is present.
void RegisterRecordingCommand(CMainFrame& frame, CDictationApp& app);

// A hook for tests: called with each recording window about to run (null: none).
using RecordingWindowHook = void (*)(CWaveFileRecDialog&);
void SetRecordingWindowHook(RecordingWindowHook hook);

}  // namespace vx::app
