// Command ids of the main window's menus, toolbar, accelerators, the play
// control bar and the views' context menus. The prompt of a command is the
// string with the same id (vx::LoadString).
#pragma once

namespace vx::cmd {

// --- menu "ﾌｧｲﾙ(&F)": playback, direct recording, exit ---
inline constexpr int ID_PLAY = 32799;
inline constexpr int ID_STOP = 32800;
inline constexpr int ID_FAST_FORWARD = 32801;
inline constexpr int ID_REWIND = 32802;
inline constexpr int ID_CUE_PLAY = 32803;
inline constexpr int ID_SPEED_SLOWER = 62001;  // playing speed one step down
inline constexpr int ID_SPEED_FASTER = 62002;  // one step up
inline constexpr int ID_SPEED_NORMAL = 62003;  // back to 100 %
inline constexpr int ID_PLAY_PAUSE = 62010;    // the play/pause key: play or pause (no menu item)
inline constexpr int ID_DIRECT_RECORDING = 32816;
inline constexpr int ID_APP_EXIT = 57665;

// --- menu "編集(&E)" ---
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_RENAME_FILE = 32932;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_EDIT_CLEAR = 57632;  // delete files
inline constexpr int ID_MOVE_TO_FOLDER = 32779;
inline constexpr int ID_NEW_FOLDER = 32921;
inline constexpr int ID_RENAME_FOLDER = 32774;
inline constexpr int ID_DELETE_FOLDER = 32922;

// --- menu "表示(&V)" ---
inline constexpr int ID_VIEW_TOOLBAR = 59392;     // also the toolbar's id
inline constexpr int ID_VIEW_STATUS_BAR = 59393;  // also the status bar's id
inline constexpr int ID_VIEW_PLAY_BAR = 32781;
inline constexpr int ID_SORT_FIRST = 36000;       // 36000 + display position
inline constexpr int ID_SORT_COUNT = 5;
inline constexpr int ID_REFRESH = 32786;

// --- menu "転送(&R)" ---
inline constexpr int ID_TRANSFER_A = 32789;
inline constexpr int ID_TRANSFER_B = 32790;
inline constexpr int ID_TRANSFER_S = 32791;
inline constexpr int ID_TRANSFER_ALL = 32845;
inline constexpr int ID_SEND_DATE_TIME = 32798;
inline constexpr int ID_TRANSFER_OPTIONS = 32808;

// --- menu "ﾍﾙﾌﾟ(&H)" ---
inline constexpr int ID_HELP_OPEN = 57667;
inline constexpr int ID_APP_ABOUT = 57664;

// --- play control bar buttons (sent to the frame) ---
inline constexpr int ID_BAR_REWIND = 1000;
inline constexpr int ID_BAR_STOP = 1001;
inline constexpr int ID_BAR_PLAY = 1002;
inline constexpr int ID_BAR_FAST_FORWARD = 1006;

// --- context menus of the views ---
inline constexpr int ID_RECORDER_OPEN = 57601;            // menu 1035 "開く"
inline constexpr int ID_RECORDER_TRANSFER_ALL = 32873;    // menu 1035 "全て転送"
inline constexpr int ID_RECORDER_TRANSFER_ITEM = 32876;   // the right-clicked folder item
inline constexpr int ID_RECORDER_TRANSFER_AB = 32877;     // folders A and B
inline constexpr int ID_RECORDER_TRANSFER_A = 32907;      // menus 1166-1168
inline constexpr int ID_RECORDER_TRANSFER_B = 32908;
inline constexpr int ID_RECORDER_TRANSFER_S = 32909;
inline constexpr int ID_TREE_CREATE_FOLDER = 32929;       // menu 1184
inline constexpr int ID_TREE_DELETE_FOLDER = 32930;
inline constexpr int ID_TREE_RENAME_FOLDER = 32931;

// --- resource ids of menus ---
inline constexpr int IDR_MAINFRAME = 128;      // main menu, accelerators, icon, toolbar
inline constexpr int IDR_LIST_MENU = 1034;     // file list
inline constexpr int IDR_RECORDER_MENU = 1035; // recorder item
inline constexpr int IDR_FOLDER_A_MENU = 1166;
inline constexpr int IDR_FOLDER_B_MENU = 1167;
inline constexpr int IDR_FOLDER_S_MENU = 1168;
inline constexpr int IDR_DIRECTORY_MENU = 1184;

}  // namespace vx::cmd
