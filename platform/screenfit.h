// Keeping a top-level window, frame and title bar included, on its screen.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace vx {

// The client geometry that puts the window's frame (the client plus the
// window manager's `frame` margins) inside `area`: a frame larger than the
// area shrinks the client by the excess, then a frame reaching past an edge
// moves back inside. A client that already fits is returned unchanged.
QRect FitFrameInto(const QRect& client, const QMargins& frame, const QRect& area);

// Applies FitFrameInto to a shown top-level window, with the frame margins the
// window manager reported and the available area of the window's screen.
void KeepFrameOnScreen(QWidget* window);

}  // namespace vx
