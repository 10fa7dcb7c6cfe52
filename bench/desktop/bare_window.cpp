// A bare Qt 6 window: the peer that the program's start-up time, idle CPU,
// wake-ups and memory are compared with (bench-startup.sh, bench-idle.sh).
// It is as small as a Qt program with a window gets: the application object
// and one empty top-level widget with a title, shown at the program's size.
//
// With --japanese-label the window holds one line of Japanese text in the
// program's interface font instead: what any window that shows Japanese pays
// for the font (the CJK font file's pages, the font engine and the shaper's
// tables), which bench-idle.sh prints beside the empty window's figure.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare - window"));
  if (argc > 1 && std::strcmp(argv[1], "--japanese-label") == 0) {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSize(9);
    QApplication::setFont(font);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("ﾚｺｰﾀﾞｰの録音をﾊﾟｿｺﾝに転送します (ﾌｫﾙﾀﾞｰ A)"), &window));
  }
  window.resize(800, 600);
  window.show();
  return QApplication::exec();
}
