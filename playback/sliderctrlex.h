// The position slider (control 1005): a horizontal slider that jumps to where
// it is clicked, pauses playback while it is held (playback goes on at the new
// place on release), reports its movements to the main window, and takes
// the mouse wheel only while nothing plays. Focus changes are posted to the
// bar so that it repaints its axis.
#pragma once

#include <QPointer>
#include <QSlider>
#include <QStyleOptionSlider>

class CPlayCtrl;
namespace vx {
class TimerSet;
}

class CSliderCtrlEx : public QSlider {
  Q_OBJECT
 public:
  CSliderCtrlEx(CPlayCtrl& engine, QWidget* parent);

  // `frame` receives WM_USER_POSITION_SCROLL, `bar` the focus messages;
  // `timers` are the main window's (the press kills the end poll and follow).
  void SetTargets(QObject* frame, QObject* bar, vx::TimerSet* timers);

  bool jumpOnClick = false;
  bool dragging = false;
  bool pausedForDrag = false;

  // The slider value under x (client coordinates), as a click there sets it.
  int ValueAtX(int x) const;
  // The pixels the thumb's centre travels: first x and number of steps.
  void TravelSpan(int& left, int& span) const;

 signals:
  // A scroll event of the slider in the program's scroll codes (0 ... 8).
  void scrolled(int code, int position);
  // The bar shows the length and lastPosition (a wheel turn dropped while playing).
  void wheelDropped();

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

  CPlayCtrl& engine_;
  QPointer<QObject> frame_;
  QPointer<QObject> bar_;
  QPointer<vx::TimerSet> timers_;
};
