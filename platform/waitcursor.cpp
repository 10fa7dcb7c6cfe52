/*
 * Sets the wait cursor as an override when a GUI application exists, and restores it on
 * destruction only if it was set.
 */
#include "waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vx {

WaitCursor::WaitCursor() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    active_ = true;
  }
}

WaitCursor::~WaitCursor() {
  if (active_) {
    QGuiApplication::restoreOverrideCursor();
  }
}

}  // namespace vx
