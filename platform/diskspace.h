// Free space of the file system that holds a path (64-bit byte counts).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace vx {

struct DiskSpace {
  std::uint64_t availableBytes = 0;  // free to an unprivileged user (what a copy may use)
  std::uint64_t freeBytes = 0;       // free in all
  std::uint64_t totalBytes = 0;
};

// Asks the file system of `path`; a path that does not exist yet is answered
// for its nearest existing parent folder. Empty when nothing can be asked.
std::optional<DiskSpace> QueryDiskSpace(const QString& path);

}  // namespace vx
