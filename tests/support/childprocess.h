// Runs a helper program (the card tool, a decoder, a bus daemon that goes to
// the background) to its end from a test: the QString forms over RunTool of
// cardtool.h, which says why the child is made with fork() and exec.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "cardtool.h"

namespace vx::test {

struct ChildRun : RunEnd {
  QByteArray output;  // standard output (with standard error when merged)
  QByteArray errors;  // standard error when not merged
};

struct ChildOptions {
  int timeoutMs = 120000;
  bool mergeOutput = false;
  // Empty: the test's own environment.
  QProcessEnvironment environment;
};

ChildRun RunChild(const QString& program, const QStringList& arguments, const ChildOptions& options = {});

// Runs this build's card tool (vxcard) with `arguments`.
ChildRun RunCardTool(const QStringList& arguments, const ChildOptions& options = {});

// A private D-Bus session bus for a test: dbus-daemon started with fork and
// exec, gone to the background; killed when this object goes.
class PrivateSessionBus {
 public:
  PrivateSessionBus() = default;
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
  // Starts the daemon; false (with `problem()` saying why) when it cannot.
  bool Start();
  QString address() const { return address_; }
  QString problem() const { return problem_; }

 private:
  qint64 pid_ = 0;
  QString address_;
  QString problem_;
};

}  // namespace vx::test
