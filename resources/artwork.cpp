// Vector drawings of the program's icons, toolbar buttons and splash image.
// Icons are designed on a 32 x 32 grid and scaled; colours come from one
// palette so that the set looks of a piece.
#include "artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <cmath>

#include "commandids.h"
#include "resources.h"
#include "stringids.h"
#include "stringtable.h"

namespace vx {
namespace {

// --- palette ---
const QColor kInk(0x2b, 0x33, 0x3d);
const QColor kBlue(0x1f, 0x6f, 0xd1);
const QColor kTeal(0x12, 0xa8, 0x9d);
const QColor kGreen(0x3a, 0xa5, 0x4a);
const QColor kOrange(0xf0, 0x8c, 0x1a);
const QColor kRed(0xe0, 0x3b, 0x3b);
const QColor kYellow(0xf2, 0xc1, 0x4e);
const QColor kGrey(0x8a, 0x94, 0x9e);
const QColor kPaper(0xfb, 0xfc, 0xfd);

// Constructing a QImage leaves its pixels uninitialised, so the fill to transparent is what keeps
// any area the drawing does not cover (such as an icon's corners) see-through.
QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Each drawing routine uses coordinates on a 32 x 32 grid; this scale maps them to the requested
// pixel size. For example, size 16 gives a factor of 0.5, so grid point (29.5, 26.5) lands at
// pixel (14.75, 13.25).
void Prepare(QPainter& p, int size) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.scale(size / 32.0, size / 32.0);
}

// QColor::darker(f) divides the brightness by f/100 and lighter(f) multiplies it by f/100. So
// Darker(c, 150) keeps two thirds of c's value, and Lighter with the default 130 raises it by 30
// %.
QColor Darker(const QColor& c, int f = 135) { return c.darker(f); }
QColor Lighter(const QColor& c, int f = 130) { return c.lighter(f); }

// A letter centred in `box`, bold, in `color`.
void Letter(QPainter& p, const QRectF& box, const QString& text, const QColor& color, double pointSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(static_cast<int>(std::lround(pointSize)));
  // Fonts take pixel sizes in device pixels; undo the grid scale for the font
  // and scale the box instead, so small icons keep their proportions.
  const double sx = p.transform().m11();
  p.save();
  // Drawing in device pixels keeps the scaled pixel size from being scaled a second time by the
  // painter.
  p.resetTransform();
  QFont scaled = font;
  // Example: pointSize 11 at icon size 16 gives lround(5.5) = 6 pixels. The max keeps tiny icons
  // at 1 pixel, where 11 * sx would round to 0.
  scaled.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * sx))));
  p.setFont(scaled);
  p.setPen(color);
  // The box (2.5, 11.5, 27, 15) at sx 0.5 becomes (1.25, 5.75, 13.5, 7.5) in pixels.
  const QRectF device(box.x() * sx, box.y() * sx, box.width() * sx, box.height() * sx);
  p.drawText(device, Qt::AlignCenter, text);
  // Restoring brings back the grid scale, so callers can keep drawing in grid units after the
  // letter.
  p.restore();
}

// --- folders ---

