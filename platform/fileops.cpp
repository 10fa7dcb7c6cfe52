/*
 * Implements the folder operations over POSIX calls, with one shared instance handed out by
 * SystemFileOperations and every result given as 0 or an errno value. Names below a given folder
 * are resolved with the *at calls relative to an open folder descriptor, with O_NOFOLLOW or
 * AT_SYMLINK_NOFOLLOW, so a link found there is handled as a link. RemoveTree opens the top folder
 * and hands it to EmptyFolder, which descends into each child folder through its own descriptor
 * before removing it. CopyThroughTemporary writes a hidden file named from the process id and the
 * shared counter g_tempCounter, then gives it its name with renameat or RenameNoReplaceAt.
 * RenameNoReplaceAt asks the kernel first and drops to RenameNoReplaceFallbackAt only when the
 * flag or call is unsupported.
 */
#include "fileops.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "fileio.h"

namespace vx {
namespace {

QByteArray Encode(const QString& path) { return QFile::encodeName(path); }

// Turns a call's 0 or -1 into 0 or the errno it left; the call runs as the argument, so errno is
// read before anything else can change it.
int Retry(int rc) { return rc == 0 ? 0 : errno; }

// Removes every entry of the open folder `fd` (whose path is `path`, for the
// record of removed folders), then nothing else: the caller removes the folder.
int EmptyFolder(int fd, const QString& path, QStringList* removedFolders) {
  // A copy of the descriptor, because closedir closes the one fdopendir took, while `fd` stays
  // open for the fstatat and unlinkat calls below and is closed by the caller.
  const int listFd = ::dup(fd);
  if (listFd < 0) {
    return errno;
  }
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(listFd);
    return error;
  }
  // Names are gathered first: removing entries while reading the folder may
  // make readdir skip some.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);

  // Removal goes on past a failure so that as much as possible is gone; only the first error is
  // kept, and an entry that vanished meanwhile (ENOENT) counts as no error.
  int firstError = 0;
  for (const std::string& name : names) {
    // Lets other threads run between entries of a large tree.
    std::this_thread::yield();
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT && firstError == 0) firstError = errno;
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      // Files, links, FIFOs, sockets: the entry itself goes, nothing it points to.
      if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT && firstError == 0) firstError = errno;
      continue;
    }
    // O_NOFOLLOW: an entry swapped for a link after the fstatat fails here (ELOOP) instead of
    // leading into the link's target.
    const int childFd = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (childFd < 0) {
      if (firstError == 0) firstError = errno;
      continue;
    }
    const QString childPath = path + QLatin1Char('/') + QFile::decodeName(name.c_str());
    // One descriptor stays open per level of depth while the recursion runs.
    int error = EmptyFolder(childFd, childPath, removedFolders);
    ::close(childFd);
    if (error == 0) {
      // A folder is removed only once emptied, and recorded after its children, so
      // `removedFolders` lists the deepest first: for a/b/c it gets path/a/b/c, then path/a/b.
      error = Retry(::unlinkat(fd, name.c_str(), AT_REMOVEDIR));
      if (error == 0 && removedFolders != nullptr) removedFolders->append(childPath);
    }
    if (error != 0 && firstError == 0) firstError = error;
  }
  return firstError;
}

// Shared by all copies in the process; with the process id it keeps temporary names of concurrent
// copies apart, and fetch_add hands each caller its own number.
std::atomic<unsigned> g_tempCounter{0};

class PosixFileOperations final : public FileOperations {
 public:
  EntryType TypeOf(const QString& path) const override {
    struct stat st {};
    // lstat, so a link, even a dangling one, is Link; devices, FIFOs and sockets are Other.
    if (::lstat(Encode(path).constData(), &st) != 0) return EntryType::Missing;
    if (S_ISLNK(st.st_mode)) return EntryType::Link;
    if (S_ISDIR(st.st_mode)) return EntryType::Folder;
    if (S_ISREG(st.st_mode)) return EntryType::File;
    return EntryType::Other;
  }

