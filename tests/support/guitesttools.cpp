/*
 * Helps widget tests drive the event loop. WaitFor keeps processing events until a condition holds
 * or time runs out. DropOnItem replays the enter, move and drop events that a real drag sends to a
 * tree's viewport, and stops early when the move is refused.
 */
#include "guitesttools.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QTest>

namespace vx::testing {

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QTest::qWait(5);
  }
  // The condition is tested once more after the loop, so one that became true during the last
  // short wait still counts.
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
  // A refused move ends the drag here and no drop is sent, just as a view that rejects the move
  // never gets one.
  if (!move.isAccepted()) return Qt::IgnoreAction;
  QDropEvent drop(QPointF(pos), actions, mime, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(tree->viewport(), &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

}  // namespace vx::testing
