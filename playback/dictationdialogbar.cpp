/*
 * Builds and runs the playback control bar: REW, STOP, PLAY and FF buttons, a position slider over
 * a painted time axis, a zoom slider, position and length readouts, a volume slider and a speed
 * box. Clicks go out through the command_ callback set by SetTransport, and holds on REW or FF
 * emit scanStart and scanEnd. The slider, axis_ and engine_ share one position: slider moves
 * become axis_ positions handed to engine_.SetPosition, and ShowPosition or FollowEngine carry the
 * engine's position back to the slider and the readout. Slider changes made in code go through
 * QSignalBlocker, so they never return as scroll events.
 */
#include "dictationdialogbar.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QVBoxLayout>

#include "appstate.h"
#include "playbackids.h"
#include "playctrl.h"
#include "sliderctrlex.h"
#include "speedsteps.h"
#include "stringids.h"
#include "stringtable.h"
#include "transportbutton.h"
#include "transportrules.h"

using namespace vx::play;

// The position slider with the time axis drawn under it.
class AxisPane : public QWidget {
 public:
  // The pane is exactly the slider's 22 pixels plus the 28-pixel axis strip below it, 50 pixels in
  // all.
  AxisPane(CDictationDialogBar& bar, QWidget* parent) : QWidget(parent), bar_(bar) {
    setObjectName(QStringLiteral("axisArea"));
    setMinimumWidth(156);  // leaves room for the speed box at the first window size
    setFixedHeight(kSliderHeight + kAxisHeight);
  }
  static constexpr int kSliderHeight = 22;
  static constexpr int kAxisHeight = 28;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The axis is painted into AxisDrawRect, the strip under the slider; the slider is a child
    // widget and paints itself.
    bar_.axis_.Draw(painter, bar_.AxisDrawRect(), palette());
  }
  // Every resize refits the slider, the axis geometry and the slider range through PlaceAxis.
  void resizeEvent(QResizeEvent*) override { bar_.PlaceAxis(); }

 private:
  CDictationDialogBar& bar_;
};

namespace {

// The names of the zoom scales, by scale.
constexpr std::array<int, 6> kScaleNameIds = {0,
                                              vx::ids::IDS_ZOOM_FULL,
                                              vx::ids::IDS_ZOOM_1MIN,
                                              vx::ids::IDS_ZOOM_10MIN,
                                              vx::ids::IDS_ZOOM_30MIN,
                                              vx::ids::IDS_ZOOM_1HOUR};

QLabel* MakeLcd(QWidget* parent, int id, const char* name) {
  // Starts at kZeroTime; ResetDisplays later sets the same text again.
  auto* label = new QLabel(QString::fromLatin1(CDictationDialogBar::kZeroTime), parent);
  label->setObjectName(QLatin1String(name));
  label->setProperty("vxControlId", id);
  label->setAlignment(Qt::AlignCenter);
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, Qt::black);
  palette.setColor(QPalette::WindowText, QColor(0, 255, 0));
  label->setPalette(palette);
  QFont font = label->font();
  font.setFamily(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  font.setBold(true);
  label->setFont(font);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Wide enough for the longest readout, nine monospace characters, plus 12 pixels for the sunken
  // frame and margin.
  label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("00H00M00S")) + 12);
  return label;
}

QLabel* MakeCaption(QWidget* parent, int id, int textId) {
  auto* label = new QLabel(vx::LoadString(textId), parent);
  label->setProperty("vxControlId", id);
  label->setObjectName(QStringLiteral("caption%1").arg(id));
  return label;
}

