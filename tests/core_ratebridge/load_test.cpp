// Loading the converter the way the program does, by file name: the codec is a
// load-time dependency looked up in the converter's own folder only.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "ratebridge-load-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// This process links neither library, so nothing is loaded before the test does it.
TEST(Loading, CodecMustSitBesideTheConverter) {
  TempDir alone, together;
  ASSERT_FALSE(alone.path().empty());
  ASSERT_FALSE(together.path().empty());
  const fs::path converter = RATEBRIDGE_FILE;
  const fs::path codec = SNDCORE_FILE;

  // Only the converter, in a folder of its own: loading fails on the missing codec,
  // even though the codec lies in the folder the converter was built in.
  fs::copy_file(converter, alone.path() / "libratebridge.so");
  void* handle = dlopen((alone.path() / "libratebridge.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  const char* error = dlerror();
  EXPECT_EQ(handle, nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(std::string(error).find("libsndcore.so"), std::string::npos) << error;
  if (handle != nullptr) dlclose(handle);

  // Both side by side: it loads and offers Resampling.
  fs::copy_file(converter, together.path() / "libratebridge.so");
  fs::copy_file(codec, together.path() / "libsndcore.so");
  handle = dlopen((together.path() / "libratebridge.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_NE(dlsym(handle, "Resampling"), nullptr);
  // Internal helpers stay private.
  EXPECT_EQ(dlsym(handle, "_ZN10ratebridge13FilterForModeEi"), nullptr);
  dlclose(handle);
}

}  // namespace
