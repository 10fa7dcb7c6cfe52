// The two drawn controls of the recording window: the transport buttons that
// show the image their owner picks for their state, and the level meter.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <functional>

// An owner-drawn button that shows the image its owner picks for its state.
class CRecordingButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Look { Normal, Disabled, Focused, Pressed };
  using ImageSource = std::function<QImage(Look look)>;
  CRecordingButton(int controlId, QSize size, ImageSource images, QWidget* parent);
  QSize sizeHint() const override { return size_; }
  QImage CurrentImage() const;
  // Drawn disabled while this says so (the button still takes clicks).
  std::function<bool()> drawnDisabled;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize size_;
  ImageSource images_;
};

// The level meter (control 1176): black, with bars from the left.
class CLevelMeter : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kControlId = 1176;
  explicit CLevelMeter(QWidget* parent);
  void SetBars(int bars);
  int bars() const { return bars_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int bars_ = 0;
};
