/*
 * Paints the recording window's owner-drawn controls: buttons whose face is whatever image an
 * owner callback returns for the button's state, and a level meter that draws a count of coloured
 * bars on black.
 */
#include "recordingwidgets.h"

#include <QPainter>
#include <algorithm>

#include "recordingrules.h"

// --- the owner-drawn buttons ---

CRecordingButton::CRecordingButton(int controlId, QSize size, ImageSource images, QWidget* parent)
    : QAbstractButton(parent), size_(size), images_(std::move(images)) {
  setProperty("vxControlId", controlId);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(size);
}

QImage CRecordingButton::CurrentImage() const {
  Look look = Look::Normal;
  // Disabled wins over Pressed, and Pressed over Focused. drawnDisabled only changes the picture,
  // so a button drawn disabled but still enabled keeps taking clicks, and its owner has to ignore
  // them.
  if (!isEnabled() || (drawnDisabled && drawnDisabled())) {
    look = Look::Disabled;
  } else if (isDown()) {
    look = Look::Pressed;
  } else if (hasFocus()) {
    look = Look::Focused;
  }
  return images_(look);
}

void CRecordingButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QRect(QPoint(0, 0), size()), CurrentImage());
}

// --- the level meter ---

CLevelMeter::CLevelMeter(QWidget* parent) : QWidget(parent) {
  setProperty("vxControlId", kControlId);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Each bar takes 3 pixels (2 drawn, 1 gap) between 3-pixel side margins, and the 10-pixel bars
// have 4 pixels above and below; n bars give a hint of 3n + 6 by 18.
QSize CLevelMeter::sizeHint() const { return {3 + vx::rec::kMeterBars * 3 + 3, 4 + 10 + 4}; }

void CLevelMeter::SetBars(int bars) {
  bars = std::clamp(bars, 0, vx::rec::kMeterBars);
  if (bars != bars_) {
    bars_ = bars;
    update();
  }
}

void CLevelMeter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  const QRect inner = rect().adjusted(3, 4, -3, -4);
  painter.fillRect(inner, Qt::black);
  for (int i = 1; i <= bars_; ++i) {
    const int x = inner.left() + (i - 1) * 3;
    // Stops once a 2-pixel bar would cross the black area's right edge, which happens only when
    // the meter is narrower than its hint.
    if (x + 2 > inner.right() + 1) break;
    QColor color;
    switch (vx::rec::BarColorOf(i)) {
      case vx::rec::BarColor::Yellow:
        color = QColor(255, 255, 0);
        break;
      case vx::rec::BarColor::Green:
        color = QColor(0, 255, 0);
        break;
      case vx::rec::BarColor::Red:
        color = QColor(255, 0, 0);
        break;
    }
    painter.fillRect(QRect(x, inner.top(), 2, inner.height()), color);
  }
}