// A closed folder: tab and body in `color`; open: the front flap tilted.
void Folder(QPainter& p, const QColor& color, bool open) {
  // Every outline of the folder uses this edge colour at value / 1.5; only the sheet of an open
  // folder uses a grey pen.
  const QColor edge = Darker(color, 150);
  p.setPen(QPen(edge, 1.0));
  // back with tab
  QPainterPath back;
  // The back panel is drawn first, so its tab (x 4 to 12.5, slanting down to 15) and its top edge
  // stay visible above the front drawn afterwards.
  back.moveTo(2.5, 8);
  back.lineTo(2.5, 26.5);
  back.lineTo(29.5, 26.5);
  back.lineTo(29.5, 9.5);
  back.lineTo(15, 9.5);
  back.lineTo(12.5, 6.5);
  back.lineTo(4, 6.5);
  back.closeSubpath();
  p.setBrush(Darker(color, 115));
  p.drawPath(back);
  if (open) {
    // The paper sheet is painted between the back and the flap, so only its top part, from y 9 to
    // the flap edge at 14.5, shows.
    p.setBrush(kPaper);
    p.setPen(QPen(kGrey, 0.8));
    p.drawRect(QRectF(6, 9, 19, 12));
    QLinearGradient g(0, 13, 0, 27);
    g.setColorAt(0, Lighter(color, 115));
    g.setColorAt(1, color);
    QPainterPath flap;
    // The flap's top edge (1.5 to 30.5) is wider than its bottom (2.5 to 27.5), which makes the
    // front look tilted forward.
    flap.moveTo(1.5, 14.5);
    flap.lineTo(26, 14.5);
    flap.lineTo(30.5, 14.5);
    flap.lineTo(27.5, 26.5);
    flap.lineTo(2.5, 26.5);
    flap.closeSubpath();
    p.setPen(QPen(edge, 1.0));
    p.setBrush(g);
    p.drawPath(flap);
  } else {
    QLinearGradient g(0, 11, 0, 27);
    g.setColorAt(0, Lighter(color, 118));
    g.setColorAt(1, color);
    p.setBrush(g);
    // The closed front starts at y 11.5, leaving two units of the darker back showing above it.
    p.drawRoundedRect(QRectF(2.5, 11.5, 27, 15), 1.5, 1.5);
  }
}

// A folder with a mark (letter or symbol) on its front.
void MarkedFolder(QPainter& p, const QColor& color, bool open, const QString& letter) {
  Folder(p, color, open);
  if (!letter.isEmpty()) {
    // The letter box matches the front part: 14.5 to 26.5 for the open flap and 11.5 to 26.5 for
    // the closed front. An empty letter draws a plain folder.
    Letter(p, QRectF(2.5, open ? 14.5 : 11.5, 27, open ? 12 : 15), letter, Qt::white, 11);
  }
}

void RecordingFolder(QPainter& p) {
  Folder(p, kGrey.lighter(125), false);
  QRadialGradient g(QPointF(14.5, 17), 6);
  g.setColorAt(0, Lighter(kRed, 140));
  g.setColorAt(1, kRed);
  p.setPen(QPen(Darker(kRed), 0.8));
  p.setBrush(g);
  p.drawEllipse(QPointF(16, 19), 5, 5);
}

void ScheduleFolder(QPainter& p) {
  Folder(p, kOrange, false);
  // a clock face on the front
  p.setPen(QPen(Darker(kOrange, 160), 1.0));
  p.setBrush(kPaper);
  // The clock face is centred on (16, 19). The hands run 3.5 units straight up and to (18.5,
  // 20.5).
  p.drawEllipse(QPointF(16, 19), 5.5, 5.5);
  p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(16, 19), QPointF(16, 15.5));
  p.drawLine(QPointF(16, 19), QPointF(18.5, 20.5));
}

void DateFolder(QPainter& p) {
  // a calendar page
  p.setPen(QPen(Darker(kGrey), 1.0));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(4.5, 6.5, 23, 21), 2, 2);
  p.setBrush(kRed);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(5, 7, 22, 6), 1.5, 1.5);
  p.setBrush(kInk);
  p.drawRect(QRectF(9, 4, 2, 5));
  p.drawRect(QRectF(21, 4, 2, 5));
  p.setBrush(kGrey);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      // The grid has 3 rows of 4 grey day cells, each 4.5 units apart across and 3.7 units apart
      // down.
      p.drawRect(QRectF(8 + col * 4.5, 15.5 + row * 3.7, 2.6, 2.3));
    }
  }
  p.setBrush(kBlue);
  // This repaints one cell, column 2 of row 1 at (17, 19.2), in blue on top of its grey, to mark a
  // day.
  p.drawRect(QRectF(8 + 2 * 4.5, 15.5 + 3.7, 2.6, 2.3));
}

