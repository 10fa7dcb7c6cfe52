// Runs a helper program (the card tool, a decoder, a bus daemon that goes to
// the background) to its end from a test.
//
// The child is made with fork() and exec, not with QProcess. Qt starts
// children with vfork semantics: until it execs, the child runs on the memory
// of the thread that started it. Under ThreadSanitizer, the calls the child
// makes in that moment leave the starting thread's record damaged, so that
// the lock operations it makes afterwards go unseen and every lock it shares
// with a worker thread looks like a race. A plain fork() is one the sanitizer
// knows how to follow.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vx::test {

struct ChildRun {
  bool finished = false;    // ended within the time limit
  bool normalExit = false;  // not killed by a signal
  int exitCode = -1;
  QByteArray output;        // standard output (with standard error when merged)
  QByteArray errors;        // standard error when not merged

  // Finished normally with exit code 0.
  bool ok() const { return finished && normalExit && exitCode == 0; }
};

struct ChildOptions {
  int timeoutMs = 120000;
  bool mergeOutput = false;
  // Empty: the test's own environment.
  QProcessEnvironment environment;
};

ChildRun RunChild(const QString& program, const QStringList& arguments, const ChildOptions& options = {});

}  // namespace vx::test
