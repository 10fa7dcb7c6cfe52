// One owner-drawn transport button of the play control bar: it paints the
// image of its state (disabled, focused, pressed, normal) from the bar's
// image set, and tells when it is held down, by the left mouse button or by
// Space while it has the focus, and let go.
#pragma once

#include <QAbstractButton>

class CBitButton256Dictation;

class CTransportButton : public QAbstractButton {
  Q_OBJECT
 public:
  CTransportButton(int controlId, const CBitButton256Dictation& images, QWidget* parent);
  int controlId() const { return id_; }
  QSize sizeHint() const override;
  // The image the button shows now.
  QImage CurrentImage() const;

 signals:
  // The left mouse button went down on the button, or Space while it has
  // the focus (the key's auto-repeat starts nothing more).
  void holdStarted();
  // That button or key came up, Escape cancelled the key's press, or the
  // button lost the focus while the key was down.
  void holdEnded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void EndKeyHold();

  int id_;
  bool keyHeld_ = false;  // Space went down on the button and has not come up
  const CBitButton256Dictation& images_;
};