// Sound wave bars centred on (cx, cy).
void WaveBars(QPainter& p, double cx, double cy, double width, double height, const QColor& color,
              double barWidth) {
  // Each value is a bar's length as a fraction of the full height. The middle bar (1.0) is the
  // tallest.
  constexpr std::array<double, 7> kHeights = {0.35, 0.65, 1.0, 0.55, 0.85, 0.5, 0.3};
  const double step = width / kHeights.size();
  p.setPen(QPen(color, barWidth, Qt::SolidLine, Qt::RoundCap));
  for (size_t i = 0; i < kHeights.size(); ++i) {
    // Each of the 7 bars sits in the centre of its slot of width/7. With width 18 and cx 16, the
    // step is about 2.57 and the first bar is at x ≈ 8.29.
    const double x = cx - width / 2 + step * (i + 0.5);
    // The bar spans cy ± h. For height 12, the middle bar of VoiceFolders runs from y 8 to 20.
    const double h = height * kHeights[i] / 2;
    p.drawLine(QPointF(x, cy - h), QPointF(x, cy + h));
  }
}

void VoiceFolders(QPainter& p) {
  // the message store: a blue case with a voice wave
  QLinearGradient g(0, 4, 0, 28);
  g.setColorAt(0, Lighter(kBlue, 125));
  g.setColorAt(1, kBlue);
  p.setPen(QPen(Darker(kBlue), 1.0));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(3.5, 5.5, 25, 21), 3, 3);
  p.setBrush(Darker(kBlue, 120));
  p.setPen(Qt::NoPen);
  // This darker strip along the bottom of the case is drawn without a pen, so it blends into the
  // case's outline.
  p.drawRect(QRectF(4, 22, 24, 4));
  WaveBars(p, 16, 14, 18, 12, Qt::white, 2.0);
}

// Declared ahead because TransferTray and ArrowIntoTray use it before its definition further down.
void DownArrow(QPainter& p, double cx, double top, double bottom, const QColor& color);

// A tray open at the top with a notch between notchLeft and notchRight, spanning the icon's width.
void Tray(QPainter& p, double top, double bottom, double notchLeft, double notchRight) {
  p.setPen(QPen(Darker(kTeal), 1.0));
  QLinearGradient g(0, top - 1, 0, bottom + 0.5);
  g.setColorAt(0, Lighter(kTeal, 125));
  g.setColorAt(1, kTeal);
  p.setBrush(g);
  QPainterPath tray;
  tray.moveTo(2.5, top);
  // The notch drops 4 units below the rim, and each of its sides slants 2 units inward. With
  // notchLeft 9.5 and notchRight 22.5, the notch floor runs from 11.5 to 20.5.
  tray.lineTo(notchLeft, top);
  tray.lineTo(notchLeft + 2, top + 4);
  tray.lineTo(notchRight - 2, top + 4);
  tray.lineTo(notchRight, top);
  tray.lineTo(29.5, top);
  tray.lineTo(29.5, bottom);
  tray.lineTo(2.5, bottom);
  tray.closeSubpath();
  p.drawPath(tray);
}

void TransferTray(QPainter& p) {
  // a tray with an arrow coming down into it
  Tray(p, 17.5, 27.5, 9.5, 22.5);
  DownArrow(p, 16, 3.5, 19, kOrange);
}

// A handheld recorder: body, display, speaker grille, record dot.
void Recorder(QPainter& p, const QColor& body) {
  QLinearGradient g(6, 0, 26, 0);
  g.setColorAt(0, Lighter(body, 130));
  g.setColorAt(1, body);
  p.setPen(QPen(Darker(body, 160), 1.0));
  p.setBrush(g);
  // The body fills the grid from x 8.5 to 23.5 and from y 2.5 to 29.5. The display, grille and
  // record dot are placed inside it, top to bottom.
  p.drawRoundedRect(QRectF(8.5, 2.5, 15, 27), 4, 4);
  p.setBrush(QColor(0xb8, 0xe0, 0xc8));
  p.setPen(QPen(Darker(body, 200), 0.8));
  p.drawRoundedRect(QRectF(11, 6, 10, 7), 1, 1);
  p.setPen(Qt::NoPen);
  p.setBrush(Darker(body, 190));
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // The grille is 3 by 3 dots at x 13, 16 and 19 and y 17, 19.6 and 22.2.
      p.drawEllipse(QPointF(13 + col * 3, 17 + row * 2.6), 0.8, 0.8);
    }
  }
  p.setBrush(kRed);
  p.drawEllipse(QPointF(16, 26), 1.6, 1.6);
}

