// The two readers that decide about a stored voice file:
//  - MatchesRecorderFile matches only a properly closed file: its RIFF size
//    reaches exactly to the end, its data chunk's declared size fits in the
//    file, its first cd chunk (exactly 12 bytes) carries the recording, and
//    where the fact chunk sits at its fixed place its count is the finished
//    one (a file closed but never finalised is not finished);
//  - FinalizeVoiceFile (on a copy) changes nothing in a file that is not of
//    the fixed voice file layout, and otherwise only the fact sample count and
//    RecordingInfo bytes 8-11, never the file's length.
//
// Input: one byte of flags (bit 0: ask about the recording the file's own cd
// chunk names, so that matches are reachable; bit 1: setRecorderValue), a
// 15-byte recorder file record, then the file.
#include <algorithm>
#include <cstring>

#include "fuzzcheck.h"
#include "voicefilewriter.h"

namespace {

struct Closed {
  bool closed = false;           // RIFF size + 8 is the file length, data fits
  const std::uint8_t* cd = nullptr;  // the first cd chunk's payload, when 12 bytes are there
  std::uint32_t cdDeclared = 0;
};

// Walks the file in memory the plain way: the RIFF span (clamped to the file),
// chunks padded to even length, the first data and cd chunks.
Closed Inspect(const std::uint8_t* file, std::size_t size) {
  Closed c;
  if (size < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0) return c;
  const std::uint32_t riff = vxfuzz::Le32(file + 4);
  const std::uint64_t end = std::max<std::uint64_t>(12, std::min<std::uint64_t>(8ull + riff, size));
  bool data = false;
  bool dataFits = false;
  bool cd = false;
  for (std::uint64_t at = 12; at + 8 <= end;) {
    const std::uint32_t declared = vxfuzz::Le32(file + at + 4);
    const std::uint64_t payload = at + 8;
    if (std::memcmp(file + at, "data", 4) == 0 && !data) {
      data = true;
      dataFits = payload + declared <= size && (declared > 0 || payload == size);
    } else if (std::memcmp(file + at, "cd  ", 4) == 0 && !cd) {
      cd = true;
      c.cdDeclared = declared;
      if (std::min<std::uint64_t>(declared, end - payload) >= 12) c.cd = file + payload;
    }
    at = payload + declared + (declared & 1u);
  }
  c.closed = 8ull + riff == size && data && dataFits;
  return c;
}

bool HasHeader(const std::uint8_t* at, const char* id, std::uint32_t size) {
  return std::memcmp(at, id, 4) == 0 && vxfuzz::Le32(at + 4) == size;
}

// False only for the fixed voice file layout whose fact count is not the one
// finalising writes: samples per block x (whole blocks in the data + 1).
bool FinishedCount(const std::uint8_t* file, std::size_t size) {
  if (size < 80 || !HasHeader(file + 12, "fmt ", 20) || !HasHeader(file + 40, "fact", 4) ||
      std::memcmp(file + 72, "data", 4) != 0) {
    return true;
  }
  const std::uint32_t blockAlign = static_cast<std::uint32_t>(file[32] | (file[33] << 8));
  const std::uint32_t perBlock = static_cast<std::uint32_t>(file[38] | (file[39] << 8));
  const std::uint32_t dataSize = vxfuzz::Le32(file + 76);
  if (dataSize == 0 || blockAlign == 0) return true;
  return vxfuzz::Le32(file + 48) == static_cast<std::uint32_t>(std::uint64_t{perBlock} * (dataSize / blockAlign + 1));
}

}  // namespace

