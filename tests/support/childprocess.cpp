/*
 * Qt forms of the cardtool helpers: RunChild turns a QString program, arguments and environment
 * into byte strings for RunTool and copies its result into a ChildRun with QByteArray outputs.
 * PrivateSessionBus starts dbus-daemon through RunChild, reads back its address and process id,
 * and kills that process when destroyed.
 */
#include "childprocess.h"

#include <QFile>
#include <QStandardPaths>
#include <csignal>
#include <string>
#include <vector>

#include "cardtool.h"

namespace vx::test {

namespace {

ChildRun ToChildRun(const ToolRun& tool) {
  ChildRun run;
  // Assigning through the base reference copies the RunEnd fields from the ToolRun's base part;
  // the two outputs are converted separately below.
  static_cast<RunEnd&>(run) = tool;
  run.output = QByteArray::fromStdString(tool.output);
  run.errors = QByteArray::fromStdString(tool.errors);
  return run;
}

std::vector<std::string> Encoded(const QStringList& arguments) {
  std::vector<std::string> encoded;
  encoded.reserve(static_cast<std::size_t>(arguments.size()));
  for (const QString& a : arguments) encoded.push_back(a.toLocal8Bit().toStdString());
  return encoded;
}

}  // namespace

ChildRun RunChild(const QString& program, const QStringList& arguments, const ChildOptions& options) {
  ToolOptions toolOptions;
  toolOptions.timeoutMs = options.timeoutMs;
  toolOptions.mergeOutput = options.mergeOutput;
  std::vector<std::string> environment;
  // An empty environment leaves the pointer null, so the child inherits the test's environment;
  // otherwise each entry is a "NAME=value" string, and the vector outlives the RunTool call that
  // reads it.
  if (!options.environment.isEmpty()) {
    for (const QString& entry : options.environment.toStringList()) {
      environment.push_back(entry.toLocal8Bit().toStdString());
    }
    toolOptions.environment = &environment;
  }
  return ToChildRun(RunTool(QFile::encodeName(program).toStdString(), Encoded(arguments), toolOptions));
}

ChildRun RunCardTool(const QStringList& arguments, const ChildOptions& options) {
  return RunChild(QFile::decodeName(CardToolPath()), arguments, options);
}

PrivateSessionBus::~PrivateSessionBus() {
  // Only a process id parsed by Start is killed; otherwise pid_ is 0.
  if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGKILL);
}

bool PrivateSessionBus::Start() {
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
    problem_ = QStringLiteral("dbus-daemon is not installed (scripts/install-deps.sh installs it)");
    return false;
  }
  // The daemon goes to the background and tells its address and process id.
  ChildOptions options;
  options.timeoutMs = 5000;
  const ChildRun run = RunChild(QStringLiteral("dbus-daemon"),
                                {QStringLiteral("--session"), QStringLiteral("--fork"),
                                 QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")},
                                options);
  const QList<QByteArray> lines = run.output.trimmed().split('\n');
  bool pidOk = false;
  // Both print options write to standard output; the code takes the first line as the address and
  // the second as the process id. Any other line count, a failed run, or an id that does not parse
  // or is not positive counts as failure.
  if (run.ok() && lines.size() == 2) pid_ = lines.at(1).trimmed().toLongLong(&pidOk);
  if (!pidOk || pid_ <= 0) {
    pid_ = 0;
    problem_ = QStringLiteral("dbus-daemon could not start a private bus: ") + QString::fromLocal8Bit(run.errors);
    return false;
  }
  address_ = QString::fromUtf8(lines.at(0)).trimmed();
  // When the address line is empty, Start returns false with no problem text but pid_ keeps the
  // id, so the destructor still kills the daemon.
  return !address_.isEmpty();
}

}  // namespace vx::test
