#include "guitesttools.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

namespace vx::testing {

int RunProgram(const QString& program, const QStringList& arguments, QString* output) {
  QProcess tool;
  tool.start(program, arguments);
  if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit) {
    return -1;
  }
  if (output != nullptr) {
    *output = QString::fromUtf8(tool.readAllStandardOutput());
  }
  return tool.exitCode();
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