void RecorderRoot(QPainter& p) {
  // the recorder folders: a recorder in front of a folder
  Folder(p, kGrey.lighter(140), false);
  // save/restore confines the shrink to the recorder. At 0.62 the body's x range 8.5–23.5 maps to
  // about 17.3–26.6 and its y range 2.5–29.5 maps to about 8.6–25.3, over the folder's right side.
  p.save();
  p.translate(12, 7);
  p.scale(0.62, 0.62);
  Recorder(p, kInk.lighter(160));
  p.restore();
}

// A document page with a dog-ear and a wave.
void WaveFile(QPainter& p, const QColor& wave) {
  QPainterPath page;
  page.moveTo(6.5, 2.5);
  page.lineTo(20, 2.5);
  page.lineTo(26.5, 9);
  page.lineTo(26.5, 29.5);
  page.lineTo(6.5, 29.5);
  page.closeSubpath();
  p.setPen(QPen(kGrey, 1.0));
  p.setBrush(kPaper);
  p.drawPath(page);
  // The ear path is left open. The fill closes it into a triangle, while the pen strokes only the
  // two inner edges.
  QPainterPath ear;
  ear.moveTo(20, 2.5);
  ear.lineTo(20, 9);
  ear.lineTo(26.5, 9);
  p.setBrush(QColor(0xdd, 0xe2, 0xe8));
  p.drawPath(ear);
  WaveBars(p, 16.5, 19, 16, 13, wave, 1.8);
}

void SortArrow(QPainter& p, bool ascending) {
  QPainterPath tri;
  if (ascending) {
    // Ascending points the triangle up, with its apex at y 8; descending points it down, with its
    // tip at y 24.
    tri.moveTo(16, 8);
    tri.lineTo(25, 22);
    tri.lineTo(7, 22);
  } else {
    tri.moveTo(7, 10);
    tri.lineTo(25, 10);
    tri.lineTo(16, 24);
  }
  tri.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kGrey);
  p.drawPath(tri);
}

void ProgramIcon(QPainter& p) {
  // rounded square, blue to teal, with a white voice wave and a recorder dot
  QLinearGradient g(0, 0, 32, 32);
  g.setColorAt(0, kBlue);
  g.setColorAt(1, kTeal);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
  // soft highlight on the upper half
  QLinearGradient shine(0, 1, 0, 16);
  shine.setColorAt(0, QColor(255, 255, 255, 70));
  shine.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(shine);
  p.drawRoundedRect(QRectF(1, 1, 30, 15), 7, 7);
  WaveBars(p, 15, 16, 20, 17, Qt::white, 2.3);
  p.setBrush(kRed);
  p.setPen(QPen(Qt::white, 1.0));
  // The white pen rings the red dot so it stands out against the gradient where the two overlap.
  p.drawEllipse(QPointF(25.5, 25.5), 3.4, 3.4);
}

// --- toolbar buttons (22 x 22 grid scaled from 32) ---

void DownArrow(QPainter& p, double cx, double top, double bottom, const QColor& color) {
  // The shaft is 6 units wide, and the head is 14 wide and 7 tall, ending in the tip at `bottom`.
  // The shaft has length only when bottom is more than 7 below top.
  QPainterPath arrow;
  arrow.moveTo(cx - 3, top);
  arrow.lineTo(cx + 3, top);
  arrow.lineTo(cx + 3, bottom - 7);
  arrow.lineTo(cx + 7, bottom - 7);
  arrow.lineTo(cx, bottom);
  arrow.lineTo(cx - 7, bottom - 7);
  arrow.lineTo(cx - 3, bottom - 7);
  arrow.closeSubpath();
  p.setPen(QPen(Darker(color, 150), 1.0));
  p.setBrush(color);
  p.drawPath(arrow);
}

