#include "volumectrl.h"

#include <QSignalBlocker>
#include <QSocketNotifier>

#include "transportrules.h"

CVolumeCtrl::CVolumeCtrl(std::function<void(uint16_t)> fallback, MixerFactory factory, QObject* parent)
    : QObject(parent), fallback_(std::move(fallback)), factory_(std::move(factory)) {}

CVolumeCtrl::~CVolumeCtrl() { ReleaseMixerData(); }

bool CVolumeCtrl::InitMixer(QSlider* slider) {
  slider_ = slider;
  mixer_ = factory_ ? factory_() : nullptr;
  if (!mixer_ || !mixer_->Open()) {
    mixer_.reset();
    mixerReady = false;
    return false;
  }
  channels = mixer_->Channels();
  channelValues.assign(static_cast<std::size_t>(channels), 0);
  for (int fd : mixer_->PollDescriptors()) {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
      if (mixer_ && mixer_->HandleEvents()) {
        OnMixerControlChange();
      }
    });
    notifiers_.push_back(notifier);
  }
  mixerReady = true;
  return true;
}

void CVolumeCtrl::ApplyVolume(QSlider* slider) {
  if (slider == nullptr) {
    return;
  }
  const uint16_t amplitude = vx::play::AmplitudeOfVolumePosition(slider->value());
  outputLevel = (static_cast<uint32_t>(amplitude) << 16) | amplitude;
  if (mixerReady && mixer_ && mixer_->ReadVolume(channelValues)) {
    std::fill(channelValues.begin(), channelValues.end(), amplitude);
    if (mixer_->WriteVolume(channelValues)) {
      return;
    }
  }
  if (fallback_) {
    fallback_(amplitude);
  }
}

void CVolumeCtrl::OnMixerControlChange() {
  if (!mixer_ || !slider_) {
    return;
  }
  std::vector<uint32_t> values;
  if (!mixer_->ReadVolume(values) || values.empty()) {
    return;
  }
  const int position = vx::play::VolumePositionOfAmplitude(values.front());
  if (slider_->value() != position) {
    // Moving the slider must not write the volume back.
    const QSignalBlocker block(slider_);
    slider_->setValue(position);
  }
}

void CVolumeCtrl::ReleaseMixerData() {
  for (QSocketNotifier* notifier : notifiers_) {
    notifier->setEnabled(false);
    delete notifier;
  }
  notifiers_.clear();
  channelValues.clear();
  mixer_.reset();
  mixerReady = false;
}
