#include "screenfit.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace vx {

QRect FitFrameInto(const QRect& client, const QMargins& frame, const QRect& area) {
  if (area.isEmpty()) {
    return client;
  }
  const int frameWidth = frame.left() + frame.right();
  const int frameHeight = frame.top() + frame.bottom();
  QRect fitted = client;
  fitted.setWidth(std::max(1, std::min(client.width(), area.width() - frameWidth)));
  fitted.setHeight(std::max(1, std::min(client.height(), area.height() - frameHeight)));
  // The frame's top left, kept inside the area; the right and bottom edges
  // first, so that a frame wider than the area (tiny screens) still shows its
  // title bar and left edge.
  int left = fitted.left() - frame.left();
  int top = fitted.top() - frame.top();
  left = std::min(left, area.right() + 1 - (fitted.width() + frameWidth));
  top = std::min(top, area.bottom() + 1 - (fitted.height() + frameHeight));
  left = std::max(left, area.left());
  top = std::max(top, area.top());
  fitted.moveTopLeft(QPoint(left + frame.left(), top + frame.top()));
  return fitted;
}

void KeepFrameOnScreen(QWidget* window) {
  if (window == nullptr || !window->isWindow() || !window->isVisible() || window->isMaximized() ||
      window->isFullScreen() || window->isMinimized()) {
    return;
  }
  const QScreen* screen = window->screen();
  if (screen == nullptr) {
    return;
  }
  const QRect client = window->geometry();
  const QRect outer = window->frameGeometry();
  const QMargins frame(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                       outer.bottom() - client.bottom());
  const QRect fitted = FitFrameInto(client, frame, screen->availableGeometry());
  if (fitted != client) {
    window->setGeometry(fitted);
  }
}

}  // namespace vx
