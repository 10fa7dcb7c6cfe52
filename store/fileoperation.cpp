/*
 * Carries out copies, moves and deletes of files into and inside the message store. It asks the
 * FileOperationQuestions object about replacements, deletion and errors, and tells it the
 * progress. Copy and Move both run Transfer, which checks the destination once and then takes each
 * source in turn. A .dss recording from outside the store goes to the DSS importer. Any other
 * source is checked with lstat, its name clash is settled by a standing or fresh replace answer,
 * and it is then renamed or copied through CopyFile. Delete checks each cleaned path against the
 * store before removing it, and every operation keeps only the first errno it meets.
 */
#include "fileoperation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "fileio.h"
#include "fileops.h"

namespace vx {
namespace {

// Qt's file-name encoding of a path, the form the POSIX calls below take.
QByteArray Encode(const QString& path) { return QFile::encodeName(path); }

// The text after the last slash: "/s/A/memo.wav" gives "memo.wav". A path without a slash gives
// the whole path, since lastIndexOf returns -1.
QString FileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }
// The text before the last slash: "/s/A/memo.wav" gives "/s/A", and "/x" gives an empty string.
QString FolderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/'))); }

// What a source is, without following a link: 0 for a regular file.
int CheckSource(const QString& path, struct stat* st) {
  // lstat does not follow a link, so a link is refused with ELOOP rather than judged by what it
  // leads to. The tests run link, then folder, then any other non-regular type. `st` stays filled
  // for the caller, which compares its device and inode with the target's.
  if (::lstat(Encode(path).constData(), st) != 0) return errno;
  if (S_ISLNK(st->st_mode)) return ELOOP;
  if (S_ISDIR(st->st_mode)) return EISDIR;
  if (!S_ISREG(st->st_mode)) return EINVAL;
  return 0;
}

}  // namespace

// Keeps references only, so the store and the questions object must outlive this object.
FileOperation::FileOperation(const MessageStore& store, FileOperationQuestions& questions)
    : store_(store), questions_(questions) {}

QString FileOperation::KeepBothName(const QString& folder, const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // A dot at index 0 or no dot at all leaves the whole name as the base with no extension. For
  // example, ".profile" gives ".profile (2)", and "memo.wav" gives "memo (2).wav", then "memo
  // (3).wav" if that name is taken.
  const QString base = dot > 0 ? fileName.left(dot) : fileName;
  const QString extension = dot > 0 ? fileName.mid(dot) : QString();
  for (int n = 2; n <= 9999; ++n) {
    const QString name = base + QStringLiteral(" (%1)").arg(n) + extension;
    if (!EntryExists(folder + QLatin1Char('/') + name)) return name;
  }
  // Callers turn this empty result into EEXIST for that file.
  return {};
}

FileOperationResult FileOperation::Copy(const QStringList& sources, const QString& destination) {
  return Transfer(FileOperationKind::Copy, sources, destination);
}

FileOperationResult FileOperation::Move(const QStringList& sources, const QString& destination) {
  return Transfer(FileOperationKind::Move, sources, destination);
}

