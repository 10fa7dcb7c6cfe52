// The options of a window start, checked before anything needs a display:
// a mistyped option is said and refused at once (status 2) instead of being
// ignored or reaching the windowing system.
#pragma once

#include <string>
#include <vector>

namespace vx::app {

struct StartOptions {
  bool ok = true;
  std::string problem;            // what is wrong, for the error output
  // The arguments for the program, with a lone file path turned into
  // "-O <path>" (a file manager's "open with" hands over the bare path).
  std::vector<std::string> arguments;
};

// Checks argv[1..]: "-O <file>", "-P <file>", "-Embedding", "-Automation",
// "--help", one bare file path, and the options Qt takes for itself
// (-platform, -style, -display …). Anything else is refused.
StartOptions CheckStartOptions(int argc, const char* const* argv);

}  // namespace vx::app
