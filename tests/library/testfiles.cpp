/*
 * Builds RIFF/WAVE byte images for tests. WaveBytes lays out a 16-byte fmt chunk, an optional "cd
 * " chunk and a zero-filled data chunk from a WaveLayout, then wraps them in the RIFF header.
 * VoiceFile fills such a layout for one of three quality indexes and stores RecordingInfoBytes as
 * its cd chunk. WriteFile saves the result to disk.
 */
#include "testfiles.h"

#include <QFile>

namespace testfiles {
namespace {

// Writes least significant byte first, so 16 becomes 10 00 00 00; Put16 does the same with two
// bytes.
void Put32(QByteArray& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(QByteArray& b, uint16_t v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>(v >> 8));
}

}  // namespace

QByteArray WaveBytes(const WaveLayout& layout) {
  QByteArray body("WAVE");
  body.append("fmt ");
  // The fmt body is 2+2+4+4+2+2 = 16 bytes.
  Put32(body, 16);
  Put16(body, layout.formatTag);
  Put16(body, layout.channels);
  Put32(body, layout.rate);
  Put32(body, layout.avgBytesPerSecond);
  Put16(body, layout.blockAlign);
  Put16(body, layout.bits);
  if (layout.cd) {
    body.append("cd  ");
    Put32(body, static_cast<uint32_t>(layout.cd->size()));
    body.append(reinterpret_cast<const char*>(layout.cd->data()), static_cast<qsizetype>(layout.cd->size()));
    // RIFF chunks end on an even offset: a pad byte follows an odd-sized cd chunk, and the stated
    // chunk size leaves it out.
    if (layout.cd->size() % 2 != 0) body.append('\0');
  }
  body.append("data");
  Put32(body, layout.dataBytes);
  body.append(QByteArray(static_cast<qsizetype>(layout.dataBytes), '\0'));
  // The RIFF size covers "WAVE" and every chunk but not the 8-byte RIFF header itself.
  QByteArray file("RIFF");
  Put32(file, static_cast<uint32_t>(body.size()));
  file.append(body);
  return file;
}

std::vector<uint8_t> RecordingInfoBytes(int year, int month, int day, int hour, int minute, int second,
                                        int quality) {
  // Twelve bytes in all: the year as an offset from 2000 (2001 is stored as 1), the other fields
  // as given, then the fixed bytes 0, 1, 0, 0, 0.
  return {static_cast<uint8_t>(year - 2000), static_cast<uint8_t>(month), static_cast<uint8_t>(day),
          static_cast<uint8_t>(hour),        static_cast<uint8_t>(minute), static_cast<uint8_t>(second),
          static_cast<uint8_t>(quality),     0, 1, 0, 0, 0};
}

WaveLayout VoiceFile(int quality, int year, int month, int day, int hour, int minute, int second,
                   double seconds) {
  // The three tables share one index, so quality must be 0, 1 or 2.
  static constexpr uint32_t kRate[] = {11025, 8000, 22050};
  static constexpr uint32_t kAvg[] = {5588, 4055, 11100};
  static constexpr uint16_t kAlign[] = {256, 256, 512};
  WaveLayout layout;
  layout.rate = kRate[quality];
  layout.avgBytesPerSecond = kAvg[quality];
  layout.blockAlign = kAlign[quality];
  // Truncated toward zero: quality 0 for 10 s gives 10 × 5588 = 55880 data bytes.
  layout.dataBytes = static_cast<uint32_t>(seconds * kAvg[quality]);
  layout.cd = RecordingInfoBytes(year, month, day, hour, minute, second, quality);
  return layout;
}

// True only when the file opens and every byte is written.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace testfiles
