// The message store on disk: its layout, its folders as the folder tree shows
// them, and the folder operations, without any widget.
//
// Layout under the store root ("Message"):
//   Recording/            direct recordings, with the user's folders
//   FolderA/, FolderB/    transfers of recorder folders A and B, with user folders
//   Schedule/YYYYMMDD/    transfers of the schedule folder, one folder per date
//   any other folder      a user folder of the transfer tray
// A folder is identified by its kind and its path, never by the text a view
// shows for it: the display names of the fixed folders are the user's to
// change and may equal the name of any folder on disk.
//
// Safety rules every operation keeps:
//   - paths are taken as given only when they are clean absolute paths inside
//     the store (no "." or ".." parts) whose real location, links resolved, lies
//     under the store root or one of its fixed folders (each of which may
//     itself be a link, to keep recordings on another disk);
//   - the root and the fixed folders are never renamed or deleted;
//   - nothing replaces an existing entry;
//   - a deleted link goes as a link; a deletion never follows a link.
// The folder scan shows a link to a folder of the store, but never enters a
// folder twice, so link loops end the walk instead of repeating it.
//
// Results are 0 or an errno value: EPERM for what these rules refuse, EINVAL
// for a name that is not one plain folder name, EEXIST when the new name is
// taken, anything else as the file system reported it.
//
// User-interface thread only, like the views that use it.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "fileops.h"

namespace vx {

enum class StoreFolderKind { Top, Tray, Recording, FolderA, FolderB, Schedule, DateFolder, UserFolder };

// One folder of the store as the tree shows it.
struct StoreFolder {
  StoreFolderKind kind = StoreFolderKind::UserFolder;
  QString path;        // where it is on disk: the store root and the names below it
  QString name;        // its name on disk (the eight digits of a date folder)
  bool link = false;   // a symbolic link to a folder of the store
  bool entered = true; // false when its folder was already shown elsewhere: no children
  std::vector<StoreFolder> children;
};

class MessageStore {
 public:
  explicit MessageStore(QString root = QString(), FileOperations& files = SystemFileOperations());

  const QString& Root() const { return root_; }
  // The file operations the store works with.
  FileOperations& Files() const { return files_; }
  void SetRoot(const QString& root);

  // The folder on disk of a fixed kind: the root for Top and Tray, else the
  // root and the fixed folder's name. Empty for DateFolder and UserFolder.
  QString FixedPath(StoreFolderKind kind) const;
  // The kind of a fixed folder path (exact comparison); UserFolder otherwise.
  StoreFolderKind FixedKindOf(const QString& path) const;
  // The name on disk of a fixed folder (Recording, FolderA, FolderB, Schedule):
  // the one place those names are spelled. Empty for any other kind.
  static QString FixedFolderName(StoreFolderKind kind);

  // Creates the root and the four fixed folders (with missing parents).
  bool CreateOnDisk() const;

  // The store's folders: Top with Tray (A, B, Schedule with its date folders,
  // the user folders of the root) and Recording, each with its user folders
  // to any depth. Date folders are the eight-digit folders of Schedule.
  StoreFolder Scan() const;

  // Whether `path` may be worked on: see the safety rules above.
  bool Contains(const QString& path) const;

  // Creates `parent`/`name`. Not in Schedule or a date folder (those hold
  // only date folders, made by AddDateFolder), not one of the fixed names in
  // the root. On success `created` receives the new path.
  int CreateFolder(const QString& parent, const QString& name, QString* created = nullptr);
  // Renames the user folder `path` to `newName` in the same parent.
  int RenameFolder(const QString& path, const QString& newName, QString* renamed = nullptr);
  // Deletes the user or date folder `path` with everything in it, or the link
  // when it is a link. `removedFolders` receives every folder removed,
  // `path` itself last when it went too.
  int DeleteFolder(const QString& path, QStringList* removedFolders = nullptr);
  // Creates Schedule/`name` for an eight-digit `name`; EEXIST when it exists.
  int AddDateFolder(const QString& name, QString* created = nullptr);
  // Removes leftover files matching `pattern` from the store folders named
  // `folders` (names in the root). Failures are ignored.
  void SweepFiles(const QStringList& folders, const QString& pattern);

  // Eight ASCII digits.
  static bool IsDateFolderName(const QString& name);
  // One plain folder name: not empty, not "." or "..", no "/" and no NUL.
  static bool IsPlainName(const QString& name);

 private:
  // Canonical paths of the root and the fixed folders (the places a path may
  // really lie in), recomputed on each call: links may change at any time.
  // Only the root and the fixed folders that are links are resolved: a fixed
  // folder that is a folder itself lies where the root's real path says.
  QStringList RealRoots() const;
  bool IsLexicallyInside(const QString& path) const;
  bool IsFixedByIdentity(const QString& path) const;
  void LoadFolders(StoreFolder& node, const QStringList& realRoots, std::vector<FileIdentity>& entered) const;
  bool EnterOnce(const QString& path, std::vector<FileIdentity>& entered) const;

  QString root_;
  FileOperations& files_;
};

}  // namespace vx
