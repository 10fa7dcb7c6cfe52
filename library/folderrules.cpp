/*
 * Decides, without any view, which operations each folder kind allows, whether a new, typed or
 * renamed name is refused and with which message, and what a drag onto a folder does. Each name
 * check runs its tests in a fixed order and returns the first refusal as a NameRefusal; a default
 * one has stringId 0 and converts to false, meaning the name is accepted. RenameRefusal adds the
 * reserved-name test in front of TypedNameRefusal. NewFolderNameRefusal uses
 * vx::kForbiddenNameCharacters instead of the typed-name list. DropEffectOn uses RecorderFolderFor
 * to match a recorder source to its fixed folder.
 */
#include "folderrules.h"

#include "filedrop.h"
#include "fileops.h"
#include "stringids.h"

namespace vx::folders {

bool CanCreateFolderIn(Kind kind) { return kind != Kind::Top && kind != Kind::Schedule && kind != Kind::DateFolder; }

bool CanRenameFolder(Kind kind) { return kind != Kind::Top && kind != Kind::Tray && kind != Kind::DateFolder; }

bool CanDeleteFolder(Kind kind) { return kind == Kind::UserFolder || kind == Kind::DateFolder; }

bool ReservedNames::Contains(const QString& name) const {
  return name == folderA || name == folderB || name == schedule || name == recording;
}

namespace {
// What a typed label may not hold: the characters of a new folder's name
// rule but ';', which renaming has always allowed.
constexpr char kForbiddenInTypedName[] = "\\/:,*?\"<>|";

// The first of `characters` that `name` holds, refused with `stringId`.
NameRefusal FirstForbidden(const QString& name, const QString& characters, int stringId) {
  // The loop follows the order of `characters`, not of `name`: for "a|b:" the named character is
  // ':', because ':' comes before '|' in the typed-name list.
  for (const QChar c : characters) {
    if (name.contains(c)) return NameRefusal{stringId, QString(c)};
  }
  return NameRefusal{};
}
}  // namespace

NameRefusal NewFolderNameRefusal(const QString& name, const ReservedNames& reserved, bool exists) {
  // The empty test comes first, so an empty name never reaches the reserved, exists or character
  // tests.
  if (name.isEmpty()) return NameRefusal{vx::ids::IDS_FOLDER_NAME_EMPTY, QString()};
  if (reserved.Contains(name)) return NameRefusal{vx::ids::IDS_RESERVED_FOLDER_NAME, QString()};
  // `exists` is decided by the caller and is tested before the characters, so a name that is both
  // taken and holds a bad character is refused as taken.
  if (exists) return NameRefusal{vx::ids::IDS_FOLDER_NAME_EXISTS, QString()};
  return FirstForbidden(name, QString::fromLatin1(vx::kForbiddenNameCharacters), vx::ids::IDS_FOLDER_NAME_BAD_CHAR);
}

NameRefusal TypedNameRefusal(const QString& name) {
  if (name.isEmpty()) return NameRefusal{vx::ids::IDS_FOLDER_NAME_EMPTY, QString()};
  return FirstForbidden(name, QString::fromLatin1(kForbiddenInTypedName), vx::ids::IDS_FOLDER_NAME_BAD_CHAR);
}

NameRefusal RenameRefusal(const QString& name, const ReservedNames& reserved) {
  // The reserved test runs before the typed-name rule, so a reserved label is refused as reserved
  // whatever characters it holds.
  if (reserved.Contains(name)) return NameRefusal{vx::ids::IDS_RESERVED_FOLDER_NAME, QString()};
  return TypedNameRefusal(name);
}

// Only FolderA, FolderB and Schedule map to a recorder folder; every other kind gets an empty
// string, which DropEffectOn treats as a refusal.
QString RecorderFolderFor(Kind kind) {
  switch (kind) {
    case Kind::FolderA:
      return QStringLiteral("/DSS_FLDA");
    case Kind::FolderB:
      return QStringLiteral("/DSS_FLDB");
    case Kind::Schedule:
      return QStringLiteral("/DSS_FLDC");
    default:
      return QString();
  }
}

QStringList AcceptedDropFiles(const QStringList& files) {
  QStringList accepted;
  for (const QString& file : files) {
    if (vx::ExtensionFilter(file)) accepted << file;
  }
  return accepted;
}

bool IsUnderFolder(const QString& path, const QString& folder) {
  // The added '/' keeps "/a/bc" from counting as under "/a/b", and a folder is not under itself.
  return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

Qt::DropAction DropEffectOn(Kind kind, const QString& recorderSource, bool hasFiles, Qt::KeyboardModifiers keys) {
  // The top item and the tray refuse every drop, files included.
  if (kind == Kind::Top || kind == Kind::Tray) return Qt::IgnoreAction;
  const bool ctrl = (keys & Qt::ControlModifier) != 0;
  // A recorder drag is decided by its source alone; `hasFiles` is not looked at then.
  if (!recorderSource.isEmpty()) {
    const QString folder = RecorderFolderFor(kind);
    // The source must end with this kind's folder: ".../DSS_FLDB" is taken only by FolderB, and a
    // user or date folder gets an empty folder and refuses.
    if (folder.isEmpty() || !recorderSource.endsWith(folder)) return Qt::IgnoreAction;
    return ctrl ? Qt::MoveAction : Qt::CopyAction;
  }
  if (!hasFiles) return Qt::IgnoreAction;
  // Ctrl flips the default the other way round from recorder drags: files are moved by default and
  // copied with Ctrl.
  return ctrl ? Qt::CopyAction : Qt::MoveAction;
}

}  // namespace vx::folders
