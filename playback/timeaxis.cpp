/*
 * Lays out and paints a time ruler over `length` ms, showing either the whole file (full scale) or
 * one fixed-span window that pages through it. Layout derives the window from the scale and page
 * kept in state_, then fills the tick pixels, interval and label texts that Draw and PlaceLabels
 * paint. PositionToSlider and SliderToPosition map times within the window onto 0 ... sliderMax,
 * and SyncPage moves the page to the position.
 */
#include "timeaxis.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <algorithm>
#include <limits>

#include "appstate.h"

namespace {

// Major intervals by the span they serve, shortest first.
struct IntervalRow {
  uint32_t spanUpTo;
  uint32_t interval;
};
// The first row whose spanUpTo is at least the span wins, so 45,000 ms gets 10,000, and spans past
// the last row get kLongestInterval.
constexpr std::array<IntervalRow, 12> kIntervals = {{
    {2'000, 500},              // half seconds: every other label drawn
    {6'000, 1'000},
    {30'000, 5'000},
    {60'000, 10'000},
    {120'000, 30'000},
    {360'000, 60'000},
    {1'800'000, 300'000},
    {3'600'000, 600'000},
    {7'200'000, 1'800'000},
    {21'600'000, 3'600'000},
    {108'000'000, 18'000'000},
    {216'000'000, 36'000'000},
}};
constexpr uint32_t kLongestInterval = 108'000'000;  // 30 h

// Window scales: span and major interval (index = scale).
struct WindowRow {
  uint32_t span;
  uint32_t interval;
  uint32_t offeredAboveSeconds;  // the file must be longer than this
};
// Each window's span is six of its intervals.
constexpr std::array<WindowRow, 6> kWindows = {{
    {0, 0, 0},                     // unused
    {0, 0, 0},                     // 1 full scale
    {60'000, 10'000, 60},          // 2 one minute
    {600'000, 100'000, 600},       // 3 ten minutes
    {1'800'000, 300'000, 1800},    // 4 thirty minutes
    {3'600'000, 600'000, 3600},    // 5 one hour
}};

}  // namespace

// Any other scale gives 0, which Layout reads as full scale.
uint32_t CTimeAxis::WindowSpanOf(int scale) {
  return scale >= kScaleOneMinute && scale <= kScaleOneHour ? kWindows[scale].span : 0;
}

uint32_t CTimeAxis::WindowIntervalOf(int scale) {
  return scale >= kScaleOneMinute && scale <= kScaleOneHour ? kWindows[scale].interval : 0;
}

uint32_t CTimeAxis::TickInterval(uint32_t span, bool* halfSecond) {
  uint32_t interval = kLongestInterval;
  for (const IntervalRow& row : kIntervals) {
    if (span <= row.spanUpTo) {
      interval = row.interval;
      break;
    }
  }
  if (halfSecond != nullptr) {
    *halfSecond = interval == 500;
  }
  return interval;
}

// 700,000 ms is 700 s, longer than ten minutes but not thirty, so positions 1 ... 3 hold full
// scale, ten minutes and one minute. A file of 60 s or less gets no positions.
ZoomSliderSetup CTimeAxis::SetupZoomSlider(uint32_t lengthMs) {
  const uint32_t seconds = lengthMs / 1000;
  ZoomSliderSetup setup;
  // Position 1 is full scale; then the offered windows, longest first.
  int p = 1;
  setup.scaleAt[p] = kScaleFull;
  for (int scale = kScaleOneHour; scale >= kScaleOneMinute; --scale) {
    if (seconds > kWindows[scale].offeredAboveSeconds) {
      setup.scaleAt[++p] = scale;
    }
  }
  if (p == 1) {
    setup.scaleAt[1] = 0;
    return setup;  // 0 ... 0: nothing to zoom into
  }
  setup.minimum = 1;
  setup.maximum = p;
  return setup;
}

int CTimeAxis::ScaleFromSlider(const ZoomSliderSetup& setup, int sliderPosition) {
  if (sliderPosition < 1 || sliderPosition > setup.maximum) {
    return 0;
  }
  return setup.scaleAt[sliderPosition];
}

// A scale not offered falls back to position 1 (full scale), or to 0 when nothing is offered.
int CTimeAxis::SliderFromScale(const ZoomSliderSetup& setup, int scale) {
  for (int p = 1; p <= setup.maximum; ++p) {
    if (setup.scaleAt[p] == scale) {
      return p;
    }
  }
  return setup.maximum >= 1 ? 1 : 0;
}

// 3,725,000 ms reads 1:02.05 in a two-hour file, and 65,000 ms reads 1.05 in a five-minute one.
QString CTimeAxis::LabelText(uint32_t ms, uint32_t fileLength) {
  const uint32_t total = ms / 1000;
  const uint32_t hours = total / 3600;
  const uint32_t minutes = (total / 60) % 60;
  const uint32_t seconds = total % 60;
  QString text;
  if (fileLength >= 3'600'000) {
    text = QString::number(hours) + QLatin1Char(':');
  }
  text += fileLength >= 600'000 ? QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) : QString::number(minutes);
  text += QLatin1Char('.');
  text += QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
  return text;
}

int CTimeAxis::scale() const { return state_.timeAxisScale; }
int CTimeAxis::page() const { return state_.timeAxisPage; }
bool CTimeAxis::lastPage() const { return state_.timeAxisLastPage != 0; }

void CTimeAxis::SetGeometry(int left, int width) {
  left_ = left;
  // The axis spans width_ - 2 pixels, so a width of 2 gives an axis of zero length.
  width_ = std::max(width, 2);
  Layout();
}

void CTimeAxis::LoadFile(uint32_t lengthMs) {
  length = lengthMs;
  position = 0;
  state_.timeAxisScale = kScaleFull;
  state_.timeAxisPage = 0;
  state_.timeAxisLastPage = 0;
  Layout();
}

// Five minor steps make a major interval, so every fifth tick falls on a label, and Draw supplies
// the tick at the span itself. Span 45,000 on a 302-px axis gives minor 2,000, steps of 13.3 px
// and 23 ticks. labelCount is 4 plus 1, since the 5,000 left over exceeds a minor step.
void CTimeAxis::LayTicksBySpan(uint32_t span) {
  tickX.clear();
  bool half = false;
  majorInterval = TickInterval(span, &half);
  halfSecondLabels = half;
  if (span == 0) {
    tickX.push_back(left_);
    labelCount = 1;
  } else {
    const uint32_t minor = majorInterval / 5;
    const double step = static_cast<double>(minor) * (width_ - 2) / span;
    double x = left_;
    for (uint64_t t = 0; t < span; t += minor) {
      tickX.push_back(static_cast<int>(x));
      x += step;
    }
    labelCount = static_cast<int>(span / majorInterval) + (span % majorInterval > minor ? 1 : 0);
  }
  tickCount = static_cast<int>(tickX.size());
}

// A window starts at page × span. One that ends before the file gets kWindowTicks even ticks and
// all labels. Otherwise it is the last page, cut at the length: a 150,000 ms file on the
// one-minute scale, page 2, spans 120,000 ... 150,000.
void CTimeAxis::Layout() {
  const int s = scale();
  const uint32_t span = WindowSpanOf(s);
  if (span == 0) {
    windowStart = 0;
    windowSpan = length;
    state_.timeAxisPage = 0;
    state_.timeAxisLastPage = 0;
    LayTicksBySpan(length);
  } else {
    windowStart = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(state_.timeAxisPage) * span, UINT32_MAX));
    if (static_cast<uint64_t>(windowStart) + span < length) {
      windowSpan = span;
      majorInterval = WindowIntervalOf(s);
      halfSecondLabels = false;
      tickX.clear();
      for (int i = 0; i < kWindowTicks; ++i) {
        tickX.push_back(left_ + i * (width_ - 2) / (kWindowTicks - 1));
      }
      tickCount = kWindowTicks;
      labelCount = kLabels;
      state_.timeAxisLastPage = 0;
    } else {
      windowSpan = length > windowStart ? length - windowStart : 0;
      LayTicksBySpan(windowSpan);
      state_.timeAxisLastPage = 1;
    }
  }
  sliderMax = length != 0 ? width_ - 2 : 0;
  MakeLabels();
  initialized = true;
}

void CTimeAxis::MakeLabels() {
  for (int k = 0; k < kLabels; ++k) {
    // Every text is made whatever labelCount says, and the sum is held at UINT32_MAX.
    labels[static_cast<std::size_t>(k)] =
        LabelText(static_cast<uint32_t>(std::min<uint64_t>(windowStart + static_cast<uint64_t>(k) * majorInterval, UINT32_MAX)),
                  length);
  }
}

void CTimeAxis::SyncPage(int slider) {
  const uint32_t span = WindowSpanOf(scale());
  if (span != 0) {
    int p = static_cast<int>(position / span);
    // With span 60,000, position 120,000 is page 2. It stays on page 1 when the slider is at its
    // right end, or at 0 on the file's end.
    if (position != 0 && position % span == 0) {
      // A boundary instant: shown at the right end of the earlier window.
      if (slider == sliderMax || (slider == 0 && position == length)) {
        --p;
      }
    }
    state_.timeAxisPage = std::max(p, 0);
  }
  Layout();
}

// The file's end always maps to the right end, and times past the window are held there. A window
// from 60,000 spanning 60,000 with sliderMax 300 maps 90,000 ms to 150.
int CTimeAxis::PositionToSlider(uint32_t ms) const {
  if (sliderMax == 0) {
    return 0;
  }
  if (ms == length) {
    return sliderMax;
  }
  if (ms <= windowStart || windowSpan == 0) {
    return 0;
  }
  const uint64_t s = static_cast<uint64_t>(ms - windowStart) * static_cast<uint64_t>(sliderMax) / windowSpan;
  return static_cast<int>(std::min<uint64_t>(s, static_cast<uint64_t>(sliderMax)));
}

// There, slider 150 gives 60,000 + 150 × 60,000 / 300 = 90,000 ms.
uint32_t CTimeAxis::SliderToPosition(int slider) const {
  if (sliderMax == 0) {
    return windowStart;
  }
  const double ms = windowStart + static_cast<double>(slider) * windowSpan / sliderMax;
  return static_cast<uint32_t>(std::min(ms, static_cast<double>(UINT32_MAX)));
}

// Only windowed scales page. Slider 0 gives the previous window's start, floored at 0, or false on
// the first window. Otherwise the result is the next window's end, held at the length: a window
// from 60,000 spanning 60,000 gives 180,000.
bool CTimeAxis::PageStep(int slider, uint32_t& newPosition) const {
  if (scale() == kScaleFull) {
    return false;
  }
  if (slider == 0) {
    if (windowStart == 0) {
      return false;
    }
    newPosition = windowStart > windowSpan ? windowStart - windowSpan : 0;
    return true;
  }
  if (sliderMax == 0) {
    return false;
  }
  newPosition = static_cast<uint32_t>(std::min<uint64_t>(windowStart + 2ull * windowSpan, length));
  return true;
}

void CTimeAxis::Draw(QPainter& painter, const QRect& area, const QPalette& palette) const {
  const int right = left_ + width_ - 2;
  const int baseY = area.top() + 2;
  const int longTick = kLongTick;
  const QColor dark = lastPage() ? kLastPageColor : palette.color(QPalette::Dark);
  const QColor light = palette.color(QPalette::Light);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(dark);
  painter.drawLine(left_, baseY, right, baseY);
  painter.setPen(light);
  painter.drawLine(left_, baseY + 1, right, baseY + 1);

  painter.setPen(dark);
  for (int i = 0; i < static_cast<int>(tickX.size()); ++i) {
    int x = tickX[static_cast<std::size_t>(i)];
    if (right - x < 2) {
      x = right;  // too close to the right end: drawn there
    }
    // Every fifth tick marks a major interval, and the right end always gets a long tick.
    const int len = i % 5 == 0 ? longTick : longTick / 2;
    painter.drawLine(x, baseY + 2, x, baseY + 2 + len);
  }
  painter.drawLine(right, baseY + 2, right, baseY + 2 + longTick);

  painter.setFont(LabelFont());
  painter.setPen(palette.color(QPalette::WindowText));
  for (const PlacedLabel& label : PlaceLabels(painter.fontMetrics(), area)) {
    if (label.drawn) {
      painter.drawText(label.rect, Qt::AlignLeft, label.text);
    }
  }
  painter.restore();
}

QFont CTimeAxis::LabelFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  font.setWeight(QFont::Normal);
  font.setFixedPitch(true);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

std::vector<CTimeAxis::PlacedLabel> CTimeAxis::PlaceLabels(const QFontMetrics& metrics, const QRect& area) const {
  // The same geometry as the base line and the long ticks in Draw.
  const int textTop = area.top() + 2 + 2 + kLongTick + 1;
  const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
  std::vector<PlacedLabel> placed;
  int lastDrawnRight = std::numeric_limits<int>::min();
  // Label k is centred on tick 5k and kept inside the area. Half-second axes place only even k,
  // the whole seconds.
  for (int k = 0; k < std::min(labelCount, kLabels); ++k) {
    if (halfSecondLabels && k % 2 != 0) {
      continue;
    }
    const std::size_t tick = static_cast<std::size_t>(k) * 5;
    if (tick >= tickX.size()) {
      break;
    }
    PlacedLabel label;
    label.text = labels[static_cast<std::size_t>(k)];
    const int w = metrics.horizontalAdvance(label.text);
    const int left = std::clamp(tickX[tick] - w / 2, area.left(), std::max(area.left(), area.right() - w));
    label.rect = QRect(left, textTop, w + 1, metrics.height());
    // On a narrow axis the labels of a short span crowd together: drawing
    // one over its neighbour would make both unreadable.
    label.drawn = lastDrawnRight == std::numeric_limits<int>::min() || left > lastDrawnRight + gap;
    // With the last drawn label ending at 100 and a 4 px space, one starting at 103 is listed but
    // not drawn.
    if (label.drawn) {
      lastDrawnRight = label.rect.right();
    }
    placed.push_back(std::move(label));
  }
  return placed;
}
