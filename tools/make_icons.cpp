// Writes the program's images as PNG files: the desktop icon for installation
// (--desktop-icon <file>), or every icon and bitmap into a folder for a look
// at the whole set (--all <folder>).
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "artwork.h"
#include "commands.h"
#include "resources.h"

namespace {

bool Save(const QImage& image, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (image.isNull() || !image.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

constexpr int kIconIds[] = {128, 164, 166, 167, 163, 162, 168, 169, 1192, 1193,
                            1060, 1201, 1187, 1189, 1017, 1018, 174, 175};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == QLatin1String("--desktop-icon")) {
    return Save(vx::DrawIcon(vx::res::IDI_PROGRAM, 256), args[2]) ? 0 : 1;
  }
  if (args.size() == 3 && args[1] == QLatin1String("--all")) {
    const QDir dir(args[2]);
    bool ok = true;
    // one sheet per size with every icon, and each bitmap on its own
    for (int size : {16, 24, 32, 64}) {
      QImage sheet(static_cast<int>(std::size(kIconIds)) * (size + 8) + 8, size + 16,
                   QImage::Format_ARGB32_Premultiplied);
      sheet.fill(Qt::white);
      QPainter p(&sheet);
      int x = 8;
      for (int id : kIconIds) {
        p.drawImage(x, 8, vx::DrawIcon(id, size));
        x += size + 8;
      }
      p.end();
      ok = Save(sheet, dir.filePath(QStringLiteral("icons-%1.png").arg(size))) && ok;
    }
    ok = Save(vx::DrawIcon(vx::res::IDI_PROGRAM, 256), dir.filePath(QStringLiteral("program-256.png"))) && ok;
    QImage toolbar = vx::DrawBitmap(vx::res::IDB_TOOLBAR);
    QImage onGrey(toolbar.size() * 3, QImage::Format_ARGB32_Premultiplied);
    onGrey.fill(QColor(0xef, 0xef, 0xef));
    QPainter p(&onGrey);
    p.drawImage(QRect(QPoint(0, 0), onGrey.size()), toolbar);
    p.end();
    ok = Save(onGrey, dir.filePath(QStringLiteral("toolbar-x3.png"))) && ok;
    ok = Save(vx::DrawBitmap(vx::res::IDB_SPLASH), dir.filePath(QStringLiteral("splash.png"))) && ok;
    return ok ? 0 : 1;
  }
  std::fprintf(stderr, "usage: %s --desktop-icon <file.png> | --all <folder>\n", argv[0]);
  return 2;
}
