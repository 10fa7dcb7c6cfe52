// Helpers shared by the pipeline and transfer benchmarks.
#pragma once

#include <sys/resource.h>

namespace vxbench {

// Decoded rate of the speech blocks per mode: the output rate x M / L.
inline double DecodedRate(int mode) {
  switch (mode) {
    case 0: return 11025.0 * 78 / 83;
    case 1: return 8000.0 * 21 / 43;
    default: return 22050.0 * 73 / 103;
  }
}

// CPU time (user + system) of this process: on a shared machine wall time
// mostly measures waiting for a core.
inline double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Peak resident set size of this process in kilobytes.
inline long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace vxbench
