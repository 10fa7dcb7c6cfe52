// Lists of files on the clipboard and in drags, in the forms the desktop's
// file managers read and write:
//   text/uri-list                 file URLs, each line ended by CR LF
//   x-special/gnome-copied-files  "copy" or "cut", then one URL per line,
//                                 lines joined by LF, no LF at the end
//   application/x-kde-cutselection "1" for cut, "0" for copy
// The drop effect travels in the last two; without either a list means copy.
//
// Path list: full paths, each followed by a NUL, ended by one more NUL (the
// form the drag source keeps and the file operations take).
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace vx {

// The drop effects: what a paste or a drop does with the files.
inline constexpr int kDropEffectNone = 0;
inline constexpr int kDropEffectCopy = 1;
inline constexpr int kDropEffectMove = 2;

inline constexpr char kUriListMime[] = "text/uri-list";
inline constexpr char kGnomeCopiedFilesMime[] = "x-special/gnome-copied-files";
inline constexpr char kKdeCutSelectionMime[] = "application/x-kde-cutselection";

// The voice files the library takes: ".dss" and ".wav".
inline constexpr char kVoiceFileFilter[] = "dss|wav";

// Whether `path`'s extension (the text from its last "." in the file name,
// with the dot) is one of the '|'-separated words of `filter`, each with a
// "." in front, compared without regard to case.
bool ExtensionFilter(const QString& path, const QString& filter = QLatin1String(kVoiceFileFilter));

// The path list of `paths`.
QString PathListFromList(const QStringList& paths);
// The paths of a path list (stops at the double NUL).
QStringList ListFromPathList(const QString& pathList);

// New drag or clipboard data (the caller owns it) carrying `paths` as file
// URLs and, when `effect` is not 0, the effect (1 copy, 2 move) in the GNOME
// and KDE forms. Null for an empty list.
QMimeData* MakeFileDropData(const QStringList& paths, int effect);

// Reads file-drop data: `files` receives the local files that pass the
// extension filter (cleared first when the data carries a file list).
// Returns 0 when it carries no files, else the effect it names (2 for cut,
// 1 for copy), or 1 when it names none.
int ReadFileDropData(const QMimeData* data, QStringList& files,
                     const QString& filter = QLatin1String(kVoiceFileFilter));

// Puts `paths` on the system clipboard with `effect`; nothing when empty.
void PutFilesOnClipboard(const QStringList& paths, int effect);
// ReadFileDropData on the system clipboard.
int ReadClipboardFiles(QStringList& files);
// Whether the clipboard holds a file list.
bool ClipboardHasFiles();

}  // namespace vx
