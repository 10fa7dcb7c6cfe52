/*
 * Makes a unique test folder with mkdtemp and removes it, with its contents, on destruction.
 */
#include "tempdir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace vx::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vx-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder from " + pattern);
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace vx::testing
