// The play control bar docked at the top of the main window: REW, STOP,
// PLAY and FF (owner-drawn), the position slider over the time axis, the zoom
// slider, two LCD-style fields (play position and length) with captions, and
// the volume slider and the speed box. It turns presses and slider moves into signals
// (scanStart / scanEnd, positionScroll) and commands (1001 and 1002 through
// the command callback) for the transport, and shows what the transport tells
// it: a new file (LoadFile), a position (ShowPosition, FollowEngine), a page
// step. User-interface thread.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QWidget>

class QSpinBox;
#include <cstdint>
#include <functional>
#include <memory>

#include "bitbutton256.h"
#include "timeaxis.h"
#include "volumectrl.h"

struct AudioSettings;
struct TimeAxisState;
class CPlayCtrl;
class CSliderCtrlEx;
class CTransportButton;

class CDictationDialogBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr char kZeroTime[] = "0H00M00S";

  // The volume slider sets the volume of `engine`'s own stream and is kept in
  // `audio` (saved when the bar goes); the zoom keeps its scale in `timeAxis`.
  CDictationDialogBar(AudioSettings& audio, TimeAxisState& timeAxis, CPlayCtrl& engine, QWidget* parent = nullptr);
  ~CDictationDialogBar() override;

  // The transport: it runs the bar's commands (1001, 1002) through `command`;
  // `scanning` tells whether a scan runs.
  void SetTransport(std::function<void(int id)> command, std::function<bool()> scanning);

  // Who runs the bar's commands 1000, 1001, 1002 and 1006 (the main window's
  // command route).
  void SetCommandHandler(std::function<void(int id)> command) { command_ = std::move(command); }

  // --- what the main window and the file list ask of the bar ---
  void LoadFile(uint32_t length);
  void ShowPosition(uint32_t length, uint32_t position);
  void FollowEngine(bool live);
  void PageStep();
  void ResetAxisPosition(uint32_t ms) { axis_.position = ms; }
  void EnablePositionSlider(bool on);
  void ResetDisplays();
  void SetLengthText(const QString& text);
  void UpdatePositionDisplay();
  void FocusButton(int id);
  // The bar's handlers of the position slider and the zoom slider
  // (scroll code, slider position); `fromSlider` also emits positionScroll.
  void OnPositionScroll(int code, int position, bool fromSlider = true);
  void OnZoomScroll(int code, int position);
  // Repaints the axis area.
  void RedrawAxis();
  // A wheel turn dropped while playing: the axis shows the position last
  // read while stopped.
  void ShowDroppedWheel();
  // The main window became active (or inactive): an active one brings the
  // axis page in line with the slider and repaints it.
  void OnFrameActivated(bool active);
  // REW (IDC_REW) or FF (IDC_FF) held down and let go: a press starts a
  // hold and its scan (scanStart) unless a hold or a scan runs or the
  // position is at that end; a release ends the hold and its scan (scanEnd). The buttons call these; so do other controls held
  // like them (a foot pedal).
  void ScanButtonPressed(int id);
  void ScanButtonReleased(int id);
  // Where the time axis is drawn in AxisArea(): under the position slider.
  QRect AxisDrawRect() const;

  CTimeAxis& Axis() { return axis_; }
  const ZoomSliderSetup& ZoomSetup() const { return zoom_; }
  CTransportButton* Button(int id) const;
  CSliderCtrlEx* PositionSlider() const { return position_; }
  QSlider* ZoomSlider() const { return zoomSlider_; }
  QSlider* VolumeSlider() const { return volumeSlider_; }
  // The playing speed in percent (the transport wires it).
  QSpinBox* SpeedBox() const { return speedBox_; }
  QLabel* PositionText() const { return positionText_; }
  QLabel* LengthText() const { return lengthText_; }
  QWidget* AxisArea() const { return axisArea_; }
  CVolumeCtrl& Volume() { return volume; }
  // The tip the zoom slider shows now.
  QString ZoomTip() const { return zoomTip_; }

  bool holdActive = false;
  bool rewFocused = false;
  bool ffFocused = false;
  QString shownPosition;
  CVolumeCtrl volume;
  CBitButton256Dictation images;

 signals:
  // A scan back (kBack) or forward (kForward) starts or ends; the transport
  // takes them from the event loop, after the press or release.
  void scanStart(int direction);
  void scanEnd(int direction);
  // The position slider moved (scroll code, slider position).
  void positionScroll(int code, int position);

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class AxisPane;
  void Build();
  void PlaceAxis();
  void SetSlider(int value);
  void Apply(int slider);
  void ZoomRelayout();
  void ShowZoomTip(const QString& text);
  // The slider's focus changed: the axis page follows the slider.
  void SyncAxisPage();

  AudioSettings& audio_;
  TimeAxisState& timeAxis_;
  CPlayCtrl& engine_;
  CTimeAxis axis_;
  ZoomSliderSetup zoom_;
  std::function<void(int)> command_;
  std::function<bool()> scanning_;

  CTransportButton* rew_ = nullptr;
  CTransportButton* stop_ = nullptr;
  CTransportButton* play_ = nullptr;
  CTransportButton* ff_ = nullptr;
  QWidget* axisArea_ = nullptr;
  CSliderCtrlEx* position_ = nullptr;
  QSlider* zoomSlider_ = nullptr;
  QSlider* volumeSlider_ = nullptr;
  QSpinBox* speedBox_ = nullptr;
  QLabel* positionText_ = nullptr;
  QLabel* lengthText_ = nullptr;
  QString zoomTip_;
};