// Transfer buttons: an arrow coming down into a tray, with a badge naming the
// folder (a letter, or three stacked cards for every folder) at the top left.
void ArrowIntoTray(QPainter& p) {
  // The arrow's centre at 21.5 is the midpoint of the notch (15 to 28), and its tip at 23 stays
  // above the notch floor at 24.5. This leaves the top-left corner free for the badge.
  Tray(p, 20.5, 29.5, 15, 28);
  DownArrow(p, 21.5, 1.5, 23, kOrange);
}

void TransferButton(QPainter& p, const QString& badge, const QColor& color) {
  ArrowIntoTray(p);
  p.setPen(QPen(Darker(color, 150), 1.0));
  p.setBrush(color);
  // The badge covers grid units 0.5 to 13.5 at the top left and is drawn after the tray and arrow,
  // so it lies over them.
  p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
  Letter(p, QRectF(0.5, 0.5, 13, 13), badge, Qt::white, 11);
}

void TransferAllButton(QPainter& p) {
  ArrowIntoTray(p);
  const std::array<QColor, 3> colors = {kBlue.lighter(112), kGreen, kOrange};
  for (int i = 0; i < 3; ++i) {
    p.setPen(QPen(Darker(colors[static_cast<size_t>(i)], 150), 0.9));
    p.setBrush(colors[static_cast<size_t>(i)]);
    // Each card is shifted 2.5 right and 3.5 down from the one before, and later cards cover
    // earlier ones. The last card spans (5.5, 7.5) to (14.5, 15).
    p.drawRoundedRect(QRectF(0.5 + i * 2.5, 0.5 + i * 3.5, 9, 7.5), 1.5, 1.5);
  }
}

void DirectRecordingButton(QPainter& p) {
  // a microphone with a red record dot
  p.setPen(QPen(Darker(kGrey, 170), 1.0));
  QLinearGradient g(9, 0, 21, 0);
  g.setColorAt(0, QColor(0xe8, 0xeb, 0xee));
  g.setColorAt(1, kGrey);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(9.5, 2.5, 10, 16), 5, 5);
  p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Qt angles are in 1/16 degree, counted counterclockwise from 3 o'clock. This draws 140°
  // starting at 200°, which is the lower curve of the stand under the microphone's head.
  p.drawArc(QRectF(6, 8, 17, 15), 200 * 16, 140 * 16);
  p.drawLine(QPointF(14.5, 23), QPointF(14.5, 28));
  p.drawLine(QPointF(10, 28.5), QPointF(19, 28.5));
  QRadialGradient dot(QPointF(24, 22), 6);
  dot.setColorAt(0, Lighter(kRed, 140));
  dot.setColorAt(1, kRed);
  p.setPen(QPen(Qt::white, 1.0));
  p.setBrush(dot);
  p.drawEllipse(QPointF(25, 24), 5.5, 5.5);
}

void CuePlayButton(QPainter& p) {
  // a folder behind a "play from the start" mark
  p.save();
  // Shifting the folder up and left makes room for the green play disc, centred on (20, 20), to
  // overlap its lower right.
  p.translate(-1, -2);
  Folder(p, kYellow, false);
  p.restore();
  QRadialGradient g(QPointF(18, 18), 10);
  g.setColorAt(0, Lighter(kGreen, 140));
  g.setColorAt(1, kGreen);
  p.setPen(QPen(Darker(kGreen), 1.0));
  p.setBrush(g);
  p.drawEllipse(QPointF(20, 20), 9.5, 9.5);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The white bar (x 14.5 to 16.7) and the triangle beside it, starting at x 18, form the start
  // mark on the disc.
  p.drawRect(QRectF(14.5, 15, 2.2, 10));
  QPainterPath tri;
  tri.moveTo(18, 15);
  tri.lineTo(26, 20);
  tri.lineTo(18, 25);
  tri.closeSubpath();
  p.drawPath(tri);
}

