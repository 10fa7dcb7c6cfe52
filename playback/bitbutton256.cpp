/*
 * Draws every transport-button image in code and caches it per face colour. Draw looks an image id
 * up in kImages to get a glyph and a look, then paints a bevel, an inner shadow, an optional focus
 * frame and the glyph on a kFace background. Load passes each id from Ids through Draw and
 * ShiftToFace into the images_ map. ImageId maps a control and a State to an image id through
 * kButtons, so ButtonImage is Image(ImageId(...)). Load must run before any image is asked for,
 * and again whenever the face colour changes.
 */
#include "bitbutton256.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>

#include "playbackids.h"

using namespace vx::play;

namespace {

enum class Glyph { Rewind, Stop, Play, FastForward, Record, Pause };
// Held is the sunken look that only the Pause image uses, for the paused state; its glyph is dark
// blue instead of black.
enum class Look { Normal, Disabled, Focused, Pressed, Held };

struct ImageRow {
  int id;
  Glyph glyph;
  Look look;
};
// One row per image id. Draw finds a row by linear search, and an id with no row gives a null
// image. Pause has a Held row in place of a Disabled one.
constexpr std::array<ImageRow, 24> kImages = {{
    {IDB_REW, Glyph::Rewind, Look::Normal},       {IDB_REW_DISABLED, Glyph::Rewind, Look::Disabled},
    {IDB_REW_FOCUSED, Glyph::Rewind, Look::Focused}, {IDB_REW_PRESSED, Glyph::Rewind, Look::Pressed},
    {IDB_STOP, Glyph::Stop, Look::Normal},        {IDB_STOP_DISABLED, Glyph::Stop, Look::Disabled},
    {IDB_STOP_FOCUSED, Glyph::Stop, Look::Focused},  {IDB_STOP_PRESSED, Glyph::Stop, Look::Pressed},
    {IDB_PLAY, Glyph::Play, Look::Normal},        {IDB_PLAY_DISABLED, Glyph::Play, Look::Disabled},
    {IDB_PLAY_FOCUSED, Glyph::Play, Look::Focused},  {IDB_PLAY_PRESSED, Glyph::Play, Look::Pressed},
    {IDB_FF, Glyph::FastForward, Look::Normal},   {IDB_FF_DISABLED, Glyph::FastForward, Look::Disabled},
    {IDB_FF_FOCUSED, Glyph::FastForward, Look::Focused}, {IDB_FF_PRESSED, Glyph::FastForward, Look::Pressed},
    {IDB_REC, Glyph::Record, Look::Normal},       {IDB_REC_DISABLED, Glyph::Record, Look::Disabled},
    {IDB_REC_FOCUSED, Glyph::Record, Look::Focused}, {IDB_REC_PRESSED, Glyph::Record, Look::Pressed},
    {IDB_PAUSE, Glyph::Pause, Look::Normal},      {IDB_PAUSE_FOCUSED, Glyph::Pause, Look::Focused},
    {IDB_PAUSE_PRESSED, Glyph::Pause, Look::Pressed}, {IDB_PAUSE_PAUSED, Glyph::Pause, Look::Held},
}};

// Image ids of the bar's buttons: normal, disabled, focused, pressed.
struct ButtonRow {
  int control;
  std::array<int, 4> images;
};
// Each images array follows the order of State (Normal, Disabled, Focused, Pressed), because
// ImageId indexes it by the State's value.
constexpr std::array<ButtonRow, 4> kButtons = {{
    {IDC_REW, {IDB_REW, IDB_REW_DISABLED, IDB_REW_FOCUSED, IDB_REW_PRESSED}},
    {IDC_STOP, {IDB_STOP, IDB_STOP_DISABLED, IDB_STOP_FOCUSED, IDB_STOP_PRESSED}},
    {IDC_PLAY, {IDB_PLAY, IDB_PLAY_DISABLED, IDB_PLAY_FOCUSED, IDB_PLAY_PRESSED}},
    {IDC_FF, {IDB_FF, IDB_FF_DISABLED, IDB_FF_FOCUSED, IDB_FF_PRESSED}},
}};

// The face every image is drawn on; ShiftToFace measures its per-channel shift from the same 192.
const QColor kFace(192, 192, 192);

void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  const qreal cx = box.center().x();
  const qreal cy = box.center().y();
  const qreal h = box.height();
  // A filled triangle whose vertical base of height h stands at baseX and whose point sits at tipX
  // on the centre line. A tipX left of baseX points it left.
  auto triangle = [&](qreal tipX, qreal baseX) {
    QPainterPath path;
    path.moveTo(baseX, cy - h / 2);
    path.lineTo(tipX, cy);
    path.lineTo(baseX, cy + h / 2);
    path.closeSubpath();
    p.drawPath(path);
  };
  switch (glyph) {
    case Glyph::Rewind:
      // With the 14 by 10 glyph box, h is 10, so the two left-pointing triangles cover cx - 8 to
      // cx + 8 and meet at cx.
      triangle(cx - h * 0.8, cx);
      triangle(cx, cx + h * 0.8);
      break;
    case Glyph::FastForward:
      triangle(cx + h * 0.8, cx);
      triangle(cx, cx - h * 0.8);
      break;
    case Glyph::Play:
      triangle(cx + h * 0.5, cx - h * 0.4);
      break;
    case Glyph::Stop:
      p.drawRect(QRectF(cx - h * 0.45, cy - h * 0.45, h * 0.9, h * 0.9));
      break;
    case Glyph::Record:
      // Only black ink turns red; the light and grey inks of a disabled image keep their colour.
      p.setBrush(colour == Qt::black ? QColor(200, 0, 0) : colour);
      p.drawEllipse(QPointF(cx, cy), h * 0.5, h * 0.5);
      break;
    case Glyph::Pause:
      p.drawRect(QRectF(cx - h * 0.45, cy - h / 2, h * 0.3, h));
      p.drawRect(QRectF(cx + h * 0.15, cy - h / 2, h * 0.3, h));
      break;
  }
}

}  // namespace

