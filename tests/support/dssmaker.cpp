/*
 * Builds test byte streams in a block layout. MakeSpFrames and ParseLpFrames produce a DssStream
 * of frame bytes plus each frame's start offset, and Repeat concatenates copies of one. MakeDss
 * puts a two-block header with texts, times and a mode byte in front, then splits the stream into
 * 512-byte blocks whose 6-byte headers point at the first frame starting in each. DssFramesMs
 * turns a frame count into milliseconds for either mode, and the file helpers write and read the
 * result.
 */
#include "dssmaker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>

namespace vx::testing {

namespace {
constexpr std::size_t kBlock = 512;
constexpr std::size_t kBlockHeader = 6;
constexpr std::size_t kPayload = kBlock - kBlockHeader;
constexpr std::size_t kHeaderBytes = 2 * kBlock;
// Long-play frame sizes, indexed by the low two bits of a frame's first byte.
constexpr std::size_t kLpSizes[4] = {24, 20, 4, 1};

void PutText(std::vector<std::uint8_t>& h, std::size_t at, std::size_t size, const std::string& text) {
  // Copies at most size bytes and adds no terminator; a shorter text leaves the rest of the field
  // as it was, which is zeros in a fresh header.
  std::memcpy(h.data() + at, text.data(), std::min(size, text.size()));
}

std::string TimeText(const std::tm& t) {
  char buf[64];
  // Two digits each for the year since 2000, month, day, hour, minute and second; 2005-12-12
  // 09:05:03 gives 051212090503.
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d", (t.tm_year + 1900 - 2000) % 100, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}
}  // namespace

DssStream MakeSpFrames(std::size_t count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  DssStream s;
  for (std::size_t i = 0; i < count; ++i) {
    s.frameStarts.push_back(s.bytes.size());
    const std::size_t size = i % 2 == 0 ? 42 : 40;
    for (std::size_t b = 0; b < size; ++b) s.bytes.push_back(static_cast<std::uint8_t>(rng()));
  }
  // An odd count leaves the first frame of a pair alone; it still takes 42 bytes.
  return s;
}

DssStream ParseLpFrames(const std::vector<std::uint8_t>& raw) {
  DssStream s;
  std::size_t at = 0;
  while (at < raw.size()) {
    // A first byte of 0xff discards every frame read so far and returns an empty stream; a last
    // frame cut short by the end of raw is dropped.
    if (raw[at] == 0xff) return {};
    const std::size_t size = kLpSizes[raw[at] & 3];
    if (at + size > raw.size()) break;
    s.frameStarts.push_back(s.bytes.size());
    s.bytes.insert(s.bytes.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  return s;
}

DssStream Repeat(const DssStream& stream, std::size_t times) {
  DssStream s;
  // An SP stream of an odd frame count cannot be repeated as it is: the pairs
  // would shift. Callers repeat even counts.
  for (std::size_t t = 0; t < times; ++t) {
    const std::size_t base = s.bytes.size();
    for (std::size_t f : stream.frameStarts) s.frameStarts.push_back(base + f);
    s.bytes.insert(s.bytes.end(), stream.bytes.begin(), stream.bytes.end());
  }
  return s;
}

std::int64_t DssFramesMs(bool longPlay, std::size_t frames) {
  // Integer division truncates: 100 long-play frames give 100*240*1000/8000 = 3000 ms, and 100 SP
  // frames give 26400000/11025 = 2394 ms.
  return longPlay ? static_cast<std::int64_t>(frames) * 240 * 1000 / 8000
                  : static_cast<std::int64_t>(frames) * 264 * 1000 / 11025;
}

std::vector<std::uint8_t> MakeDss(const DssRecipe& recipe, const DssStream& stream) {
  std::vector<std::uint8_t> out(kHeaderBytes, 0);
  out[0] = 2;
  std::memcpy(out.data() + 1, "dss", 3);
  out[4] = 1;
  PutText(out, 0x0c, 16, recipe.author);
  std::tm start{};
  start.tm_year = recipe.start[0] - 1900;
  start.tm_mon = recipe.start[1] - 1;
  start.tm_mday = recipe.start[2];
  start.tm_hour = recipe.start[3];
  start.tm_min = recipe.start[4];
  start.tm_sec = recipe.start[5];
  start.tm_isdst = -1;
  const std::int64_t seconds = recipe.lengthSeconds >= 0
                                   ? recipe.lengthSeconds
                                   : (DssFramesMs(recipe.longPlay, stream.frameStarts.size()) + 500) / 1000;
  std::tm end = start;
  end.tm_sec += static_cast<int>(seconds);
  std::tm startNorm = start;
  std::mktime(&startNorm);
  // mktime folds the added seconds into minutes, hours and days, and with tm_isdst at -1 it
  // decides daylight saving time itself, so both start and end are written normalised.
  std::mktime(&end);
  PutText(out, 0x26, 12, TimeText(startNorm));
  PutText(out, 0x32, 12, TimeText(end));
  char len[32];
  std::snprintf(len, sizeof len, "%02d%02d%02d", static_cast<int>(seconds / 3600 % 100),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  PutText(out, 0x3e, 6, len);
  out[0x2a4] = recipe.longPlay ? 2 : 0;
  PutText(out, 0x31e, 64, recipe.comment);

  // Rounds up: a 1000-byte stream needs (1000+505)/506 = 2 blocks.
  const std::size_t blocks = (stream.bytes.size() + kPayload - 1) / kPayload;
  std::size_t frame = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t from = b * kPayload;
    const std::size_t to = std::min(from + kPayload, stream.bytes.size());
    std::uint8_t header[kBlockHeader] = {0, 0xff, 0, 0, 0, 0};
    std::size_t count = 0;
    // A block's frames are those starting before its end; byte 1 stays 0xff when none starts in
    // it. For the first one, the offset counts from the block start including the 6 header bytes
    // and is halved; in SP the odd frame of a pair sets 0x80 and points 2 bytes earlier. SP frames
    // alternate 42 and 40 bytes, so frame 13 starts at 534, in block 1 (from 506): offset 6+28 =
    // 34, byte 1 = 16, byte 0 = 0x80.
    while (frame < stream.frameStarts.size() && stream.frameStarts[frame] < to) {
      if (count == 0) {
        const bool second = !recipe.longPlay && frame % 2 == 1;
        const std::size_t offset = kBlockHeader + (stream.frameStarts[frame] - from);
        header[0] = second ? 0x80 : 0;
        header[1] = static_cast<std::uint8_t>((offset - (second ? 2 : 0)) / 2);
      }
      ++count;
      ++frame;
    }
    header[2] = static_cast<std::uint8_t>(count);
    out.insert(out.end(), header, header + kBlockHeader);
    out.insert(out.end(), stream.bytes.begin() + static_cast<std::ptrdiff_t>(from),
               stream.bytes.begin() + static_cast<std::ptrdiff_t>(to));
    // The last block is filled up with ones.
    out.resize(kHeaderBytes + (b + 1) * kBlock, 0xff);
  }
  return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // True when opening, writing and flushing all succeeded, as the stream's state after the flush
  // reports.
  return static_cast<bool>(f.flush());
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>* bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  // bytes is cleared only after the file has opened; after a failed open it is left as given.
  bytes->clear();
  std::uint8_t buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace vx::testing
