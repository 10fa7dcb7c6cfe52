#include "childprocess.h"

#include <QFile>
#include <string>
#include <vector>

#include "cardtool.h"

namespace vx::test {

namespace {

ChildRun ToChildRun(const ToolRun& tool) {
  ChildRun run;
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

}  // namespace vx::test
