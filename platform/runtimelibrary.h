// Libraries loaded at run time, always by full path from a known folder (the
// program's own library folder by default), never through a search path that
// the user's environment could redirect.
#pragma once

#include <QString>

namespace vx {

// <executable folder>/../lib/voxtide: where the program's libraries are, both
// in the build tree and installed.
QString ProgramLibraryFolder();

// One loaded library; unloaded when the object goes.
class RuntimeLibrary {
 public:
  RuntimeLibrary() = default;
  ~RuntimeLibrary() { Unload(); }
  RuntimeLibrary(const RuntimeLibrary&) = delete;
  RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

  // Loads `fileName` from `folder` (ProgramLibraryFolder() when empty), every
  // symbol resolved at once. False when it cannot be loaded.
  bool Load(const QString& folder, const QString& fileName);
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }

  // The address of the export `name`, null when it is missing.
  void* Symbol(const char* name) const;
  // Binds `name` to the function pointer `out`; false when it is missing.
  template <typename F>
  bool Bind(const char* name, F& out) const {
    out = reinterpret_cast<F>(Symbol(name));
    return out != nullptr;
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace vx
