// A direct recording apart from its window: the folder the recordings go to,
// the automatic name offered next, the name and file of the recording under
// way and how a refused start gives its name back, the elapsed time counted
// from the recording thread's ticks, and the disk warnings given. The window
// shows this state and drives it; nothing here needs a widget.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "recordingrules.h"

namespace vx::rec {

class RecordingSession {
 public:
  // --- state, as the window shows it and the main frame reads it ---
  QString recordingFolder;    // <download path>/Recording
  QString recordingFileName;  // the name of the last started recording, with ".wav"
  QString filePath;           // the file of the recording under way (or last tried)
  bool stopping = false;
  int nextNumber = kMaxFileNumber;
  int elapsedHours = 0, elapsedMinutes = 0, elapsedSeconds = 0;
  std::uint16_t warningsGiven = 0;

  // Reads the folder of the recordings from the store's download path
  // setting; false when the setting is not there.
  bool LoadFolder();
  // Looks for the first number of the next automatic name in the folder.
  void FindNextNumber();
  // The next automatic name not taken in the folder.
  QString FreshName() const;

  // Why `name` cannot be the name of a new recording: the id of the refusal
  // message (no name, a file of that name exists), 0 when it can.
  int NameRefusal(const QString& name) const;
  // Takes `name` for the recording being started: its file path and the
  // stored name.
  void Begin(const QString& name);
  // The space checks of a recording at the quality of radio `radioIndex`
  // start: its byte rate, no disk warning given, no stop asked.
  void StartSpaceChecks(int radioIndex);
  // A start that recorded nothing: the stored name is the one before Begin,
  // so that nobody looks for a file that was not made.
  void Refuse();
  // The recording made no file after all.
  void ForgetName() { recordingFileName.clear(); }
  // Voice file bytes per second of the recording's quality.
  std::uint32_t rate() const { return rate_; }

  // One tick of the recording thread with its accumulated milliseconds: a
  // full second advances the clock. True when a free-time notice is due (at
  // every tenth minute).
  bool Tick(std::uintptr_t accumulatorMs);
  void ResetElapsed() { elapsedHours = elapsedMinutes = elapsedSeconds = 0; }
  // The elapsed field's text: the clock while `running`, zero otherwise.
  QString ElapsedText(bool running) const;

  // One space check of the recording's disk with `freeBytes` free (empty:
  // cannot be read). A notice is given only with `notices`, or when the disk
  // is full; the disk-full notice and the stop are asked once per recording
  // (ticks posted before the stop still arrive before it runs).
  SpaceCheck CheckSpace(std::optional<std::uint64_t> freeBytes, bool notices);

 private:
  QString previousName_;
  std::uint32_t rate_ = 0;
  bool spaceStopAsked_ = false;
};

}  // namespace vx::rec
