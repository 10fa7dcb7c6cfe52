/*
 * Turns what the user does with a horizontal QSlider into the program's scroll codes and signals,
 * leaving every playback decision to its listeners. Slider actions become scrolled reports. Each
 * drag ends with a thumb-position report followed by an end-of-scroll report. A left press may
 * first jump to the click, using ValueAtX over the travel from TravelSpan, and QSlider's own
 * handling then drags until LeftButtonUp. The wheel only emits wheelTurned.
 */
#include "sliderctrlex.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QWheelEvent>

#include "playbackids.h"

using namespace vx::play;

CSliderCtrlEx::CSliderCtrlEx(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("positionSlider"));
  setProperty("vxControlId", IDC_POSITION);
  setTickPosition(QSlider::NoTicks);
  setFocusPolicy(Qt::StrongFocus);
  setPageStep(0);
  setSingleStep(1);
  setTracking(true);
  // actionTriggered fires once sliderPosition holds the action's result but before value does, so
  // sliderPosition is what gets reported.
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
    int code = -1;
    switch (action) {
      case SliderSingleStepSub: code = SB_LINELEFT; break;
      case SliderSingleStepAdd: code = SB_LINERIGHT; break;
      case SliderPageStepSub: code = SB_PAGELEFT; break;
      case SliderPageStepAdd: code = SB_PAGERIGHT; break;
      case SliderToMinimum: code = SB_LEFT; break;
      case SliderToMaximum: code = SB_RIGHT; break;
      case SliderMove: code = SB_THUMBTRACK; break;
      default: break;
    }
    if (code >= 0) {
      emit scrolled(code, sliderPosition());
    }
  });
  connect(this, &QAbstractSlider::sliderReleased, this, [this] {
    emit scrolled(SB_THUMBPOSITION, sliderPosition());
    emit scrolled(SB_ENDSCROLL, sliderPosition());
  });
}

// left is the thumb centre's x at the minimum, and span is the groove less one handle width, at
// least 1. A groove at x 10, 200 wide, with a 20 px handle gives left 20 and span 180.
void CSliderCtrlEx::TravelSpan(int& left, int& span) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  left = groove.x() + handle.width() / 2;
  span = std::max(groove.width() - handle.width(), 1);
}

// With left 20, span 180 and range 0 ... 360, x 110 gives 180, and points beyond either end give
// the end's value.
int CSliderCtrlEx::ValueAtX(int x) const {
  int left = 0;
  int span = 1;
  TravelSpan(left, span);
  return QStyle::sliderValueFromPosition(minimum(), maximum(), x - left, span);
}

void CSliderCtrlEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QSlider::mousePressEvent(event);
    return;
  }
  const int x = static_cast<int>(event->position().x());
  if (jumpOnClick) {
    setValue(ValueAtX(x));
  }
  dragging = true;
  const int pressedAt = value();
  if (parentWidget() != nullptr) {
    parentWidget()->update();
  }
  // The thumb is under the mouse now: the slider's own handling drags it.
  QSlider::mousePressEvent(event);
  // Emitted after QSlider has handled the press, and carries the value read after any jump.
  emit dragStarted(pressedAt);
}

// When the press never put the slider down, the same two reports are sent here, so every drag ends
// with them. pausedForDrag is cleared only after them, so their listeners still see it set.
void CSliderCtrlEx::LeftButtonUp(int x) {
  if (jumpOnClick) {
    setSliderPosition(ValueAtX(x));
  }
  dragging = false;
  if (isSliderDown()) {
    setSliderDown(false);  // reports thumb position and end of scroll
  } else {
    emit scrolled(SB_THUMBPOSITION, sliderPosition());
    emit scrolled(SB_ENDSCROLL, sliderPosition());
  }
  pausedForDrag = false;
}

void CSliderCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging) {
    QSlider::mouseReleaseEvent(event);
    return;
  }
  LeftButtonUp(static_cast<int>(event->position().x()));
}

// Without jumpOnClick, the first move during a press ends the drag.
void CSliderCtrlEx::mouseMoveEvent(QMouseEvent* event) {
  if (!jumpOnClick && dragging) {
    LeftButtonUp(static_cast<int>(event->position().x()));
  }
  QSlider::mouseMoveEvent(event);
}

void CSliderCtrlEx::wheelEvent(QWheelEvent* event) {
  // A line per notch and scroll line (the slider's page size of 0 keeps the
  // plain slider from moving by itself).
  const QPoint delta = event->angleDelta();
  // 120 units of angleDelta make one notch, and integer division drops partial notches. A vertical
  // turn takes precedence over a horizontal one. With 240, three scroll lines and a single step of
  // 1, the signal carries 6.
  const int notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
  event->accept();
  emit wheelTurned(notches * QApplication::wheelScrollLines() * singleStep());
}

void CSliderCtrlEx::StepBy(int steps) {
  if (steps == 0) {
    return;
  }
  // At 998 of 1000, 5 steps stop at 1000.
  setSliderPosition(std::clamp(sliderPosition() + steps, minimum(), maximum()));
  emit scrolled(SB_THUMBPOSITION, sliderPosition());
  emit scrolled(SB_ENDSCROLL, sliderPosition());
}

void CSliderCtrlEx::keyReleaseEvent(QKeyEvent* event) {
  QSlider::keyReleaseEvent(event);
  switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
      // A held key sends auto-repeated releases, and only the final real one closes the scroll.
      if (!event->isAutoRepeat()) {
        emit scrolled(SB_ENDSCROLL, sliderPosition());
      }
      break;
    default:
      break;
  }
}

void CSliderCtrlEx::focusInEvent(QFocusEvent* event) {
  QSlider::focusInEvent(event);
  emit sliderFocusGained();
}

void CSliderCtrlEx::focusOutEvent(QFocusEvent* event) {
  QSlider::focusOutEvent(event);
  emit sliderFocusLost();
}
