// What every fuzz target shares: the target declaration, checks that report a
// broken rule with its place, and a scratch folder for readers that take paths.
//
// A target is written once and built two ways: as a libFuzzer program (clang,
// with VXFUZZ_LIBFUZZER defined; a failed check prints and aborts so that
// libFuzzer keeps the input) and into the replay test, which runs the kept
// regression inputs and seeds through the same function with any compiler (a
// failed check throws, and the test reports the input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace vxfuzz {

using TargetFunction = int (*)(const std::uint8_t* data, std::size_t size);

// Every target of the program, by name (filled before main).
std::map<std::string, TargetFunction>& Targets();

struct Registration {
  Registration(const char* name, TargetFunction function) { Targets()[name] = function; }
};

// Reports a broken rule; does not return. Defined once for the fuzzers and
// once for the replay test.
[[noreturn]] void Fail(const char* condition, const char* file, int line, const std::string& detail);

// A folder of this process's own, created on first use and removed at exit.
const std::filesystem::path& ScratchDir();

// Writes `size` bytes to `path` (created or truncated); aborts the run through
// Fail when the file cannot be written, since nothing could be checked then.
void WriteFileBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);
void WriteFileBytes(const std::filesystem::path& path, std::string_view text);

// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

// Reads little-endian fields from input bytes.
inline std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace vxfuzz

// Checks a rule; on failure reports the condition and the streamed detail, e.g.
//   VXFUZZ_CHECK(got <= want, "got " << got << " of " << want);
#define VXFUZZ_CHECK(condition, detail)                                        \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::ostringstream vxfuzzDetail;                                         \
      vxfuzzDetail << detail;                                                  \
      ::vxfuzz::Fail(#condition, __FILE__, __LINE__, vxfuzzDetail.str());      \
    }                                                                          \
  } while (false)

#if defined(VXFUZZ_LIBFUZZER)
#define VXFUZZ_ENTRY(name)                                                           \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return VxFuzzTarget_##name(data, size);                                           \
  }
#else
#define VXFUZZ_ENTRY(name)
#endif

// Declares the target `name`: VXFUZZ_TARGET(name) { ... return 0; }
#define VXFUZZ_TARGET(name)                                                                  \
  static int VxFuzzTarget_##name(const std::uint8_t* data, std::size_t size);                \
  [[maybe_unused]] static const ::vxfuzz::Registration vxFuzzRegistration_##name(#name,      \
                                                                 VxFuzzTarget_##name);       \
  VXFUZZ_ENTRY(name)                                                                         \
  static int VxFuzzTarget_##name(const std::uint8_t* data, std::size_t size)
