// The foot pedal group of the options: which input device is the pedal,
// "automatic" (every known pedal model) or one device picked from the list
// of input devices or typed as a path, and what each pedal does.
#pragma once

#include <QGroupBox>
#include <QString>

class QComboBox;

class CPedalOptionsGroup : public QGroupBox {
  Q_OBJECT
 public:
  static constexpr int IDC_PEDAL_GROUP = 1060;
  static constexpr int IDC_PEDAL_DEVICE = 1061;

  explicit CPedalOptionsGroup(QWidget* parent = nullptr);

  // The choice the box shows: empty for automatic, else a device name or a path.
  QString Choice() const;
  // Stores the choice and hands it to the running pedals.
  void Save() const;

  QComboBox* deviceBox() const { return device_; }

 private:
  QComboBox* device_ = nullptr;
};
