/*
 * Serves a mounted drive's .dss files through the recorder library's calls. Each listing, count or
 * delete rescans the folder with descriptor-relative calls that do not follow links, and keeps
 * only regular files whose DSS header reads; every other .dss entry becomes a "name: reason" line.
 * Each listed file carries a DriveFile identity, which OpenRecording and DeleteVerified check
 * again before they read or remove anything. Content fingerprints are cached by file identity, so
 * an unchanged file is not read whole twice. Members that use the object's state take lock_, and a
 * listing is GetDSSFileInfoFirst followed by GetDSSFileInfoNext calls on the same folder.
 */
#include "mountedrecorder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dssimport.h"
#include "fileops.h"
#include "stringids.h"
#include "stringtable.h"

namespace vx {

namespace {

// The virtual recorder's card, plugged in or pulled out (vxcard unplug).
constexpr const char* kIdentityFiles[] = {"VXCARD.ID", "VXCARD.ID.unplugged"};
// Indexed by folder code minus one: code 1 is DSS_FLDA, code 3 is DSS_FLDC.
constexpr const char* kFolderNames[] = {"DSS_FLDA", "DSS_FLDB", "DSS_FLDC"};

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

QString Join(const QString& folder, const QString& name) {
  // Adds a slash only when the folder lacks one, so "/mnt/" and "X.dss" give "/mnt/X.dss".
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool IsRealFolder(const QString& path) {
  struct stat st {};
  // lstat, so a link that points to a folder does not count as one.
  return ::lstat(Encoded(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens a folder for reading its entries without following a link in its place.
int OpenFolder(const QString& path) {
  return ::open(Encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The entry names of an open folder (the descriptor stays the caller's).
QStringList NamesIn(int folderFd) {
  QStringList names;
  // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a copy and
  // the caller's descriptor stays open.
  const int copy = ::dup(folderFd);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  // The copy shares the folder's read position: read from the start.
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names << QFile::decodeName(entry->d_name);
    }
  }
  ::closedir(dir);
  return names;
}

// The hidden name a delete moves a recording to while it checks it:
// ".vxdel-<random>-<name>".
constexpr char kHiddenPrefix[] = ".vxdel-";

std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

RecorderFileInfo RecordOf(const dss::DssInfo& dss, std::uint32_t fingerprint, const QString& fileName) {
  RecorderFileInfo info = dss::DssRecord(dss, fingerprint);
  // The record's file number comes from the bare file name, whatever the header said.
  info.fileNumber = MountedRecorder::FileNumberOf(fileName);
  return info;
}

QString NameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString ParentOf(const QString& path) {
  const int slash = static_cast<int>(path.lastIndexOf(QLatin1Char('/')));
  // "/media/u/REC/DSS_FLDA/X.dss" gives "/media/u/REC/DSS_FLDA"; a path with its only slash in
  // front, or with none, gives "/".
  return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

std::mutex gHooksLock;
MountedRecorder::DeleteHooks gHooks;

MountedRecorder::DeleteHooks Hooks() {
  // Returns a copy, so the hooks run without gHooksLock held.
  std::lock_guard guard(gHooksLock);
  return gHooks;
}

// Moves the hidden files a killed delete left in an open folder back to their
// names (never replacing anything; a taken name keeps the file hidden).
void RestoreHidden(int folderFd) {
  const QLatin1String prefix(kHiddenPrefix);
  bool moved = false;
  for (const QString& name : NamesIn(folderFd)) {
    if (!name.startsWith(prefix)) continue;
    // The random part is a base-36 number with no dash, so the first dash after the prefix ends
    // it: ".vxdel-k3f9-A-1.dss" gives back "A-1.dss".
    const int dash = static_cast<int>(name.indexOf(QLatin1Char('-'), prefix.size()));
    if (dash < 0 || dash + 1 >= name.size()) continue;
    struct stat st {};
    if (::fstatat(folderFd, Encoded(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    const QString original = name.mid(dash + 1);
    // Without replacing: when another file took the name meanwhile, the hidden file stays hidden
    // and is tried again at the next scan.
    if (RenameNoReplaceAt(folderFd, Encoded(name).constData(), folderFd, Encoded(original).constData()) == 0) {
      moved = true;
    }
  }
  // Syncs the folder only when something moved, so the restored names persist.
  if (moved) ::fsync(folderFd);
}

// Opens the entry `name` of an open folder for reading: never through a link,
// never blocking on a FIFO, and only when it still is the regular file `listed`
// (same device and inode). -1 with `*error` set otherwise.
int OpenEntry(int folderFd, const QString& name, const struct stat& listed, dss::DssError* error) {
  // O_NONBLOCK keeps a FIFO from blocking the open, and O_NOFOLLOW makes a link fail with ELOOP,
  // which is reported as NotRegular.
  const int fd = ::openat(folderFd, Encoded(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno == ENOENT ? dss::DssError::NotFound : errno == ELOOP ? dss::DssError::NotRegular
                                                                        : dss::DssError::ReadError;
    return -1;
  }
  struct stat st {};
  // A file swapped in under the same name between the stat and the open has another device or
  // inode and is reported as Changed.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != listed.st_dev || st.st_ino != listed.st_ino) {
    ::close(fd);
    *error = dss::DssError::Changed;
    return -1;
  }
  return fd;
}

// The header of the regular file `name` in an open folder.
bool ProbeEntry(int folderFd, const QString& name, const struct stat& listed, dss::DssInfo* info,
                dss::DssError* error) {
  const int fd = OpenEntry(folderFd, name, listed, error);
  if (fd < 0) return false;
  const bool ok = dss::ProbeDssHeaderDescriptor(fd, info, error);
  ::close(fd);
  return ok;
}

QString UserName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) {
    return QString::fromLocal8Bit(pw->pw_name);
  }
  return qEnvironmentVariable("USER");
}

}  // namespace

MountedRecorder::MountedRecorder(QString root) : root_(std::move(root)) {
  // "DRV" plus the low 20 bits of the root's hash as five upper-case hex digits, always eight
  // characters: a masked hash of 0xA3 gives "DRV000A3". The ninth byte stays zero from the value
  // initialisation, so the copy is a terminated C string.
  const QString id = QStringLiteral("DRV%1").arg(qHash(root_) & 0xFFFFF, 5, 16, QLatin1Char('0')).toUpper();
  std::memcpy(identifier_.data(), id.toLatin1().constData(), 8);
}

QString MountedRecorder::FolderPath(const QString& root, uint8_t code) {
  if (code < 1 || code > 3) return QString();
  const int fd = OpenFolder(root);
  if (fd < 0) return QString();
  const QStringList names = NamesIn(fd);
  ::close(fd);
  for (const QString& name : names) {
    // Takes the first matching entry in the order the folder lists them, and only when it is a
    // real folder, not a link.
    if (name.compare(QLatin1String(kFolderNames[code - 1]), Qt::CaseInsensitive) == 0 &&
        IsRealFolder(Join(root, name))) {
      return Join(root, name);
    }
  }
  return QString();
}

uint16_t MountedRecorder::FileNumberOf(const QString& fileName) {
  QString base = fileName;
  if (dss::HasDssSuffix(base)) base.chop(4);
  // Counts back over ASCII digits only, so other Unicode digits end the run.
  int start = static_cast<int>(base.size());
  while (start > 0 && base.at(start - 1).isDigit() && base.at(start - 1).unicode() < 128) --start;
  // The prefix may hold digits of its own ("VT01" in "VT010013"): only the
  // last four are the recording's number.
  start = std::max(start, static_cast<int>(base.size()) - 4);
  // At most four digits, so the value stays within 9999. "VT010013.dss": digits start at 2, max(2,
  // 8 - 4) = 4, "0013" gives 13. "REC7.dss": max(3, 0) = 3, "7" gives 7.
  return static_cast<uint16_t>(base.mid(start).toInt());  // "" reads as 0
}

bool MountedRecorder::IsRecorderDrive(const QString& root) {
  if (root.isEmpty() || !IsRealFolder(root)) return false;
  for (const char* identity : kIdentityFiles) {
    struct stat st {};
    // Any entry of that name counts, a link included, and rules the drive out.
    if (::lstat(Encoded(Join(root, QLatin1String(identity))).constData(), &st) == 0) {
      return false;  // the virtual recorder's card
    }
  }
  std::array<QString, 3> folders;
  for (uint8_t code = 1; code <= 3; ++code) folders[code - 1] = FolderPath(root, code);
  // All three folders: a recorder without reading any file.
  if (!folders[0].isEmpty() && !folders[1].isEmpty() && !folders[2].isEmpty()) return true;
  // Otherwise one recording must read as DSS.
  QStringList places{root};
  for (const QString& folder : folders) {
    if (!folder.isEmpty()) places << folder;
  }
  // Looks in the root and each folder found; the first .dss regular file whose header probes ends
  // the search.
  for (const QString& place : places) {
    const int fd = OpenFolder(place);
    if (fd < 0) continue;
    const QStringList names = NamesIn(fd);
    for (const QString& name : names) {
      if (!dss::HasDssSuffix(name)) continue;
      struct stat entry {};
      if (::fstatat(fd, Encoded(name).constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode)) {
        continue;
      }
      dss::DssInfo info;
      dss::DssError error = dss::DssError::None;
      if (ProbeEntry(fd, name, entry, &info, &error)) {
        ::close(fd);
        return true;
      }
    }
    ::close(fd);
  }
  return false;
}

QString MountedRecorder::Locate() {
  if (qEnvironmentVariableIsSet(kDriveVariable)) {
    const QString drive = qEnvironmentVariable(kDriveVariable);
    // A set but empty variable means no drive, and no search under the usual mount folders.
    return !drive.isEmpty() && IsRecorderDrive(drive) ? drive : QString();
  }
  QStringList roots;
  const QString user = UserName();
  if (!user.isEmpty()) {
    roots << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
  }
  roots << QStringLiteral("/mnt");
  for (const QString& root : roots) {
    const int fd = OpenFolder(root);
    if (fd < 0) continue;
    QStringList names = NamesIn(fd);
    ::close(fd);
    // Sorted, so among several recorders under one mount folder the choice is the first by name.
    names.sort();
    for (const QString& name : names) {
      const QString candidate = Join(root, name);
      if (IsRecorderDrive(candidate)) return candidate;
    }
  }
  return QString();
}

QString MountedRecorder::DriveName() const {
  QString path = root_;
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString DssErrorText(dss::DssError error) {
  switch (error) {
    case dss::DssError::None: return QString();
    case dss::DssError::NotFound: return LoadString(ids::IDS_DSS_NOT_FOUND);
    case dss::DssError::NotRegular: return LoadString(ids::IDS_DSS_NOT_REGULAR);
    case dss::DssError::NotDss: return LoadString(ids::IDS_DSS_NOT_DSS);
    case dss::DssError::Damaged: return LoadString(ids::IDS_DSS_DAMAGED);
    case dss::DssError::Truncated: return LoadString(ids::IDS_DSS_TRUNCATED);
    case dss::DssError::ReadError: return LoadString(ids::IDS_DSS_READ_ERROR);
    case dss::DssError::Changed: return LoadString(ids::IDS_DSS_CHANGED);
    case dss::DssError::DecoderMissing: return LoadString(ids::IDS_DSS_DECODER_MISSING);
  }
  // Any value the switch does not name reads as a read error.
  return LoadString(ids::IDS_DSS_READ_ERROR);
}

bool MountedRecorder::FingerprintOf(int fd, const struct stat& st, std::uint32_t* fingerprint) {
  // The key changes whenever size, modification or change time changes, which forces a new read of
  // the content.
  const FileKey key{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
  if (const auto it = fingerprints_.find(key); it != fingerprints_.end()) {
    *fingerprint = it->second;
    return true;
  }
  // A failed read caches nothing.
  if (!dss::ContentFingerprint(fd, fingerprint)) return false;
  fingerprints_[key] = *fingerprint;
  return true;
}

bool MountedRecorder::Scan(uint8_t folder, std::vector<Entry>& entries, QStringList& unreadable) {
  entries.clear();
  unreadable.clear();
  // The root itself must still be a real folder; otherwise the drive counts as gone and no list is
  // made.
  if (folder < 1 || folder > 3 || !IsRealFolder(root_)) return false;
  struct Place {
    QString path;
    QString prefix;  // what the names are shown with
  };
  std::vector<Place> places;
  const QString path = FolderPath(root_, folder);
  // Shown prefix is the folder's own spelling plus a slash, for example "DSS_FLDA/".
  if (!path.isEmpty()) places.push_back({path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char('/')});
  // For folder A the root comes second, so the folder's recordings come first and the root's
  // follow, each group sorted by name.
  if (folder == 1) places.push_back({root_, QString()});  // recordings lying in the root
  for (const Place& place : places) {
    const int fd = OpenFolder(place.path);
    if (fd < 0) continue;
    // Restores first, so a file a killed delete hid is listed under its name again.
    RestoreHidden(fd);
    QStringList names = NamesIn(fd);
    names.sort();
    for (const QString& name : names) {
      // Hidden names that could not be restored stay out of the listing.
      if (!dss::HasDssSuffix(name) || name.startsWith(QLatin1String(kHiddenPrefix))) continue;
      const QString shown = place.prefix + name;
      struct stat st {};
      if (::fstatat(fd, Encoded(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        unreadable << shown + QStringLiteral(": ") + DssErrorText(dss::DssError::NotFound);
        continue;
      }
      if (!S_ISREG(st.st_mode)) {
        unreadable << shown + QStringLiteral(": ") + DssErrorText(dss::DssError::NotRegular);
        continue;
      }
      dss::DssError error = dss::DssError::None;
      // The open must find the same device and inode the stat just saw.
      const int file = OpenEntry(fd, name, st, &error);
      if (file < 0) {
        unreadable << shown + QStringLiteral(": ") + DssErrorText(error);
        continue;
      }
      dss::DssInfo info;
      std::uint32_t fingerprint = 0;
      struct stat opened {};
      bool ok = dss::ProbeDssHeaderDescriptor(file, &info, &error);
      // The stat after the header and fingerprint reads catches a file written meanwhile: any
      // difference in size, modification or change time marks it Changed.
      if (ok && (!FingerprintOf(file, st, &fingerprint) || ::fstat(file, &opened) != 0 ||
                 opened.st_size != st.st_size || Nanoseconds(opened.st_mtim) != Nanoseconds(st.st_mtim) ||
                 Nanoseconds(opened.st_ctim) != Nanoseconds(st.st_ctim))) {
        ok = false;
        error = dss::DssError::Changed;
      }
      ::close(file);
      if (!ok) {
        unreadable << shown + QStringLiteral(": ") + DssErrorText(error);
        continue;
      }
      Entry entry;
      entry.file.path = Join(place.path, name);
      entry.file.name = shown;
      entry.file.device = st.st_dev;
      entry.file.inode = st.st_ino;
      entry.file.size = st.st_size;
      entry.file.mtimeNs = Nanoseconds(st.st_mtim);
      entry.file.ctimeNs = Nanoseconds(st.st_ctim);
      entry.file.fingerprint = fingerprint;
      // The file number comes from the bare name, not the shown one with its folder prefix.
      entry.info = RecordOf(info, fingerprint, name);
      entries.push_back(std::move(entry));
    }
    ::close(fd);
  }
  return true;
}

int32_t MountedRecorder::GetDeviceInfo(uint32_t* deviceNumber, const char** identifier) {
  std::lock_guard guard(lock_);
  // Checks the drive anew on each call, so a drive that was pulled out reports not connected.
  if (!IsRecorderDrive(root_)) return VX_NOT_CONNECTED;
  if (deviceNumber != nullptr) *deviceNumber = 1;
  if (identifier != nullptr) *identifier = identifier_.data();
  return VX_OK;
}

int32_t MountedRecorder::InitUSBPortEx() {
  std::lock_guard guard(lock_);
  return IsRealFolder(root_) ? VX_OK : VX_NOT_CONNECTED;
}

int32_t MountedRecorder::CloseUSBPort() {
  std::lock_guard guard(lock_);
  // Drops the listing, so a later GetDSSFileInfoNext gets no entries.
  listing_.clear();
  listedFolder_ = 0;
  return VX_OK;
}

int32_t MountedRecorder::GetDSSFileNum(uint8_t folder, uint32_t* count) {
  std::lock_guard guard(lock_);
  if (folder < 1 || folder > 3 || count == nullptr) return VX_BAD_REQUEST;
  std::vector<Entry> entries;
  // A count refreshes the folder's unreadable lines but leaves the running listing alone.
  if (!Scan(folder, entries, unreadable_[folder - 1])) return VX_NO_RESPONSE;
  *count = static_cast<uint32_t>(entries.size());
  return VX_OK;
}

int32_t MountedRecorder::GetDSSFileInfoFirst(uint8_t folder, RecorderFileInfo* info) {
  std::lock_guard guard(lock_);
  if (folder < 1 || folder > 3 || info == nullptr) return VX_BAD_REQUEST;
  // Cleared first, so after a failed scan no earlier listing can be continued.
  listedFolder_ = 0;
  if (!Scan(folder, listing_, unreadable_[folder - 1])) return VX_NO_RESPONSE;
  if (listing_.empty()) return VX_END_OF_LIST;
  listedFolder_ = folder;
  // The first entry is returned here, so the next call starts at index 1.
  next_ = 1;
  *info = listing_.front().info;
  lastListed_ = listing_.front().file;
  return VX_OK;
}

int32_t MountedRecorder::GetDSSFileInfoNext(uint8_t folder, RecorderFileInfo* info) {
  std::lock_guard guard(lock_);
  if (folder != listedFolder_ || info == nullptr) return VX_BAD_REQUEST;
  if (next_ >= listing_.size()) {
    // After the end, further Next calls for this folder get VX_BAD_REQUEST until a new First.
    listedFolder_ = 0;
    return VX_END_OF_LIST;
  }
  lastListed_ = listing_[next_].file;
  *info = listing_[next_++].info;
  return VX_OK;
}

int32_t MountedRecorder::StopKT1() {
  std::lock_guard guard(lock_);
  // Ends the listing but keeps the scanned entries.
  listedFolder_ = 0;
  return VX_OK;
}

int32_t MountedRecorder::DeleteKT1File(uint8_t folder, uint16_t index) {
  DriveFile file;
  {
    std::lock_guard guard(lock_);
    // Index is 1-based, so 0 is refused, and the whole-folder value is refused too.
    if (folder < 1 || folder > 3 || index == 0 || index == VX_DELETE_ALL) return VX_BAD_REQUEST;
    std::vector<Entry> entries;
    QStringList unreadable;
    // A throwaway unreadable list keeps UnreadableFiles as the last listing or count left it.
    if (!Scan(folder, entries, unreadable)) return VX_NO_RESPONSE;
    if (index > entries.size()) return VX_BAD_REQUEST;
    // The identity is copied and the lock released at the end of this block, because
    // DeleteVerified takes lock_ itself and std::mutex cannot be locked twice by one thread.
    file = entries[index - 1u].file;
  }
  int error = 0;
  // Kept and Failed both come back as VX_COMM_ERROR.
  return DeleteVerified(file, &error) == DeleteResult::Deleted ? VX_OK : VX_COMM_ERROR;
}

DriveFile MountedRecorder::LastListed() const {
  std::lock_guard guard(lock_);
  return lastListed_;
}

bool MountedRecorder::List(uint8_t folder, std::vector<DriveRecording>* recordings) {
  std::lock_guard guard(lock_);
  QStringList unreadable;
  // Leaves the running listing and the stored unreadable lines untouched.
  return Scan(folder, *recordings, unreadable);
}

void MountedRecorder::SetDeleteHooks(DeleteHooks hooks) {
  std::lock_guard guard(gHooksLock);
  gHooks = std::move(hooks);
}

MountedRecorder::DeleteResult MountedRecorder::DeleteVerified(const DriveFile& file, int* error) {
  std::lock_guard guard(lock_);
  int local = 0;
  // Failure refers to the caller's error number, or to a local one when none is given.
  int& failure = error != nullptr ? *error : local;
  failure = 0;
  if (!file.IsSet()) return DeleteResult::Kept;
  const DeleteHooks hooks = Hooks();
  if (hooks.beginDelete) {
    if (const int refused = hooks.beginDelete(file.name); refused != 0) {
      failure = refused;
      return DeleteResult::Failed;
    }
  }
  const int folderFd = OpenFolder(ParentOf(file.path));
  if (folderFd < 0) {
    failure = errno;
    // A folder that no longer exists means there is nothing to delete: Kept.
    return errno == ENOENT ? DeleteResult::Kept : DeleteResult::Failed;
  }
  const QByteArray name = Encoded(NameOf(file.path));
  // The name goes to a hidden name first: whatever is moved there is checked
  // as the verified file before anything is removed, and a file put under
  // the name meanwhile stays where it is.
  QByteArray hidden;
  int moved = EEXIST;
  // Up to 20 random hidden names are tried while the chosen one is taken; RenameNoReplaceAt gives
  // 0 or an error number.
  for (int attempt = 0; attempt < 20 && moved == EEXIST; ++attempt) {
    hidden = Encoded(QLatin1String(kHiddenPrefix) + QString::number(QRandomGenerator::global()->generate(), 36) +
                     QLatin1Char('-') + NameOf(file.path));
    moved = RenameNoReplaceAt(folderFd, name.constData(), folderFd, hidden.constData());
  }
  if (moved != 0) {
    ::close(folderFd);
    failure = moved;
    // ENOENT: the name is already gone, so nothing was removed.
    return moved == ENOENT ? DeleteResult::Kept : DeleteResult::Failed;
  }
  if (hooks.afterHide) hooks.afterHide(file.name);
  bool same = false;
  const int fd = ::openat(folderFd, hidden.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    std::uint32_t fingerprint = 0;
    // Identity, size, modification time and a fingerprint read from the moved file must all match
    // the listing.
    same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == file.device && st.st_ino == file.inode &&
           st.st_size == file.size && Nanoseconds(st.st_mtim) == file.mtimeNs &&
           dss::ContentFingerprint(fd, &fingerprint) && fingerprint == file.fingerprint;
    ::close(fd);
  }
  DeleteResult result = DeleteResult::Kept;
  if (same) {
    if (::unlinkat(folderFd, hidden.constData(), 0) == 0) {
      // Deleted only when the folder sync also succeeds; a failed sync reports Failed with its
      // error number.
      result = ::fsync(folderFd) == 0 ? DeleteResult::Deleted : DeleteResult::Failed;
      if (result == DeleteResult::Failed) failure = errno;
      ::close(folderFd);
      return result;
    }
    failure = errno;
    // A failed unlink reports Failed, and the file is moved back below.
    result = DeleteResult::Failed;
  }
  // Not the verified file (or it could not be removed): back to its name,
  // or, when that was taken meanwhile, the first free numbered form of it.
  const QString original = NameOf(file.path);
  // The last four characters are taken as the suffix: when "X.dss" is taken, "X_1.dss", "X_2.dss"
  // and so on up to "X_999.dss" are tried.
  const QString base = original.left(original.size() - 4);
  const QString suffix = original.right(4);
  for (int n = 0; n < 1000; ++n) {
    const QString back = n == 0 ? original : base + QLatin1Char('_') + QString::number(n) + suffix;
    // Stops at the first rename that succeeds or fails for any reason other than a taken name.
    if (RenameNoReplaceAt(folderFd, hidden.constData(), folderFd, Encoded(back).constData()) != EEXIST) break;
  }
  ::fsync(folderFd);
  ::close(folderFd);
  // Kept when the moved file was not the verified one, Failed when it was but could not be
  // removed.
  return result;
}

std::unique_ptr<dss::DssFile> MountedRecorder::OpenRecording(const DriveFile& listed, const RecorderFileInfo& expected,
                                                             dss::DssError* error, QString* sourceName) {
  std::lock_guard guard(lock_);
  dss::DssError local = dss::DssError::None;
  dss::DssError& failure = error != nullptr ? *error : local;
  // Set before any check, so the caller can name the file even when the open fails.
  if (sourceName != nullptr) *sourceName = listed.name;
  if (!listed.IsSet()) {
    failure = dss::DssError::NotFound;
    return nullptr;
  }
  // The very file that was listed, opened inside its folder without
  // following a link, still with the size and times it had.
  const int folderFd = OpenFolder(ParentOf(listed.path));
  if (folderFd < 0) {
    failure = dss::DssError::NotFound;
    return nullptr;
  }
  // OpenEntry compares only device and inode, so only these are filled in.
  struct stat identity {};
  identity.st_dev = listed.device;
  identity.st_ino = listed.inode;
  const int fd = OpenEntry(folderFd, NameOf(listed.path), identity, &failure);
  ::close(folderFd);
  if (fd < 0) return nullptr;
  std::unique_ptr<dss::DssFile> file = dss::DssFile::OpenDescriptor(fd, &failure);
  ::close(fd);
  if (file == nullptr) return nullptr;
  // Size and both times must still be those of the listing.
  if (file->openedSize() != listed.size || file->openedMtimeNs() != listed.mtimeNs ||
      file->openedCtimeNs() != listed.ctimeNs) {
    failure = dss::DssError::Changed;
    return nullptr;
  }
  const RecorderFileInfo opened = RecordOf(file->info(), listed.fingerprint, NameOf(listed.path));
  // The record built from the opened header, with the listed fingerprint and the name's file
  // number, must equal `expected` byte for byte.
  if (std::memcmp(&opened, &expected, sizeof expected) != 0) {
    failure = dss::DssError::Changed;
    return nullptr;
  }
  failure = dss::DssError::None;
  return file;
}

QStringList MountedRecorder::UnreadableFiles(uint8_t folder) const {
  std::lock_guard guard(lock_);
  // A folder code outside 1 to 3 gives an empty list.
  return folder >= 1 && folder <= 3 ? unreadable_[folder - 1] : QStringList();
}

}  // namespace vx
