// Copy, move and delete of voice files into and inside the message store,
// without any window: the questions (replace an existing file? delete for
// good?), the progress and the errors go to a FileOperationQuestions object,
// which the progress window answers for the user and tests answer themselves.
//
// Rules every operation keeps:
//   - the destination of a copy or move is a folder the store contains
//     (MessageStore::Contains); a delete touches only files whose folder the
//     store contains. Anything else is refused with EPERM before any work;
//   - only regular files are copied or moved; a symbolic link is never
//     followed (ELOOP), a folder (EISDIR), FIFO, socket or device (EINVAL) is
//     refused; a delete removes a file, or a link as a link, never a folder;
//   - nothing is overwritten without AskReplace answering Replace; a source
//     that is the target itself is never replaced: a copy keeps both, a move
//     has nothing to do;
//   - a copy is written to a hidden temporary file in the destination folder,
//     flushed to the disk and only then given its name; a cancel or a failure
//     (a full disk, a read-only folder) removes the temporary file, so no
//     half-copied file is ever left under a voice file's name;
//   - a .dss recording from outside the store is not copied as it is: it is
//     converted into a voice file in the destination (dss/dssimport.h: a
//     hidden partial file, synced, checked, named NAME.wav or the first free
//     NAME_N.wav, never replacing anything; no replace question). A recording
//     the destination already holds counts as skipped. The .dss itself is
//     left where it is, for a move too: the voice file is a conversion, not
//     the original;
//   - a move within one file system is a rename that replaces nothing (unless
//     Replace was answered); across file systems it is such a copy, and the
//     source is removed only after the copy is complete on the disk and only
//     when the source is still the file that was copied.
// Errors are errno values. User-interface thread or any single thread; the
// questions are called on the thread that runs the operation.
#pragma once

#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstdint>

#include "dssimport.h"
#include "fileops.h"
#include "messagestore.h"

namespace vx {

enum class FileOperationKind { Copy, Move, Delete };

enum class ReplaceChoice { Replace, Skip, KeepBoth, Cancel };

struct ReplaceAnswer {
  ReplaceChoice choice = ReplaceChoice::Cancel;
  bool forAll = false;  // the same answer for every further existing name
};

class FileOperationQuestions {
 public:
  virtual ~FileOperationQuestions() = default;
  // `target` exists; `source` is about to be copied or moved onto its name.
  virtual ReplaceAnswer AskReplace(const QString& source, const QString& target) = 0;
  // Before deleting `paths` for good; false deletes nothing.
  virtual bool ConfirmDelete(const QStringList& paths) = 0;
  // File `index` of `count` is under way, `done` of its `size` bytes written.
  // False cancels the operation.
  virtual bool Progress(int index, int count, std::int64_t done, std::int64_t size) = 0;
  // `path` could not be handled (`error`); true goes on with the next file.
  virtual bool ReportError(const QString& path, int error) = 0;
  // The .dss `path` could not be converted (`outcome` says why); true goes on
  // with the next file. By default the same as ReportError.
  virtual bool ReportImportError(const QString& path, const dss::ImportOutcome& outcome) {
    return ReportError(path, outcome.fileError != 0 ? outcome.fileError : EIO);
  }
};

struct FileOperationResult {
  int done = 0;          // files copied, moved or deleted
  int skipped = 0;       // files left alone by a Skip answer
  int imported = 0;      // of `done`: recordings (.dss) converted into voice files
  bool cancelled = false;
  int firstError = 0;    // 0 when no file failed
  QStringList created;   // the paths of the files made in the destination
  bool Succeeded() const { return !cancelled && firstError == 0; }
};

class FileOperation {
 public:
  FileOperation(const MessageStore& store, FileOperationQuestions& questions);

  // Copies each file of `sources` into the store folder `destination`.
  FileOperationResult Copy(const QStringList& sources, const QString& destination);
  // Moves each file of `sources` into the store folder `destination`.
  FileOperationResult Move(const QStringList& sources, const QString& destination);
  // Deletes each file of `paths` for good, after ConfirmDelete.
  FileOperationResult Delete(const QStringList& paths);

  // The free name for keeping both: "name (2).ext", "name (3).ext" ... in
  // `folder`; empty when none up to 9999 is free.
  static QString KeepBothName(const QString& folder, const QString& fileName);

  // How many bytes a copy moves at a time (between progress calls).
  static constexpr std::int64_t kChunkSize = kCopyChunkSize;

 private:
  FileOperationResult Transfer(FileOperationKind kind, const QStringList& sources, const QString& destination);
  // Copies `source` to `folder`/`name`; `replace` lets it take the place of
  // an existing file. 0, ECANCELED or an errno value.
  int CopyFile(const QString& source, const QString& folder, const QString& name, bool replace, int index,
               int count, bool removeSource);

  const MessageStore& store_;
  FileOperationQuestions& questions_;
};

}  // namespace vx
