#include "pedaloptions.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "footpedal.h"
#include "remotecontrol.h"
#include "settings.h"
#include "settingskeys.h"
#include "stringids.h"
#include "stringtable.h"

CPedalOptionsGroup::CPedalOptionsGroup(QWidget* parent)
    : QGroupBox(vx::LoadString(vx::ids::IDS_PEDAL_GROUP), parent) {
  setObjectName(QStringLiteral("pedalGroup"));
  setProperty("vxControlId", IDC_PEDAL_GROUP);
  device_ = new QComboBox(this);
  device_->setObjectName(QStringLiteral("pedalDevice"));
  device_->setProperty("vxControlId", IDC_PEDAL_DEVICE);
  // Editable: a path such as /dev/input/by-id/... can be typed.
  device_->setEditable(true);
  device_->setInsertPolicy(QComboBox::NoInsert);
  // Long device names do not widen the sheet: the list shows them whole.
  device_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  device_->setMinimumContentsLength(24);
  device_->addItem(vx::LoadString(vx::ids::IDS_PEDAL_AUTOMATIC), QString());
  // Devices by name: a device keeps its name when plugged in again, not its path.
  const QList<vx::InputDeviceInfo> devices = vx::ListInputDevices();
  for (const vx::InputDeviceInfo& info : devices) {
    if (info.name.isEmpty() || device_->findData(info.name) >= 0) continue;
    device_->addItem(info.name + QStringLiteral(" (") + info.path + QLatin1Char(')'), info.name);
  }
  const QString stored =
      vx::ReadUserString(vx::settings::kFootPedalSection, vx::settings::kFootPedalDevice, {});
  int index = device_->findData(stored);
  if (index < 0) {
    // A device not plugged in now, or a path: kept as it is.
    device_->addItem(stored, stored);
    index = device_->count() - 1;
  }
  device_->setCurrentIndex(index);

  auto* label = new QLabel(vx::LoadString(vx::ids::IDS_PEDAL_DEVICE), this);
  label->setBuddy(device_);
  auto* hint = new QLabel(vx::LoadString(vx::ids::IDS_PEDAL_HINT), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(device_);
  layout->addWidget(hint);
}

QString CPedalOptionsGroup::Choice() const {
  const int index = device_->currentIndex();
  if (index >= 0 && device_->currentText() == device_->itemText(index)) {
    return device_->itemData(index).toString();
  }
  return device_->currentText().trimmed();
}

void CPedalOptionsGroup::Save() const {
  const QString choice = Choice();
  vx::WriteUserString(vx::settings::kFootPedalSection, vx::settings::kFootPedalDevice, choice);
  if (vx::app::CRemoteControl* control = vx::app::CRemoteControl::Instance()) {
    control->SetPedalChoice(choice);
  }
}
