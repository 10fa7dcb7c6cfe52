#include "diskspace.h"

#include <sys/statvfs.h>

#include <QDir>
#include <QFileInfo>

namespace vx {

std::optional<DiskSpace> QueryDiskSpace(const QString& path) {
  if (path.isEmpty()) {
    return std::nullopt;
  }
  // Walk up to the nearest folder that exists: a file about to be created is
  // answered by the file system of the folder that will hold it.
  QString probe = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  while (!QFileInfo::exists(probe)) {
    const QString parent = QFileInfo(probe).path();
    if (parent == probe) {
      return std::nullopt;
    }
    probe = parent;
  }
  struct statvfs info {};
  if (::statvfs(QFile::encodeName(probe).constData(), &info) != 0) {
    return std::nullopt;
  }
  const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  DiskSpace space;
  space.availableBytes = static_cast<std::uint64_t>(info.f_bavail) * unit;
  space.freeBytes = static_cast<std::uint64_t>(info.f_bfree) * unit;
  space.totalBytes = static_cast<std::uint64_t>(info.f_blocks) * unit;
  return space;
}

}  // namespace vx
