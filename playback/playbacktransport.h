// The transport of the main window: the playback commands (play, stop, fast
// forward, rewind, cue play, the bar's buttons), the scans of the bar, what
// the user does with the position slider and the six playback timers. It
// alone decides what the one engine does, and tells the bar what to show.
// The main window owns one and hands it its commands; the file list reaches
// it through the hooks made by ListHooks.
//
// User-interface thread only. Timers are its own (ids in playbackids.h);
// the engine's status reports and its own go out as statusUpdate.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "playbackhooks.h"
#include "timers.h"
#include "statusupdate.h"

class CurrentSelection;
struct TimeAxisState;
class CDictationDialogBar;
class CPlayCtrl;

// What the transport needs of the file list.
struct TransportList {
  std::function<int()> currentItem;          // -1 when none
  std::function<int()> fileCount;            // files of the current folder
  std::function<void(int index)> selectOnly; // select it alone, scroll to it; the list loads it
  std::function<void()> focus;               // give the list the keyboard focus
};

class CPlaybackTransport : public QObject {
  Q_OBJECT
 public:
  // Wires itself to the bar's signals and its position slider's. Plays the
  // file `selection` names; `timeAxis` is the bar's zoom.
  CPlaybackTransport(CurrentSelection& selection, TimeAxisState& timeAxis, CPlayCtrl& engine, CDictationDialogBar& bar,
                     QObject* parent = nullptr);
  ~CPlaybackTransport() override;

  void SetList(TransportList list) { list_ = std::move(list); }
  // The system beep at the end of cue play (tests count it).
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }
  vx::TimerSet& Timers() { return timers_; }

  // --- commands ---
  void OnStop();                 // 1001, and 32800 through OnStopCommand
  void OnPlay();                 // 1002, and 32799 through OnPlayCommand
  void OnPlayCommand();          // 32799
  void OnStopCommand();          // 32800
  // 32801 and 32802 (the menu, and keys that come without their release):
  // one step of a scan, 600 ms forward or back. The keys held down scan
  // through the bar's REW and FF (app/transportkeys.h).
  void OnFastForwardCommand();   // 32801
  void OnRewindCommand();        // 32802
  void OnCuePlay();              // 32803
  // The play/pause key: the play command while stopped, else the stop
  // command (which keeps the position: the next play goes on there).
  void OnPlayPause();
  // Enabling of 1002 and 32799: while the engine is stopped; gives PLAY the
  // focus when asked to.
  bool UpdatePlay();

  // --- the bar, the slider and the timers ---
  void OnScanStart(int direction);
  void OnScanEnd(int direction);
  void OnPositionScroll(int code, int position);
  // The position slider pressed at `position`: the position goes there, and
  // playing pauses until the release.
  void OnDragStarted(int position);
  // The wheel on the position slider: moves it while stopped; while playing
  // the turn is dropped and the next slider report is ignored once.
  void OnWheelTurned(int steps);
  // Moves the play position to `ms` (at most the length) the way the
  // position slider does when dropped there: a playing engine goes on
  // playing from there. For remote controls that name a time.
  void SeekTo(uint32_t ms);
  void OnTimer(int id);
  // The engine's playReachedEnd: the engine at its end, stopped, then position 0.
  void OnPlayReachedEnd();
  // Kills every playback timer and keeps where the current file was left
  // (the window is closing).
  void KillTimers();

  // The file list's playback hooks, wired to this transport, the engine and
  // the bar. Valid as long as the transport.
  const LibraryPlaybackHooks& ListHooks() const { return hooks_; }

  // --- playing speed (percent of real time, 50 ... 200 in steps of 5) ---
  // The speed is remembered in the settings and shown by the bar's speed box.
  int speed() const;
  // Sets the speed (clamped to the range and rounded to a step); emits
  // speedChanged when it changed.
  void setSpeed(int percent);
  void OnSpeedSlower();   // 62001: one step slower
  void OnSpeedFaster();   // 62002: one step faster
  void OnSpeedNormal();   // 62003: 100 %

  // --- where each file was left ---
  // Keeps the current file's position for the next time it is opened (0,
  // and so nothing, once it was played to its end).
  void RememberPosition();

  int scanMode = 0;
  uint32_t scanStep = 0;
  int cueStartIndex = 0;
  bool focusPlayButton = false;
  bool pageTimerRunning = false;
  int pageTimerCount = 1;
  // Set when the user stops playback: the next Play starts the rewind
  // setting's seconds earlier. A scan, a seek, a slider move or another file
  // clears it.
  bool rewindOnResume = false;

 signals:
  void speedChanged(int percent);
  // What the status bar is to say (the engine's reports and the scans').
  void statusUpdate(vx::Status code);

 private:
  void ShowEngine();
  void Report(vx::Status code);
  // The message for a file that did not play: the file cannot be decoded,
  // or the sound output cannot be opened.
  void SayCannotPlay();
  // The fast forward or rewind command: one step (see OnFastForwardCommand).
  void StepCommand(int direction);
  void MakeHooks();
  // The current file's remembered position, once it is loaded (not in cue play).
  void RecallPosition(uint32_t length);
  // The end of a position scroll at `ms`: move there, resume when asked.
  void EndScrollAt(uint32_t ms);

  CurrentSelection& selection_;
  TimeAxisState& timeAxis_;
  CPlayCtrl& engine_;
  CDictationDialogBar& bar_;
  vx::TimerSet timers_;
  TransportList list_;
  std::function<void()> beep_;
  LibraryPlaybackHooks hooks_;
};
