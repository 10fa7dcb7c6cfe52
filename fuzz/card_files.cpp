// The virtual recorder's card files read through the recorder library's
// exports: identity, recording headers and blocks, faults, clock and
// microphone. With no fault declared, every export must give what the card's
// files say: the identity file's identifier and device number (or "no
// recorder" for a bad one), one listing record per well-named recording with
// the bytes of its header, exactly the whole blocks a recording holds and
// their bytes, a recorder clock that is a valid date and time, and a WAVE
// microphone that starts only with audio the card tool takes in. With faults
// declared the same calls run and only their results' range is checked.
//
// Input: sections separated by lines "@@": VXCARD.ID, clock, faults, mic,
// DSS_FLDA/00001.dss, DSS_FLDC/00007.DSS, mic.wav; a missing section is a
// missing file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "audiotools.h"
#include "cardformat.h"
#include "fuzzcheck.h"
#include "vx90usb.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSeparator = "\n@@\n";
constexpr std::array<const char*, 7> kSectionFiles = {"VXCARD.ID",          "clock", "faults", "mic",
                                                      "DSS_FLDA/00001.dss", "DSS_FLDC/00007.DSS", "mic.wav"};

const fs::path& Card() {
  static const fs::path card = [] {
    const fs::path scratch = vxfuzz::ScratchDir();
    fs::create_directories(scratch / "config");
    fs::create_directories(scratch / "card" / "DSS_FLDA");
    fs::create_directories(scratch / "card" / "DSS_FLDB");
    fs::create_directories(scratch / "card" / "DSS_FLDC");
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    ::setenv("VOXTIDE_CARD", (scratch / "card").c_str(), 1);
    return scratch / "card";
  }();
  return card;
}

// The recording each folder code holds for this input: folder A the section
// written to DSS_FLDA/00001.dss, folder C the one in DSS_FLDC/00007.DSS.
struct CardRecording {
  std::uint16_t number = 0;
  std::string_view bytes;
};

// The listing record a recording file gives: its header's 15 bytes when the
// header is whole and of this version, otherwise empty but for its number.
vx::RecorderFileInfo ExpectedRecord(const CardRecording& file) {
  const auto* h = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
  vxcard::FileInfo info;
  if (file.bytes.size() >= 32 && std::memcmp(h, "VXRC", 4) == 0 && vxfuzz::Le16(h + 4) == 1 &&
      vxfuzz::Le16(h + 6) == 32) {
    std::memcpy(info.bytes.data(), h + 8, info.bytes.size());
  } else {
    info.setNumber(file.number);
  }
  vx::RecorderFileInfo record{};
  std::memcpy(&record, info.bytes.data(), sizeof record);
  return record;
}

std::vector<std::string_view> Sections(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> sections;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (sections.size() + 1 < kSectionFiles.size()) {
    const std::size_t at = rest.find(kSeparator);
    if (at == std::string_view::npos) break;
    sections.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kSeparator.size());
  }
  sections.push_back(rest);
  return sections;
}

// Whole blocks a recording file holds, as the card format defines it.
std::uint32_t BlocksOf(std::string_view file) {
  const auto* h = reinterpret_cast<const std::uint8_t*>(file.data());
  if (file.size() < 32 || std::memcmp(h, "VXRC", 4) != 0 || vxfuzz::Le16(h + 4) != 1 || vxfuzz::Le16(h + 6) != 32) {
    return 0;
  }
  return std::min<std::uint32_t>(static_cast<std::uint32_t>((file.size() - 32) / 512), vxfuzz::Le32(h + 24));
}

}  // namespace