// The volume slider: as large as its style needs to draw the handle whole at
// every position, and no smaller than `base`. Styles place the handle in their
// own way (some shift it toward the tick marks, past the width they hint at),
// so the style is asked where the handle goes at both ends of the range.
class FittedVolumeSlider : public QSlider {
 public:
  FittedVolumeSlider(QSize base, QWidget* parent) : QSlider(Qt::Vertical, parent), base_(base) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    // The base width is raised to the style's own hint width; the height stays at the base height,
    // which is 50 here.
    const QSize least = base_.expandedTo(QSize(QSlider::sizeHint().width(), 0));
    // A handle is a few dozen pixels at most; past that the style is odd
    // and the least size is what it gets.
    constexpr int kMostExtra = 48;
    // Grows one pixel at a time, trying wider, then taller, then both, and returns the first size
    // in which the handle fits at both ends. Example: if only a 3-pixel widening fits the handle,
    // extras 0 to 2 fail for all three shapes and least + (3, 0) is returned.
    for (int extra = 0; extra <= kMostExtra; ++extra) {
      for (const QSize size : {least + QSize(extra, 0), least + QSize(0, extra), least + QSize(extra, extra)}) {
        if (HandleFits(size)) {
          return size;
        }
      }
    }
    return least;
  }
  // Same as sizeHint, so a layout cannot squeeze the slider below the size that fits its handle.
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  bool HandleFits(QSize size) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), size);
    // The handle can only overflow at the ends of its travel, so the minimum and the maximum are
    // the two positions tested.
    for (const int value : {minimum(), maximum()}) {
      option.sliderPosition = value;
      option.sliderValue = value;
      const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
      if (!option.rect.contains(handle)) {
        return false;
      }
    }
    return true;
  }

  QSize base_;
};

QFrame* MakeSeparator(QWidget* parent, int id) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("separator%1").arg(id));
  line->setProperty("vxControlId", id);
  line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  return line;
}

}  // namespace

// Images are loaded before Build because the buttons are created with them. The saved volume is
// put on the slider with signals blocked, so ApplyVolume runs exactly once, after InitMixer.
// LoadFile(0) sets up the axis and the zoom slider for an empty file until a real length arrives.
CDictationDialogBar::CDictationDialogBar(AudioSettings& audio, TimeAxisState& timeAxis, CPlayCtrl& engine,
                                         QWidget* parent)
    : QWidget(parent),
      volume(engine.OutputVolume()),
      audio_(audio),
      timeAxis_(timeAxis),
      engine_(engine),
      axis_(timeAxis) {
  setObjectName(QStringLiteral("playControlBar"));
  setProperty("vxControlId", IDD_PLAY_BAR);
  images.Load(palette().color(QPalette::Button));
  Build();
  volume.InitMixer();
  {
    const QSignalBlocker block(volumeSlider_);
    volumeSlider_->setValue(std::clamp(audio_.volumeSetting, kVolumeMin, kVolumeMax));
  }
  volume.ApplyVolume(volumeSlider_);
  LoadFile(0);
  ResetDisplays();
}

CDictationDialogBar::~CDictationDialogBar() {
  // The slider's value is what gets saved, so the next bar starts at the same volume.
  audio_.volumeSetting = volumeSlider_->value();
  audio_.Save();
  volume.ReleaseMixerData();
}

