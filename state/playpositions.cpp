#include "playpositions.h"

#include <QDir>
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

// A path positions are kept under or forgotten by: absolute, clean, and
// below the file-system root. Anything else names no file (an empty folder
// or file name, a relative name) and must never match the kept files.
bool IsFilePath(const QString& path) {
  return path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path && path != QStringLiteral("/");
}

// The kept entries; false when the settings could not be read, so that
// nothing is written over a list that was never seen.
bool Load(QSettings& settings, QStringList* entries) {
  const QVariant value = settings.value(Key());
  if (settings.status() != QSettings::NoError) return false;
  *entries = value.toStringList();
  return true;
}

void Store(QSettings& settings, const QStringList& entries) {
  if (entries.isEmpty()) {
    settings.remove(Key());  // no list left: the key goes rather than an empty value
  } else {
    settings.setValue(Key(), entries);
  }
}

}  // namespace

std::uint32_t Recall(const QString& path) {
  if (!IsFilePath(path)) {
    return 0;
  }
  auto settings = vx::UserSettings();
  QStringList entries;
  if (!Load(*settings, &entries)) {
    return 0;
  }
  for (const QString& entry : entries) {
    if (PathOf(entry) == path) {
      bool ok = false;
      const std::uint32_t ms = entry.section(QLatin1Char('\t'), 0, 0).toUInt(&ok);
      return ok ? ms : 0;
    }
  }
  return 0;
}

void Remember(const QString& path, std::uint32_t ms) {
  if (!IsFilePath(path)) {
    return;
  }
  auto settings = vx::UserSettings();
  QStringList entries;
  if (!Load(*settings, &entries)) {
    return;
  }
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
  Store(*settings, entries);
}

void Forget(const QString& path) {
  const QString clean = path.endsWith(QLatin1Char('/')) && path.size() > 1 ? path.chopped(1) : path;
  if (!IsFilePath(clean)) {
    return;
  }
  auto settings = vx::UserSettings();
  QStringList entries;
  if (!Load(*settings, &entries)) {
    return;
  }
  const QString folder = clean + QLatin1Char('/');
  const qsizetype removed = entries.removeIf([&](const QString& entry) {
    const QString file = PathOf(entry);
    return file == clean || file.startsWith(folder);
  });
  if (removed > 0) {
    Store(*settings, entries);
  }
}

}  // namespace vx::positions
