#include "guitesttools.h"

#include "childprocess.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

namespace vx::testing {

int RunProgram(const QString& program, const QStringList& arguments, QString* output) {
  // fork() and exec rather than QProcess, so that the threaded tests using
  // this stay readable to ThreadSanitizer (see childprocess.h).
  vx::test::ChildOptions options;
  options.timeoutMs = 60000;
  const vx::test::ChildRun run = vx::test::RunChild(program, arguments, options);
  if (!run.finished || !run.normalExit) {
    return -1;
  }
  if (output != nullptr) {
    *output = QString::fromUtf8(run.output);
  }
  return run.exitCode;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QTest::qWait(5);
  }
  return done();
}

Qt::DropAction DropOnItem(QTreeWidget* tree, QTreeWidgetItem* item, const QMimeData* mime,
                          Qt::KeyboardModifiers keys) {
  tree->scrollToItem(item);
  const QPoint pos = tree->visualItemRect(item).center();
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(pos, actions, mime, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(tree->viewport(), &enter);
  QDragMoveEvent move(pos, actions, mime, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(tree->viewport(), &move);
  if (!move.isAccepted()) return Qt::IgnoreAction;
  QDropEvent drop(QPointF(pos), actions, mime, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(tree->viewport(), &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

}  // namespace vx::testing