void CDictationDialogBar::Build() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);

  rew_ = new CTransportButton(IDC_REW, images, this);
  stop_ = new CTransportButton(IDC_STOP, images, this);
  play_ = new CTransportButton(IDC_PLAY, images, this);
  ff_ = new CTransportButton(IDC_FF, images, this);
  const std::array<std::pair<CTransportButton*, int>, 4> tips = {{
      {rew_, vx::ids::IDS_TIP_REWIND}, {stop_, vx::ids::IDS_TIP_STOP},
      {play_, vx::ids::IDS_TIP_PLAY}, {ff_, vx::ids::IDS_TIP_FAST_FORWARD}}};
  for (const auto& [button, tip] : tips) {
    button->setObjectName(QStringLiteral("button%1").arg(button->controlId()));
    button->setFixedSize(button->sizeHint());
    button->setToolTip(vx::LoadString(tip));
    layout->addWidget(button, 0, Qt::AlignVCenter);
  }
  // STOP and PLAY act on click only; REW and FF below also report holds.
  connect(stop_, &QAbstractButton::clicked, this, [this] { if (command_) command_(IDC_STOP); });
  connect(play_, &QAbstractButton::clicked, this, [this] { if (command_) command_(IDC_PLAY); });
  for (CTransportButton* button : {rew_, ff_}) {
    const int id = button->controlId();
    connect(button, &CTransportButton::holdStarted, this, [this, id] { ScanButtonPressed(id); });
    connect(button, &CTransportButton::holdEnded, this, [this, id] { ScanButtonReleased(id); });
    // Besides their hold signals, REW and FF send their command on every click.
    connect(button, &QAbstractButton::clicked, this, [this, id] { if (command_) command_(id); });
  }

  axisArea_ = new AxisPane(*this, this);
  position_ = new CSliderCtrlEx(axisArea_);
  position_->setGeometry(0, 0, axisArea_->width(), AxisPane::kSliderHeight);
  position_->setToolTip(vx::LoadString(vx::ids::IDS_TIP_TIME_AXIS));
  // Every position-slider scroll is routed to OnPositionScroll.
  connect(position_, &CSliderCtrlEx::scrolled, this, [this](int code, int pos) { OnPositionScroll(code, pos); });
  // Focus changes repaint the axis from the event loop, once the focus has moved.
  connect(position_, &CSliderCtrlEx::sliderFocusGained, this, &CDictationDialogBar::SyncAxisPage,
          Qt::QueuedConnection);
  connect(position_, &CSliderCtrlEx::sliderFocusLost, this, &CDictationDialogBar::SyncAxisPage,
          Qt::QueuedConnection);
  layout->addWidget(axisArea_, 1, Qt::AlignVCenter);

  zoomSlider_ = new QSlider(Qt::Vertical, this);
  zoomSlider_->setObjectName(QStringLiteral("zoomSlider"));
  zoomSlider_->setProperty("vxControlId", IDC_ZOOM);
  zoomSlider_->setInvertedAppearance(true);  // position 1 (full scale) at the top
  zoomSlider_->setInvertedControls(true);
  zoomSlider_->setTickPosition(QSlider::TicksRight);
  zoomSlider_->setTickInterval(1);
  zoomSlider_->setPageStep(1);
  zoomSlider_->setFixedHeight(AxisPane::kSliderHeight + AxisPane::kAxisHeight);
  zoomTip_ = vx::LoadString(vx::ids::IDS_TIP_ZOOM);
  zoomSlider_->setToolTip(zoomTip_);
  // A drag reports SliderMove, which becomes a tracking step. Keys, the wheel and page clicks
  // report one action each and are followed at once by an end of scroll; a drag gets its end of
  // scroll from sliderReleased.
  connect(zoomSlider_, &QAbstractSlider::actionTriggered, this, [this](int action) {
    OnZoomScroll(action == QAbstractSlider::SliderMove ? SB_THUMBTRACK : SB_THUMBPOSITION,
                 zoomSlider_->sliderPosition());
    if (action != QAbstractSlider::SliderMove) {
      OnZoomScroll(SB_ENDSCROLL, zoomSlider_->sliderPosition());
    }
  });
  connect(zoomSlider_, &QAbstractSlider::sliderReleased, this,
          [this] { OnZoomScroll(SB_ENDSCROLL, zoomSlider_->sliderPosition()); });
  layout->addWidget(zoomSlider_, 0, Qt::AlignVCenter);

  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(4);
  fields->setVerticalSpacing(2);
  positionText_ = MakeLcd(this, IDC_POSITION_TEXT, "positionText");
  lengthText_ = MakeLcd(this, IDC_LENGTH_TEXT, "lengthText");
  fields->addWidget(MakeCaption(this, IDC_POSITION_CAPTION, vx::ids::IDS_POSITION_CAPTION), 0, 0);
  fields->addWidget(positionText_, 0, 1);
  fields->addWidget(MakeCaption(this, IDC_LENGTH_CAPTION, vx::ids::IDS_LENGTH_CAPTION), 1, 0);
  fields->addWidget(lengthText_, 1, 1);
  layout->addLayout(fields);

  layout->addWidget(MakeSeparator(this, IDC_SEPARATOR_1));
  auto* volumeBox = new QVBoxLayout;
  volumeBox->setSpacing(0);
  volumeBox->addWidget(MakeCaption(this, IDC_VOLUME_CAPTION, vx::ids::IDS_VOLUME_CAPTION), 0, Qt::AlignHCenter);
  volumeSlider_ = new FittedVolumeSlider(QSize(0, AxisPane::kSliderHeight + AxisPane::kAxisHeight), this);
  volumeSlider_->setObjectName(QStringLiteral("volumeSlider"));
  volumeSlider_->setProperty("vxControlId", IDC_VOLUME);
  volumeSlider_->setRange(kVolumeMin, kVolumeMax);
  volumeSlider_->setInvertedAppearance(true);  // 1 (loudest) at the top
  volumeSlider_->setInvertedControls(true);
  volumeSlider_->setTickPosition(QSlider::TicksRight);
  volumeSlider_->setTickInterval(3);  // ticks at 4, 7, 10 and 13 (and the ends)
  volumeSlider_->setSingleStep(1);
  volumeSlider_->setPageStep(3);
  volumeSlider_->setToolTip(vx::LoadString(vx::ids::IDS_TIP_VOLUME));
  connect(volumeSlider_, &QAbstractSlider::valueChanged, this, [this] { volume.ApplyVolume(volumeSlider_); });
  volumeBox->addWidget(volumeSlider_, 0, Qt::AlignHCenter);
  layout->addLayout(volumeBox);

  // The playing speed beside the volume: a compact box of 50 % to 200 % in
  // steps of 5 %, the pitch unchanged; the transport takes its changes.
  auto* speedColumn = new QVBoxLayout;
  speedColumn->setSpacing(0);
  speedColumn->addWidget(MakeCaption(this, IDC_SPEED_CAPTION, vx::ids::IDS_SPEED_CAPTION), 0, Qt::AlignHCenter);
  speedBox_ = new QSpinBox(this);
  speedBox_->setObjectName(QStringLiteral("speedBox"));
  speedBox_->setProperty("vxControlId", IDC_SPEED);
  speedBox_->setRange(kMinSpeed, kMaxSpeed);
  speedBox_->setSingleStep(kSpeedStep);
  speedBox_->setValue(kNormalSpeed);
  speedBox_->setSuffix(QStringLiteral("%"));
  speedBox_->setAlignment(Qt::AlignRight);
  // With keyboard tracking off, the value changes only once typing is finished, not at each
  // keystroke. An entry out of range is corrected to the nearest allowed value.
  speedBox_->setKeyboardTracking(false);
  speedBox_->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  // No arrow buttons: the wheel, the arrow keys and typing change it, and the
  // bar keeps its width.
  speedBox_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  // Just wide enough for "200%", the widest value, plus 12 pixels.
  speedBox_->setFixedWidth(speedBox_->fontMetrics().horizontalAdvance(QStringLiteral("200%")) + 12);
  speedBox_->setToolTip(vx::LoadString(vx::ids::IDS_TIP_SPEED));
  speedColumn->addWidget(speedBox_, 0, Qt::AlignHCenter);
  speedColumn->addStretch(1);
  layout->addLayout(speedColumn);
  layout->addWidget(MakeSeparator(this, IDC_SEPARATOR_2));
}

