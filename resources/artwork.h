// The drawings behind the program's icons and bitmaps. Everything is drawn in
// code (vector shapes, scaled to the size asked for), so that the images stay
// sharp at every size and need no binary files in the source tree.
// Needs a QGuiApplication (the texts on some images use fonts).
#pragma once

#include <QImage>

namespace vx {

// Icon `id` of resources.h drawn at `size` x `size` pixels; a null image for an
// unknown id.
QImage DrawIcon(int id, int size);
// Bitmap `id` of resources.h at its own size; a null image for an unknown id.
QImage DrawBitmap(int id);
// The toolbar button image of command `commandId` at `size`; null when none.
QImage DrawToolbarButton(int commandId, int size);

}  // namespace vx
