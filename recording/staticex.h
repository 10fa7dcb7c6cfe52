// A static text drawn in one of two colour styles: green on black (dark, the
// default) or blue on white. The background is chosen once, the first time
// the control is painted; the text colour follows darkStyle at every paint.
#pragma once

#include <QBrush>
#include <QLabel>
#include <optional>

class CStaticEx : public QLabel {
  Q_OBJECT
 public:
  explicit CStaticEx(QWidget* parent = nullptr);

  int darkStyle = 1;

  // The colours of the next paint: the background brush (made now when there
  // is none yet) and the text colour.
  QBrush BackgroundBrush();
  QColor TextColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QBrush> brush_;
};