namespace vx::play {

// The top and left lines are drawn first, so the top-right and bottom-left corner pixels end up in
// the bottom-right colour.
void DrawButtonBevel(QPainter& p, const QRect& frame, bool sunken) {
  const QColor light(255, 255, 255), dark(0, 0, 0);
  p.setPen(sunken ? dark : light);
  p.drawLine(frame.topLeft(), frame.topRight());
  p.drawLine(frame.topLeft(), frame.bottomLeft());
  p.setPen(sunken ? light : dark);
  p.drawLine(frame.bottomLeft(), frame.bottomRight());
  p.drawLine(frame.topRight(), frame.bottomRight());
}

}  // namespace vx::play

QImage CBitButton256::ShiftToFace(const QImage& image, const QColor& face) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  // At the default face every shift is zero, so the pass over the pixels is skipped.
  if (face.red() == 192 && face.green() == 192 && face.blue() == 192) {
    return out;
  }
  const int dr = face.red() - 192;
  const int dg = face.green() - 192;
  const int db = face.blue() - 192;
  // Example: face (212, 208, 200) gives shifts +20, +16 and +8. A 192 grey pixel becomes (212,
  // 208, 200), and a white pixel stays (255, 255, 255) after clamping. Alpha is kept.
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb c = line[x];
      line[x] = qRgba(std::clamp(qRed(c) + dr, 0, 255), std::clamp(qGreen(c) + dg, 0, 255),
                      std::clamp(qBlue(c) + db, 0, 255), qAlpha(c));
    }
  }
  return out;
}

void CBitButton256::Load(const QColor& face) {
  face_ = face;
  images_.clear();
  for (int id : Ids()) {
    images_[id] = ShiftToFace(Draw(id), face);
  }
}

QImage CBitButton256::Image(int id) const {
  const auto it = images_.find(id);
  // An id that was never loaded gives a null image; this covers the 0 that ImageId returns for an
  // unknown control.
  return it != images_.end() ? it->second : QImage();
}

std::initializer_list<int> CBitButton256Dictation::Ids() const {
  // These are the same 24 ids as the kImages rows, so Load draws a non-null image for each of
  // them.
  static const std::initializer_list<int> ids = {
      IDB_REW,  IDB_REW_DISABLED,  IDB_REW_FOCUSED,  IDB_REW_PRESSED,  IDB_STOP,  IDB_STOP_DISABLED,
      IDB_STOP_FOCUSED, IDB_STOP_PRESSED, IDB_PLAY, IDB_PLAY_DISABLED, IDB_PLAY_FOCUSED, IDB_PLAY_PRESSED,
      IDB_FF,   IDB_FF_DISABLED,   IDB_FF_FOCUSED,   IDB_FF_PRESSED,   IDB_REC,   IDB_REC_DISABLED,
      IDB_REC_FOCUSED, IDB_REC_PRESSED, IDB_PAUSE, IDB_PAUSE_FOCUSED, IDB_PAUSE_PRESSED, IDB_PAUSE_PAUSED};
  return ids;
}

QImage CBitButton256Dictation::Draw(int id) const {
  const auto row = std::find_if(kImages.begin(), kImages.end(), [id](const ImageRow& r) { return r.id == id; });
  if (row == kImages.end()) {
    return {};
  }
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  image.fill(kFace);
  QPainter p(&image);
  const QRect frame(0, 0, kWidth - 1, kHeight - 1);
  // Pressed and Held are drawn sunken: the grey inner line moves to the top-left, and the glyph
  // moves one pixel right and down.
  const bool sunken = row->look == Look::Pressed || row->look == Look::Held;
  const QColor light(255, 255, 255), shadow(128, 128, 128), dark(0, 0, 0);
  vx::play::DrawButtonBevel(p, frame, sunken);
  p.setPen(shadow);
  if (sunken) {
    p.drawLine(1, 1, kWidth - 2, 1);
    p.drawLine(1, 1, 1, kHeight - 2);
  } else {
    p.drawLine(1, kHeight - 2, kWidth - 2, kHeight - 2);
    p.drawLine(kWidth - 2, 1, kWidth - 2, kHeight - 2);
  }
  if (row->look == Look::Focused) {
    QPen pen(dark);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(3, 3, kWidth - 8, kHeight - 8));
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  const qreal offset = sunken ? 1 : 0;
  const QRectF glyphBox(kWidth / 2.0 - 7 + offset, kHeight / 2.0 - 5 + offset, 14, 10);
  // Disabled glyphs look embossed: a light copy one pixel down and to the right, under a grey
  // copy.
  if (row->look == Look::Disabled) {
    DrawGlyph(p, row->glyph, glyphBox.translated(1, 1), light);
    DrawGlyph(p, row->glyph, glyphBox, shadow);
  } else {
    DrawGlyph(p, row->glyph, glyphBox, row->look == Look::Held ? QColor(0, 0, 160) : dark);
  }
  return image;
}

int CBitButton256Dictation::ImageId(int controlId, State state) {
  for (const ButtonRow& row : kButtons) {
    if (row.control == controlId) {
      return row.images[static_cast<std::size_t>(state)];
    }
  }
  // An unknown control gives 0, which matches no loaded image, so ButtonImage returns a null image
  // for it.
  return 0;
}

QImage CBitButton256Dictation::ButtonImage(int controlId, State state) const {
  return Image(ImageId(controlId, state));
}
