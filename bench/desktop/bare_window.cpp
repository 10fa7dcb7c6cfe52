// A bare Qt 6 window: the peer that the program's start-up time, idle CPU,
// wake-ups and memory are compared with (bench-startup.sh, bench-idle.sh).
// It is as small as a Qt program with a window gets: the application object
// and one empty top-level widget with a title, shown at the program's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare - window"));
  window.resize(800, 600);
  window.show();
  return QApplication::exec();
}
