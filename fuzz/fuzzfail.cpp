// A failed check in a libFuzzer program: print where and why, then abort, so
// that libFuzzer saves the input as a finding.
#include <cstdio>
#include <cstdlib>

#include "fuzzcheck.h"

namespace vxfuzz {

void Fail(const char* condition, const char* file, int line, const std::string& detail) {
  std::fprintf(stderr, "\n==vxfuzz== check failed at %s:%d: %s\n==vxfuzz== %s\n", file, line, condition,
               detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace vxfuzz
