#include "filedrop.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace vx {
namespace {

// The local files of a list of URL lines; other lines (comments, remote
// URLs, paths no file system can hold) are skipped.
QStringList LocalFilesOf(const QList<QByteArray>& lines) {
  QStringList files;
  for (QByteArray line : lines) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) continue;
    // Files of this machine only: no host, or "localhost".
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) continue;
    // Clean: "//d/a.wav" is /d/a.wav here, and would read as a file of host
    // "d" once offered again.
    const QString path = QDir::cleanPath(url.path(QUrl::FullyDecoded));
    // A relative path ("file:a.wav") would name a file of whatever folder the
    // program runs in. A NUL (raw, or %00 decoded) cannot be part of a file
    // name: the path would end there on its way to the file system and name
    // another file.
    if (path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0))) files << path;
  }
  return files;
}

}  // namespace

bool ExtensionFilter(const QString& path, const QString& filter) {
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  const QString extension = name.mid(dot);
  const QStringList words = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  for (const QString& word : words) {
    if (extension.compare(QLatin1Char('.') + word, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

QString PathListFromList(const QStringList& paths) {
  QString list;
  for (const QString& path : paths) {
    list += path;
    list += QChar(0);
  }
  list += QChar(0);
  return list;
}

QStringList ListFromPathList(const QString& pathList) {
  QStringList paths;
  qsizetype start = 0;
  while (start < pathList.size()) {
    const qsizetype end = pathList.indexOf(QChar(0), start);
    if (end == start) break;  // the closing NUL
    if (end < 0) {
      paths << pathList.mid(start);
      break;
    }
    paths << pathList.mid(start, end - start);
    start = end + 1;
  }
  return paths;
}

QMimeData* MakeFileDropData(const QStringList& paths, int effect) {
  if (paths.isEmpty()) return nullptr;
  QList<QByteArray> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path).toEncoded();
  auto* data = new QMimeData;
  QByteArray uriList;
  for (const QByteArray& url : urls) uriList += url + "\r\n";
  data->setData(QLatin1String(kUriListMime), uriList);
  if (effect != kDropEffectNone) {
    const bool cut = (effect & kDropEffectMove) != 0;
    QByteArray gnome = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    for (const QByteArray& url : urls) gnome += '\n' + url;
    data->setData(QLatin1String(kGnomeCopiedFilesMime), gnome);
    data->setData(QLatin1String(kKdeCutSelectionMime), cut ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
  }
  return data;
}

int ReadFileDropData(const QMimeData* data, QStringList& files, const QString& filter) {
  if (data == nullptr) return kDropEffectNone;
  QStringList found;
  bool carriesFiles = false;
  int effect = kDropEffectNone;
  if (data->hasFormat(QLatin1String(kUriListMime))) {
    carriesFiles = true;
    found = LocalFilesOf(data->data(QLatin1String(kUriListMime)).split('\n'));
  }
  if (data->hasFormat(QLatin1String(kGnomeCopiedFilesMime))) {
    QList<QByteArray> lines = data->data(QLatin1String(kGnomeCopiedFilesMime)).split('\n');
    const QByteArray verb = lines.isEmpty() ? QByteArray() : lines.takeFirst().trimmed();
    if (verb == "cut") {
      effect = kDropEffectMove;
    } else if (verb == "copy") {
      effect = kDropEffectCopy;
    }
    if (!carriesFiles) {
      carriesFiles = true;
      found = LocalFilesOf(lines);
    }
  }
  if (data->hasFormat(QLatin1String(kKdeCutSelectionMime))) {
    effect = data->data(QLatin1String(kKdeCutSelectionMime)).trimmed() == "1" ? kDropEffectMove : kDropEffectCopy;
  }
  if (!carriesFiles) return kDropEffectNone;
  files.clear();
  for (const QString& file : found) {
    if (ExtensionFilter(file, filter)) files << file;
  }
  if (files.isEmpty()) return kDropEffectNone;
  return effect != kDropEffectNone ? effect : kDropEffectCopy;
}

void PutFilesOnClipboard(const QStringList& paths, int effect) {
  QMimeData* data = MakeFileDropData(paths, effect);
  if (data != nullptr) QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it now
}

int ReadClipboardFiles(QStringList& files) {
  return ReadFileDropData(QGuiApplication::clipboard()->mimeData(), files);
}

bool ClipboardHasFiles() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr &&
         (data->hasFormat(QLatin1String(kUriListMime)) || data->hasFormat(QLatin1String(kGnomeCopiedFilesMime)));
}

}  // namespace vx
