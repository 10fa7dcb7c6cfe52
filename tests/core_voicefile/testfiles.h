// Small fixtures for the voice file tests: a temporary folder and a builder of
// RIFF byte images, including malformed ones.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vx::testing {

// Makes a fresh folder under the system temp directory and removes it with everything in it when
// destroyed.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-voicefile-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, which is why the pattern is a mutable
    // string.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

using Bytes = std::vector<std::uint8_t>;

// Little-endian, low byte first, as RIFF stores numbers.
inline void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters; no terminator is read or written.
inline void PutId(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(id[i]));
}

// A chunk with a chosen size field (which need not match the payload).
inline Bytes Chunk(const char* id, const Bytes& payload, std::int64_t declared = -1) {
  Bytes b;
  PutId(b, id);
  Put32(b, static_cast<std::uint32_t>(declared < 0 ? static_cast<std::int64_t>(payload.size()) : declared));
  b.insert(b.end(), payload.begin(), payload.end());
  // Only a chunk with its real size gets the zero pad after an odd payload; with a declared size
  // the bytes go out as given, so a chunk can claim more or less than it carries. A 3-byte payload
  // by default gives size 3 and 12 bytes in all.
  if (declared < 0 && payload.size() % 2) b.push_back(0);
  return b;
}

// The 16-byte fmt fields in WAVE order, with no extension size field.
inline Bytes FmtPayload(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                        std::uint32_t avgBytes, std::uint16_t align, std::uint16_t bits) {
  Bytes b;
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, avgBytes);
  Put16(b, align);
  Put16(b, bits);
  return b;
}

// "RIFF" + size + "WAVE" + chunks; the RIFF size is the real one unless given.
inline Bytes RiffWave(const std::vector<Bytes>& chunks, std::int64_t riffSize = -1) {
  // The default RIFF size counts "WAVE" and the chunks, not the 8-byte RIFF header.
  Bytes body;
  PutId(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutId(b, "RIFF");
  Put32(b, static_cast<std::uint32_t>(riffSize < 0 ? static_cast<std::int64_t>(body.size()) : riffSize));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the raw bytes; a file that cannot be opened yields an empty vector.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads back what Put32 writes; the caller must have four bytes at offset.
inline std::uint32_t Le32At(const Bytes& b, std::size_t offset) {
  return static_cast<std::uint32_t>(b[offset]) | (static_cast<std::uint32_t>(b[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(b[offset + 2]) << 16) | (static_cast<std::uint32_t>(b[offset + 3]) << 24);
}

// Overwrites a field in place, so an image can be built normally and one size made wrong
// afterwards.
inline void SetLe32At(Bytes& b, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace vx::testing
