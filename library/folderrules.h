// The rules of the folder tree that need no view: which folder operation a
// kind of folder allows, the names the user may give a new or renamed folder,
// and what a drop on a folder does. The tree asks them and shows the outcome.
#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include "messagestore.h"

namespace vx::folders {

using Kind = StoreFolderKind;

// --- the operations a folder allows ---
bool CanCreateFolderIn(Kind kind);  // not under the top item, the schedule or a date folder
bool CanRenameFolder(Kind kind);    // the fixed folders and the user's, not the top item, tray or dates
bool CanDeleteFolder(Kind kind);    // the user's folders and date folders

// --- names ---

// The names shown for the four fixed folders the user may rename: no other
// folder may take one of them.
struct ReservedNames {
  QString folderA, folderB, schedule, recording;
  bool Contains(const QString& name) const;
};

// Why a name is refused: the id of the message and what follows it (the
// offending character); stringId 0 when the name is accepted.
struct NameRefusal {
  int stringId = 0;
  QString argument;
  explicit operator bool() const { return stringId != 0; }
};

// A new folder's name, in this order: not empty, not reserved, not the name of
// an entry there already (`exists`), free of vx::kForbiddenNameCharacters.
NameRefusal NewFolderNameRefusal(const QString& name, const ReservedNames& reserved, bool exists);
// A typed folder name: not empty and free of \ / : , * ? " < > | (in that
// order; the first offending character is named).
NameRefusal TypedNameRefusal(const QString& name);
// A folder's new label: not reserved, then the typed-name rule.
NameRefusal RenameRefusal(const QString& name, const ReservedNames& reserved);

// --- drops ---

// The recorder folder ("/DSS_FLDA", "/DSS_FLDB", "/DSS_FLDC") a fixed folder
// takes from a recorder drag; empty for other folders.
QString RecorderFolderFor(Kind kind);
// The files of a drag the tree takes: voice files and recordings (".wav"
// and ".dss", any case; a .dss from outside the store is converted).
QStringList AcceptedDropFiles(const QStringList& files);
// True when `path` lies below `folder` (never for an empty folder).
bool IsUnderFolder(const QString& path, const QString& folder);

// What dropping on a folder of `kind` does with `keys`: refused on the top
// item and the tray; a recorder folder (`recorderSource` not empty) only on
// its own fixed folder, copied, moved with Ctrl; voice files (`hasFiles`)
// moved, copied with Ctrl; anything else refused.
Qt::DropAction DropEffectOn(Kind kind, const QString& recorderSource, bool hasFiles, Qt::KeyboardModifiers keys);

}  // namespace vx::folders