VXFUZZ_TARGET(voicefile_match) {
  if (size < 16) return 0;
  const std::uint8_t flags = data[0];
  const std::uint8_t* file = data + 16;
  const std::size_t fileSize = size - 16;
  const Closed closed = Inspect(file, fileSize);

  vx::RecorderFileInfo info;
  std::memcpy(&info, data + 1, sizeof info);
  if ((flags & 1) != 0 && closed.cd != nullptr) {
    info.year = closed.cd[0];
    info.month = closed.cd[1];
    info.day = closed.cd[2];
    info.hour = closed.cd[3];
    info.minute = closed.cd[4];
    info.second = closed.cd[5];
    info.quality = closed.cd[6];
    info.recorderValue = vxfuzz::Le32(closed.cd + 8);
  }

  const std::filesystem::path path = vxfuzz::ScratchDir() / "voicefile_match.wav";
  vxfuzz::WriteFileBytes(path, file, fileSize);
  const bool matches = vx::VoiceFileWriter::MatchesRecorderFile(path, info);
  const bool finished = FinishedCount(file, fileSize);
  if (matches) {
    VXFUZZ_CHECK(closed.closed, "a match for a file that was not closed properly");
    VXFUZZ_CHECK(finished, "a match for a file whose fact count was never finalised");
    VXFUZZ_CHECK(closed.cd != nullptr && closed.cdDeclared == 12, "a match without a 12-byte cd chunk");
    const std::uint8_t* cd = closed.cd;
    VXFUZZ_CHECK(cd[0] == info.year && cd[1] == info.month && cd[2] == info.day && cd[3] == info.hour &&
                     cd[4] == info.minute && cd[5] == info.second && cd[6] == info.quality &&
                     vxfuzz::Le32(cd + 8) == info.recorderValue,
                 "a match for another recording");
  } else if ((flags & 1) != 0 && closed.closed && closed.cd != nullptr && closed.cdDeclared == 12 && finished) {
    VXFUZZ_CHECK(false, "a closed file whose cd chunk names this recording does not match");
  }

  // FinalizeVoiceFile on the file (a copy of the input).
  const bool setValue = (flags & 2) != 0;
  const bool finalized = vx::VoiceFileWriter::FinalizeVoiceFile(path, setValue);
  const std::string after = vxfuzz::ReadFileBytes(path);
  const bool layout = fileSize >= 80 && HasHeader(file + 12, "fmt ", 20) && HasHeader(file + 40, "fact", 4) &&
                      HasHeader(file + 52, "cd  ", 12) && std::memcmp(file + 72, "data", 4) == 0;
  VXFUZZ_CHECK(finalized == layout, "FinalizeVoiceFile " << finalized << " for the voice file layout " << layout);
  VXFUZZ_CHECK(after.size() == fileSize, "FinalizeVoiceFile changed the length from " << fileSize << " to "
                                                                                     << after.size());
  for (std::size_t i = 0; i < fileSize; ++i) {
    const bool count = layout && i >= 48 && i < 52;
    const bool value = layout && setValue && i >= 68 && i < 72;
    if (count || value) continue;
    VXFUZZ_CHECK(static_cast<std::uint8_t>(after[i]) == file[i], "FinalizeVoiceFile changed byte " << i);
  }
  if (layout) {
    const auto* out = reinterpret_cast<const std::uint8_t*>(after.data());
    const std::uint32_t dataSize = vxfuzz::Le32(file + 76);
    const std::uint16_t blockAlign = vxfuzz::Le16(file + 32);
    const std::uint16_t samplesPerBlock = vxfuzz::Le16(file + 38);
    const std::uint32_t count = dataSize > 0 && blockAlign > 0
                                    ? static_cast<std::uint32_t>(std::uint64_t{samplesPerBlock} *
                                                                 (dataSize / blockAlign + 1))
                                    : vxfuzz::Le32(file + 48);
    VXFUZZ_CHECK(vxfuzz::Le32(out + 48) == count, "sample count " << vxfuzz::Le32(out + 48) << ", expected " << count);
    if (setValue) VXFUZZ_CHECK(vxfuzz::Le32(out + 68) == dataSize, "recorder value is not the data size");
  }
  return 0;
}
