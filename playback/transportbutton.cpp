/*
 * An owner-drawn button that paints the image of its state from a shared image set, looked up by
 * its control id. It turns left-mouse and Space presses into matching holdStarted and holdEnded
 * signals. keyHeld_ follows a Space hold, so that auto-repeat, Escape or a loss of focus still
 * give exactly one start and one end. The image set is held by reference and must outlive the
 * button.
 */
#include "transportbutton.h"

#include <QKeyEvent>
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
  // The order sets precedence: disabled wins over pressed, and pressed wins over focused.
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
  // The image is stretched to the button's actual size, which may differ from sizeHint.
  painter.drawImage(QRect(QPoint(0, 0), size()), image);
}

void CTransportButton::mousePressEvent(QMouseEvent* event) {
  // The base handler runs first, so the button is already down when holdStarted is emitted.
  QAbstractButton::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    emit holdStarted();
  }
}

void CTransportButton::mouseReleaseEvent(QMouseEvent* event) {
  QAbstractButton::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) {
    emit holdEnded();
  }
}

void CTransportButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    // A held key repeats as release and press pairs marked auto-repeat; the
    // hold goes on through them.
    if (!event->isAutoRepeat() && !keyHeld_) {
      // Only the first real press reaches the base handler and starts a hold; a second non-repeat
      // press while held is swallowed.
      QAbstractButton::keyPressEvent(event);
      keyHeld_ = true;
      emit holdStarted();
    }
    // Every Space press is accepted, so none of them reaches the parent.
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
  // Cancel only matters during a Space hold; it ends the hold after the base handler has seen the
  // key.
  if (keyHeld_ && event->matches(QKeySequence::Cancel)) {
    EndKeyHold();
  }
}

void CTransportButton::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    // Only ends a hold that started here, so a Space release whose press happened on another
    // control emits nothing.
    if (!event->isAutoRepeat() && keyHeld_) {
      QAbstractButton::keyReleaseEvent(event);
      EndKeyHold();
    }
    event->accept();
    return;
  }
  QAbstractButton::keyReleaseEvent(event);
}

void CTransportButton::focusOutEvent(QFocusEvent* event) {
  // The key's release would go to another control: the hold ends here.
  if (keyHeld_) {
    // Clears the pressed look; setDown does not emit clicked.
    setDown(false);
    EndKeyHold();
  }
  QAbstractButton::focusOutEvent(event);
}

void CTransportButton::EndKeyHold() {
  // The flag is cleared before the signal, so a slot sees no hold in progress.
  keyHeld_ = false;
  emit holdEnded();
}
