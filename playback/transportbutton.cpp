#include "transportbutton.h"

#include <QMouseEvent>
#include <QPainter>

#include "bitbutton256.h"

CTransportButton::CTransportButton(int controlId, const CBitButton256Dictation& images, QWidget* parent)
    : QAbstractButton(parent), id_(controlId), images_(images) {
  setProperty("vxControlId", controlId);
  setFocusPolicy(Qt::StrongFocus);
}

QSize CTransportButton::sizeHint() const { return {CBitButton256::kWidth, CBitButton256::kHeight}; }

QImage CTransportButton::CurrentImage() const {
  using State = CBitButton256::State;
  State state = State::Normal;
  if (!isEnabled()) {
    state = State::Disabled;
  } else if (isDown()) {
    state = State::Pressed;
  } else if (hasFocus()) {
    state = State::Focused;
  }
  return images_.ButtonImage(id_, state);
}

void CTransportButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage image = CurrentImage();
  painter.drawImage(QRect(QPoint(0, 0), size()), image);
}

void CTransportButton::mousePressEvent(QMouseEvent* event) {
  QAbstractButton::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    emit leftPressed();
  }
}

void CTransportButton::mouseReleaseEvent(QMouseEvent* event) {
  QAbstractButton::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) {
    emit leftReleased();
  }
}
