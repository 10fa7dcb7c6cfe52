#include "volumectrl.h"

#include "transportrules.h"

CVolumeCtrl::CVolumeCtrl(vx::StreamVolume& stream, QObject* parent) : QObject(parent), stream_(stream) {}

CVolumeCtrl::~CVolumeCtrl() { ReleaseMixerData(); }

bool CVolumeCtrl::InitMixer() {
  // The program itself never mutes its stream; whoever handed it over muted,
  // the bar's playback must be heard.
  stream_.SetMuted(false);
  mixerReady = true;
  return true;
}

void CVolumeCtrl::ApplyVolume(QSlider* slider) {
  if (slider == nullptr || !mixerReady) {
    return;
  }
  const uint16_t amplitude = vx::play::AmplitudeOfVolumePosition(slider->value());
  outputLevel = (static_cast<uint32_t>(amplitude) << 16) | amplitude;
  stream_.SetLevel(amplitude);
}

void CVolumeCtrl::ReleaseMixerData() {
  mixerReady = false;
}
