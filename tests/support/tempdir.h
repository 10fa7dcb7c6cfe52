// A private temporary folder for one test, removed with everything in it when
// the object goes. No Qt.
#pragma once

#include <filesystem>
#include <string>

namespace vx::testing {

class TempDir {
 public:
  // Creates a new folder below the system's temporary folder; throws
  // std::runtime_error when none can be made.
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace vx::testing
