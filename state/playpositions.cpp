#include "playpositions.h"

#include <QSettings>
#include <QStringList>

#include "settings.h"
#include "settingskeys.h"

namespace vx::positions {
namespace {

namespace s = vx::settings;

QString Key() { return QString::fromLatin1(s::kPlaybackSection) + QLatin1Char('/') + QLatin1String(s::kLastPositions); }

// An entry is "<ms>\t<path>".
QString PathOf(const QString& entry) { return entry.section(QLatin1Char('\t'), 1); }

QStringList Load(QSettings& settings) { return settings.value(Key()).toStringList(); }

}  // namespace

std::uint32_t Recall(const QString& path) {
  if (path.isEmpty()) {
    return 0;
  }
  auto settings = vx::UserSettings();
  for (const QString& entry : Load(*settings)) {
    if (PathOf(entry) == path) {
      bool ok = false;
      const std::uint32_t ms = entry.section(QLatin1Char('\t'), 0, 0).toUInt(&ok);
      return ok ? ms : 0;
    }
  }
  return 0;
}

void Remember(const QString& path, std::uint32_t ms) {
  if (path.isEmpty()) {
    return;
  }
  auto settings = vx::UserSettings();
  QStringList entries = Load(*settings);
  const qsizetype before = entries.size();
  entries.removeIf([&](const QString& entry) { return PathOf(entry) == path; });
  if (ms == 0 && entries.size() == before) {
    return;  // nothing kept, nothing to forget
  }
  if (ms != 0) {
    entries.prepend(QString::number(ms) + QLatin1Char('\t') + path);
    while (entries.size() > s::kMaxLastPositions) {
      entries.removeLast();
    }
  }
  settings->setValue(Key(), entries);
}

void Forget(const QString& path) {
  if (path.isEmpty()) {
    return;
  }
  auto settings = vx::UserSettings();
  QStringList entries = Load(*settings);
  const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
  const qsizetype removed = entries.removeIf([&](const QString& entry) {
    const QString file = PathOf(entry);
    return file == path || file.startsWith(folder);
  });
  if (removed > 0) {
    settings->setValue(Key(), entries);
  }
}

}  // namespace vx::positions