// Either callback may stay empty; each use checks it before calling.
void CDictationDialogBar::SetTransport(std::function<void(int)> command, std::function<bool()> scanning) {
  command_ = std::move(command);
  scanning_ = std::move(scanning);
}

CTransportButton* CDictationDialogBar::Button(int id) const {
  // Only the four transport ids map to a button; any other id gives nullptr, which FocusButton
  // ignores.
  switch (id) {
    case IDC_REW: return rew_;
    case IDC_STOP: return stop_;
    case IDC_PLAY: return play_;
    case IDC_FF: return ff_;
    default: return nullptr;
  }
}

void CDictationDialogBar::FocusButton(int id) {
  if (CTransportButton* button = Button(id)) {
    button->setFocus(Qt::OtherFocusReason);
  }
}

void CDictationDialogBar::ScanButtonPressed(int id) {
  CTransportButton* button = Button(id);
  const vx::EngineState& state = engine_.state();
  // REW cannot start a hold at position 0, and FF cannot start one at the end of the file.
  const bool atLimit = id == IDC_REW ? state.position == 0 : state.position == state.length;
  // A press is also refused while a hold is active or the transport reports a scan under way. In
  // that case holdActive stays false, so the matching release emits nothing.
  if (holdActive || (scanning_ && scanning_()) || atLimit) {
    button->setDown(false);  // nothing new is drawn and no scan starts
    return;
  }
  emit scanStart(id == IDC_REW ? kBack : kForward);
  holdActive = true;
  (id == IDC_REW ? rewFocused : ffFocused) = true;
}

