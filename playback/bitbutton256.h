// The images of the transport buttons: normal, disabled, focused and pressed
// for REW, STOP, PLAY and FF (and the recording window's Rec and Pause),
// drawn in code on a button face of RGB 192, 192, 192 and then shifted per
// channel towards the system's button-face colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <map>

class QPainter;

// Bitmap ids of the button images.
namespace vx::play {
inline constexpr int IDB_REW = 159, IDB_REW_DISABLED = 161, IDB_REW_FOCUSED = 180, IDB_REW_PRESSED = 160;
inline constexpr int IDB_STOP = 155, IDB_STOP_DISABLED = 184, IDB_STOP_FOCUSED = 181, IDB_STOP_PRESSED = 183;
inline constexpr int IDB_PLAY = 151, IDB_PLAY_DISABLED = 150, IDB_PLAY_FOCUSED = 186, IDB_PLAY_PRESSED = 187;
inline constexpr int IDB_FF = 146, IDB_FF_DISABLED = 145, IDB_FF_FOCUSED = 190, IDB_FF_PRESSED = 189;
inline constexpr int IDB_REC = 141, IDB_REC_DISABLED = 142, IDB_REC_FOCUSED = 200, IDB_REC_PRESSED = 201;
inline constexpr int IDB_PAUSE = 1196, IDB_PAUSE_FOCUSED = 1198, IDB_PAUSE_PRESSED = 1197,
                     IDB_PAUSE_PAUSED = 1199;

// The one-pixel bevel of a button face inside `frame`: light top-left and
// dark bottom-right when raised, the other way round when sunken.
void DrawButtonBevel(QPainter& p, const QRect& frame, bool sunken);
}  // namespace vx::play

// One image set; the bar embeds one, the recording window borrows it.
class CBitButton256 {
 public:
  enum class State { Normal, Disabled, Focused, Pressed };
  static constexpr int kWidth = 36;
  static constexpr int kHeight = 26;

  virtual ~CBitButton256() = default;
  // (Re)draws every image for the button-face colour `face`.
  void Load(const QColor& face);
  // Image `id`; a null image for an unknown id.
  QImage Image(int id) const;
  QColor face() const { return face_; }

  // Shifts every pixel per channel by (face - 192), clamped to 0 ... 255.
  static QImage ShiftToFace(const QImage& image, const QColor& face);

 protected:
  // Draws image `id` on the RGB 192 face; null for an unknown id.
  virtual QImage Draw(int id) const = 0;
  virtual std::initializer_list<int> Ids() const = 0;

 private:
  std::map<int, QImage> images_;
  QColor face_{192, 192, 192};
};

class CBitButton256Dictation : public CBitButton256 {
 public:
  // The image of button `controlId` (1000, 1001, 1002, 1006) in `state`.
  QImage ButtonImage(int controlId, State state) const;
  static int ImageId(int controlId, State state);

 protected:
  QImage Draw(int id) const override;
  std::initializer_list<int> Ids() const override;
};
