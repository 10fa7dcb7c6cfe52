/*
 * Packs a recorder folder's source path into drag data under a private MIME type as UTF-8, and
 * reads it back; an empty path or foreign data yields nothing.
 */
#include "recorderfolderdrag.h"

#include <QMimeData>

namespace vx {

QMimeData* MakeRecorderFolderMimeData(const QString& sourcePath) {
  if (sourcePath.isEmpty()) {
    return nullptr;
  }
  auto* data = new QMimeData;
  data->setData(QLatin1String(kRecorderFolderMimeType), sourcePath.toUtf8());
  return data;
}

QString RecorderFolderSourceOf(const QMimeData* data) {
  if (data == nullptr || !data->hasFormat(QLatin1String(kRecorderFolderMimeType))) {
    return QString();
  }
  return QString::fromUtf8(data->data(QLatin1String(kRecorderFolderMimeType)));
}

}  // namespace vx
