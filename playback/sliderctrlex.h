// The position slider (control 1005): a horizontal slider that jumps to where
// it is clicked and reports what the user does with it: its movements in the
// program's scroll codes, the press that starts a drag, the wheel and its
// focus. It knows nothing of playback: the transport decides what a press
// or a wheel turn does (a press pauses playback until the release, the wheel
// moves the slider only while nothing plays).
#pragma once

#include <QPointer>
#include <QSlider>
#include <QStyleOptionSlider>

class CSliderCtrlEx : public QSlider {
  Q_OBJECT
 public:
  explicit CSliderCtrlEx(QWidget* parent);

  bool jumpOnClick = false;
  bool dragging = false;
  // Set by whoever paused playback for the drag under way; the release clears it.
  bool pausedForDrag = false;

  // Moves the thumb by `steps` (within the range) and reports it as a
  // finished scroll, as a wheel turn does while nothing plays.
  void StepBy(int steps);

  // The slider value under x (client coordinates), as a click there sets it.
  int ValueAtX(int x) const;
  // The pixels the thumb's centre travels: first x and number of steps.
  void TravelSpan(int& left, int& span) const;

 signals:
  // A scroll event of the slider in the program's scroll codes (0 ... 8).
  void scrolled(int code, int position);
  // The left button went down on the slider at `position` (after the jump
  // to the click): a drag starts.
  void dragStarted(int position);
  // The wheel turned by `steps` slider steps (0 for less than a notch).
  void wheelTurned(int steps);
  void sliderFocusGained();
  void sliderFocusLost();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void LeftButtonUp(int x);
};
