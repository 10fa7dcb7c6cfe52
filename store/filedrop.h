// Lists of files on the clipboard and in drags, in the forms the desktop's
// file managers read and write:
//   text/uri-list                  file URLs, each line ended by CR LF
//   x-special/gnome-copied-files   "copy" or "cut", then one URL per line,
//                                  lines joined by LF, no LF at the end
//   application/x-kde-cutselection "1" for cut, "0" for copy
//   Preferred DropEffect           one little-endian 32-bit value: 1 copy,
//                                  2 move (read only; offered by some
//                                  programs that keep that older form)
// The drop effect travels in the last three; without any a list means copy.
//
// Another program's data is read target by target: a target it lists but
// fails to deliver, or delivers empty or garbled, is passed over and the next
// one that carries the same fact is read instead.
//
// Path list: full paths, each followed by a NUL, ended by one more NUL (the
// form the document keeps of the files its own drag carries).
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
inline constexpr char kPreferredDropEffectMime[] = "Preferred DropEffect";
// The same format as Qt names it when it comes from a program of the other
// desktop platform.
inline constexpr char kPreferredDropEffectQtMime[] = "application/x-qt-windows-mime;value=\"Preferred DropEffect\"";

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

// What file-drop data holds.
struct FileDropContents {
  // Whether it lists a file-list target at all (readable or not).
  bool offersList = false;
  // The local files of the first list target that names any, split by the
  // extension filter into those it takes and the others.
  QStringList files;
  QStringList others;
  // The effect of the first effect target that can be read, in the order
  // GNOME, KDE, Preferred DropEffect; kDropEffectNone when none can.
  int effect = kDropEffectNone;
};

// Reads file-drop data target by target (see the top of this file). Null
// data holds nothing.
FileDropContents ReadFileDrop(const QMimeData* data, const QString& filter = QLatin1String(kVoiceFileFilter));

// Reads file-drop data: `files` receives the local files that pass the
// extension filter (cleared first when the data carries a file list).
// Returns 0 when it carries no files, else the effect it names (2 for cut,
// 1 for copy), or 1 when it names none.
int ReadFileDropData(const QMimeData* data, QStringList& files,
                     const QString& filter = QLatin1String(kVoiceFileFilter));

// Puts `paths` on the system clipboard with `effect`; nothing when empty.
void PutFilesOnClipboard(const QStringList& paths, int effect);
// ReadFileDropData and ReadFileDrop on the system clipboard.
int ReadClipboardFiles(QStringList& files);
FileDropContents ReadClipboardFileDrop();
// Whether the clipboard offers a file list (asks for its targets only, reads
// no data: this is the paste command's enabling, asked often).
bool ClipboardHasFiles();

}  // namespace vx
