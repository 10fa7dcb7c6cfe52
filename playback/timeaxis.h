// The time axis under the position slider: which part of the file it shows
// (the whole file, or a window of one, ten, thirty or sixty minutes), where
// its ticks and labels lie, and the mapping between slider steps and
// milliseconds. The scale and the page shown live in the application state
// (timeAxisScale, timeAxisPage, timeAxisLastPage). No widgets: the bar
// gives the axis its geometry and the slider's position and draws it
// through Draw. User-interface thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct TimeAxisState;
class QFontMetrics;
class QPainter;
class QPalette;

// Zoom scales (timeAxisScale).
enum TimeAxisScale : int {
  kScaleFull = 1,
  kScaleOneMinute = 2,
  kScaleTenMinutes = 3,
  kScaleThirtyMinutes = 4,
  kScaleOneHour = 5,
};

// The zoom slider for a file length: its range and the scale at each position
// (index = slider position; position 0 is unused).
struct ZoomSliderSetup {
  int minimum = 0;
  int maximum = 0;
  std::array<int, 6> scaleAt{};  // scaleAt[p] for p = 1 ... maximum
  bool enabled() const { return maximum >= 1 && maximum <= 5 && maximum > minimum; }
};

class CTimeAxis {
 public:
  static constexpr int kWindowTicks = 31;
  static constexpr int kLabels = 6;
  // Length of a long tick, pixels (a short one is half as long).
  static constexpr int kLongTick = 8;
  // The base line of the last, shortened window.
  static constexpr QColor kLastPageColor{128, 0, 0};

  // Keeps its scale and page in `state`, which the bar and the transport share.
  explicit CTimeAxis(TimeAxisState& state) : state_(state) {}

  // Window span and major interval of a window scale; 0 for full scale.
  static uint32_t WindowSpanOf(int scale);
  static uint32_t WindowIntervalOf(int scale);
  // The major interval for a span; sets *halfSecond for the 500 ms interval.
  static uint32_t TickInterval(uint32_t span, bool* halfSecond = nullptr);
  // The zoom slider for a file of `lengthMs`.
  static ZoomSliderSetup SetupZoomSlider(uint32_t lengthMs);
  // The scale at a zoom slider position (0 and out of range: 0, no change).
  static int ScaleFromSlider(const ZoomSliderSetup& setup, int sliderPosition);
  // The zoom slider position of a scale (the full scale, 1, when not offered).
  static int SliderFromScale(const ZoomSliderSetup& setup, int scale);
  // A label text for `ms` in a file of `fileLength` ms.
  static QString LabelText(uint32_t ms, uint32_t fileLength);

  // The axis's pixels: left end and width (the slider has width - 2 steps).
  void SetGeometry(int left, int width);
  int AxisLeft() const { return left_; }
  int AxisWidth() const { return width_; }

  // A new file: length, position 0, full scale, page 0, laid out.
  void LoadFile(uint32_t lengthMs);
  // Lays the axis out for the current scale and page (Layout of the rules).
  void Layout();
  // Picks the page of the current position (a boundary instant shows at the
  // right end of the earlier window when the thumb sits at the right end)
  // and lays the axis out. `slider` is the position slider's position.
  void SyncPage(int slider);
  int PositionToSlider(uint32_t ms) const;
  uint32_t SliderToPosition(int slider) const;
  // One step of the page timer with the thumb at `slider`: the new position,
  // or false when nothing moves.
  bool PageStep(int slider, uint32_t& newPosition) const;

  // A label at its tick, and whether it is drawn.
  struct PlacedLabel {
    QString text;
    QRect rect;
    bool drawn = false;
  };
  // The font of the labels.
  static QFont LabelFont();
  // Where the labels of the axis stand in `area` (the rectangle Draw gets)
  // with text measured by `metrics`: each centred under its tick and kept
  // inside the area. A label that would overlap the last one drawn before
  // it, or come closer to it than a space, is not drawn. With
  // halfSecondLabels the labels between the drawn ones are not listed.
  std::vector<PlacedLabel> PlaceLabels(const QFontMetrics& metrics, const QRect& area) const;

  void Draw(QPainter& painter, const QRect& area, const QPalette& palette) const;

  // --- state ---
  uint32_t length = 0;
  uint32_t position = 0;
  uint32_t windowStart = 0;
  uint32_t windowSpan = 0;
  uint32_t majorInterval = 0;
  bool halfSecondLabels = false;
  int sliderMax = 0;
  std::vector<int> tickX;
  int tickCount = 0;
  int labelCount = 0;
  std::array<QString, kLabels> labels;
  bool initialized = false;

  int scale() const;
  int page() const;
  bool lastPage() const;

 private:
  void LayTicksBySpan(uint32_t span);
  void MakeLabels();

  TimeAxisState& state_;
  int left_ = 0;
  int width_ = 2;
};
