// Playback controlled from outside the main window: transcription foot
// pedals (read from the input devices, so they act while another program
// has the focus) and the media player on the session bus (media keys,
// playerctl). Both drive the transport through the same paths as the play
// control bar: PLAY and STOP run the bar's commands, REW and FF are held
// like the bar's buttons, a seek moves the position like the position
// slider.
//
// Pedals: the middle one plays while held and stops (keeping the position)
// when let go; the left and right ones rewind and fast-forward while held,
// with the bar's accelerating scan.
//
// The main window makes one with StartRemoteControl once it is shown. User-
// interface thread only.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "footpedal.h"

class CMainFrame;

namespace vx {
class MediaPlayerService;
}

namespace vx::app {

class CRemoteControl : public QObject {
  Q_OBJECT

 public:
  static constexpr char kObjectName[] = "remoteControl";

  explicit CRemoteControl(CMainFrame& frame);
  ~CRemoteControl() override;

  // The running program's remote control, null before StartRemoteControl.
  static CRemoteControl* Instance();

  // Opens the pedals of the stored choice and starts following /dev/input
  // (`inputDir`, default /dev/input), then registers the media player on
  // the session bus when there is one.
  void Start(const QString& inputDir = QString());

  // The pedal device choice changed in the options (empty: automatic).
  void SetPedalChoice(const QString& choice);

  // The playback rate for the media player's Rate property: until set it
  // reads 1.0 and cannot be changed from outside.
  void SetRateHooks(std::function<double()> rate, std::function<void(double)> setRate);

  vx::FootPedal& Pedals() { return *pedal_; }
  vx::MediaPlayerService& MediaPlayer() { return *player_; }

  // What a pedal does (the pedal signals come here; tests call them too).
  void OnPedalPressed(vx::Pedal pedal);
  void OnPedalReleased(vx::Pedal pedal);

 private:
  void OnDeviceFailed(const QString& path, const QString& name, bool permission, const QString& reason);
  static int ScanButtonOf(vx::Pedal pedal);
  // The media player looks at playback again once the event loop turns.
  void RefreshSoon();

  CMainFrame& frame_;
  vx::FootPedal* pedal_ = nullptr;
  vx::MediaPlayerService* player_ = nullptr;
  int heldScan_ = 0;  // IDC_REW or IDC_FF while a pedal holds its scan
};

// Makes and starts the main window's remote control (once).
CRemoteControl* StartRemoteControl(CMainFrame& frame);

}  // namespace vx::app
