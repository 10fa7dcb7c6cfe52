#include "childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cerrno>
#include <QFile>
#include <string>
#include <vector>

namespace vx::test {

namespace {

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildRun RunChild(const QString& program, const QStringList& arguments, const ChildOptions& options) {
  ChildRun run;
  // Everything the child needs is made before the fork: after it, the child
  // only redirects its output and execs.
  std::vector<std::string> argv{QFile::encodeName(program).toStdString()};
  for (const QString& a : arguments) argv.push_back(a.toLocal8Bit().toStdString());
  std::vector<std::string> envp;
  const QProcessEnvironment environment =
      options.environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : options.environment;
  for (const QString& entry : environment.toStringList()) envp.push_back(entry.toLocal8Bit().toStdString());
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envpPointers = Pointers(envp);

  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(options.mergeOutput ? out[1] : err[1], STDERR_FILENO);
    ::execvpe(argvPointers[0], argvPointers.data(), envpPointers.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }

  // Read both outputs to their end (a program that outlives its outputs, as a
  // daemon's first process does not, ends the wait at the time limit).
  QElapsedTimer clock;
  clock.start();
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  QByteArray* sinks[2] = {&run.output, &run.errors};
  int open = 2;
  while (open > 0 && clock.elapsed() < options.timeoutMs) {
    const int left = static_cast<int>(options.timeoutMs - clock.elapsed());
    if (::poll(fds, 2, left > 0 ? left : 0) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<int>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& f : fds) {
    if (f.fd >= 0) ::close(f.fd);
  }

  int status = 0;
  pid_t waited = 0;
  while ((waited = ::waitpid(pid, &status, WNOHANG)) == 0 && clock.elapsed() < options.timeoutMs) {
    ::usleep(1000);
  }
  if (waited == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return run;
  }
  if (waited < 0) return run;
  run.finished = true;
  run.normalExit = WIFEXITED(status);
  run.exitCode = run.normalExit ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace vx::test
