#include "resources.h"

#include <QGuiApplication>
#include <QHash>
#include <algorithm>

#include "artwork.h"
#include "commands.h"

namespace vx {
namespace {

// Sizes each icon is drawn at: the tree and list icons are used small, the
// program icon also large (window managers and the about box).
constexpr int kIconSizes[] = {16, 22, 24, 32, 48};
// The window's own icon; the desktop's menus and docks take the installed
// icon files, up to 256 pixels, and not these.
constexpr int kProgramIconSizes[] = {16, 22, 24, 32, 48, 64, 128};

bool HaveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

QIcon Icon(int id) {
  if (!HaveGui()) {
    return {};
  }
  // Kept for the whole run and never destroyed: pixmaps must not outlive the
  // application object, which static destruction would risk. UI thread only.
  static auto& cache = *new QHash<int, QIcon>;
  const auto found = cache.constFind(id);
  if (found != cache.constEnd()) {
    return *found;
  }
  QIcon icon;
  const auto add = [&icon, id](int size) {
    const QImage image = DrawIcon(id, size);
    if (!image.isNull()) {
      icon.addPixmap(QPixmap::fromImage(image));
    }
  };
  if (id == res::IDI_PROGRAM) {
    std::for_each(std::begin(kProgramIconSizes), std::end(kProgramIconSizes), add);
  } else {
    std::for_each(std::begin(kIconSizes), std::end(kIconSizes), add);
  }
  if (!icon.isNull()) {
    cache.insert(id, icon);
  }
  return icon;
}

QPixmap Bitmap(int id) {
  if (!HaveGui()) {
    return {};
  }
  static auto& cache = *new QHash<int, QPixmap>;
  const auto found = cache.constFind(id);
  if (found != cache.constEnd()) {
    return *found;
  }
  const QPixmap pixmap = QPixmap::fromImage(DrawBitmap(id));
  // The splash is shown once per run: its half a megabyte is not kept.
  if (!pixmap.isNull() && id != res::IDB_SPLASH) {
    cache.insert(id, pixmap);
  }
  return pixmap;
}

QIcon ToolbarIcon(int commandId) {
  if (!HaveGui() || std::find(kToolbarCommands.begin(), kToolbarCommands.end(), commandId) ==
                        kToolbarCommands.end()) {
    return {};
  }
  QIcon icon;
  for (int size : {22, 32, 44}) {
    icon.addPixmap(QPixmap::fromImage(DrawToolbarButton(commandId, size)));
  }
  return icon;
}

}  // namespace vx