void CDictationDialogBar::ScanButtonReleased(int id) {
  // Releases without an active hold are ignored, including those of refused presses, so each
  // scanEnd pairs with one scanStart.
  if (!holdActive) {
    return;
  }
  holdActive = false;
  emit scanEnd(id == IDC_REW ? kBack : kForward);
}

void CDictationDialogBar::mouseReleaseEvent(QMouseEvent* event) {
  // A release anywhere on the bar ends a hold.
  if (event->button() == Qt::LeftButton && holdActive) {
    // The direction comes from which button still shows as down: REW if it does, otherwise FF.
    ScanButtonReleased(rew_->isDown() ? IDC_REW : IDC_FF);
  }
  QWidget::mouseReleaseEvent(event);
}

void CDictationDialogBar::PlaceAxis() {
  // The slider spans the pane's width. TravelSpan then gives where the handle's travel starts and
  // how long it is, and the axis is laid over that travel, two pixels wider.
  position_->setGeometry(0, 0, axisArea_->width(), AxisPane::kSliderHeight);
  int left = 0;
  int span = 1;
  position_->TravelSpan(left, span);
  axis_.SetGeometry(position_->x() + left, span + 2);
  {
    // The range is read from axis_.sliderMax after SetGeometry and set without signals. The handle
    // is then put back at the current position, so a resize never moves the engine.
    const QSignalBlocker block(position_);
    position_->setRange(0, axis_.sliderMax);
  }
  SetSlider(axis_.PositionToSlider(axis_.position));
  RedrawAxis();
}

void CDictationDialogBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceAxis();
}

void CDictationDialogBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  PlaceAxis();
}

void CDictationDialogBar::paintEvent(QPaintEvent*) {
  // Docked: an etched border around the bar.
  QPainter painter(this);
  // An etched frame: a dark rectangle and a light one shifted one pixel down and to the right. For
  // a 400-pixel-wide bar, the dark one spans x 0 to 397 and the light one x 1 to 398.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(r.adjusted(1, 1, 0, 0));
}

void CDictationDialogBar::changeEvent(QEvent* event) {
  // A new palette or style can change the button-face colour, so every image is redrawn and
  // shifted for it.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    images.Load(palette().color(QPalette::Button));
    update();
  }
  QWidget::changeEvent(event);
}

void CDictationDialogBar::SyncAxisPage() {
  // The axis picks the page that holds the slider's current value before repainting.
  axis_.SyncPage(position_->value());
  RedrawAxis();
}

void CDictationDialogBar::OnFrameActivated(bool active) {
  // Only gaining activation resyncs the page; losing it changes nothing.
  if (active) {
    SyncAxisPage();
  }
}

void CDictationDialogBar::ShowDroppedWheel() {
  // Shows the engine's last position in the readout and on the axis only; the slider is left where
  // it is.
  axis_.position = engine_.state().lastPosition;
  UpdatePositionDisplay();
  RedrawAxis();
}

// Signals are blocked so that a value set from code is not handled as a user scroll and sent back
// to the engine.
void CDictationDialogBar::SetSlider(int value) {
  const QSignalBlocker block(position_);
  position_->setValue(value);
}