  std::optional<FileIdentity> IdentityOf(const QString& path, bool follow) const override {
    struct stat st {};
    const QByteArray bytes = Encode(path);
    const int rc = follow ? ::stat(bytes.constData(), &st) : ::lstat(bytes.constData(), &st);
    if (rc != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }

  QString Canonical(const QString& path) const override {
    // With a null buffer realpath allocates the result, which is freed after decoding; any
    // failure, not only a missing path, gives empty.
    char* resolved = ::realpath(Encode(path).constData(), nullptr);
    if (resolved == nullptr) return {};
    const QString result = QFile::decodeName(resolved);
    std::free(resolved);
    return result;
  }

  QStringList FolderNames(const QString& folder, QStringList* links) const override {
    QStringList names;
    const int fd = ::open(Encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      unsigned char type = entry->d_type;
      // Some file systems leave d_type unknown; the entry is then asked directly, and anything
      // neither folder nor link is counted as a file, which is skipped.
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
      if (type == DT_DIR) {
        names.append(QFile::decodeName(name));
      } else if (type == DT_LNK) {
        struct stat target {};
        // Flags 0 follows the link: only links whose target is a folder are listed; dangling ones
        // and links to files are left out.
        if (::fstatat(fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode)) {
          names.append(QFile::decodeName(name));
          if (links != nullptr) links->append(names.back());
        }
      }
    }
    ::closedir(dir);
    return names;
  }

  int MakeFolder(const QString& path, const QString& modelFolder) override {
    struct stat st {};
    mode_t mode = 0755;
    // Keeps the permission bits with setuid, setgid and sticky; mkdir still takes the process
    // umask off the mode.
    if (::stat(Encode(modelFolder).constData(), &st) == 0) mode = st.st_mode & 07777;
    return Retry(::mkdir(Encode(path).constData(), mode));
  }

  int RenameNoReplace(const QString& from, const QString& to) override {
    return RenameNoReplaceAt(AT_FDCWD, Encode(from).constData(), AT_FDCWD, Encode(to).constData());
  }

  int RemoveTree(const QString& path, QStringList* removedFolders) override {
    const QByteArray bytes = Encode(path);
    const int fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // O_NOFOLLOW makes a link fail with ELOOP, reported as ENOTDIR; a file gives ENOTDIR through
    // O_DIRECTORY.
    if (fd < 0) return errno == ELOOP ? ENOTDIR : errno;
    const int error = EmptyFolder(fd, path, removedFolders);
    ::close(fd);
    if (error != 0) return error;
    // The top folder is removed by path and is not added to `removedFolders`.
    return Retry(::rmdir(bytes.constData()));
  }

  int RemoveLink(const QString& path) override {
    const QByteArray bytes = Encode(path);
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0) return errno;
    if (!S_ISLNK(st.st_mode)) return EINVAL;
    return Retry(::unlink(bytes.constData()));
  }

  int RemoveFile(const QString& path) override {
    const QByteArray bytes = Encode(path);
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return EINVAL;
    if (::unlink(bytes.constData()) != 0) return errno;
    // The folder is the text before the last slash, "/" when that slash is the first character:
    // "/a/b.txt" gives "/a", "/x" gives "/". Syncing it keeps the removal on disk; its failure is
    // not reported.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    UniqueFd folder(::open(Encode(slash > 0 ? path.left(slash) : QStringLiteral("/")).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.IsValid()) ::fsync(folder.Get());
    return 0;
  }

  int RenameReplacing(const QString& from, const QString& to) override {
    const QByteArray target = Encode(to);
    struct stat st {};
    // rename would put a folder in place of an empty folder; any folder at `to` is refused first.
    if (::lstat(target.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
    return Retry(::rename(Encode(from).constData(), target.constData()));
  }

  void RemoveMatchingFiles(const QString& folder, const QString& pattern) override {
    const int fd = ::open(Encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return;
    }
    const QByteArray glob = Encode(pattern);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
      // Names are gathered before anything is removed, as in EmptyFolder; "." and ".." fail the
      // regular-file-or-link check should the pattern match them.
      if (::fnmatch(glob.constData(), entry->d_name, FNM_CASEFOLD) == 0) names.emplace_back(entry->d_name);
    }
    for (const std::string& name : names) {
      struct stat st {};
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
        ::unlinkat(fd, name.c_str(), 0);
      }
    }
    ::closedir(dir);
  }

