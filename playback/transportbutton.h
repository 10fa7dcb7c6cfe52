// One owner-drawn transport button of the play control bar: it paints the
// image of its state (disabled, focused, pressed, normal) from the bar's
// image set.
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
  // The left button went down on the button / came up after that.
  void leftPressed();
  void leftReleased();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int id_;
  const CBitButton256Dictation& images_;
};
