/*
 * Holds the window in a QPointer, which turns null by itself when the widget is destroyed.
 */
#include "mainwindow.h"

#include <QPointer>
#include <QWidget>

namespace vx {
namespace {
QPointer<QWidget>& Window() {
  static QPointer<QWidget> window;
  return window;
}
}  // namespace

void SetMainWindow(QWidget* window) { Window() = window; }

QWidget* MainWindow() { return Window().data(); }

}  // namespace vx