VXFUZZ_TARGET(card_files) {
  const fs::path& card = Card();
  // The card holds exactly the files this input names (the folders stay, see
  // below) and the library is idle.
  StopKT1();
  CloseUSBPort(0);

  const std::vector<std::string_view> sections = Sections(data, size);
  std::string faultsText;
  if (sections.size() > 2) faultsText = std::string(sections[2]);
  std::string faultsError;
  const vxcard::Faults faults = vxcard::ParseFaults(faultsText, &faultsError);
  for (const vxcard::FaultRule& rule : faults.rules) {
    VXFUZZ_CHECK(vxcard::IsExportName(rule.exportName), "a rule for '" << rule.exportName << "'");
  }
  for (const auto& [name, ms] : faults.slowMs) {
    VXFUZZ_CHECK(vxcard::IsExportName(name) && ms >= 0 && ms <= 60000, "slow " << name << " " << ms << " ms");
  }
  // Each file is made anew: the library knows the faults file by its inode,
  // size and time, which a rewrite in place within a clock tick may keep.
  // A declared vanish leaves the identity file under another name.
  ::unlink((card / vxcard::kUnpluggedIdentityFile).c_str());
  for (std::size_t i = 0; i < kSectionFiles.size(); ++i) {
    ::unlink((card / kSectionFiles[i]).c_str());
    // A declared delay would only make the run slow; its parsing is checked above.
    if (i < sections.size() && !(i == 2 && !faults.slowMs.empty())) {
      vxfuzz::WriteFileBytes(card / kSectionFiles[i], sections[i]);
    }
  }
  const bool strict = faults.rules.empty() && !faults.vanishAfterBlocks;
  std::set<std::int32_t> injected;
  for (const vxcard::FaultRule& rule : faults.rules) injected.insert(rule.code);
  auto expected = [&](std::int32_t rc, std::initializer_list<std::int32_t> normal) {
    return std::find(normal.begin(), normal.end(), rc) != normal.end() || injected.count(rc) != 0;
  };

  // Identity.
  vxcard::Identity identity;
  const bool validIdentity = vxcard::ReadIdentity(card, identity);
  std::uint32_t device = 0;
  const char* id = nullptr;
  const std::int32_t infoRc = GetDeviceInfo(&device, &id);
  VXFUZZ_CHECK(expected(infoRc, {VX_OK, VX_NOT_CONNECTED}), "GetDeviceInfo " << infoRc);
  if (strict) {
    VXFUZZ_CHECK((infoRc == VX_OK) == validIdentity, "GetDeviceInfo " << infoRc << " for a valid identity " << validIdentity);
  }
  if (infoRc == VX_OK && id != nullptr) {
    VXFUZZ_CHECK(std::strlen(id) == 8 && std::all_of(id, id + 8, [](char c) { return c > ' ' && c < 127; }),
                 "identifier '" << id << "'");
    if (strict) VXFUZZ_CHECK(id == identity.id && device == identity.device, "identifier or device differs from the file");
  }
  const std::int32_t portRc = InitUSBPortEx(nullptr, 0);
  VXFUZZ_CHECK(expected(portRc, {VX_OK, VX_NOT_CONNECTED}), "InitUSBPortEx " << portRc);
  if (strict) VXFUZZ_CHECK((portRc == VX_OK) == validIdentity, "InitUSBPortEx " << portRc);

  // Listings and transfers, for the three folders and two codes that are none.
  for (std::uint8_t folder = 0; folder <= 4; ++folder) {
    const bool realFolder = folder >= 1 && folder <= 3;
    std::vector<CardRecording> files;  // the folder's recordings, in order
    if (folder == 1 && sections.size() > 4) files.push_back({1, sections[4]});
    if (folder == 3 && sections.size() > 5) files.push_back({7, sections[5]});
    std::uint32_t count = 0xFFFFFFFF;
    const std::int32_t numRc = GetDSSFileNum(folder, &count);
    VXFUZZ_CHECK(expected(numRc, {VX_OK, VX_NO_RESPONSE, VX_BAD_REQUEST}), "GetDSSFileNum " << numRc);
    if (strict && portRc == VX_OK) {
      VXFUZZ_CHECK(numRc == (realFolder ? VX_OK : VX_BAD_REQUEST), "GetDSSFileNum(" << int{folder} << ") " << numRc);
      if (realFolder) VXFUZZ_CHECK(count == files.size(), count << " recordings counted of " << files.size());
    }

    vx::RecorderFileInfo record{};
    std::size_t listed = 0;
    std::int32_t rc = GetDSSFileInfoFirst(folder, &record);
    while (rc == VX_OK && listed <= files.size()) {
      if (strict && listed < files.size()) {
        const vx::RecorderFileInfo want = ExpectedRecord(files[listed]);
        VXFUZZ_CHECK(std::memcmp(&record, &want, sizeof record) == 0,
                     "listing record " << listed << " differs from its file's header");
      }
      ++listed;
      rc = GetDSSFileInfoNext(folder, &record);
    }
    VXFUZZ_CHECK(expected(rc, {VX_END_OF_LIST, VX_NO_RESPONSE, VX_BAD_REQUEST}), "listing ended with " << rc);
    if (strict && portRc == VX_OK && realFolder) {
      VXFUZZ_CHECK(rc == VX_END_OF_LIST && listed == files.size(), listed << " records listed of " << files.size());
    }

    for (std::size_t position = 1; position <= files.size() + 1 && position <= 2; ++position) {
      VxTransferRecord transfer{};
      const std::int32_t openRc = OpenKT1File(folder, static_cast<std::uint8_t>(position), 512, &transfer);
      VXFUZZ_CHECK(expected(openRc, {VX_OK, VX_NO_RESPONSE, VX_BAD_REQUEST, VX_COMM_ERROR}), "OpenKT1File " << openRc);
      if (openRc != VX_OK) {
        if (strict && portRc == VX_OK) VXFUZZ_CHECK(position > files.size(), "OpenKT1File " << openRc);
        continue;
      }
      if (!strict) {
        // A declared fault may answer 2 without opening anything: only drive the reads.
        std::vector<std::uint8_t> buffer(512);
        for (int i = 0; i < 3; ++i) {
          const std::int32_t readRc = ReadKT1File(buffer.data(), &transfer, nullptr);
          VXFUZZ_CHECK(expected(readRc, {VX_OK, VX_COMM_ERROR, VX_NO_RESPONSE, VX_BAD_REQUEST}), "ReadKT1File " << readRc);
        }
        StopKT1();
        continue;
      }
      VXFUZZ_CHECK(position <= files.size(), "opened position " << position << " of " << files.size());
      const std::string_view file = files[position - 1].bytes;
      const std::uint32_t blocks = BlocksOf(file);
      if (strict) {
        VXFUZZ_CHECK(transfer.fileSize == blocks * 512u && transfer.bytesRead == 0 &&
                         transfer.endFlag == (blocks == 0 ? 1u : 0u),
                     "opened with size " << transfer.fileSize << ", expected " << blocks << " blocks");
      }
      std::vector<std::uint8_t> buffer(512);
      for (std::uint32_t i = 0; i <= blocks; ++i) {
        std::uint32_t reserved = 1;
        const std::int32_t readRc = ReadKT1File(buffer.data(), &transfer, &reserved);
        VXFUZZ_CHECK(expected(readRc, {VX_OK, VX_COMM_ERROR, VX_NO_RESPONSE, VX_BAD_REQUEST}), "ReadKT1File " << readRc);
        if (readRc != VX_OK) break;
        VXFUZZ_CHECK(reserved == 0, "reserved output " << reserved);
        if (i < blocks) {
          VXFUZZ_CHECK(std::memcmp(buffer.data(), file.data() + 32 + 512 * std::size_t{i}, 512) == 0,
                       "block " << i << " differs from the file");
          VXFUZZ_CHECK(transfer.bytesRead == (i + 1) * 512u, "bytes read " << transfer.bytesRead);
        } else {
          VXFUZZ_CHECK(transfer.endFlag == 1 && std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0; }),
                       "a read past the last block gave data");
        }
      }
      StopKT1();
    }
  }

  // Clock: whatever the file says, the recorder's time is a valid date and time.
  const vxcard::CivilTime now = vxcard::RecorderNow(card);
  VXFUZZ_CHECK(vxcard::IsValidCivil(now), "recorder time " << now.year << "-" << now.month << "-" << now.day << " "
                                                           << now.hour << ":" << now.minute << ":" << now.second << "."
                                                           << now.millisecond);

  // Microphone.
  std::string micError;
  const vxcard::MicSource mic = vxcard::ReadMic(card, &micError);
  if (mic.kind == vxcard::MicSource::Wave) {
    VXFUZZ_CHECK(mic.wave.is_absolute(), "microphone file " << mic.wave << " is not absolute");
    VXFUZZ_CHECK(mic.speed >= 0.01 && mic.speed <= 1000.0, "microphone speed " << mic.speed);
    // Only the card's own mic.wav: a path to elsewhere could be a device that never ends.
    if (mic.wave == card / "mic.wav" && portRc == VX_OK) {
      std::vector<float> samples;
      double rate = 0;
      const bool readable = vxcard::LoadMono(mic.wave, samples, rate);
      // What the microphone starts from: audio the card tool takes in, whose
      // resampling under the library's lock is bounded.
      if (readable) {
        VXFUZZ_CHECK(rate >= vxcard::kMinInputRate && rate <= vxcard::kMaxInputRate, "microphone rate " << rate);
        for (float v : samples) VXFUZZ_CHECK(std::isfinite(v), "microphone sample " << v);
      }
      const auto mode = static_cast<std::uint8_t>(size % 3);
      const std::int32_t startRc = StartDSSRecording(mode, 1);
      VXFUZZ_CHECK(expected(startRc, {VX_OK, VX_MIC_FAILED, VX_NO_RESPONSE}), "StartDSSRecording " << startRc);
      if (strict && !readable) VXFUZZ_CHECK(startRc == VX_MIC_FAILED, "a microphone file the tool refuses started");
      if (startRc == VX_OK) {
        // A declared fault may answer 2 without starting anything: then there
        // is no recording to take data from.
        const bool started = strict || injected.count(VX_OK) == 0;
        std::uint8_t chunk[VX_ENCODE_CHUNK];
        for (int i = 0; i < 3; ++i) {
          const std::int32_t dataRc = GetEncodeData(chunk);
          VXFUZZ_CHECK(expected(dataRc, {VX_NO_DATA_YET, VX_DATA_DELIVERED, VX_COMM_ERROR}) ||
                           (!started && expected(dataRc, {VX_BAD_REQUEST, VX_NO_RESPONSE})),
                       "GetEncodeData " << dataRc);
        }
      }
    }
  }
  StopKT1();
  CloseUSBPort(0);
  return 0;
}