// The whole pane is repainted, slider strip included, because the pane draws the axis.
void CDictationDialogBar::RedrawAxis() { axisArea_->update(); }

QRect CDictationDialogBar::AxisDrawRect() const {
  return {0, AxisPane::kSliderHeight, axisArea_->width(), AxisPane::kAxisHeight};
}

void CDictationDialogBar::LoadFile(uint32_t length) {
  // The slider goes to 0 without signals, so loading never moves the engine. The zoom slider's
  // range and value come from the new length and the saved scale, and the zoom slider is disabled
  // when the zoom setup reports zoom as unavailable for that length.
  axis_.LoadFile(length);
  {
    const QSignalBlocker block(position_);
    position_->setRange(0, axis_.sliderMax);
    position_->setValue(0);
  }
  zoom_ = CTimeAxis::SetupZoomSlider(length);
  {
    const QSignalBlocker block(zoomSlider_);
    zoomSlider_->setRange(zoom_.minimum, zoom_.maximum);
    zoomSlider_->setValue(CTimeAxis::SliderFromScale(zoom_, timeAxis_.timeAxisScale));
  }
  zoomSlider_->setEnabled(zoom_.enabled());
  UpdatePositionDisplay();
  RedrawAxis();
}

void CDictationDialogBar::ShowPosition(uint32_t length, uint32_t position) {
  // The layout and the slider range are redone only when the length has changed.
  if (axis_.length != length) {
    axis_.length = length;
    axis_.Layout();
    const QSignalBlocker block(position_);
    position_->setRange(0, axis_.sliderMax);
  }
  axis_.position = position;
  // The page is matched to the slider's old value before the new slider value is computed from the
  // position.
  axis_.SyncPage(position_->value());
  SetSlider(axis_.PositionToSlider(axis_.position));
  UpdatePositionDisplay();
  RedrawAxis();
}

void CDictationDialogBar::FollowEngine(bool live) {
  // When not live, the bar shows the end of the file.
  ShowPosition(axis_.length, live ? engine_.GetPosition() : axis_.length);
}

void CDictationDialogBar::PageStep() {
  const int slider = position_->sliderPosition();
  uint32_t next = 0;
  // Nothing happens when the axis reports no page step from this slider position.
  if (!axis_.PageStep(slider, next)) {
    return;
  }
  // The position is first set to the page step's target so that SyncPage can move the window to
  // it. The position is then read back from the slider within that window and sent to the engine.
  axis_.position = next;
  axis_.SyncPage(slider);
  axis_.position = axis_.SliderToPosition(slider);
  engine_.SetPosition(axis_.position);
  UpdatePositionDisplay();
  RedrawAxis();
}

void CDictationDialogBar::EnablePositionSlider(bool on) {
  position_->setEnabled(on);
  // A disabled slider also stops jumping to a clicked point.
  position_->jumpOnClick = on;
}

void CDictationDialogBar::ResetDisplays() {
  positionText_->setText(QString::fromLatin1(kZeroTime));
  lengthText_->setText(QString::fromLatin1(kZeroTime));
  shownPosition = QString::fromLatin1(kZeroTime);
}

void CDictationDialogBar::SetLengthText(const QString& text) { lengthText_->setText(text); }

void CDictationDialogBar::UpdatePositionDisplay() {
  // The position is capped to the length before it is shown.
  if (axis_.position > axis_.length) {
    axis_.position = axis_.length;
  }
  // Only whole thousands count: positions 61000 and 61999 both give 61. The label is set only when
  // the text differs from the last one shown.
  const QString text = PlayTimeText(axis_.position / 1000);
  if (text != shownPosition) {
    shownPosition = text;
    positionText_->setText(text);
  }
}

// Moves the slider, lets the axis choose the page for it, then derives the position from that
// slider value and sends it to the engine. The readout follows the new position.
void CDictationDialogBar::Apply(int slider) {
  SetSlider(slider);
  axis_.SyncPage(slider);
  RedrawAxis();
  axis_.position = axis_.SliderToPosition(slider);
  engine_.SetPosition(axis_.position);
  UpdatePositionDisplay();
}