// --- splash ---

QImage Splash() {
  constexpr int kWidth = 400;
  constexpr int kHeight = 300;
  // No transparent fill is needed here, because fillRect paints the whole 400 x 300 rectangle with
  // the gradient first.
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QLinearGradient bg(0, 0, kWidth, kHeight);
  bg.setColorAt(0, QColor(0x10, 0x2a, 0x4c));
  bg.setColorAt(0.6, QColor(0x14, 0x4e, 0x7a));
  bg.setColorAt(1, QColor(0x0f, 0x7a, 0x74));
  p.fillRect(image.rect(), bg);

  // a wide, faint voice wave across the lower part
  for (int layer = 0; layer < 3; ++layer) {
    QPainterPath wave;
    // The three layers run at baselines 228, 240 and 252, with pen alpha 46, 34 and 22. Each
    // deeper layer is fainter and has a longer period, x / (11 + 4 * layer).
    const double base = 228 + layer * 12;
    wave.moveTo(0, base);
    for (int x = 0; x <= kWidth; x += 4) {
      // The envelope swings between 0 and 1, so the wave's offset from its baseline never exceeds
      // 14 pixels. The phase shift by `layer` keeps the three layers' swells apart.
      const double envelope = 0.5 + 0.5 * std::sin(x / 63.0 + layer);
      wave.lineTo(x, base + std::sin(x / (11.0 + layer * 4)) * 14 * envelope);
    }
    p.setPen(QPen(QColor(255, 255, 255, 46 - layer * 12), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
  }
  // level bars, bottom right
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 22; ++i) {
    // Bar heights range from 8 to 44 pixels, and all bars stand on y 290. The 22 bars, spaced 8
    // apart, end at x 392 for the last one.
    const double h = 8 + 36 * std::fabs(std::sin(i * 0.55) * std::cos(i * 0.21));
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRoundedRect(QRectF(220 + i * 8, 290 - h, 4, h), 2, 2);
  }

  // the program icon
  {
    p.save();
    p.translate(34, 58);
    // Scaling by 3 draws the 32-unit icon as 96 x 96 pixels, from (34, 58) to (130, 154), to the
    // left of the title that starts at x 146.
    p.scale(96 / 32.0, 96 / 32.0);
    ProgramIcon(p);
    p.restore();
  }

  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(46);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRectF(146, 64, 240, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Voxtide"));

  QFont sub(QStringLiteral("Noto Sans CJK JP"));
  sub.setPixelSize(14);
  p.setFont(sub);
  p.setPen(QColor(0xcf, 0xe6, 0xf5));
  p.drawText(QRectF(148, 118, 240, 22), Qt::AlignLeft | Qt::AlignVCenter,
             LoadString(ids::IDS_SPLASH_SUBTITLE));

  // version area
  p.setPen(QPen(QColor(255, 255, 255, 90), 1.0));
  p.drawLine(QPointF(148, 150), QPointF(372, 150));
  QFont version(QStringLiteral("DejaVu Sans"));
  version.setPixelSize(13);
  p.setFont(version);
  p.setPen(QColor(0xe8, 0xf2, 0xf8));
  p.drawText(QRectF(148, 156, 224, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Version 1.0.0"));

  // thin frame
  p.setPen(QPen(QColor(255, 255, 255, 60), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1));
  // The painter is ended before the image is returned, so no painter is still active on it.
  p.end();
  return image;
}

}  // namespace

QImage DrawIcon(int id, int size) {
  // A zero or negative size returns a null image before any canvas or painter is made.
  if (size <= 0) {
    return {};
  }
  QImage image = Canvas(size, size);
  QPainter p(&image);
  Prepare(p, size);
  switch (id) {
    case res::IDI_PROGRAM:
      ProgramIcon(p);
      break;
    case res::IDI_VOICE_FOLDERS:
      VoiceFolders(p);
      break;
    case res::IDI_RECORDING:
      RecordingFolder(p);
      break;
    case res::IDI_TRANSFER_TRAY:
      TransferTray(p);
      break;
    case res::IDI_FOLDER_A:
      MarkedFolder(p, kBlue.lighter(112), false, QStringLiteral("A"));
      break;
    case res::IDI_FOLDER_A_OPEN:
      MarkedFolder(p, kBlue.lighter(112), true, QStringLiteral("A"));
      break;
    case res::IDI_FOLDER_B:
      MarkedFolder(p, kGreen, false, QStringLiteral("B"));
      break;
    case res::IDI_FOLDER_B_OPEN:
      MarkedFolder(p, kGreen, true, QStringLiteral("B"));
      break;
    case res::IDI_SCHEDULE:
      ScheduleFolder(p);
      break;
    case res::IDI_DATE_FOLDER:
      DateFolder(p);
      break;
    case res::IDI_RECORDER_ROOT:
      RecorderRoot(p);
      break;
    case res::IDI_RECORDER:
      Recorder(p, kInk.lighter(150));
      break;
    case res::IDI_USER_FOLDER:
      Folder(p, kYellow, false);
      break;
    case res::IDI_USER_FOLDER_OPEN:
      Folder(p, kYellow, true);
      break;
    case res::IDI_VOICE_FILE:
      WaveFile(p, kBlue);
      break;
    case res::IDI_OTHER_WAVE:
      WaveFile(p, kGrey);
      break;
    case res::IDI_SORT_ASCENDING:
      SortArrow(p, true);
      break;
    case res::IDI_SORT_DESCENDING:
      SortArrow(p, false);
      break;
    default:
      // Unknown ids end the painter before the drawn-on canvas is dropped and a null image is
      // returned in its place.
      p.end();
      return {};
  }
  p.end();
  return image;
}

QImage DrawToolbarButton(int commandId, int size) {
  // Unlike DrawIcon, this has no size check and draws the same way for any size.
  QImage image = Canvas(size, size);
  QPainter p(&image);
  Prepare(p, size);
  switch (commandId) {
    case cmd::ID_TRANSFER_ALL:
      TransferAllButton(p);
      break;
    case cmd::ID_TRANSFER_A:
      TransferButton(p, QStringLiteral("A"), kBlue.lighter(112));
      break;
    case cmd::ID_TRANSFER_B:
      TransferButton(p, QStringLiteral("B"), kGreen);
      break;
    case cmd::ID_TRANSFER_S:
      TransferButton(p, QStringLiteral("S"), kOrange);
      break;
    case cmd::ID_DIRECT_RECORDING:
      DirectRecordingButton(p);
      break;
    case cmd::ID_CUE_PLAY:
      CuePlayButton(p);
      break;
    default:
      p.end();
      return {};
  }
  p.end();
  return image;
}

QImage DrawBitmap(int id) {
  switch (id) {
    case res::IDB_SPLASH:
      return Splash();
    case res::IDB_TOOLBAR: {
      // the six toolbar buttons side by side
      constexpr int kSize = res::kToolbarButtonSize;
      constexpr std::array<int, 6> kOrder = {cmd::ID_TRANSFER_ALL, cmd::ID_TRANSFER_A,
                                             cmd::ID_TRANSFER_B,   cmd::ID_TRANSFER_S,
                                             cmd::ID_DIRECT_RECORDING, cmd::ID_CUE_PLAY};
      QImage strip = Canvas(kSize * static_cast<int>(kOrder.size()), kSize);
      // This painter is not passed through Prepare, so drawImage places each finished button in
      // plain pixels.
      QPainter p(&strip);
      for (size_t i = 0; i < kOrder.size(); ++i) {
        p.drawImage(static_cast<int>(i) * kSize, 0, DrawToolbarButton(kOrder[i], kSize));
      }
      p.end();
      return strip;
    }
    default:
      return {};
  }
}

}  // namespace vx
