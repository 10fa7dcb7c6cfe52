/*
 * Sorts the command line into the program's own options, Qt's options and at most one bare file
 * path. It stops at the first problem, setting ok to false and writing a message. Accepted
 * arguments are copied in their order, and a lone file is put in front as "-O <path>".
 */
#include "startoptions.h"

#include <strings.h>

#include <array>
#include <cstring>
#include <string_view>

namespace vx::app {
namespace {

// Qt's own start options: those followed by a value, then those without.
constexpr std::array<std::string_view, 14> kQtWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "session",  "style",              "stylesheet",    "display", "geometry",       "name",        "title"};
constexpr std::array<std::string_view, 6> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync", "visual"};

// Case-insensitive equality of whole strings: the lengths are compared first, so "-o" matches "-O"
// but "-Open" does not.
bool Same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

StartOptions CheckStartOptions(int argc, const char* const* argv) {
  StartOptions result;
  std::vector<std::string> bare;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (Same(arg, "-O") || Same(arg, "-P")) {
      if (i + 1 >= argc) {
        result.ok = false;
        result.problem = std::string(arg) + " needs a file";
        return result;
      }
      result.arguments.emplace_back(arg);
      // The file is taken together with its option, so it never counts as a bare path.
      result.arguments.emplace_back(argv[++i]);
      continue;
    }
    if (Same(arg, "-Embedding") || Same(arg, "-Automation") || arg == "--help" || arg == "-h") {
      result.arguments.emplace_back(arg);
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      // Qt takes "-style x", "--style x" and "-style=x" alike.
      std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
      const std::size_t equals = name.find('=');
      const bool inlineValue = equals != std::string_view::npos;
      if (inlineValue) name = name.substr(0, equals);
      bool known = false;
      for (const std::string_view option : kQtWithValue) {
        if (name == option) {
          known = true;
          result.arguments.emplace_back(arg);
          if (!inlineValue) {
            if (i + 1 >= argc) {
              result.ok = false;
              result.problem = std::string(arg) + " needs a value";
              return result;
            }
            result.arguments.emplace_back(argv[++i]);
          }
        }
      }
      for (const std::string_view option : kQtFlags) {
        // A flag written with "=value" is not matched and ends as unknown.
        if (name == option && !inlineValue) {
          known = true;
          result.arguments.emplace_back(arg);
        }
      }
      if (!known) {
        result.ok = false;
        result.problem = "unknown option \"" + std::string(arg) + "\"";
        return result;
      }
      continue;
    }
    // Anything not starting with '-', and a lone "-", counts as a file path.
    bare.emplace_back(arg);
  }
  if (bare.size() > 1) {
    result.ok = false;
    result.problem = "one file at a time: \"" + bare[1] + "\" is one too many";
    return result;
  }
  if (bare.size() == 1) {
    if (!result.arguments.empty() && (Same(result.arguments[0], "-O") || Same(result.arguments[0], "-P"))) {
      result.ok = false;
      result.problem = "\"" + bare[0] + "\" beside " + result.arguments[0] + ": one file at a time";
      return result;
    }
    // Example: "note.wav -style x" ends as "-O note.wav -style x".
    result.arguments.insert(result.arguments.begin(), {"-O", bare[0]});
  }
  return result;
}

}  // namespace vx::app
