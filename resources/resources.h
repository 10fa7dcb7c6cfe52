// The program's icons and bitmaps by resource id (images of our own, in the
// Qt resource file platform/images.qrc).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace vx {

namespace res {
// icons
inline constexpr int IDI_PROGRAM = 128;
inline constexpr int IDI_FOLDER_A = 163;         // closed; 162 open
inline constexpr int IDI_FOLDER_A_OPEN = 162;
inline constexpr int IDI_VOICE_FOLDERS = 164;    // message store root
inline constexpr int IDI_RECORDING = 166;
inline constexpr int IDI_TRANSFER_TRAY = 167;
inline constexpr int IDI_FOLDER_B = 168;         // closed; 169 open
inline constexpr int IDI_FOLDER_B_OPEN = 169;
inline constexpr int IDI_SORT_ASCENDING = 174;
inline constexpr int IDI_SORT_DESCENDING = 175;
inline constexpr int IDI_VOICE_FILE = 1017;
inline constexpr int IDI_OTHER_WAVE = 1018;      // a WAVE file that is not a voice file
inline constexpr int IDI_RECORDER_ROOT = 1060;
inline constexpr int IDI_USER_FOLDER = 1187;     // closed; 1189 open
inline constexpr int IDI_USER_FOLDER_OPEN = 1189;
inline constexpr int IDI_SCHEDULE = 1192;
inline constexpr int IDI_DATE_FOLDER = 1193;
inline constexpr int IDI_RECORDER = 1201;
// bitmaps
inline constexpr int IDB_TOOLBAR = 128;   // 6 buttons of 22 x 22 side by side
inline constexpr int IDB_SPLASH = 1092;   // 400 x 300
inline constexpr int kToolbarButtonSize = 22;
}  // namespace res

// Icon `id` (all sizes it has); a null icon for an unknown id.
QIcon Icon(int id);
// Bitmap `id`; a null pixmap for an unknown id.
QPixmap Bitmap(int id);
// The toolbar image of command `commandId` (cut from bitmap 128); null when
// the command has no toolbar button.
QIcon ToolbarIcon(int commandId);

}  // namespace vx
