// Reading and writing virtual recorder cards (format version 1, CARD_FORMAT.md).
// Shared by the recorder library stand-in and the vxcard tool. No global state:
// every function works on the paths it is given.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vxcard {

namespace fs = std::filesystem;

constexpr int kFormatVersion = 1;
constexpr const char* kIdentityFile = "VXCARD.ID";
constexpr const char* kUnpluggedIdentityFile = "VXCARD.ID.unplugged";
constexpr const char* kClockFile = "clock";
constexpr const char* kFaultsFile = "faults";
constexpr const char* kFaultsFiredFile = "faults.fired";
constexpr const char* kMicFile = "mic";
constexpr const char* kDefaultModel = "QL-73";
constexpr std::array<const char*, 3> kFolderNames = {"DSS_FLDA", "DSS_FLDB", "DSS_FLDC"};
constexpr uint32_t kBlockBytes = 512;
constexpr uint32_t kBlockSamples = 1349;
constexpr uint32_t kRecordingHeaderBytes = 32;
constexpr uint16_t kMaxFileNumber = 65535;

// Decoded sample rate of each quality mode (0 standard, 1 long play, 2 high
// quality): the voice-file rate scaled by the converter's decimation ratio.
constexpr std::array<double, 3> kDecodedRate = {11025.0 * 78.0 / 83.0, 8000.0 * 21.0 / 43.0,
                                                22050.0 * 73.0 / 103.0};

// The 15-byte file information record, kept as its bytes (little-endian).
struct FileInfo {
  std::array<uint8_t, 15> bytes{};

  uint8_t year() const { return bytes[0]; }  // year - 2000
  uint8_t month() const { return bytes[1]; }
  uint8_t day() const { return bytes[2]; }
  uint8_t hour() const { return bytes[3]; }
  uint8_t minute() const { return bytes[4]; }
  uint8_t second() const { return bytes[5]; }
  uint8_t scheduleMonth() const { return bytes[6]; }
  uint8_t scheduleDay() const { return bytes[7]; }
  uint8_t quality() const { return bytes[8]; }
  uint16_t number() const { return static_cast<uint16_t>(bytes[9] | (bytes[10] << 8)); }
  uint32_t value() const {
    return static_cast<uint32_t>(bytes[11]) | (static_cast<uint32_t>(bytes[12]) << 8) |
           (static_cast<uint32_t>(bytes[13]) << 16) | (static_cast<uint32_t>(bytes[14]) << 24);
  }
  void setNumber(uint16_t n) {
    bytes[9] = static_cast<uint8_t>(n);
    bytes[10] = static_cast<uint8_t>(n >> 8);
  }
  void setValue(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[11 + i] = static_cast<uint8_t>(v >> (8 * i));
  }
};

struct Identity {
  int version = kFormatVersion;
  std::string id;  // exactly 8 characters
  uint32_t device = 1;
  std::string model = kDefaultModel;
};

// One recording file of a folder.
struct Recording {
  fs::path path;
  uint16_t number = 0;  // from the file name
  FileInfo info;
  uint32_t blocks = 0;  // whole blocks the file really holds
};

// A naive local date and time (no time zone), millisecond resolution.
struct CivilTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// --- identity ---
bool IsValidId(const std::string& id);
// Reads the identity file of `card`; false with a reason when missing or invalid.
bool ReadIdentity(const fs::path& card, Identity& out, std::string* error = nullptr);
bool WriteIdentity(const fs::path& card, const Identity& identity, std::string* error = nullptr);
inline bool IsCard(const fs::path& card) { return fs::exists(card / kIdentityFile); }

// --- folders and recordings ---
// folderCode 1, 2, 3 -> card/DSS_FLDA, DSS_FLDB, DSS_FLDC; empty for other codes.
fs::path FolderPath(const fs::path& card, int folderCode);
// Parses "NNNNN.dss" (case-insensitive extension); nullopt for other names.
std::optional<uint16_t> FileNumberOf(const std::string& fileName);
std::string RecordingFileName(uint16_t number);
// The recordings of a folder in file-number order (reads each 32-byte header).
std::vector<Recording> ListRecordings(const fs::path& folder);
// Only the file names, in order, without reading them.
std::vector<fs::path> ListRecordingPaths(const fs::path& folder);
// Reads one recording's header; false when the file cannot be opened.
bool ReadRecordingHeader(const fs::path& path, Recording& out);
// Writes a recording atomically (temporary file + rename).
bool WriteRecording(const fs::path& path, const FileInfo& info, const std::vector<uint8_t>& blocks,
                    std::string* error = nullptr);

// --- clock ---
// Days since 1970-01-01 of a civil date and back; weekday 0 = Sunday.
int64_t DaysFromCivil(int year, int month, int day);
CivilTime CivilFromMs(int64_t msSinceEpoch);
int64_t MsFromCivil(const CivilTime& t);
int Weekday(const CivilTime& t);
bool IsValidCivil(const CivilTime& t);
// PC local time now, as civil milliseconds since 1970 (local, not UTC).
int64_t LocalNowMs();
// Recorder time now: the stored set time advanced by the PC time elapsed since
// it was set, kept within 1970-01-01 ... 9999-12-31 23:59:59.999 (always
// IsValidCivil); the PC's local time without a usable clock file (an `at`
// past that range makes the file unusable).
CivilTime RecorderNow(const fs::path& card);
bool SetRecorderClock(const fs::path& card, const CivilTime& t, std::string* error = nullptr);
std::string FormatCivil(const CivilTime& t, bool withMs = false);
// Parses "YYYY-MM-DD", "hh:mm:ss" parts; false when malformed or out of range.
bool ParseDate(const std::string& s, int& y, int& m, int& d);
bool ParseTime(const std::string& s, int& h, int& mi, int& sec);

// --- faults ---
struct FaultRule {
  std::string exportName;
  int32_t code = 2;
  uint64_t after = 0;  // calls that still work before the fault applies
  bool once = false;
};
struct Faults {
  std::vector<FaultRule> rules;
  std::map<std::string, int> slowMs;      // export -> delay per call
  std::optional<uint64_t> vanishAfterBlocks;
};
// Parses a faults file's text; a line that cannot be parsed is reported in
// `error` (with its line number) and skipped.
Faults ParseFaults(const std::string& text, std::string* error = nullptr);
bool IsExportName(const std::string& name);

// --- microphone ---
struct MicSource {
  enum Kind { Alsa, Wave } kind = Alsa;
  std::string device = "default";  // ALSA device
  fs::path wave;                   // absolute
  double speed = 1.0;
};
MicSource ReadMic(const fs::path& card, std::string* error = nullptr);

// --- card location ---
// Where the card is now (see CARD_FORMAT.md): empty when no card is there.
fs::path LocateCard();

// Small helpers.
bool ReadTextFile(const fs::path& path, std::string& out);
bool WriteTextFileAtomic(const fs::path& path, const std::string& text, std::string* error = nullptr);
std::vector<std::string> SplitWords(const std::string& line);

}  // namespace vxcard
