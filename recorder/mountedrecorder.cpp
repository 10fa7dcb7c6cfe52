#include "mountedrecorder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stringids.h"
#include "stringtable.h"

namespace vx {

namespace {

// The virtual recorder's card, plugged in or pulled out (vxcard unplug).
constexpr const char* kIdentityFiles[] = {"VXCARD.ID", "VXCARD.ID.unplugged"};
constexpr const char* kFolderNames[] = {"DSS_FLDA", "DSS_FLDB", "DSS_FLDC"};

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

QString Join(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool IsRealFolder(const QString& path) {
  struct stat st {};
  return ::lstat(Encoded(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens a folder for reading its entries without following a link in its place.
int OpenFolder(const QString& path) {
  return ::open(Encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The entry names of an open folder (the descriptor stays the caller's).
QStringList NamesIn(int folderFd) {
  QStringList names;
  const int copy = ::dup(folderFd);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names << QFile::decodeName(entry->d_name);
    }
  }
  ::closedir(dir);
  return names;
}

RecorderFileInfo RecordOf(const dss::DssInfo& dss, const QString& path, const QString& fileName) {
  QDateTime when = dss.recorded;
  if (!when.isValid()) {
    struct stat st {};
    if (::lstat(Encoded(path).constData(), &st) == 0) when = QDateTime::fromSecsSinceEpoch(st.st_mtime);
  }
  RecorderFileInfo info{};
  const QDate date = when.date();
  const QTime time = when.time();
  info.year = static_cast<uint8_t>(std::clamp(date.year() - 2000, 0, 255));
  info.month = static_cast<uint8_t>(date.month());
  info.day = static_cast<uint8_t>(date.day());
  info.hour = static_cast<uint8_t>(time.hour());
  info.minute = static_cast<uint8_t>(time.minute());
  info.second = static_cast<uint8_t>(time.second());
  info.scheduleMonth = info.month;
  info.scheduleDay = info.day;
  info.quality = dss.mode == dss::DssMode::LP ? 1 : 0;  // LongPlay : Standard
  info.fileNumber = MountedRecorder::FileNumberOf(fileName);
  info.recorderValue = static_cast<uint32_t>(std::clamp<std::int64_t>(dss.lengthMs, 0, UINT32_MAX));
  return info;
}

// Opens the entry `name` of an open folder for reading: never through a link,
// never blocking on a FIFO, and only when it still is the regular file `listed`
// (same device and inode). -1 with `*error` set otherwise.
int OpenEntry(int folderFd, const QString& name, const struct stat& listed, dss::DssError* error) {
  const int fd = ::openat(folderFd, Encoded(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno == ENOENT ? dss::DssError::NotFound : errno == ELOOP ? dss::DssError::NotRegular
                                                                        : dss::DssError::ReadError;
    return -1;
  }
  struct stat st {};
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
  int start = static_cast<int>(base.size());
  while (start > 0 && base.at(start - 1).isDigit() && base.at(start - 1).unicode() < 128) --start;
  // The prefix may hold digits of its own ("VT01" in "VT010013"): only the
  // last four are the recording's number.
  start = std::max(start, static_cast<int>(base.size()) - 4);
  return static_cast<uint16_t>(base.mid(start).toInt());  // "" reads as 0
}

bool MountedRecorder::IsRecorderDrive(const QString& root) {
  if (root.isEmpty() || !IsRealFolder(root)) return false;
  for (const char* identity : kIdentityFiles) {
    struct stat st {};
    if (::lstat(Encoded(Join(root, QLatin1String(identity))).constData(), &st) == 0) {
      return false;  // the virtual recorder's card
    }
  }
  std::array<QString, 3> folders;
  for (uint8_t code = 1; code <= 3; ++code) folders[code - 1] = FolderPath(root, code);
  if (!folders[0].isEmpty() && !folders[1].isEmpty() && !folders[2].isEmpty()) return true;
  // Otherwise one recording must read as DSS.
  QStringList places{root};
  for (const QString& folder : folders) {
    if (!folder.isEmpty()) places << folder;
  }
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
  return LoadString(ids::IDS_DSS_READ_ERROR);
}

bool MountedRecorder::Scan(uint8_t folder, std::vector<Entry>& entries, QStringList& unreadable) const {
  entries.clear();
  unreadable.clear();
  if (folder < 1 || folder > 3 || !IsRealFolder(root_)) return false;
  struct Place {
    QString path;
    QString prefix;  // what the names are shown with
  };
  std::vector<Place> places;
  const QString path = FolderPath(root_, folder);
  if (!path.isEmpty()) places.push_back({path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char('/')});
  if (folder == 1) places.push_back({root_, QString()});  // recordings lying in the root
  for (const Place& place : places) {
    const int fd = OpenFolder(place.path);
    if (fd < 0) continue;
    QStringList names = NamesIn(fd);
    names.sort();
    for (const QString& name : names) {
      if (!dss::HasDssSuffix(name)) continue;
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
      const QString file = Join(place.path, name);
      dss::DssInfo info;
      dss::DssError error = dss::DssError::None;
      if (!ProbeEntry(fd, name, st, &info, &error)) {
        unreadable << shown + QStringLiteral(": ") + DssErrorText(error);
        continue;
      }
      Entry entry;
      entry.path = file;
      entry.name = shown;
      entry.device = st.st_dev;
      entry.inode = st.st_ino;
      entry.info = RecordOf(info, file, name);
      entries.push_back(std::move(entry));
    }
    ::close(fd);
  }
  return true;
}

int32_t MountedRecorder::GetDeviceInfo(uint32_t* deviceNumber, const char** identifier) {
  std::lock_guard guard(lock_);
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
  listing_.clear();
  listedFolder_ = 0;
  return VX_OK;
}

int32_t MountedRecorder::GetDSSFileNum(uint8_t folder, uint32_t* count) {
  std::lock_guard guard(lock_);
  if (folder < 1 || folder > 3 || count == nullptr) return VX_BAD_REQUEST;
  std::vector<Entry> entries;
  if (!Scan(folder, entries, unreadable_[folder - 1])) return VX_NO_RESPONSE;
  *count = static_cast<uint32_t>(entries.size());
  return VX_OK;
}

int32_t MountedRecorder::GetDSSFileInfoFirst(uint8_t folder, RecorderFileInfo* info) {
  std::lock_guard guard(lock_);
  if (folder < 1 || folder > 3 || info == nullptr) return VX_BAD_REQUEST;
  listedFolder_ = 0;
  if (!Scan(folder, listing_, unreadable_[folder - 1])) return VX_NO_RESPONSE;
  if (listing_.empty()) return VX_END_OF_LIST;
  listedFolder_ = folder;
  next_ = 1;
  *info = listing_.front().info;
  return VX_OK;
}

int32_t MountedRecorder::GetDSSFileInfoNext(uint8_t folder, RecorderFileInfo* info) {
  std::lock_guard guard(lock_);
  if (folder != listedFolder_ || info == nullptr) return VX_BAD_REQUEST;
  if (next_ >= listing_.size()) {
    listedFolder_ = 0;
    return VX_END_OF_LIST;
  }
  *info = listing_[next_++].info;
  return VX_OK;
}

int32_t MountedRecorder::StopKT1() {
  std::lock_guard guard(lock_);
  listedFolder_ = 0;
  return VX_OK;
}

int32_t MountedRecorder::DeleteKT1File(uint8_t folder, uint16_t index) {
  std::lock_guard guard(lock_);
  if (folder < 1 || folder > 3 || index == 0 || index == VX_DELETE_ALL) return VX_BAD_REQUEST;
  std::vector<Entry> entries;
  QStringList unreadable;
  if (!Scan(folder, entries, unreadable)) return VX_NO_RESPONSE;
  if (index > entries.size()) return VX_BAD_REQUEST;
  const Entry& entry = entries[index - 1u];
  const int slash = static_cast<int>(entry.path.lastIndexOf(QLatin1Char('/')));
  const QString parent = entry.path.left(slash);
  const QByteArray name = Encoded(entry.path.mid(slash + 1));
  const int fd = OpenFolder(parent.isEmpty() ? QStringLiteral("/") : parent);
  if (fd < 0) return VX_COMM_ERROR;
  // Only the file that was listed, still a regular file, is unlinked: the
  // name is resolved inside the folder, never through a link.
  struct stat st {};
  int32_t result = VX_COMM_ERROR;
  if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      st.st_dev == entry.device && st.st_ino == entry.inode && ::unlinkat(fd, name.constData(), 0) == 0 &&
      ::fsync(fd) == 0) {
    result = VX_OK;
  }
  ::close(fd);
  return result;
}

std::unique_ptr<dss::DssFile> MountedRecorder::OpenRecording(uint8_t folder, int position,
                                                             const RecorderFileInfo& expected, dss::DssError* error,
                                                             QString* sourceName) {
  std::lock_guard guard(lock_);
  dss::DssError local = dss::DssError::None;
  dss::DssError& failure = error != nullptr ? *error : local;
  std::vector<Entry> entries;
  QStringList unreadable;
  if (!Scan(folder, entries, unreadable)) {
    failure = dss::DssError::NotFound;
    return nullptr;
  }
  if (position < 1 || static_cast<std::size_t>(position) > entries.size() ||
      std::memcmp(&entries[static_cast<std::size_t>(position) - 1].info, &expected, sizeof expected) != 0) {
    failure = dss::DssError::Changed;
    return nullptr;
  }
  const Entry& entry = entries[static_cast<std::size_t>(position) - 1];
  if (sourceName != nullptr) *sourceName = entry.name;
  // The very file that was listed, opened inside its folder without
  // following a link.
  const int slash = static_cast<int>(entry.path.lastIndexOf(QLatin1Char('/')));
  const int folderFd = OpenFolder(slash > 0 ? entry.path.left(slash) : QStringLiteral("/"));
  if (folderFd < 0) {
    failure = dss::DssError::NotFound;
    return nullptr;
  }
  struct stat listed {};
  listed.st_dev = entry.device;
  listed.st_ino = entry.inode;
  const int fd = OpenEntry(folderFd, entry.path.mid(slash + 1), listed, &failure);
  ::close(folderFd);
  if (fd < 0) return nullptr;
  std::unique_ptr<dss::DssFile> file = dss::DssFile::OpenDescriptor(fd, &failure);
  ::close(fd);
  if (file == nullptr) return nullptr;
  const RecorderFileInfo opened = RecordOf(file->info(), entry.path, entry.path.mid(entry.path.lastIndexOf('/') + 1));
  if (std::memcmp(&opened, &expected, sizeof expected) != 0) {
    failure = dss::DssError::Changed;
    return nullptr;
  }
  failure = dss::DssError::None;
  return file;
}

QStringList MountedRecorder::UnreadableFiles(uint8_t folder) const {
  std::lock_guard guard(lock_);
  return folder >= 1 && folder <= 3 ? unreadable_[folder - 1] : QStringList();
}

}  // namespace vx