void CDictationDialogBar::OnPositionScroll(int code, int position, bool fromSlider) {
  // While the engine is not stopped and a wheel step is pending, this scroll event only clears the
  // flag.
  if (!engine_.state().stopped && engine_.state().wheelPending) {
    engine_.SetWheelPending(false);
    return;
  }
  if (fromSlider) {
    emit positionScroll(code, position);
  }
  // Page codes and codes outside LINELEFT to ENDSCROLL move nothing; they only reach the final
  // clearing of the wheel flag.
  if (code != SB_PAGELEFT && code != SB_PAGERIGHT && code >= SB_LINELEFT && code <= SB_ENDSCROLL) {
    // The engine gets the slider's position first; the edge cases below may set it again through
    // Apply.
    axis_.position = axis_.SliderToPosition(position);
    engine_.SetPosition(axis_.position);
    // SB_LEFT and SB_RIGHT go to the very start or end of the file, not of the window.
    if (code == SB_LEFT) {
      axis_.position = 0;
      Apply(0);
    } else if (code == SB_RIGHT) {
      axis_.position = axis_.length;
      Apply(axis_.sliderMax);
    } else if (position == 0 && engine_.state().position != 0) {
      // The window does not start at 0: a step left shows the previous one,
      // ending where this one began.
      if (code == SB_ENDSCROLL) {
        SetSlider(0);
      } else if (code == SB_LINELEFT) {
        Apply(axis_.sliderMax);
      }
      UpdatePositionDisplay();
      RedrawAxis();
    } else if (position == axis_.sliderMax && engine_.state().position < axis_.length) {
      // The window ends before the file: a step right shows the next one.
      axis_.position = axis_.windowStart + axis_.windowSpan;
      // At the window's right edge, the position becomes the window's end. An end of scroll keeps
      // the handle at the edge, and a step right starts the next window at slider 0.
      if (code == SB_ENDSCROLL) {
        SetSlider(axis_.sliderMax);
      } else if (code == SB_LINERIGHT) {
        Apply(0);
      }
      UpdatePositionDisplay();
      RedrawAxis();
    } else {
      RedrawAxis();
      UpdatePositionDisplay();
    }
  }
  // Every handled scroll ends by clearing the pending wheel flag.
  engine_.SetWheelPending(false);
}

void CDictationDialogBar::ShowZoomTip(const QString& text) {
  zoomTip_ = text;
  // The tip appears at the middle of the zoom slider's right edge, in screen coordinates; zoomTip_
  // keeps its text.
  QToolTip::showText(zoomSlider_->mapToGlobal(QPoint(zoomSlider_->width(), zoomSlider_->height() / 2)), text,
                     zoomSlider_);
}

void CDictationDialogBar::ZoomRelayout() {
  // After a scale change the page is resynced, and the slider value is recomputed from the
  // unchanged position.
  axis_.SyncPage(position_->value());
  SetSlider(axis_.PositionToSlider(axis_.position));
  UpdatePositionDisplay();
  RedrawAxis();
}

void CDictationDialogBar::OnZoomScroll(int code, int position) {
  if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
    // A scale of 0 means the slider position maps to no scale, and the event is dropped. Otherwise
    // the scale is saved in timeAxis_ and used as an index into kScaleNameIds, whose slot 0 is
    // unused.
    const int scale = CTimeAxis::ScaleFromSlider(zoom_, position);
    if (scale == 0) {
      return;
    }
    timeAxis_.timeAxisScale = scale;
    ShowZoomTip(vx::LoadString(kScaleNameIds[static_cast<std::size_t>(scale)]));
    ZoomRelayout();
  } else if (code == SB_ENDSCROLL) {
    // When zooming ends, the general zoom tip comes back and the live tip is hidden.
    zoomTip_ = vx::LoadString(vx::ids::IDS_TIP_ZOOM);
    zoomSlider_->setToolTip(zoomTip_);
    QToolTip::hideText();
    ZoomRelayout();
  }
}
