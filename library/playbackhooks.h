// What the library's views ask of playback. The playback engine, the play
// control bar and the playback commands live elsewhere; the main window fills
// these in when it wires the panes. Every member may stay empty: the views
// then act as if nothing plays.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

struct LibraryPlaybackHooks {
  // True while playback is stopped (empty: always stopped).
  std::function<bool()> isStopped;
  // True while cue play (playing through the folder) is on.
  std::function<bool()> isCuePlay;
  // Switches cue play off and kills its timer.
  std::function<void()> stopCuePlay;
  // Stops playback (the stop command).
  std::function<void()> stop;
  // Sets the playback position to 0 and closes the playback device.
  std::function<void()> closeDevice;
  // Resets the play bar's display and its axis position.
  std::function<void()> resetPlayBar;
  // Updates the play bar after a refresh.
  std::function<void()> updatePlayBar;
  // Lets the engine read the length of `path`; returns it in milliseconds.
  std::function<uint32_t(const QString& path)> loadLength;
  // Sets the engine's length (0 when the list is empty).
  std::function<void(uint32_t ms)> setLength;
  // Shows `text` as the length on the play bar and sets its position range
  // from `ms`.
  std::function<void(const QString& text, uint32_t ms)> showLength;
  // Starts playing the current file (the play command).
  std::function<void()> play;

  bool IsStopped() const { return !isStopped || isStopped(); }
  bool IsCuePlay() const { return isCuePlay && isCuePlay(); }
};
