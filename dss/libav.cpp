/*
 * Loads FFmpeg's libavutil, libavcodec and libavformat at run time with dlopen and fills the LibAv
 * table of function pointers through dlsym, once per process; the result is null when any library
 * or function cannot be found.
 */
#include "libav.h"

#include <dlfcn.h>

#include <mutex>

namespace vx::dss {
namespace {

// Takes two steps so the macro's value, not its name, becomes the string: a major version N gives
// "libavutil.so.N".
#define VX_STRINGIFY2(x) #x
#define VX_STRINGIFY(x) VX_STRINGIFY2(x)

// The file names by the major versions of the headers.
constexpr const char* kAvutil = "libavutil.so." VX_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kAvcodec = "libavcodec.so." VX_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvformat = "libavformat.so." VX_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

struct Handles {
  void* avutil = nullptr;
  void* avcodec = nullptr;
  void* avformat = nullptr;
};

bool Resolve(const Handles& handles, LibAv& functions) {
  bool complete = true;
// Expands once for each entry of VX_LIBAV_FUNCTIONS, looking each name up in its own library; any
// miss makes the table incomplete.
#define VX_LIBAV_RESOLVE(library, name)                                                    \
  functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handles.library, #name)); \
  complete = complete && functions.name != nullptr;
  VX_LIBAV_FUNCTIONS(VX_LIBAV_RESOLVE)
#undef VX_LIBAV_RESOLVE
  return complete;
}

const LibAv* Load() {
  // Dependencies first, so each library finds the others already there.
  Handles handles;
  handles.avutil = dlopen(kAvutil, RTLD_NOW | RTLD_LOCAL);
  if (handles.avutil == nullptr) return nullptr;
  handles.avcodec = dlopen(kAvcodec, RTLD_NOW | RTLD_LOCAL);
  if (handles.avcodec == nullptr) return nullptr;
  handles.avformat = dlopen(kAvformat, RTLD_NOW | RTLD_LOCAL);
  if (handles.avformat == nullptr) return nullptr;
  // Static storage, returned only when every function resolved.
  static LibAv functions;
  if (!Resolve(handles, functions)) return nullptr;
  // Silences FFmpeg's logging.
  functions.av_log_set_level(AV_LOG_QUIET);
  return &functions;
}

}  // namespace

const LibAv* LoadLibAv() {
  static std::once_flag once;
  static const LibAv* loaded = nullptr;
  // Loads on the first call only; a failure is not retried, and later calls get the same null.
  std::call_once(once, [] { loaded = Load(); });
  return loaded;
}

}  // namespace vx::dss