  int CopyThroughTemporary(const QString& source, const QString& folder, const QString& name, bool replace,
                           const CopyProgress& progress, FileIdentity* copied) override {
    // O_NOFOLLOW fails a link with ELOOP, O_NONBLOCK keeps the open from waiting on a FIFO put in
    // the file's place, and fstat checks the type of the descriptor actually opened.
    UniqueFd in(::open(Encode(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.IsValid()) return errno;
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;  // swapped for something else since the caller looked
    if (copied != nullptr) {
      *copied = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }

    UniqueFd dir(::open(Encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsValid()) return errno;

    // A hidden temporary name in the destination folder: the file gets its
    // real name only when it is complete.
    QByteArray temp;
    UniqueFd out;
    // Up to 100 names are tried; only EEXIST leads to another try, any other error ends the copy.
    for (int attempt = 0; attempt < 100 && !out.IsValid(); ++attempt) {
      temp = QByteArrayLiteral(".vxpart-") + QByteArray::number(static_cast<qlonglong>(::getpid())) + '-' +
             QByteArray::number(g_tempCounter.fetch_add(1));
      out = UniqueFd(::openat(dir.Get(), temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              st.st_mode & 0666));
      if (!out.IsValid() && errno != EEXIST) return errno;
    }
    if (!out.IsValid()) return EEXIST;
    // Every failure after the temporary file exists goes through here: it is closed and removed,
    // and the error passed on.
    const auto fail = [&dir, &temp, &out](int error) {
      out.Reset();
      ::unlinkat(dir.Get(), temp.constData(), 0);
      return error;
    };

    std::vector<char> buffer(static_cast<std::size_t>(kCopyChunkSize));
    std::int64_t done = 0;
    for (;;) {
      // Asked before each read, the final empty one included: a 614400-byte file read in full
      // chunks gives calls with done 0, 262144, 524288 and 614400.
      if (progress && !progress(done, st.st_size)) return fail(ECANCELED);
      const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
      if (got < 0) {
        if (errno == EINTR) continue;
        return fail(errno);
      }
      if (got == 0) break;
      // write may take fewer bytes than asked; the rest is written on, and an interrupted write is
      // repeated.
      for (ssize_t written = 0; written < got;) {
        const ssize_t n = ::write(out.Get(), buffer.data() + written, static_cast<std::size_t>(got - written));
        if (n < 0) {
          if (errno == EINTR) continue;
          return fail(errno);
        }
        written += n;
      }
      done += got;
    }
    // The file times as the source has them, as a copy by a file manager keeps them.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.Get(), times);
    // A failed fsync is reported first; a failed close only when the flush succeeded.
    int error = ::fsync(out.Get()) == 0 ? 0 : errno;
    const int closeError = out.Reset() ? 0 : errno;
    if (error == 0) error = closeError;
    if (error != 0) return fail(error);
    const QByteArray finalName = Encode(name);
    if (replace) {
      error = ::renameat(dir.Get(), temp.constData(), dir.Get(), finalName.constData()) == 0 ? 0 : errno;
    } else {
      error = RenameNoReplaceAt(dir.Get(), temp.constData(), dir.Get(), finalName.constData());
    }
    if (error != 0) return fail(error);
    ::fsync(dir.Get());
    return 0;
  }
};

}  // namespace

// A function-local static: built on the first call and shared by every caller afterwards.
FileOperations& SystemFileOperations() {
  static PosixFileOperations operations;
  return operations;
}

bool EntryExists(const QString& path) { return SystemFileOperations().TypeOf(path) != EntryType::Missing; }

std::filesystem::path FsPath(const QString& path) { return std::filesystem::path(Encode(path).toStdString()); }

int RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to) {
  // With RENAME_NOREPLACE an existing `to` gives EEXIST; EINVAL (file system without the flag) and
  // ENOSYS (kernel without the call) are the only errors that go to the fallback.
  if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  return RenameNoReplaceFallbackAt(fromDir, from, toDir, to);
}

int RenameNoReplaceFallbackAt(int fromDir, const char* from, int toDir, const char* to) {
  struct stat st {};
  if (::fstatat(fromDir, from, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) {
    // A hard link (of a link itself, not its target) fails on an existing
    // name; then the old name goes.
    if (::linkat(fromDir, from, toDir, to, 0) != 0) return errno;
    ::unlinkat(fromDir, from, 0);
    return 0;
  }
  // A folder has no hard links. Making the new name as an empty folder fails
  // on an existing name; the rename then replaces only that empty folder, and
  // fails, leaving everything as it is, when something was put into it meanwhile.
  if (::mkdirat(toDir, to, 0700) != 0) return errno;
  if (::renameat(fromDir, from, toDir, to) != 0) {
    const int error = errno;
    ::unlinkat(toDir, to, AT_REMOVEDIR);
    return error;
  }
  return 0;
}

}  // namespace vx
