// The playback engine: plays the application's current file
// (the selection's folderPath + "/" + fileName) through a PlaybackDevice, keeps
// a stored position in ms, and offers what the transport needs: play from
// the stored position, stop remembering where, set the position, step it
// back or forward, and notice the end of the file (only by CheckEnd polling).
//
// The main window owns the one engine of the program. Its timers (the end
// poll, the cue timer) are the window's and are armed through the TimerSet
// given to SetTimers. The engine alone writes its state: others read it with
// state() and follow it by stateChanged; what the status bar is to say goes
// out as statusUpdate. All times are unsigned 32-bit milliseconds.
// User-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "playbackdevice.h"
#include "streamvolume.h"
#include "statusupdate.h"

class CurrentSelection;

namespace vx {
class TimerSet;

// What the playback engine holds between its calls.
struct EngineState {
  uint32_t position = 0;        // the stored position (ms), used while stopped
  uint32_t length = 0;          // the current file's length (ms)
  bool stopped = true;
  bool ended = false;           // stopped at the end of the file
  bool resumeAfterScan = false; // a scan or a slider drag plays on when it ends
  bool cuePlay = false;         // playing through the folder
  bool wheelPending = false;    // a wheel turn while playing drops the next slider report
  uint32_t lastPosition = 0;    // the position last read while stopped
  bool operator==(const EngineState&) const = default;
};

}  // namespace vx

class CPlayCtrl : public QObject {
  Q_OBJECT
 public:
  using DeviceFactory = std::function<std::unique_ptr<vx::PlaybackDevice>()>;

  // The ALSA back end on vx::AudioDeviceName().
  static std::unique_ptr<vx::PlaybackDevice> MakeDefaultDevice();

  // The engine plays the file `selection` names.
  explicit CPlayCtrl(CurrentSelection& selection, DeviceFactory factory = &CPlayCtrl::MakeDefaultDevice,
                     QObject* parent = nullptr);
  ~CPlayCtrl() override;

  // Whose timers the engine arms (the main window's); null leaves them out.
  void SetTimers(vx::TimerSet* timers);

  const vx::EngineState& state() const { return state_; }

  // Creates the device on first use; returns WaveLength of `path` (0 for a
  // file that is not a readable RIFF WAVE file, and when the device cannot
  // be made). A .dss recording measures as long as the speech the player
  // decodes from it (0 when it cannot be read).
  uint32_t MeasureLength(const QString& path);
  // length = MeasureLength of the current file. Always true.
  bool LoadCurrentLength();
  uint32_t GetLength() const { return state_.length; }
  // Sets the length without reading a file (the list knows it already).
  void SetLength(uint32_t ms);

  // Starts playing the current file at `position` (from 0 when the stored
  // position is at the end). False, with nothing changed or reported, when
  // there is no current file, no folder, the recorder root, or the file
  // cannot be opened or played. Without a folder of the store a file given
  // at the start (see IsGivenFile) plays.
  bool Play();
  // Whether `path` may play although no folder of the store is selected: a
  // clean absolute path naming an existing regular file (not a link).
  static bool IsGivenFile(const QString& path);
  // Whether the last Play that failed had a file to play and could not play
  // it (the file does not decode, or the sound output did not open); false
  // after a Play that succeeded or had nothing to play.
  bool PlayFailed() const { return playFailed_; }
  // Stops, remembering the position; reports "stopped" unless a scan or a
  // drag is to resume playback. Does nothing on a stopped engine. True.
  bool Stop();
  // Pauses the device and saves its position; false without a device or
  // when the device refuses.
  bool Suspend();
  // position = ms; with `close` the device closes its file. No seek.
  void SetPosition(uint32_t ms, bool close = false);
  // The flags the transport sets around scans, drags, cue play and the wheel.
  void SetEnded(bool ended);
  void SetResumeAfterScan(bool resume);
  void SetCuePlay(bool on);
  void SetWheelPending(bool pending);
  // The live position while playing, else `position` (copied to lastPosition).
  uint32_t GetPosition();
  // True (and the engine ended) once the position has reached the length or
  // the device has played all the file holds; else re-arms the end poll.
  bool CheckEnd();
  // Moves `position` by ms (direction 2 back, 3 forward); false when the
  // start or the end was reached (the engine is then stopped there).
  bool Step(int direction, uint32_t ms);
  // Stops the device and closes its file.
  void CloseMedia();
  // The volume of the engine's own stream. It is kept by the engine, so a
  // device made later starts with it, and applied to the samples the device
  // plays.
  vx::StreamVolume& OutputVolume() { return output_; }
  // The playing speed in percent (50 ... 200, steps of 5). Kept by the engine
  // like the volume: applied to the device now and to any device made later.
  void SetSpeed(int percent);
  int Speed() const { return speed_; }

  vx::PlaybackDevice* Device() const { return media_.get(); }
  // The selected file's path as the selection says it now.
  QString CurrentPath() const;
  // The store file whose length and position the engine holds: the file of
  // the last LoadCurrentLength or Play, whatever the selection says since
  // (the folder may change while the file is loaded). Empty before any, for
  // a recorder's file, and after ReleaseLoadedFile.
  const QString& LoadedPath() const { return loadedPath_; }
  // The engine no longer holds a file's position (its device was closed).
  void ReleaseLoadedFile() { loadedPath_.clear(); }
  // The position without GetPosition's bookkeeping: reading it changes nothing.
  uint32_t PeekPosition() const;

 signals:
  // Any change of state(), once the call that made it returns.
  void stateChanged(const vx::EngineState& state);
  // What the status bar is to say now: playing, or the folder's file count.
  void statusUpdate(vx::Status code);
  // The device has played the whole file (for back ends that tell; the end
  // poll finds the end of the others). The transport stops at the end.
  void playReachedEnd();

 private:
  // Emits stateChanged when the state differs once the outermost guard goes.
  class Change {
   public:
    explicit Change(CPlayCtrl& engine);
    ~Change();
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

   private:
    CPlayCtrl& engine_;
    vx::EngineState before_;
  };

  class Output : public vx::StreamVolume {
   public:
    explicit Output(CPlayCtrl& engine) : engine_(engine) {}
    std::uint16_t Level() const override { return level_; }
    void SetLevel(std::uint16_t amplitude) override;
    bool Muted() const override { return muted_; }
    void SetMuted(bool muted) override;
    // Hands the level and the mute to a new device.
    void ApplyTo(vx::PlaybackDevice& device) const;

   private:
    CPlayCtrl& engine_;
    std::uint16_t level_ = 65535;
    bool muted_ = false;
  };

  bool CreateDevice();
  // Takes the selected file as the loaded one (see LoadedPath).
  void NoteLoadedFile(const QString& path);

  CurrentSelection& selection_;
  DeviceFactory factory_;
  vx::EngineState state_;
  int changeDepth_ = 0;
  std::unique_ptr<vx::PlaybackDevice> media_;
  QPointer<vx::TimerSet> timers_;
  Output output_{*this};
  int speed_ = 100;
  bool playFailed_ = false;
  QString loadedPath_;
};
