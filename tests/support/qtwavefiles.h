// Qt conveniences over the WAVE builder, and readable QString values in test
// failure messages.
#pragma once

#include <QByteArray>
#include <QString>
#include <ostream>

#include "wavebuilder.h"

namespace vx::testing {

QByteArray ToQByteArray(const Bytes& bytes);
// WaveBytes(layout) as a QByteArray.
QByteArray QWaveBytes(const WaveLayout& layout);

// Whole-file writes to a path given as QString (replacing what is there);
// false when the file cannot be written completely.
bool WriteFile(const QString& path, const QByteArray& bytes);
bool WriteFile(const QString& path, const Bytes& bytes);
bool WriteWave(const QString& path, const WaveLayout& layout);

}  // namespace vx::testing

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
