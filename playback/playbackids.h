// Ids of the playback subsystem: the main window's playback timers, the
// scan directions and the controls of the play control bar.
#pragma once

namespace vx::play {

// Timers of the main window that run the transport.
inline constexpr int kCueTimer = 1;          // next file of cue play
inline constexpr int kRewindTimer = 2;       // rewind step
inline constexpr int kFastForwardTimer = 3;  // fast-forward step
inline constexpr int kEndPollTimer = 4;      // end-of-file poll
inline constexpr int kFollowTimer = 5;       // the bar follows the engine
inline constexpr int kPageTimer = 6;         // page step of a zoomed axis

inline constexpr int kCuePeriodMs = 5500;
inline constexpr int kCueShortFileRetryMs = 1050;
inline constexpr int kCueAfterEndMs = 10;
inline constexpr int kCueShortFileMs = 5000;
inline constexpr int kScanPeriodMs = 100;
inline constexpr int kEndPollPeriodMs = 400;
inline constexpr int kFollowPeriodMs = 500;
inline constexpr int kFirstPageTimerMs = 800;
// The page timer speeds up while the thumb is held: by its tick count.
constexpr int PageTimerPeriod(int tickCount) {
  return tickCount <= 2 ? 800 : tickCount <= 4 ? 400 : tickCount <= 6 ? 200 : 100;
}
inline constexpr unsigned kFirstScanStepMs = 600;

// Directions of Step and of the scans (scanStart, scanEnd).
inline constexpr int kBack = 2;
inline constexpr int kForward = 3;

// Scroll codes of the position slider (its scrolled and the bar's positionScroll).
enum ScrollCode : int {
  SB_LINELEFT = 0,
  SB_LINERIGHT = 1,
  SB_PAGELEFT = 2,
  SB_PAGERIGHT = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_LEFT = 6,
  SB_RIGHT = 7,
  SB_ENDSCROLL = 8,
};

// Controls of the play control bar (dialog 103).
inline constexpr int IDD_PLAY_BAR = 103;
inline constexpr int IDC_REW = 1000;
inline constexpr int IDC_STOP = 1001;
inline constexpr int IDC_PLAY = 1002;
inline constexpr int IDC_VOLUME = 1003;
inline constexpr int IDC_POSITION = 1005;
inline constexpr int IDC_FF = 1006;
inline constexpr int IDC_ZOOM = 1012;
inline constexpr int IDC_LENGTH_TEXT = 1047;
inline constexpr int IDC_POSITION_TEXT = 1048;
inline constexpr int IDC_POSITION_CAPTION = 1202;
inline constexpr int IDC_LENGTH_CAPTION = 1203;
inline constexpr int IDC_VOLUME_CAPTION = 1205;
inline constexpr int IDC_SEPARATOR_1 = 1206;
inline constexpr int IDC_SEPARATOR_2 = 1207;
inline constexpr int IDC_SPEED = 1210;
inline constexpr int IDC_SPEED_CAPTION = 1211;

}  // namespace vx::play
