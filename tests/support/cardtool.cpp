/*
 * Starts a program as a child with fork and execvpe, collects its standard output and error
 * through two pipes while polling against a time limit, then reaps it and records in a ToolRun how
 * it ended. RunTool does all the work; CardToolPath and the two RunCardTool forms only point it at
 * the build's card tool, the int form merging both outputs and reducing the result to status().
 */
#include "cardtool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

extern char** environ;

namespace vx::test {

namespace {

// Builds the null-terminated array of pointers into each string's own buffer that exec takes; the
// strings must stay alive and unchanged until the exec.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments, const ToolOptions& options) {
  ToolRun run;
  // Everything the child needs is made before the fork: after it, the child
  // only redirects its output and execs.
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<std::string> envp;
  std::vector<char*> envpPointers;
  if (options.environment != nullptr) {
    envp = *options.environment;
    envpPointers = Pointers(envp);
  }
  // With no environment given, the child gets environ, the test process's environment at the
  // moment of the call.
  char** const childEnvironment = options.environment != nullptr ? envpPointers.data() : environ;

  int out[2], err[2];
  // O_CLOEXEC keeps the pipe ends out of the exec'd program; dup2 gives the child new descriptors
  // without the flag, so only its standard output and error stay open. A failed pipe returns a run
  // whose finished is false.
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  // In the child, exit code 127 follows a failed execvpe, so a program that cannot be started
  // reads as status 127 rather than as a timeout.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(options.mergeOutput ? out[1] : err[1], STDERR_FILENO);
    ::execvpe(argvPointers[0], argvPointers.data(), childEnvironment);
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The parent closes both write ends even when fork failed; without this a read would never
  // return 0, since the parent's own copies would keep the pipes open.
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }

  // Read both outputs to their end (a program that outlives its outputs, as a
  // daemon's first process does not, ends the wait at the time limit).
  const auto start = std::chrono::steady_clock::now();
  auto elapsedMs = [start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.output, &run.errors};
  int open = 2;
  // Each pass waits at most the time still left, e.g. 800 ms for a 5000 ms limit with 4200 ms
  // gone. A descriptor is closed and set to -1, which poll skips, at end of file or on a read
  // error other than EINTR; the loop ends when both are closed or time is up.
  while (open > 0 && elapsedMs() < options.timeoutMs) {
    const auto left = options.timeoutMs - elapsedMs();
    if (::poll(fds, 2, left > 0 ? static_cast<int>(left) : 0) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // Descriptors still open because time ran out are closed here.
  for (pollfd& f : fds) {
    if (f.fd >= 0) ::close(f.fd);
  }

  int status = 0;
  pid_t waited = 0;
  // Checks every millisecond whether the child has ended, against the same deadline as the
  // reading; a child still running then is killed, reaped, and its run stays unfinished.
  while ((waited = ::waitpid(pid, &status, WNOHANG)) == 0 && elapsedMs() < options.timeoutMs) {
    ::usleep(1000);
  }
  if (waited == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return run;
  }
  // A waitpid error also leaves finished false.
  if (waited < 0) return run;
  run.finished = true;
  run.normalExit = WIFEXITED(status);
  // exitCode stays -1 for a child ended by a signal.
  run.exitCode = run.normalExit ? WEXITSTATUS(status) : -1;
  return run;
}

const char* CardToolPath() { return VX_TEST_CARD_TOOL; }

ToolRun RunCardTool(const std::vector<std::string>& arguments, const ToolOptions& options) {
  return RunTool(CardToolPath(), arguments, options);
}

int RunCardTool(const std::vector<std::string>& arguments, std::string* output) {
  ToolOptions options;
  options.mergeOutput = true;
  ToolRun run = RunTool(CardToolPath(), arguments, options);
  if (output != nullptr) *output = std::move(run.output);
  return run.status();
}

}  // namespace vx::test
