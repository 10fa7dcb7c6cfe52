#include "filedrop.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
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

FileDropContents ReadFileDrop(const QMimeData* data, const QString& filter) {
  FileDropContents contents;
  if (data == nullptr) return contents;
  // A target that is listed may still fail: QMimeData gives no bytes for a
  // target its owner refuses or does not answer, and an owner may answer
  // with nothing or with text of another form. Each is passed over.
  // Each target is asked for once: from another program every read is a
  // round trip to it.
  QHash<QString, QByteArray> read;
  auto bytesOf = [data, &read](const char* format) -> QByteArray {
    const QString name = QLatin1String(format);
    if (!data->hasFormat(name)) return {};
    const auto it = read.constFind(name);
    return it != read.constEnd() ? *it : *read.insert(name, data->data(name));
  };

  // The file list: the first list target that names a local file.
  QStringList found;
  const struct {
    const char* format;
    bool verbFirst;  // the first line is "copy" or "cut", not a URL
  } lists[] = {{kUriListMime, false}, {kGnomeCopiedFilesMime, true}};
  for (const auto& list : lists) {
    if (!data->hasFormat(QLatin1String(list.format))) continue;
    contents.offersList = true;
    if (!found.isEmpty()) continue;
    QList<QByteArray> lines = bytesOf(list.format).split('\n');
    if (list.verbFirst && !lines.isEmpty()) lines.removeFirst();
    found = LocalFilesOf(lines);
  }
  for (const QString& file : found) (ExtensionFilter(file, filter) ? contents.files : contents.others) << file;

  // The effect: the first target that says it in a form we know. Later ones
  // are not even asked for, so a slow or broken target costs nothing once an
  // earlier one answered.
  const auto gnomeEffect = [](const QByteArray& bytes) {
    const QByteArray verb = bytes.left(bytes.indexOf('\n')).trimmed();
    return verb == "cut" ? kDropEffectMove : verb == "copy" ? kDropEffectCopy : kDropEffectNone;
  };
  const auto kdeEffect = [](const QByteArray& bytes) {
    const QByteArray flag = bytes.trimmed();
    return flag == "1" ? kDropEffectMove : flag == "0" ? kDropEffectCopy : kDropEffectNone;
  };
  const auto dropEffect = [](const QByteArray& bytes) {
    if (bytes.size() != 4) return kDropEffectNone;
    const auto value = static_cast<quint32>(static_cast<uchar>(bytes[0])) |
                       static_cast<quint32>(static_cast<uchar>(bytes[1])) << 8 |
                       static_cast<quint32>(static_cast<uchar>(bytes[2])) << 16 |
                       static_cast<quint32>(static_cast<uchar>(bytes[3])) << 24;
    // Copy wins when both bits are set: a copy never takes a file away.
    if ((value & kDropEffectCopy) != 0) return kDropEffectCopy;
    return (value & kDropEffectMove) != 0 ? kDropEffectMove : kDropEffectNone;
  };
  const struct {
    const char* format;
    int (*read)(const QByteArray&);
  } markers[] = {
      {kGnomeCopiedFilesMime, gnomeEffect},
      {kKdeCutSelectionMime, kdeEffect},
      {kPreferredDropEffectMime, dropEffect},
      {kPreferredDropEffectQtMime, dropEffect},
  };
  for (const auto& marker : markers) {
    contents.effect = marker.read(bytesOf(marker.format));
    if (contents.effect != kDropEffectNone) break;
  }
  return contents;
}

int ReadFileDropData(const QMimeData* data, QStringList& files, const QString& filter) {
  const FileDropContents contents = ReadFileDrop(data, filter);
  if (!contents.offersList) return kDropEffectNone;
  files = contents.files;
  if (files.isEmpty()) return kDropEffectNone;
  return contents.effect != kDropEffectNone ? contents.effect : kDropEffectCopy;
}

void PutFilesOnClipboard(const QStringList& paths, int effect) {
  QMimeData* data = MakeFileDropData(paths, effect);
  if (data != nullptr) QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it now
}

int ReadClipboardFiles(QStringList& files) {
  return ReadFileDropData(QGuiApplication::clipboard()->mimeData(), files);
}

FileDropContents ReadClipboardFileDrop() { return ReadFileDrop(QGuiApplication::clipboard()->mimeData()); }

bool ClipboardHasFiles() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr &&
         (data->hasFormat(QLatin1String(kUriListMime)) || data->hasFormat(QLatin1String(kGnomeCopiedFilesMime)));
}

}  // namespace vx
