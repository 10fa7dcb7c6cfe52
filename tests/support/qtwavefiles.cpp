/*
 * Bridges the byte-vector WAVE builder to Qt. Every write funnels through ToQByteArray and a
 * single QFile writer.
 */
#include "qtwavefiles.h"

#include <QFile>

namespace vx::testing {

QByteArray ToQByteArray(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray QWaveBytes(const WaveLayout& layout) { return ToQByteArray(WaveBytes(layout)); }

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A short write also returns false, not only a failed open.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool WriteFile(const QString& path, const Bytes& bytes) { return WriteFile(path, ToQByteArray(bytes)); }

bool WriteWave(const QString& path, const WaveLayout& layout) { return WriteFile(path, WaveBytes(layout)); }

}  // namespace vx::testing
