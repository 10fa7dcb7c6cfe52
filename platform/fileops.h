// Folder operations on the local file system, the way the message store needs
// them: nothing replaces an existing entry, nothing follows a symbolic link
// below the folder it is given, and every failure comes back as an errno value
// (0 is success) for the caller to report.
//
// The program uses the one Linux implementation (SystemFileOperations); tests
// may hand a store their own to make an operation fail on purpose.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace vx {

// Which file an entry is: device and inode.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class EntryType { Missing, File, Folder, Link, Other };

// How far a copy is: `done` of `size` bytes written. False stops the copy.
using CopyProgress = std::function<bool(std::int64_t done, std::int64_t size)>;

// How many bytes a copy moves at a time (between progress calls).
inline constexpr std::int64_t kCopyChunkSize = 256 * 1024;

class FileOperations {
 public:
  virtual ~FileOperations() = default;

  // What `path` itself is (a link is reported as Link, not followed).
  virtual EntryType TypeOf(const QString& path) const = 0;
  // The identity of `path`; with `follow` that of a link's target.
  virtual std::optional<FileIdentity> IdentityOf(const QString& path, bool follow) const = 0;
  // The absolute path with every link resolved; empty when it does not exist.
  virtual QString Canonical(const QString& path) const = 0;
  // The names of the folders in `folder` (links to folders included, flagged
  // in `links`), in the order the file system returns them.
  virtual QStringList FolderNames(const QString& folder, QStringList* links = nullptr) const = 0;

  // Creates the folder `path` with the permission bits of `modelFolder`
  // (0755 when that cannot be read). EEXIST when anything is there already.
  virtual int MakeFolder(const QString& path, const QString& modelFolder) = 0;
  // Renames `from` to `to` (same folder or not); EEXIST when `to` exists in
  // any form, also as an empty folder. A link is renamed, not its target.
  virtual int RenameNoReplace(const QString& from, const QString& to) = 0;
  // Removes the folder `path` with everything in it. A link anywhere below it
  // is removed as a link, never followed; `path` itself must be a real folder
  // (ENOTDIR otherwise). Every folder removed below `path` is appended to
  // `removedFolders`. On failure what could be removed is gone and the rest
  // stays; the first error is returned.
  virtual int RemoveTree(const QString& path, QStringList* removedFolders) = 0;
  // Removes the link `path` (never its target); EINVAL when it is no link.
  virtual int RemoveLink(const QString& path) = 0;
  // Removes the regular file or link `path` (a link as a link) and syncs its
  // folder; EISDIR for a folder, EINVAL for anything else.
  virtual int RemoveFile(const QString& path) = 0;
  // Renames `from` to `to` in place of the file or link there (the one
  // rename that replaces, once the user said so); EISDIR when `to` is a folder.
  virtual int RenameReplacing(const QString& from, const QString& to) = 0;
  // Removes the regular files or links in `folder` whose names match the
  // wildcard `pattern`, matched without regard to case as the program always
  // has; failures are ignored.
  virtual void RemoveMatchingFiles(const QString& folder, const QString& pattern) = 0;

  // Copies the regular file `source` to `folder`/`name` by way of a hidden
  // temporary file in `folder`: the copy gets the source's permission bits
  // and file times, is flushed to the disk and only then given `name`, which
  // it never takes from an existing entry (EEXIST) unless `replace`. A link
  // is never followed (ELOOP); anything but a regular file is EINVAL.
  // `progress` is asked before each piece of kCopyChunkSize bytes and once
  // more at the end; false stops the copy with ECANCELED. On any failure the
  // temporary file is removed again: no half copy is left under any name.
  // `copied` receives the identity of the file that was read, so that a move
  // removes its source only while it is still that file.
  virtual int CopyThroughTemporary(const QString& source, const QString& folder, const QString& name, bool replace,
                                   const CopyProgress& progress, FileIdentity* copied) = 0;
};

// The program's implementation over POSIX calls.
FileOperations& SystemFileOperations();

// Whether anything (a file, a folder, a link, even a dangling one) has this
// path: SystemFileOperations().TypeOf(path) is not Missing. Such a name is taken.
bool EntryExists(const QString& path);

// The path as the standard library takes it, in the file system's encoding.
std::filesystem::path FsPath(const QString& path);

// Renames `from` (relative to the folder descriptor `fromDir`, AT_FDCWD for a
// path) to `to` (relative to `toDir`) without ever replacing an entry: EEXIST
// when `to` exists in any form. On a file system without the kernel's
// no-replace rename, a file is hard-linked to its new name (which fails on an
// existing name) before its old name goes, and a folder is renamed onto an
// empty folder made for it a moment before (which fails on an existing name):
// another program can never slip in between a check and the rename. Returns 0
// or an errno value.
int RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to);
// The way RenameNoReplaceAt goes where the kernel has no no-replace rename
// for the file system; on its own so that it can be checked on any.
int RenameNoReplaceFallbackAt(int fromDir, const char* from, int toDir, const char* to);

// The eleven characters a file or folder name typed by the user may not hold.
inline constexpr char kForbiddenNameCharacters[] = "\\/:,;*?\"<>|";

}  // namespace vx
