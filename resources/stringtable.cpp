// The built-in string table and its replacement by a resource pack.
#include "stringtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <mutex>
#include <shared_mutex>

#include "settings.h"
#include "stringids.h"

namespace vx {
namespace {

// Holds the program's texts by numeric id: a built-in table of UTF-8 texts, which a resource pack
// file can replace as a whole. Every lookup goes through one shared State, whose table and builtin
// flag are read under a shared lock and swapped under an exclusive lock by LoadResourcePack and
// UseBuiltinStrings. While the built-in table is in use, LookUp passes each text through Qt
// translation, keyed by the original UTF-8 text and the id. Texts from a pack are returned exactly
// as loaded. LoadCountedString also fills "%d" with a count, and picks a plural form for the ids
// IsCountedString names.
struct Entry {
  // Key in both lookup tables; if an id appeared twice in kBuiltin, QHash::insert would keep the
  // later entry's text.
  int id;
  const char* text;  // UTF-8
};

// Texts exactly as the program shows them. Ids 11042 and 61634 (recorder
// results 261 and 259) are left out on purpose: those results have no message.
constexpr Entry kBuiltin[] = {
    // application and start-up
    {128, "Voxtide"},
    {509,
     "この製品は、著作権に関する法律および国際条約により保護されています。"
     "この製品の全部または一部を無断で複製したり、無断で複製物を頒布すると、"
     "著作権の侵害となりますのでご注意ください。"},
    {1001, "Option"},
    {10002, "エラー"},
    {10501, "KERNEL32.DLLのﾛｰﾄﾞに失敗しました。"},
    {10504, "KERNEL32.DLLの関数のﾛｰﾄﾞに失敗しました。"},
    {11024, "ﾚｼﾞｽﾄﾘ内のﾛｹｰｼｮﾝ情報の読み出しｴﾗｰが発生しました。"},
    {11030, "OS情報取得に失敗しました。"},
    {11083, "IMA ADPCM Audio Codec が無効になっています。\nIMA ADPCM Audio Codec を有効にしてください。"},
    {57344, "Voxtide"},
    {61525, "転送のオプション"},
    {61541, "Voxtide"},
    {61599,
     "オーディオ出力デバイスが見つかりません。サウンドカードがないか、オーディオ出力用のドライバが"
     "正しくインストールされていないかが考えられます。ご確認の上、再度実行してください。"},
    {61686, "DEVICE DETECTOR"},

    // recorder errors
    {11008, "Vocanto(%s)が接続されていません。"},
    {11009, "Vocanto(%s)に接続できません。"},
    {11010, "Vocanto(%s)に接続できません。"},
    {11011, "Vocanto(%s)のｶｰﾄﾞが不正です。"},
    {11012, "Vocanto(%s)にｶｰﾄﾞがありません。"},
    {11013, "Vocanto(%s)から応答がありません。"},
    {11014, "Vocanto(%s)から応答がありません。"},
    {11015, "Vocanto(%s)のｶｰﾄﾞ空き容量が不足しています。"},
    {11016, "Vocanto(%s)のｶｰﾄﾞが書込み禁止になっています。"},
    {11017, "Vocanto(%s)との通信でエラーが発生しました。"},
    {11038, "Vocanto(%s)との通信でｴﾗｰが発生しました。"},
    {11039, "%s の電池が無くなったため通信不能です。電池を交換してください。"},
    {11040, "%s の電池が無くなったため通信不能です。電池を交換してください。"},
    {11041, "Vocanto(%s)が接続されていません。"},
    {11046, "Vocanto(%s)の通信ﾎﾟｰﾄのｸﾛｰｽﾞに失敗しました。"},
    {11047, "Vocanto(%s)の通信ﾎﾟｰﾄのｸﾛｰｽﾞに失敗しました。"},
    {11048, "Vocanto(%s)の通信で例外異常が発生しました。"},
    {11049, "Vocanto(%s)の通信で例外異常が発生しました。"},
    {11050, "Vocanto(%s)の通信で予期しない異常が発生しました。"},
    {11051, "Vocanto(%s)の通信で予期しない異常が発生しました。"},

    // date and time, file information, file list
    {11058, "ｼｽﾃﾑ時刻の取得に失敗しました。"},
    {11069, "標準"},
    {11070, "長時間"},
    {11071, "高音質"},
    {11072, "Stereo"},
    {11073, "Mono"},
    {11074, "ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ"},
    {11075, "ﾌｧｲﾙの件数"},
    {11076, "件"},
    {11077, "ﾌｧｲﾙ名の変更"},
    {11078, "変更後ﾌｧｲﾙ名 ："},
    {11079, "既に同じ名前のﾌｧｲﾙ名があります。\nほかの名前を入力してください。"},
    {11082, "ファイル名の変更に失敗しました。"},
    {61508, "全部で%d件あります。"},
    {61512, "ﾌｧｲﾙ名"},
    {61513, "録音開始時間"},
    {61514, "転送日時"},
    {61515, "録音時間"},
    {61516, "音質"},
    {61523, "並べ替え"},

    // play control bar and status texts
    {61446, "早戻し"},
    {61447, "停止"},
    {61448, "再生"},
    {61449, "早送り"},
    {61451, "音量調整"},
    {61453, "時間軸"},
    {61551, "ﾌﾙｽｹｰﾙ"},
    {61552, "1分毎の表示"},
    {61557, "10分毎の表示"},
    {61567, "30分毎の表示"},
    {61611, "1時間毎の表示"},
    {61612, "時間軸調整"},
    {61600, "%sファイルの再生中"},
    {61602, "早戻し中"},
    {61603, "早送り中"},
    {61605, "転送中"},
    {61608, "ﾌｧｲﾙを削除しています"},

    // folders and folder dialogs
    {61454, "音声ﾌｫﾙﾀﾞｰ"},
    {61455, "転送ﾌｧｲﾙﾄﾚｲ"},
    {61458, "A ﾌｫﾙﾀﾞｰ"},
    {61459, "B ﾌｫﾙﾀﾞｰ"},
    {61460, "ｽｹｼﾞｭｰﾙ"},
    {61461, "フォルダーを指定してください"},
    {61498, "ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ"},
    {61558, "ｷｬﾝｾﾙ"},
    {61559, "OK"},
    {61560, "移動先ﾌｫﾙﾀﾞｰを選択してください。"},
    {61561, "ﾌｫﾙﾀﾞｰへ移動"},
    {61570, "次の文字はフォルダー名に含めることができません。\n\n "},
    {61571, "フォルダー名を入力してください。"},
    {61649, "ファイルをコピーしています．．．"},
    {61650, "ファイルを移動しています．．．"},
    {61651, "ファイルを削除しています．．．"},
    {61783, "ﾚｺｰﾃﾞｨﾝｸﾞ"},
    {61784, "既に同じ名前のﾌｫﾙﾀﾞｰ名があります。\nほかの名前を入力してください。"},
    {61785, "ﾌｫﾙﾀﾞｰ%s以下をすべて削除します。\nよろしいですか?"},
    {61786, "ﾌｫﾙﾀﾞｰ%sの削除に失敗しました。"},
    {61787, "この名前は予約ﾌｫﾙﾀﾞｰ名です。\nほかの名前を入力してください。"},

    // transfer and delete
    {61585, "ファイルを転送しています"},
    {61587, "転送中にエラーが発生しました。"},
    {61588, "'%s' へ"},
    {61589, "残り %d Kバイト"},
    {61591, "'%s' から"},
    {61597, "レコーダー内のファイル%sを削除してもよろしいですか？"},
    {61722, "転送の準備をしています。"},
    {61789, "ﾃﾞｨｽｸの容量が足りないため、転送を中止しました。"},
    {61901, "ﾌｫﾙﾀﾞｰの256番目以降の録音%s件は転送できませんでした。\nﾚｺｰﾀﾞｰ内の録音を減らしてから、もう一度転送してください。"},
    {61902, "%sには、パソコンに転送されていない録音があるため、それらの録音はﾚｺｰﾀﾞｰに残しました。"},
    {61913, "次の録音は転送されていません:"},
    {61914, "ﾚｺｰﾀﾞｰの録音一覧を読めませんでした。%s"},
    {61915, "ﾚｺｰﾀﾞｰの録音を開けませんでした。%s"},
    {61916, "ﾚｺｰﾀﾞｰの録音を読めませんでした。%s"},
    {61917, "ﾌｧｲﾙ '%s' を書き込めませんでした: %s"},
    {61918, "ﾚｺｰﾀﾞｰが予期しない応答 (%s) を返しました。"},
    {61919, "%s の録音"},
    {61920, "%s の残りの録音 %s 件"},
    {61921, "別の転送が実行中です。終わってからもう一度転送してください。"},
    {61922, "ﾚｺｰﾀﾞｰの %s から転送済みの録音 %s 件を削除しました。"},
    {61923, "%sの一覧を確かめられなかったため、そこではﾚｺｰﾀﾞｰ内のファイルを削除しませんでした。"},
    {61924, "%sの内容が削除中に変わったため、残りの録音はﾚｺｰﾀﾞｰに残しました。"},
    {61925, "別の転送が終わるのを待っています..."},
    {61926, "ほか %s 件"},
    // a paste that pasted nothing
    {61940, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞのﾌｧｲﾙは音声ﾌｧｲﾙ (.wav, .dss) ではないため、何も貼り付けませんでした。"},
    {61941, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞからﾌｧｲﾙを読み取れなかったため、何も貼り付けませんでした。"},
    {61942, "貼り付け先のﾌｫﾙﾀﾞｰが選択されていないため、何も貼り付けませんでした。"},
    {62100, "ﾌｯﾄﾍﾟﾀﾞﾙ"},
    {62101, "使用するﾃﾞﾊﾞｲｽ:"},
    {62102, "自動 (対応しているﾌｯﾄﾍﾟﾀﾞﾙ)"},
    {62103, "左ﾍﾟﾀﾞﾙ: 踏んでいる間巻き戻し\n中ﾍﾟﾀﾞﾙ: 踏んでいる間再生\n右ﾍﾟﾀﾞﾙ: 踏んでいる間早送り"},
    {62104, "ﾌｯﾄﾍﾟﾀﾞﾙ \"%s\" (%s) を開く権限がありません。\n\n"
            "/etc/udev/rules.d/70-voxtide-pedal.rules に udev のﾙｰﾙを置いてからﾍﾟﾀﾞﾙを差し直してください。"
            "ﾙｰﾙの内容はﾍﾙﾌﾟの「ﾌｯﾄﾍﾟﾀﾞﾙ」にあります。"},
    {62105, "ﾌｯﾄﾍﾟﾀﾞﾙ \"%s\" を開けません: %s"},

    // captions of dialogs, bars and context menus
    {61950, "Voxtideのﾊﾞｰｼﾞｮﾝ情報"},
    {61951, "警告 ："},
    {61952, "Voxtide ﾍﾙﾌﾟ"},
    {61953, "<h3>ﾍﾙﾌﾟ ﾌｧｲﾙが見つかりません。</h3><p>%1</p>"},
    {61954, "無題"},
    {61955, "ﾂｰﾙ ﾊﾞｰ"},
    {61956, "再生ｺﾝﾄﾛｰﾗ"},
    {61957, "転送後に元の音声ﾌｧｲﾙを削除する"},
    {61958, "Vocanto R-5 を検出後、全ての音声ﾌｧｲﾙを転送する"},
    {61959, "削除"},
    {61960, "自動転送"},
    {61961, "転送"},
    {61962, "ﾌｧｲﾙの名前を変更..."},
    {61963, "ﾌｫﾙﾀﾞｰへ移動..."},
    {61964, "削除"},
    {61965, "ﾌｫﾙﾀﾞｰ作成"},
    {61966, "ﾌｫﾙﾀﾞｰ名変更"},
    {61967, "ﾌｫﾙﾀﾞｰ削除"},
    {61968, "新規ﾌｫﾙﾀﾞｰの作成"},
    {61969, "新規ﾌｫﾙﾀﾞｰ名："},
    {61970, "ﾀﾞｲｱﾛｸﾞ"},
    {61971, "日付/時刻の送信"},
    {61972, "日付"},
    {61973, "時刻"},
    {61974, "A ﾌｫﾙﾀﾞｰ の転送"},
    {61975, "B ﾌｫﾙﾀﾞｰ の転送"},
    {61976, "ｽｹｼﾞｭｰﾙ ﾌｫﾙﾀﾞｰの転送"},
    {61977, "開く"},
    {61978, "全て転送"},
    {61979, "ﾌｧｲﾙの転送"},
    {61980, "検出されたﾚｺｰﾀﾞｰから転送を行いますか？"},
    {61981, "録音ウィンドウ"},
    {61982, "閉じる"},
    {61983, "再生位置"},
    {61984, "録音時間"},
    {61985, "音量"},

    // the command-line transfer
    {61986, "--transfer には A、B、S または all を指定してください"},
    {61987, "--transfer に指定できるのは A、B、S または all です (\"%s\" は指定できません)"},
    {61988, "--to にはﾌｫﾙﾀﾞｰを指定してください"},
    {61989, "不明な引数 \"%s\" です"},
    {61990, "--transfer がありません"},
    {61991, "変換ﾗｲﾌﾞﾗﾘ libratebridge.so を %s から読み込めません"},
    {61992, "%s に音声ﾌｫﾙﾀﾞｰを作成できません"},
    {61993, "音声ﾌｫﾙﾀﾞｰ %s をﾛｯｸできません: %s"},
    {61994, "中断しました。転送したﾌｧｲﾙはありません"},
    {61995, "中断しました。書き込み中のﾌｧｲﾙは削除し、転送を終えたﾌｧｲﾙは残しました"},
    {61996, "%s 件のﾌｧｲﾙを転送しました"},
    {61997, "%s は %s として保存しました"},
    {61998, "(vxp --help を参照してください)"},

    // importing .dss recordings and voice files
    {62200, "--import には取り込むﾌｧｲﾙまたはﾌｫﾙﾀﾞｰを指定してください"},
    {62201, "%s → %s"},
    {62202, "%s は取り込み済みです (%s)"},
    {62203, "%s を取り込めません: %s"},
    {62204, "取り込み %s 件、取り込み済み %s 件、失敗 %s 件"},
    {62205, "取り込めたﾌｧｲﾙはありません"},
    {62206, "取り込めるﾌｧｲﾙ (.dss または音声ﾌｧｲﾙ) が見つかりません"},
    {62207, "取り込み先ﾌｫﾙﾀﾞｰ %s を使用できません"},
    {62208, "中断しました。書き込み中のﾌｧｲﾙは削除し、取り込みを終えたﾌｧｲﾙは残しました"},
    {62209, "取り込み先: %s"},
    {62210, "ﾌｧｲﾙが見つかりません"},
    {62211, "通常のﾌｧｲﾙではありません (ﾘﾝｸ、ﾌｫﾙﾀﾞｰなど)"},
    {62212, "DSS 形式のﾌｧｲﾙではありません"},
    {62213, "ﾌｧｲﾙが壊れています"},
    {62214, "ﾌｧｲﾙが途中で切れています"},
    {62215, "ﾌｧｲﾙを読み込めません"},
    {62216, "読み込み中にﾌｧｲﾙが変更されました"},
    {62217, "音声ﾌｧｲﾙではありません"},
    {62218, "'%s' を変換できませんでした。\n%s"},
    {62219, "DSS ﾃﾞｺｰﾀﾞｰ (FFmpeg のﾗｲﾌﾞﾗﾘｰ) を読み込めません"},
    // playing speed and resuming
    {62000, "速度"},
    {62004, "再生速度 (50%～200%、音の高さは変わりません)"},
    {62005, "再生"},
    {62006, "停止後に再生を再開するとき戻る秒数:"},
    {62007, " 秒"},
    {62011, "「%s」を再生できません。ﾌｧｲﾙが壊れているか、再生できない形式です。"},

    // file operations of the message library (texts of this program's own)
    {61903, "ﾌｧｲﾙの置き換え"},
    {61904, "'%s' という名前のﾌｧｲﾙが既にあります。\n置き換えますか?"},
    {61905, "置き換える"},
    {61906, "ｽｷｯﾌﾟ"},
    {61907, "両方残す"},
    {61908, "以降すべてに適用"},
    {61909, "'%s' を完全に削除しますか?"},
    {61910, "選択された %s 個のﾌｧｲﾙを完全に削除しますか?"},
    {61911, "'%s' を処理できませんでした。\n%s"},
    {61912, "録音ﾌｧｲﾙ %s を作成できないため、録音を中止しました。"},

    // direct recording
    {61774, "ﾌｧｲﾙの名前を入力してください。"},
    {61775, "入力できない文字が含まれています。"},
    {61776, "同じ名前のﾌｧｲﾙが存在します。"},
    {61777, "ﾊｰﾄﾞﾃﾞｨｽｸの容量が足りません"},
    {61778, "録音可能時間が残り%sになりました"},
    {61779, "%d分"},
    {61780, "%d秒"},
    {61781, "%d時間"},
    {61782, "%d時間%d分"},
    // the recording window's captions and tooltips, its disk notice
    {62500, "ファイル名："},
    {62501, "音質選択"},
    {62502, "録音時間"},
    {62503, "録音"},
    {62504, "一時停止"},
    {62505, "停止"},
    {62506, "録音レベル"},
    {62507, "Rec"},
    {62508, "Pause"},
    {62509, "Stop"},
    {62510, "ﾀﾞｲﾚｸﾄ録音"},
    {62511, "録音時間が残り**分になりました"},

    // the interface language option
    {62512, "表示言語"},
    {62513, "自動 (デスクトップの言語設定に従う)"},
    {62514, "日本語"},
    {62515, "English"},
    {62516, "変更は次回の起動時に有効になります。"},
    // the splash screen
    {62517, "ディクテーション コンパニオン"},

    // desktop notices at the end of a long job
    {62550, "転送が終了しました"},
    {62551, "ﾚｺｰﾀﾞｰのﾌｧｲﾙを削除しました"},
    {62552, "取り込みが終了しました"},
    {62553, "録音が終了しました"},
    {62554, "%s個のﾌｧｲﾙ - %s"},
    {62555, "ﾌｫﾙﾀﾞｰを表示"},
    // the message library's reasons and details
    {62600, "元のﾌｧｲﾙが見つかりません。\n[最新の情報に更新] (F5) で一覧を更新してから、もう一度お試しください。"},
    {62601, "このﾌｫﾙﾀﾞｰのﾌｧｲﾙ名は変更できません。\nﾌｫﾙﾀﾞｰへの書き込みが許可されているか確認してください。"},
    {62602, "今あるﾌｧｲﾙ:  %s、%s"},
    {62603, "新しいﾌｧｲﾙ:  %s、%s"},
    {62604, "%s ﾊﾞｲﾄ"},
    {62605, "ﾌｫﾙﾀﾞｰ%s以下をすべて削除します。\n中にあるﾌｧｲﾙ %d 個も完全に削除されます。\nよろしいですか?"},
    // a QDate format: year first, so that no reader takes a day for a month
    {62606, "yyyy/MM/dd"},
    {62556, "転送できませんでした"},
    // the status bar at the end of a transfer in the window
    {62560, "%d個のﾌｧｲﾙを転送しました - %s"},
    {62561, "新しく転送するﾌｧｲﾙはありませんでした。"},
    {62562, "転送を中止しました。"},
    {62563, "転送できませんでした。"},
    // commands a recorder mounted as a drive cannot serve
    {62564, "USBﾄﾞﾗｲﾌﾞのﾚｺｰﾀﾞｰにはﾏｲｸがないため、ﾀﾞｲﾚｸﾄ録音はできません。"},
    {62565, "USBﾄﾞﾗｲﾌﾞのﾚｺｰﾀﾞｰには時計がないため、日付/時刻は送信できません。"},
    // recorders mounted as a drive
    {62300, "%s (USBﾄﾞﾗｲﾌﾞ)"},
    {62301, "削除できませんでした (%s)"},
    // what the transfer checks of each recording it reads
    {62700, "ﾚｺｰﾀﾞｰが録音を途中で終えました (%s KB / %s KB)"},
    {62701, "ﾚｺｰﾀﾞｰが録音の日時または音質を返しませんでした"},
    {62702, "転送中にﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰの内容が変わり続けました"},

    // command prompts: status tip, then "\n" and the tooltip where there is one
    {32799, "現在ｱｸﾃｨﾌﾞであるﾌｧｲﾙを再生します。"},
    {32800, "再生を停止します。"},
    {32801, "早送りをします。"},
    {32802, "早戻しをします。"},
    {32803, "選択されているﾌｫﾙﾀﾞｰの頭出し再生をします。\n頭出し再生"},
    {62001, "再生速度を5%下げます。音の高さは変わりません。\n再生速度を下げる"},
    {62002, "再生速度を5%上げます。音の高さは変わりません。\n再生速度を上げる"},
    {62003, "再生速度を標準 (100%) に戻します。\n標準の再生速度"},
    {32816, "録音ｳｲﾝﾄﾞｳを開きます。\nPCにﾀﾞｲﾚｸﾄ録音"},
    {57665, "Voxtideを終了します。\n終了"},
    {57634, "選択されているﾌｧｲﾙをｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰします。"},
    {57637, "選択されているﾌｧｲﾙをﾍﾟｰｽﾄします。"},
    {32932, "ﾌｧｲﾙの名前を変更します。"},
    {57642, "全てのﾌｧｲﾙを選択します。"},
    {57632, "選択されているﾌｧｲﾙを削除します。\n削除"},
    {32779, "選択されているﾌｧｲﾙを別のﾌｫﾙﾀﾞｰへ移動します。"},
    {32921, "音声ﾌｫﾙﾀﾞｰ一覧に新しいﾌｫﾙﾀﾞｰを作ります。"},
    {32774, "ﾌｫﾙﾀﾞｰの名前を変更します。"},
    {32922, "選択ﾌｫﾙﾀﾞｰを削除します。"},
    {59392, "ﾂｰﾙ ﾊﾞｰの 表示/非表示。\nﾂｰﾙ ﾊﾞｰの表示切り替え"},
    {59393, "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示。\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"},
    {32781, "再生ｺﾝﾄﾛｰﾗの表示/非表示。\n再生ｺﾝﾄﾛｰﾗの表示切り替え"},
    {32786, "最新の情報に更新します。"},
    {32789, "A ﾌｫﾙﾀﾞｰ のﾌｧｲﾙを転送します。\nA ﾌｫﾙﾀﾞｰ を転送"},
    {32790, "B ﾌｫﾙﾀﾞｰ のﾌｧｲﾙを転送します。\nB ﾌｫﾙﾀﾞｰ を転送"},
    {32791, "ｽｹｼﾞｭｰﾙ ﾌｫﾙﾀﾞｰのﾌｧｲﾙを転送します。\nｽｹｼﾞｭｰﾙ ﾌｫﾙﾀﾞｰを転送"},
    {32845, "全てのﾌｧｲﾙを転送します。\n全てのﾌｫﾙﾀﾞｰを転送"},
    {32798, "ﾊﾟｿｺﾝの日付/時間をﾚｺｰﾀﾞｰに送信します。\n日付/時間の送信"},
    {32808, "転送のｵﾌﾟｼｮﾝを設定します。"},
    {57667, "ｵﾝﾗｲﾝﾍﾙﾌﾟを開きます。"},
    {57664, "ﾊﾞｰｼﾞｮﾝ情報を表示します。"},
};

using Table = QHash<int, QString>;

// Converts every built-in entry to a QString once, so a lookup copies a QString instead of
// decoding UTF-8 each time; it runs when State is first created and again in UseBuiltinStrings.
Table BuildBuiltin() {
  Table table;
  // Sized to the array's entry count, so the loop never rehashes.
  table.reserve(static_cast<qsizetype>(std::size(kBuiltin)));
  for (const Entry& entry : kBuiltin) {
    table.insert(entry.id, QString::fromUtf8(entry.text));
  }
  return table;
}

// The table in use: built-in until a resource pack replaces it. Packs are
// loaded at start-up, but worker threads read strings, so lookups take a
// shared lock.
struct State {
  // Lookups take it shared; LoadResourcePack and UseBuiltinStrings take it exclusive to replace
  // table and builtin together, so no reader sees one without the other.
  std::shared_mutex mutex;
  // Built when GetState first runs, so the built-in texts exist before any pack is loaded.
  Table table = BuildBuiltin();
  // LookUp translates only while this is true; a pack's texts are returned unchanged.
  bool builtin = true;  // false while a resource pack's texts are in use
};

// A function-local static is initialised once, thread-safely, on the first call, which avoids
// depending on the order in which globals are initialised.
State& GetState() {
  static State state;
  return state;
}

// Undoes the escapes of a pack line: \n, \t, \\ (any other "\x" stays as it is).
QString Unescape(QStringView text) {
  // Output is never longer than the input, because each escape turns two characters into one.
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\\' && i + 1 < text.size()) {
      const QChar next = text[i + 1];
      if (next == u'n') {
        out += u'\n';
        ++i;
        continue;
      }
      if (next == u't') {
        out += u'\t';
        ++i;
        continue;
      }
      if (next == u'\\') {
        out += u'\\';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

namespace {
// The text of `id`, translated; `count` as for TranslateText.
QString LookUp(int id, int count) {
  // Reads the stored text under the shared lock, then, for built-in texts, hands the original
  // UTF-8 to Qt so that a loaded translator can replace it.
  State& state = GetState();
  QString text;
  {
    std::shared_lock lock(state.mutex);
    text = state.table.value(id);
    // An unknown id gives an empty QString; pack texts, empty or not, are returned without
    // translation.
    if (!state.builtin || text.isEmpty()) {
      return text;
    }
  }
  // Translation catalogs are keyed by the source text, so the UTF-8 array entry is used rather
  // than the decoded QString.
  const char* source = BuiltinText(id);
  if (source == nullptr) {
    return text;
  }
  // The id, written as a decimal string, serves as the disambiguation comment. Ids 128 and 57344
  // both read "Voxtide", yet get separate keys "128" and "57344". The temporary QByteArray lives
  // until the end of the full expression, so constData stays valid during the call.
  return TranslateText(kStringContext, source, QByteArray::number(id).constData(), count);
}
}  // namespace

// A count of -1 asks Qt for no plural form.
QString LoadString(int id) { return LookUp(id, -1); }

QString LoadCountedString(int id, int count) {
  // Qt picks a plural form only for counted ids. Every "%d" is then replaced with the count in any
  // case. With count 5, "%d分" becomes "5分". Placeholders such as "%s" are left for the caller, so
  // in "ﾌｫﾙﾀﾞｰ%s以下…%d 個…" only the %d is filled.
  return LookUp(id, IsCountedString(id) ? count : -1).replace(QStringLiteral("%d"), QString::number(count));
}

bool IsCountedString(int id) {
  // Only these three ids send their count to Qt for plural selection; the list has to grow when
  // another counted text is added.
  return id == ids::IDS_STATUS_FILE_COUNT || id == ids::IDS_DELETE_FOLDER_FILES || id == ids::IDS_STATUS_TRANSFERRED;
}

// Returns the stored text without translation: the built-in source text, or the pack's text once a
// pack is loaded, and empty for an unknown id.
QString SourceString(int id) {
  State& state = GetState();
  std::shared_lock lock(state.mutex);
  return state.table.value(id);
}

// context and comment together select the catalog entry; count chooses a plural form when it is
// not -1.
QString TranslateText(const char* context, const char* utf8, const char* comment, int count) {
  // Without translators (or an application object) Qt gives the text back.
  return QCoreApplication::translate(context, utf8, comment, count);
}

// Ids come back in array order, not sorted, one per array entry.
std::vector<int> BuiltinStringIds() {
  std::vector<int> ids;
  ids.reserve(std::size(kBuiltin));
  for (const Entry& entry : kBuiltin) {
    ids.push_back(entry.id);
  }
  return ids;
}

// Maps an id to its UTF-8 text in kBuiltin. Gives nullptr when the id has no entry. It never looks
// at a loaded pack.
const char* BuiltinText(int id) {
  // Built on the first call and shared afterwards; the pointers point into the static array, so
  // they stay valid for the life of the program.
  static const QHash<int, const char*> index = [] {
    QHash<int, const char*> byId;
    for (const Entry& entry : kBuiltin) {
      byId.insert(entry.id, entry.text);
    }
    return byId;
  }();
  return index.value(id, nullptr);
}

// Checks whichever table is in use: once a pack is loaded, a built-in id the pack lacks gives
// false, while a pack line with empty text gives true.
bool HasString(int id) {
  State& state = GetState();
  std::shared_lock lock(state.mutex);
  return state.table.contains(id);
}

// Parses the whole file into a new table first and then swaps it in, so readers see either the old
// table or the complete new one. It returns false only when the file cannot be opened; bad lines
// are skipped. The pack replaces the table rather than merging with it: ids it lacks look up as
// empty, and a file with no valid lines leaves every lookup empty.
bool LoadResourcePack(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  // The file is decoded as UTF-8 in one piece, then split into lines.
  const QString content = QString::fromUtf8(file.readAll());
  Table table;
  const QStringList lines = content.split(u'\n');
  for (QString line : lines) {
    // Strips the carriage return of CRLF line ends, so packs saved on Windows parse the same way.
    if (line.endsWith(u'\r')) {
      line.chop(1);
    }
    // Blank lines and lines starting with '#' are skipped.
    if (line.isEmpty() || line.startsWith(u'#')) {
      continue;
    }
    const qsizetype tab = line.indexOf(u'\t');
    // -1 means there is no tab and 0 means the id is empty; both skip the line.
    if (tab <= 0) {
      continue;  // not an "id<TAB>text" line
    }
    bool ok = false;
    // The id is trimmed and read as a decimal number. " 61508 \t全部で%d件あります。" gives id 61508. A
    // line such as "x\tfoo" fails and is skipped. When an id repeats, the later line wins.
    const int id = line.left(tab).trimmed().toInt(&ok);
    if (!ok) {
      continue;
    }
    // Everything after the first tab is the text, with no trimming, so any further tabs stay in it
    // literally.
    table.insert(id, Unescape(QStringView(line).mid(tab + 1)));
  }
  State& state = GetState();
  // Waits until current lookups release their shared locks.
  std::unique_lock lock(state.mutex);
  state.table = std::move(table);
  // From now on LookUp returns pack texts without translating them.
  state.builtin = false;
  return true;
}

// The application's folder is searched only when a QCoreApplication exists, because
// applicationDirPath needs one. The shared data folder comes next. The first path that exists
// wins, and an empty string means none was found.
QString FindResourcePack() {
  QStringList candidates;
  if (QCoreApplication::instance() != nullptr) {
    candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kResourcePackName));
  }
  candidates << QDir(SharedDataFolder()).filePath(QLatin1String(kResourcePackName));
  for (const QString& candidate : candidates) {
    if (QFile::exists(candidate)) {
      return candidate;
    }
  }
  return {};
}

// Returns false if no pack is found or it cannot be opened; the table in use is then left
// unchanged.
bool LoadDefaultResourcePack() {
  const QString path = FindResourcePack();
  return !path.isEmpty() && LoadResourcePack(path);
}

// Builds a fresh built-in table and turns translation back on, undoing any loaded pack.
void UseBuiltinStrings() {
  State& state = GetState();
  std::unique_lock lock(state.mutex);
  state.table = BuildBuiltin();
  state.builtin = true;
}

}  // namespace vx
