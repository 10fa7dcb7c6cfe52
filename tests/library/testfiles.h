// Small hand-made WAVE files for the library tests.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace testfiles {

struct WaveLayout {
  uint16_t formatTag = 0x11;  // IMA ADPCM
  uint16_t channels = 1;
  uint32_t rate = 11025;
  uint32_t avgBytesPerSecond = 5588;
  uint16_t blockAlign = 256;
  uint16_t bits = 4;
  uint32_t dataBytes = 5588;                // one second
  std::optional<std::vector<uint8_t>> cd;   // payload of a `cd  ` chunk
};

// The bytes of a RIFF WAVE file: fmt, optional cd, data (zeros).
QByteArray WaveBytes(const WaveLayout& layout);

// A `cd  ` payload: year-2000, month, day, hour, minute, second, quality, 0, value.
std::vector<uint8_t> RecordingInfoBytes(int year, int month, int day, int hour, int minute, int second,
                                        int quality);

// A voice file of quality mode 0, 1 or 2 recorded at the given time, `seconds` long.
WaveLayout VoiceFile(int quality, int year, int month, int day, int hour, int minute, int second,
                   double seconds);

bool WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace testfiles

// Readable QString values in test failure messages.
#include <ostream>
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
