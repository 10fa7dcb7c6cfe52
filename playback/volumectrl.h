// The volume behind the play control bar's volume slider (control 1003):
// sets the system mixer's playback volume on every channel from the slider,
// keeps the slider in step when the volume is changed elsewhere, and without
// a usable mixer applies the level to the program's own playback stream.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSlider>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "systemmixer.h"

class QSocketNotifier;

class CVolumeCtrl : public QObject {
  Q_OBJECT
 public:
  using MixerFactory = std::function<std::unique_ptr<vx::SystemMixer>()>;
  // `fallback` receives the level when there is no usable mixer.
  explicit CVolumeCtrl(std::function<void(uint16_t)> fallback, MixerFactory factory = &vx::MakeAlsaMixer,
                       QObject* parent = nullptr);
  ~CVolumeCtrl() override;

  // Opens the mixer and watches it for changes, which move `slider`.
  bool InitMixer(QSlider* slider);
  // Sets the level of the slider's position (mixer, else the fallback).
  void ApplyVolume(QSlider* slider);
  // A change seen on the mixer: the slider follows the volume.
  void OnMixerControlChange();
  void ReleaseMixerData();

  bool mixerReady = false;
  int channels = 0;
  std::vector<uint32_t> channelValues;
  uint32_t outputLevel = 0;  // two equal 16-bit halves

 private:
  std::function<void(uint16_t)> fallback_;
  MixerFactory factory_;
  std::unique_ptr<vx::SystemMixer> mixer_;
  std::vector<QSocketNotifier*> notifiers_;
  QPointer<QSlider> slider_;
};
