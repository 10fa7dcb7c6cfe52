#include "staticex.h"

#include <QPainter>

CStaticEx::CStaticEx(QWidget* parent) : QLabel(parent) {}

QBrush CStaticEx::BackgroundBrush() {
  if (!brush_) {
    brush_ = QBrush(darkStyle == 1 ? Qt::black : Qt::white);
  }
  return *brush_;
}

QColor CStaticEx::TextColor() const {
  return darkStyle == 1 ? QColor(0, 255, 0) : QColor(0, 0, 255);
}

void CStaticEx::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), BackgroundBrush());
  painter.setPen(TextColor());
  painter.setFont(font());
  // The text is drawn without a background of its own, over the brush.
  painter.drawText(contentsRect(), static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0),
                   text());
}
