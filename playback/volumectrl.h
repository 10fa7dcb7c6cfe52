// The volume behind the play control bar's volume slider (control 1003). It
// sets the volume of the program's own playback stream (vx::StreamVolume),
// never the desktop's mixer: the slider's level goes to the stream, and the
// stream's mute is taken over when the bar is set up so that playback is
// heard. User-interface thread only.
#pragma once

#include <QObject>
#include <QSlider>
#include <cstdint>

#include "streamvolume.h"

class CVolumeCtrl : public QObject {
  Q_OBJECT
 public:
  explicit CVolumeCtrl(vx::StreamVolume& stream, QObject* parent = nullptr);
  ~CVolumeCtrl() override;

  // Takes over the stream's volume and mute, and unmutes the stream. True:
  // the stream is always there.
  bool InitMixer();
  // Sets the stream's level from the slider's position (1, the top, loudest;
  // 16, the bottom, silent). Nothing before InitMixer.
  void ApplyVolume(QSlider* slider);
  // Lets go of the stream; the level and mute it has stay.
  void ReleaseMixerData();

  bool mixerReady = false;
  uint32_t outputLevel = 0;  // two equal 16-bit halves

 private:
  vx::StreamVolume& stream_;
};
