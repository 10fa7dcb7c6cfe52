/*
 * Builds RIFF WAVE files bottom-up. Little-endian field writers feed the chunk and container
 * builders, and the layout helpers combine those into whole PCM or voice files. Size fields can be
 * forced to any value to produce malformed files. The file helpers write, read and patch the
 * resulting bytes in place.
 */
#include "wavebuilder.h"

#include <fstream>
#include <iterator>

namespace vx::testing {

void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutId(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(id[i]));
}

Bytes Chunk(const char* id, const Bytes& payload, std::int64_t declared) {
  Bytes b;
  PutId(b, id);
  // A negative declared writes the true payload size. Any other value is written as given,
  // truncated to 32 bits, so a chunk can claim more or fewer bytes than it holds.
  Put32(b, static_cast<std::uint32_t>(declared < 0 ? static_cast<std::int64_t>(payload.size()) : declared));
  b.insert(b.end(), payload.begin(), payload.end());
  // Only real-size chunks get the pad byte. For example, a 3-byte payload yields 8 + 3 + 1 = 12
  // bytes while its size field still says 3.
  if (declared < 0 && payload.size() % 2) b.push_back(0);
  return b;
}

Bytes FmtPayload(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t avgBytes,
                 std::uint16_t align, std::uint16_t bits) {
  Bytes b;
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, avgBytes);
  Put16(b, align);
  Put16(b, bits);
  return b;
}

Bytes RiffWave(const std::vector<Bytes>& chunks, std::int64_t riffSize) {
  Bytes body;
  PutId(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutId(b, "RIFF");
  // The real RIFF size covers "WAVE" plus every chunk with its pad bytes, which is the file length
  // minus 8.
  Put32(b, static_cast<std::uint32_t>(riffSize < 0 ? static_cast<std::int64_t>(body.size()) : riffSize));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes WaveBytes(const WaveLayout& layout) {
  std::vector<Bytes> chunks;
  chunks.push_back(Chunk("fmt ", FmtPayload(layout.formatTag, layout.channels, layout.rate,
                                            layout.avgBytesPerSecond, layout.blockAlign, layout.bits)));
  // The cd chunk sits between fmt and data, as WaveLayout describes.
  if (layout.cd) chunks.push_back(Chunk("cd  ", *layout.cd));
  // The data payload is dataBytes zero bytes; the format fields are written as given and never
  // checked against it.
  chunks.push_back(Chunk("data", Bytes(layout.dataBytes, 0)));
  return RiffWave(chunks);
}

Bytes RecordingInfoBytes(int year, int month, int day, int hour, int minute, int second, int quality) {
  // The year fits one byte as an offset from 2000, so 2026 becomes 26. Bytes 8 to 11 (1, 0, 0, 0)
  // form the little-endian 32-bit value 1.
  return {static_cast<std::uint8_t>(year - 2000), static_cast<std::uint8_t>(month),
          static_cast<std::uint8_t>(day),         static_cast<std::uint8_t>(hour),
          static_cast<std::uint8_t>(minute),      static_cast<std::uint8_t>(second),
          static_cast<std::uint8_t>(quality),     0,
          1,                                      0,
          0,                                      0};
}

WaveLayout PcmWave(std::uint16_t channels, std::uint32_t rate, std::uint32_t dataBytes) {
  WaveLayout layout;
  layout.formatTag = 1;
  layout.channels = channels;
  layout.rate = rate;
  layout.blockAlign = static_cast<std::uint16_t>(channels * 2);
  // For example, 2 channels at 44100 Hz give blockAlign 4 and 176400 bytes per second.
  layout.avgBytesPerSecond = rate * layout.blockAlign;
  layout.bits = 16;
  layout.dataBytes = dataBytes;
  return layout;
}

Bytes Pcm16Bytes(const std::vector<std::int16_t>& samples) {
  Bytes bytes;
  bytes.reserve(samples.size() * 2);
  // The unsigned cast keeps the bit pattern, so -1 is written as FF FF.
  for (const std::int16_t s : samples) Put16(bytes, static_cast<std::uint16_t>(s));
  return bytes;
}

Bytes Pcm16WaveBytes(const std::vector<std::int16_t>& samples, std::uint32_t rate, std::uint16_t channels) {
  const auto align = static_cast<std::uint16_t>(channels * 2);
  return RiffWave({Chunk("fmt ", FmtPayload(1, channels, rate, rate * align, align, 16)),
                   Chunk("data", Pcm16Bytes(samples))});
}

WaveLayout VoiceFile(int quality, int year, int month, int day, int hour, int minute, int second, double seconds) {
  // Rate, average bytes per second and block size of the three quality modes.
  static constexpr std::uint32_t kRate[] = {11025, 8000, 22050};
  static constexpr std::uint32_t kAvg[] = {5588, 4055, 11100};
  static constexpr std::uint16_t kAlign[] = {256, 256, 512};
  WaveLayout layout;
  layout.rate = kRate[quality];
  // The other fields keep the WaveLayout defaults: format tag 0x11, one channel, 4 bits.
  layout.avgBytesPerSecond = kAvg[quality];
  layout.blockAlign = kAlign[quality];
  // The result is truncated; for example, 1.5 s in mode 1 gives 1.5 × 4055 = 6082 bytes.
  layout.dataBytes = static_cast<std::uint32_t>(seconds * kAvg[quality]);
  layout.cd = RecordingInfoBytes(year, month, day, hour, minute, second, quality);
  return layout;
}

bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check lets a failed final flush show up in the stream state.
  out.close();
  return static_cast<bool>(out);
}

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, because the failed stream produces no
  // characters.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t Le32At(const Bytes& b, std::size_t offset) {
  // Byte 0 is least significant, so the bytes 01 02 00 00 read as 0x0201 = 513.
  return static_cast<std::uint32_t>(b[offset]) | (static_cast<std::uint32_t>(b[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(b[offset + 2]) << 16) | (static_cast<std::uint32_t>(b[offset + 3]) << 24);
}

void SetLe32At(Bytes& b, std::size_t offset, std::uint32_t v) {
  // Overwrites the four bytes in place without growing b, which makes it suited to patching a size
  // field after building.
  for (int i = 0; i < 4; ++i) b[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace vx::testing
