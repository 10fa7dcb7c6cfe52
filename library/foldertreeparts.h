// What the files of the folder tree (the view, its items, its folder actions
// and its drops) share: the item data roles and the texts of the top items.
// Used only by CDictationTreeView's own files.
#pragma once

#include <QString>
#include <Qt>

namespace vx::foldertree {

inline constexpr int kKindRole = Qt::UserRole + 2;
inline constexpr int kPathRole = Qt::UserRole + 3;  // the folder on disk: identity, not text

inline constexpr QChar kSep = QLatin1Char('/');
// Display paths read "音声ﾌｫﾙﾀﾞｰ/ﾚｺｰﾃﾞｨﾝｸﾞ".
inline const QString kDisplaySep = QStringLiteral("/");

// "音声ﾌｫﾙﾀﾞｰ", the top item, and "転送ﾌｧｲﾙﾄﾚｲ", the transfer tray.
QString VoiceFoldersText();
QString TrayText();

}  // namespace vx::foldertree
