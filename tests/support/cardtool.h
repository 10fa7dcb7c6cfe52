// Runs helper programs to their end from a test, the card tool (vxcard) of
// this build above all. No Qt: the core tests use it as the Qt tests do (those
// have QString forms in childprocess.h).
//
// The child is made with fork() and exec, not with QProcess or a shell. Qt
// starts children with vfork semantics: until it execs, the child runs on the
// memory of the thread that started it. Under ThreadSanitizer, the calls the
// child makes in that moment leave the starting thread's record damaged, so
// that the lock operations it makes afterwards go unseen and every lock it
// shares with a worker thread looks like a race. A plain fork() is one the
// sanitizer knows how to follow; and without a shell no argument needs quoting.
#pragma once

#include <string>
#include <vector>

namespace vx::test {

// How a run ended.
struct RunEnd {
  bool finished = false;    // ended within the time limit
  bool normalExit = false;  // not killed by a signal
  int exitCode = -1;

  // Finished normally with exit code 0.
  bool ok() const { return finished && normalExit && exitCode == 0; }
  // The exit code; -1 when the program did not run, crashed or ran out of time.
  int status() const { return finished && normalExit ? exitCode : -1; }
};

struct ToolRun : RunEnd {
  std::string output;  // standard output (with standard error when merged)
  std::string errors;  // standard error when not merged
};

struct ToolOptions {
  int timeoutMs = 120000;
  bool mergeOutput = false;
  // "NAME=value" entries; null: the test's own environment as it is now.
  const std::vector<std::string>* environment = nullptr;
};

// Runs `program` (a path, or a name looked up in PATH) with `arguments`.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const ToolOptions& options = {});

// The path of this build's card tool.
const char* CardToolPath();

// Runs the card tool with `arguments`.
ToolRun RunCardTool(const std::vector<std::string>& arguments, const ToolOptions& options = {});
// The same, its standard output and error merged into `output`; returns the
// exit code (-1 when it did not run, crashed or ran out of time).
int RunCardTool(const std::vector<std::string>& arguments, std::string* output);

}  // namespace vx::test