FileOperationResult FileOperation::Transfer(FileOperationKind kind, const QStringList& sources,
                                            const QString& destinationIn) {
  FileOperationResult result;
  if (sources.isEmpty() || destinationIn.isEmpty()) {
    // Nothing to do: an empty result with no error and no cancel.
    return result;
  }
  // Cleaned once, so the Contains test and every target path built below use the same text.
  const QString destination = QDir::cleanPath(destinationIn);
  struct stat destStat {};
  // stat follows links here, so a destination must be a folder. Anything else stops the whole
  // operation with EPERM before any file is touched.
  if (!store_.Contains(destination) || ::stat(Encode(destination).constData(), &destStat) != 0 ||
      !S_ISDIR(destStat.st_mode)) {
    result.firstError = EPERM;
    questions_.ReportError(destination, EPERM);
    return result;
  }

  // An answer given with forAll is kept here and used for every later clash without asking again.
  bool haveStanding = false;
  ReplaceAnswer standing;
  dss::DssImporter importer;
  const int count = static_cast<int>(sources.size());
  for (int index = 0; index < count; ++index) {
    // Asked before each file with zero bytes. False stops the loop and marks the result cancelled.
    if (!questions_.Progress(index, count, 0, 0)) {
      result.cancelled = true;
      break;
    }
    const QString source = QDir::cleanPath(sources[index]);
    int error = 0;
    struct stat st {};
    if (!source.startsWith(QLatin1Char('/'))) {
      error = EINVAL;
    } else if (source.startsWith(store_.Root() + QLatin1Char('/')) && !store_.Contains(FolderOf(source))) {
      error = EPERM;  // a path that only looks like the store's
    } else {
      error = CheckSource(source, &st);
    }

    // A recording from outside the store becomes a voice file.
    if (error == 0 && dss::HasDssSuffix(source) && !source.startsWith(store_.Root() + QLatin1Char('/'))) {
      // The store's folder links lead to folders of the store: the importer
      // writes into the folder itself.
      const QString realDestination = QFileInfo(destination).canonicalFilePath();
      // The importer reports byte progress through the same Progress call, so a false answer there
      // cancels the import.
      const dss::ImportOutcome out =
          importer.ImportDss(source, realDestination.isEmpty() ? destination : realDestination, [this, index, count](std::int64_t done, std::int64_t total) {
            return questions_.Progress(index, count, done, total);
          });
      if (out.status == dss::ImportStatus::Imported) {
        ++result.done;
        ++result.imported;
        result.created << out.path;
      } else if (out.status == dss::ImportStatus::AlreadyThere) {
        ++result.skipped;
      } else if (out.cancelled) {
        result.cancelled = true;
        break;
      } else {
        // When the importer gives no errno, EIO is kept as the error.
        if (result.firstError == 0) result.firstError = out.fileError != 0 ? out.fileError : EIO;
        if (!questions_.ReportImportError(source, out)) {
          result.cancelled = true;
          break;
        }
      }
      // Whatever the outcome, a recording never reaches the rename or copy path below.
      continue;
    }

    QString name = FileNameOf(source);
    bool replace = false;
    bool skip = false;
    const QString target = destination + QLatin1Char('/') + name;
    struct stat targetStat {};
    // lstat, so a link at the target name is seen as the link itself. Only an existing entry
    // raises a question.
    if (error == 0 && ::lstat(Encode(target).constData(), &targetStat) == 0) {
      // The same device and inode means one file under both names, for example a copy into the
      // folder the file already lies in.
      if (targetStat.st_dev == st.st_dev && targetStat.st_ino == st.st_ino) {
        // The file itself: a copy keeps both, a move has nothing to do.
        if (kind == FileOperationKind::Move) {
          skip = true;
        } else {
          name = KeepBothName(destination, name);
          if (name.isEmpty()) error = EEXIST;
        }
      } else {
        // Only the first forAll answer becomes standing, and once it exists AskReplace is not
        // called again.
        ReplaceAnswer answer = haveStanding ? standing : questions_.AskReplace(source, target);
        if (answer.forAll && !haveStanding) {
          haveStanding = true;
          standing = answer;
        }
        switch (answer.choice) {
          case ReplaceChoice::Cancel:
            result.cancelled = true;
            break;
          case ReplaceChoice::Skip:
            skip = true;
            break;
          case ReplaceChoice::KeepBoth:
            name = KeepBothName(destination, name);
            if (name.isEmpty()) error = EEXIST;
            break;
          case ReplaceChoice::Replace:
            // Only a file (or a link, replaced as a link) gives way.
            if (S_ISDIR(targetStat.st_mode)) {
              error = EISDIR;
            } else if (!S_ISREG(targetStat.st_mode) && !S_ISLNK(targetStat.st_mode)) {
              error = EEXIST;
            } else {
              replace = true;
            }
            break;
        }
        // This break is outside the switch, so a Cancel answer leaves the whole loop.
        if (result.cancelled) break;
      }
    }
    if (error == 0 && skip) {
      ++result.skipped;
      continue;
    }

    // After KeepBoth, `name` differs from the source's own name.
    const QString finalPath = destination + QLatin1Char('/') + name;
    if (error == 0 && kind == FileOperationKind::Move) {
      if (replace) {
        error = store_.Files().RenameReplacing(source, finalPath);
      } else {
        error = store_.Files().RenameNoReplace(source, finalPath);
      }
      // EXDEV (another file system) turns the move into a copy that removes the source afterwards.
      if (error == EXDEV) {
        error = CopyFile(source, destination, name, replace, index, count, true);
      }
    } else if (error == 0) {
      error = CopyFile(source, destination, name, replace, index, count, false);
    }

    // ECANCELED comes from a false Progress answer during a copy. It ends the operation without
    // calling ReportError.
    if (error == ECANCELED) {
      result.cancelled = true;
      break;
    }
    if (error != 0) {
      if (result.firstError == 0) result.firstError = error;
      if (!questions_.ReportError(source, error)) {
        result.cancelled = true;
        break;
      }
      continue;
    }
    ++result.done;
    result.created << finalPath;
  }
  // The closing Progress(count, count, 0, 0) is not sent after a cancel, and its answer is not
  // used.
  if (!result.cancelled) questions_.Progress(count, count, 0, 0);
  return result;
}

int FileOperation::CopyFile(const QString& source, const QString& folder, const QString& name, bool replace,
                            int index, int count, bool removeSource) {
  FileIdentity copied;
  const int error = store_.Files().CopyThroughTemporary(
      source, folder, name, replace,
      [this, index, count](std::int64_t done, std::int64_t size) { return questions_.Progress(index, count, done, size); },
      &copied);
  if (error != 0) return error;

  if (removeSource) {
    // The source goes only when it is still the file that was copied.
    if (store_.Files().IdentityOf(source, false) == copied) {
      return store_.Files().RemoveFile(source);
    }
  }
  return 0;
}

FileOperationResult FileOperation::Delete(const QStringList& pathsIn) {
  FileOperationResult result;
  if (pathsIn.isEmpty()) {
    return result;
  }
  QStringList paths;
  // Cleaned before ConfirmDelete, so the paths shown for confirmation are the same strings that
  // are checked and removed.
  for (const QString& path : pathsIn) paths << QDir::cleanPath(path);
  if (!questions_.ConfirmDelete(paths)) {
    result.cancelled = true;
    return result;
  }
  const int count = static_cast<int>(paths.size());
  for (int index = 0; index < count; ++index) {
    if (!questions_.Progress(index, count, 0, 0)) {
      result.cancelled = true;
      break;
    }
    const QString& path = paths[index];
    int error = 0;
    // Refused with EPERM: a relative path, the root itself, a path whose folder the store does not
    // contain, and any path whose text is not under the root.
    if (!path.startsWith(QLatin1Char('/')) || path == store_.Root() || !store_.Contains(FolderOf(path)) ||
        !path.startsWith(store_.Root() + QLatin1Char('/'))) {
      error = EPERM;
    } else {
      error = store_.Files().RemoveFile(path);
    }
    if (error != 0) {
      if (result.firstError == 0) result.firstError = error;
      if (!questions_.ReportError(path, error)) {
        result.cancelled = true;
        break;
      }
      continue;
    }
    ++result.done;
  }
  if (!result.cancelled) questions_.Progress(count, count, 0, 0);
  return result;
}

}  // namespace vx
