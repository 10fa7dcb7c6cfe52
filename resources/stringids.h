// Ids of the program's strings (the string table, stringtable.cpp).
#pragma once

// Reachable both as vx::ids::IDS_... and vx::IDS_...
namespace vx {
inline namespace ids {

// --- application, start-up ---
inline constexpr int IDS_MAIN_TITLE = 128;          // "Voxtide" (title of resource 128)
inline constexpr int IDS_ABOUT_NOTICE = 509;        // legal notice of the about box
inline constexpr int IDS_OPTION_CAPTION = 1001;     // "Option"
inline constexpr int IDS_ERROR_CAPTION = 10002;     // "エラー"
inline constexpr int IDS_KERNEL_LOAD_FAILED = 10501;
inline constexpr int IDS_KERNEL_FUNCTION_FAILED = 10504;
inline constexpr int IDS_INSTALL_INFO_READ_ERROR = 11024;
inline constexpr int IDS_OS_INFO_FAILED = 11030;
inline constexpr int IDS_IMA_ADPCM_DISABLED = 11083;
inline constexpr int IDS_APP_TITLE = 57344;         // "Voxtide", the settings application key
inline constexpr int IDS_APP_CAPTION = 61541;       // "Voxtide" as a message caption
inline constexpr int IDS_NO_WAVE_OUTPUT = 61599;
inline constexpr int IDS_DEVICE_DETECTOR_TITLE = 61686;  // "DEVICE DETECTOR"
inline constexpr int IDS_OPTION_SHEET_CAPTION = 61525;   // "転送のオプション"

// --- recorder errors (kind 1 / other kind) ---
inline constexpr int IDS_REC_NOT_CONNECTED = 11008;
inline constexpr int IDS_REC_CANNOT_CONNECT = 11009;
inline constexpr int IDS_REC_CANNOT_CONNECT_2 = 11010;
inline constexpr int IDS_REC_CARD_INVALID = 11011;
inline constexpr int IDS_REC_NO_CARD = 11012;
inline constexpr int IDS_REC_NO_RESPONSE = 11013;
inline constexpr int IDS_REC_NO_RESPONSE_2 = 11014;
inline constexpr int IDS_REC_CARD_FULL = 11015;
inline constexpr int IDS_REC_CARD_PROTECTED = 11016;
inline constexpr int IDS_REC_COMM_ERROR = 11017;
inline constexpr int IDS_REC_COMM_ERROR_2 = 11038;
inline constexpr int IDS_REC_BATTERY = 11039;
inline constexpr int IDS_REC_BATTERY_2 = 11040;
inline constexpr int IDS_REC_NOT_CONNECTED_2 = 11041;
inline constexpr int IDS_REC_CODE_261 = 11042;       // deliberately absent from the table
inline constexpr int IDS_REC_PORT_CLOSE_FAILED = 11046;
inline constexpr int IDS_REC_PORT_CLOSE_FAILED_2 = 11047;
inline constexpr int IDS_REC_EXCEPTION = 11048;
inline constexpr int IDS_REC_EXCEPTION_2 = 11049;
inline constexpr int IDS_REC_UNEXPECTED = 11050;
inline constexpr int IDS_REC_UNEXPECTED_2 = 11051;
inline constexpr int IDS_REC_CODE_259 = 61634;       // deliberately absent from the table

// --- date and time, file information, list ---
inline constexpr int IDS_SYSTEM_TIME_FAILED = 11058;
inline constexpr int IDS_QUALITY_STANDARD = 11069;   // "標準"
inline constexpr int IDS_QUALITY_LONGPLAY = 11070;   // "長時間"
inline constexpr int IDS_QUALITY_HIGH = 11071;       // "高音質"
inline constexpr int IDS_QUALITY_STEREO = 11072;     // "Stereo"
inline constexpr int IDS_QUALITY_MONO = 11073;       // "Mono"
inline constexpr int IDS_SUMMARY_FOLDER_COLUMN = 11074;
inline constexpr int IDS_SUMMARY_COUNT_COLUMN = 11075;
inline constexpr int IDS_ITEMS_SUFFIX = 11076;       // "件"
inline constexpr int IDS_RENAME_FILE_CAPTION = 11077;
inline constexpr int IDS_RENAME_FILE_LABEL = 11078;
inline constexpr int IDS_FILE_NAME_EXISTS = 11079;
inline constexpr int IDS_RENAME_FILE_FAILED = 11082;
inline constexpr int IDS_STATUS_FILE_COUNT = 61508;  // "全部で%d件あります。"
inline constexpr int IDS_COLUMN_FILE_NAME = 61512;
inline constexpr int IDS_COLUMN_REC_START = 61513;
inline constexpr int IDS_COLUMN_TRANSFER_DATE = 61514;
inline constexpr int IDS_COLUMN_REC_LENGTH = 61515;
inline constexpr int IDS_COLUMN_QUALITY = 61516;
inline constexpr int IDS_SORT_MENU = 61523;          // "並べ替え"

// --- play control bar tooltips, status texts ---
inline constexpr int IDS_TIP_REWIND = 61446;
inline constexpr int IDS_TIP_STOP = 61447;
inline constexpr int IDS_TIP_PLAY = 61448;
inline constexpr int IDS_TIP_FAST_FORWARD = 61449;
inline constexpr int IDS_TIP_VOLUME = 61451;
inline constexpr int IDS_TIP_TIME_AXIS = 61453;
inline constexpr int IDS_TIP_ZOOM = 61612;
inline constexpr int IDS_ZOOM_FULL = 61551;
inline constexpr int IDS_ZOOM_1MIN = 61552;
inline constexpr int IDS_ZOOM_10MIN = 61557;
inline constexpr int IDS_ZOOM_30MIN = 61567;
inline constexpr int IDS_ZOOM_1HOUR = 61611;
inline constexpr int IDS_STATUS_PLAYING = 61600;     // "%sファイルの再生中"
inline constexpr int IDS_STATUS_REWINDING = 61602;
inline constexpr int IDS_STATUS_FAST_FORWARDING = 61603;
inline constexpr int IDS_STATUS_TRANSFERRING = 61605;
inline constexpr int IDS_STATUS_DELETING = 61608;

// --- folders ---
inline constexpr int IDS_VOICE_FOLDERS = 61454;      // "音声ﾌｫﾙﾀﾞｰ"
inline constexpr int IDS_TRANSFER_TRAY = 61455;      // "転送ﾌｧｲﾙﾄﾚｲ"
inline constexpr int IDS_FOLDER_A = 61458;
inline constexpr int IDS_FOLDER_B = 61459;
inline constexpr int IDS_FOLDER_S = 61460;
inline constexpr int IDS_SPECIFY_FOLDER = 61461;
inline constexpr int IDS_RECORDER_FOLDERS = 61498;   // "ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ"
inline constexpr int IDS_CANCEL_BUTTON = 61558;      // "ｷｬﾝｾﾙ"
inline constexpr int IDS_OK_BUTTON = 61559;          // "OK"
inline constexpr int IDS_SELECT_DESTINATION = 61560;
inline constexpr int IDS_MOVE_TO_FOLDER_CAPTION = 61561;
inline constexpr int IDS_FOLDER_NAME_BAD_CHAR = 61570;
inline constexpr int IDS_FOLDER_NAME_EMPTY = 61571;
inline constexpr int IDS_SHELL_COPYING = 61649;
inline constexpr int IDS_SHELL_MOVING = 61650;
inline constexpr int IDS_SHELL_DELETING = 61651;
inline constexpr int IDS_RECORDING_FOLDER = 61783;   // "ﾚｺｰﾃﾞｨﾝｸﾞ"
inline constexpr int IDS_FOLDER_NAME_EXISTS = 61784;
inline constexpr int IDS_DELETE_FOLDER_QUESTION = 61785;
inline constexpr int IDS_DELETE_FOLDER_FAILED = 61786;
inline constexpr int IDS_RESERVED_FOLDER_NAME = 61787;

// --- transfer and delete ---
inline constexpr int IDS_TRANSFER_CAPTION = 61585;   // "ファイルを転送しています"
inline constexpr int IDS_TRANSFER_ERROR = 61587;
inline constexpr int IDS_TRANSFER_TO = 61588;        // "'%s' へ"
inline constexpr int IDS_REMAINING_KB = 61589;       // "残り %d Kバイト"
inline constexpr int IDS_DELETE_FROM = 61591;        // "'%s' から"
inline constexpr int IDS_DELETE_RECORDER_FILES = 61597;
inline constexpr int IDS_PREPARING_TRANSFER = 61722;
inline constexpr int IDS_DISK_FULL_TRANSFER = 61789;
// Texts of this program's own for what a transfer now checks (not in the
// recorder maker's table, so in a range of their own).
inline constexpr int IDS_RECORDINGS_UNREACHABLE = 61901;  // "%s" = the number of recordings
inline constexpr int IDS_RECORDER_FILES_KEPT = 61902;     // "%s" = the folder names
// Texts of this program's own for the file operations (replace question,
// delete confirmation, a file that failed).
inline constexpr int IDS_REPLACE_CAPTION = 61903;
inline constexpr int IDS_REPLACE_QUESTION = 61904;  // "%s" = the file name
inline constexpr int IDS_REPLACE_BUTTON = 61905;
inline constexpr int IDS_SKIP_BUTTON = 61906;
inline constexpr int IDS_KEEP_BOTH_BUTTON = 61907;
inline constexpr int IDS_APPLY_TO_ALL = 61908;
inline constexpr int IDS_DELETE_FILE_QUESTION = 61909;   // "%s" = the file name
inline constexpr int IDS_DELETE_FILES_QUESTION = 61910;  // "%s" = the number of files
inline constexpr int IDS_FILE_OPERATION_FAILED = 61911;  // "%s" the path, then the reason
inline constexpr int IDS_RECORDING_FILE_FAILED = 61912;  // "%s" = the voice file's path
// Texts of this program's own for what a transfer could not do, in words.
inline constexpr int IDS_NOT_TRANSFERRED = 61913;        // followed by one line per recording
inline constexpr int IDS_REASON_LIST_FAILED = 61914;     // "%s" = the recorder's answer
inline constexpr int IDS_REASON_OPEN_FAILED = 61915;     // "%s" = the recorder's answer
inline constexpr int IDS_REASON_READ_FAILED = 61916;     // "%s" = the recorder's answer
inline constexpr int IDS_REASON_FILE_FAILED = 61917;     // "%s" the file, then the reason
inline constexpr int IDS_RECORDER_CODE = 61918;          // "%s" = the result code
inline constexpr int IDS_FOLDER_NOT_REACHED = 61919;     // "%s" = the folder's name
inline constexpr int IDS_FOLDER_REST = 61920;            // "%s" the folder, then the count
inline constexpr int IDS_TRANSFER_BUSY = 61921;
inline constexpr int IDS_RECORDER_FILES_DELETED = 61922;  // "%s" the folder, then the count
inline constexpr int IDS_DELETE_UNCHECKED = 61923;        // "%s" = the folder names
inline constexpr int IDS_DELETE_CHANGED = 61924;          // "%s" = the folder names
inline constexpr int IDS_TRANSFER_WAITING = 61925;
inline constexpr int IDS_AND_MORE = 61926;                // "%s" = the number of further lines
// Captions of the dialogs, bars and context menus (texts of this program's own
// resources, so that a resource pack can replace them).
inline constexpr int IDS_ABOUT_CAPTION = 61950;
inline constexpr int IDS_ABOUT_WARNING_LABEL = 61951;
inline constexpr int IDS_HELP_CAPTION = 61952;
inline constexpr int IDS_HELP_NOT_FOUND = 61953;
inline constexpr int IDS_UNTITLED = 61954;
inline constexpr int IDS_TOOLBAR_TITLE = 61955;
inline constexpr int IDS_PLAYBAR_TITLE = 61956;
inline constexpr int IDS_OPTION_DELETE_AFTER = 61957;
inline constexpr int IDS_OPTION_AUTO_TRANSFER = 61958;
inline constexpr int IDS_OPTION_DELETE_GROUP = 61959;
inline constexpr int IDS_OPTION_AUTO_GROUP = 61960;
inline constexpr int IDS_OPTION_TAB = 61961;
inline constexpr int IDS_LIST_MENU_RENAME = 61962;
inline constexpr int IDS_LIST_MENU_MOVE = 61963;
inline constexpr int IDS_LIST_MENU_DELETE = 61964;
inline constexpr int IDS_TREE_MENU_CREATE = 61965;
inline constexpr int IDS_TREE_MENU_RENAME = 61966;
inline constexpr int IDS_TREE_MENU_DELETE = 61967;
inline constexpr int IDS_NEW_FOLDER_CAPTION = 61968;
inline constexpr int IDS_NEW_FOLDER_LABEL = 61969;
inline constexpr int IDS_MOVE_DIALOG_CAPTION = 61970;
inline constexpr int IDS_DATETIME_CAPTION = 61971;
inline constexpr int IDS_DATE_GROUP = 61972;
inline constexpr int IDS_TIME_GROUP = 61973;
inline constexpr int IDS_RECORDER_MENU_TRANSFER_A = 61974;
inline constexpr int IDS_RECORDER_MENU_TRANSFER_B = 61975;
inline constexpr int IDS_RECORDER_MENU_TRANSFER_S = 61976;
inline constexpr int IDS_RECORDER_MENU_OPEN = 61977;
inline constexpr int IDS_RECORDER_MENU_TRANSFER_ALL = 61978;
inline constexpr int IDS_AUTO_TRANSFER_CAPTION = 61979;
inline constexpr int IDS_AUTO_TRANSFER_QUESTION = 61980;
inline constexpr int IDS_RECORDING_WINDOW_CAPTION = 61981;
inline constexpr int IDS_RECORDING_CLOSE_BUTTON = 61982;
inline constexpr int IDS_POSITION_CAPTION = 61983;
inline constexpr int IDS_LENGTH_CAPTION = 61984;
inline constexpr int IDS_VOLUME_CAPTION = 61985;
// Texts of the command-line transfer, in the interface's language.
inline constexpr int IDS_CLI_TRANSFER_NEEDS = 61986;
inline constexpr int IDS_CLI_TRANSFER_WHICH = 61987;
inline constexpr int IDS_CLI_TO_NEEDS = 61988;
inline constexpr int IDS_CLI_UNKNOWN_ARGUMENT = 61989;
inline constexpr int IDS_CLI_TRANSFER_MISSING = 61990;
inline constexpr int IDS_CLI_NO_CONVERTER = 61991;
inline constexpr int IDS_CLI_NO_STORE = 61992;
inline constexpr int IDS_CLI_NO_LOCK = 61993;
inline constexpr int IDS_CLI_INTERRUPTED_WAITING = 61994;
inline constexpr int IDS_CLI_INTERRUPTED = 61995;
inline constexpr int IDS_CLI_TRANSFERRED = 61996;
inline constexpr int IDS_CLI_SAVED_AS = 61997;
inline constexpr int IDS_CLI_SEE_HELP = 61998;
// Importing .dss recordings and voice files (vxp --import, drops and pastes).
inline constexpr int IDS_IMPORT_NEEDS = 62200;          // --import without files
inline constexpr int IDS_IMPORT_IMPORTED = 62201;       // "%s → %s"
inline constexpr int IDS_IMPORT_ALREADY = 62202;        // already in the folder
inline constexpr int IDS_IMPORT_FAILED = 62203;         // "%s: %s" (file, reason)
inline constexpr int IDS_IMPORT_SUMMARY = 62204;        // counts
inline constexpr int IDS_IMPORT_NOTHING = 62205;        // nothing imported
inline constexpr int IDS_IMPORT_NO_FILES = 62206;       // no .dss or voice file found
inline constexpr int IDS_IMPORT_NO_FOLDER = 62207;      // destination folder unusable
inline constexpr int IDS_IMPORT_INTERRUPTED = 62208;
inline constexpr int IDS_IMPORT_DESTINATION = 62209;    // "取り込み先: %s"
inline constexpr int IDS_DSS_NOT_FOUND = 62210;         // DssError texts, in DssError order
inline constexpr int IDS_DSS_NOT_REGULAR = 62211;
inline constexpr int IDS_DSS_NOT_DSS = 62212;
inline constexpr int IDS_DSS_DAMAGED = 62213;
inline constexpr int IDS_DSS_TRUNCATED = 62214;
inline constexpr int IDS_DSS_READ_ERROR = 62215;
inline constexpr int IDS_DSS_CHANGED = 62216;
inline constexpr int IDS_DSS_DECODER_MISSING = 62219;  // FFmpeg's libraries missing
inline constexpr int IDS_IMPORT_NOT_VOICE_FILE = 62217;
inline constexpr int IDS_IMPORT_CONVERT_FAILED = 62218;  // drop/paste: "'%s' を変換できませんでした。\n%s"
// Texts of this program's own for a paste that pasted nothing, with the reason
// (status bar).
inline constexpr int IDS_PASTE_NO_VOICE_FILES = 61940;
inline constexpr int IDS_PASTE_NO_FILES = 61941;
inline constexpr int IDS_PASTE_NO_FOLDER = 61942;

// --- direct recording ---
inline constexpr int IDS_ENTER_FILE_NAME = 61774;
inline constexpr int IDS_BAD_CHARACTERS = 61775;
inline constexpr int IDS_FILE_EXISTS = 61776;
inline constexpr int IDS_DISK_FULL = 61777;
inline constexpr int IDS_TIME_LEFT = 61778;          // "録音可能時間が残り%sになりました"
inline constexpr int IDS_MINUTES = 61779;            // "%d分"
inline constexpr int IDS_SECONDS = 61780;            // "%d秒"
inline constexpr int IDS_HOURS = 61781;              // "%d時間"
inline constexpr int IDS_HOURS_MINUTES = 61782;      // "%d時間%d分"

// --- desktop notices at the end of a long job (app/jobnotifier) ---
inline constexpr int IDS_NOTICE_TRANSFER_DONE = 62550;
inline constexpr int IDS_NOTICE_DELETE_DONE = 62551;
inline constexpr int IDS_NOTICE_IMPORT_DONE = 62552;
inline constexpr int IDS_NOTICE_RECORDING_DONE = 62553;
inline constexpr int IDS_NOTICE_FILES = 62554;        // "%s" = the number of files, "%s" = where they are
inline constexpr int IDS_NOTICE_SHOW_FOLDER = 62555;  // the notice's default action
// --- the message library's reasons and details (renames, replacing, deleting folders) ---
inline constexpr int IDS_RENAME_FILE_GONE = 62600;       // the file to rename is no longer there
inline constexpr int IDS_RENAME_FILE_DENIED = 62601;     // the folder may not be written to
inline constexpr int IDS_REPLACE_EXISTING = 62602;       // "%s" the size, then the date of the file kept there
inline constexpr int IDS_REPLACE_INCOMING = 62603;       // "%s" the size, then the date of the file coming
inline constexpr int IDS_SIZE_BYTES = 62604;             // "%s" = the number of bytes
inline constexpr int IDS_DELETE_FOLDER_FILES = 62605;    // "%s" the folder; "%d" its files (counted)
inline constexpr int IDS_DATE_FOLDER_FORMAT = 62606;     // how a date folder shows its date (QDate format)
inline constexpr int IDS_NOTICE_TRANSFER_FAILED = 62556;
// --- the status bar at the end of a transfer in the window ---
inline constexpr int IDS_STATUS_TRANSFERRED = 62560;      // counted: "%d" files, "%s" = the folder
inline constexpr int IDS_STATUS_NOTHING_NEW = 62561;
inline constexpr int IDS_STATUS_TRANSFER_CANCELLED = 62562;
inline constexpr int IDS_STATUS_TRANSFER_FAILED = 62563;
// --- why a command is unavailable with a recorder mounted as a drive ---
inline constexpr int IDS_DRIVE_NO_MICROPHONE = 62564;
inline constexpr int IDS_DRIVE_NO_CLOCK = 62565;
// --- recorders mounted as a drive ---
inline constexpr int IDS_DRIVE_RECORDER_NAME = 62300;  // "%s" = the drive's folder name
inline constexpr int IDS_DRIVE_FILE_NOT_DELETED = 62301;  // after "file: "; "%s" = the system's reason
// --- playing speed and resuming (play bar, options) ---
inline constexpr int IDS_SPEED_CAPTION = 62000;        // "速度" over the bar's speed box
// 62001-62003: prompts of the speed commands (resources/commandids.h)
inline constexpr int IDS_TIP_SPEED = 62004;            // the speed box's tooltip
inline constexpr int IDS_OPTION_PLAYBACK_GROUP = 62005;
inline constexpr int IDS_OPTION_REWIND_ON_RESUME = 62006;
inline constexpr int IDS_OPTION_SECONDS_SUFFIX = 62007;
// 62010: the play/pause key's command (resources/commandids.h), no prompt
inline constexpr int IDS_CANNOT_PLAY_FILE = 62011;     // "%s" = the file's name
// --- foot pedals (the options' pedal group and the messages about pedals) ---
inline constexpr int IDS_PEDAL_GROUP = 62100;          // "Foot pedal"
inline constexpr int IDS_PEDAL_DEVICE = 62101;         // "Device:"
inline constexpr int IDS_PEDAL_AUTOMATIC = 62102;      // "Automatic (known foot pedals)"
inline constexpr int IDS_PEDAL_HINT = 62103;           // what each pedal does
inline constexpr int IDS_PEDAL_NO_PERMISSION = 62104;  // "%s" = the device, "%s" = its path
inline constexpr int IDS_PEDAL_OPEN_FAILED = 62105;    // "%s" = the device, "%s" = the reason
// --- the recording window's captions and its disk notice ---
inline constexpr int IDS_REC_NAME_CAPTION = 62500;     // "ファイル名："
inline constexpr int IDS_REC_QUALITY_GROUP = 62501;    // "音質選択"
inline constexpr int IDS_REC_ELAPSED_CAPTION = 62502;  // "録音時間"
inline constexpr int IDS_REC_REC_CAPTION = 62503;      // "録音" (above the Rec button)
inline constexpr int IDS_REC_PAUSE_CAPTION = 62504;    // "一時停止"
inline constexpr int IDS_REC_STOP_CAPTION = 62505;     // "停止"
inline constexpr int IDS_REC_LEVEL_CAPTION = 62506;    // "録音レベル"
inline constexpr int IDS_REC_TIP_REC = 62507;          // "Rec"
inline constexpr int IDS_REC_TIP_PAUSE = 62508;        // "Pause"
inline constexpr int IDS_REC_TIP_STOP = 62509;         // "Stop"
inline constexpr int IDS_DISK_NOTICE_CAPTION = 62510;  // "ﾀﾞｲﾚｸﾄ録音"
inline constexpr int IDS_DISK_NOTICE_PLACEHOLDER = 62511;  // the notice's text before it is set
// --- the interface language option ---
inline constexpr int IDS_LANGUAGE_GROUP = 62512;       // "表示言語"
inline constexpr int IDS_LANGUAGE_AUTOMATIC = 62513;
inline constexpr int IDS_LANGUAGE_JAPANESE = 62514;    // "日本語"
inline constexpr int IDS_LANGUAGE_ENGLISH = 62515;     // "English"
inline constexpr int IDS_LANGUAGE_RESTART = 62516;
// --- the splash screen's subtitle ---
inline constexpr int IDS_SPLASH_SUBTITLE = 62517;      // "ディクテーション コンパニオン"
// --- what the transfer checks of each recording it reads ---
inline constexpr int IDS_RECORDING_ENDED_EARLY = 62700;  // "%s" the KB read, then the KB the recording has
inline constexpr int IDS_ENTRY_INVALID = 62701;
inline constexpr int IDS_LISTING_KEPT_CHANGING = 62702;

}  // namespace ids
}  // namespace vx
