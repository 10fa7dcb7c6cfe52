/*
 * Keeps a virtual recorder card as a directory of files. An identity text file names the card, and
 * numbered recording files in three folders each hold a binary header followed by whole codec
 * blocks. A clock file stores a set time together with the PC time when it was set, a fault script
 * declares delays and forced return codes for the exported calls, and a microphone file names the
 * audio source. Text files are read through ContentLines and SplitWords, and every write replaces
 * its file by renaming a temporary copy. The clock helpers convert between milliseconds since 1970
 * and Gregorian date fields.
 */
#include "cardformat.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace vxcard {

namespace {

// The only names that fault rules and slow rules may refer to.
constexpr std::array<const char*, 13> kExports = {
    "GetDeviceInfo",  "InitUSBPortEx",    "CloseUSBPort", "GetDSSFileInfoFirst", "GetDSSFileInfoNext",
    "GetDSSFileNum",  "OpenKT1File",      "ReadKT1File",  "StopKT1",             "DeleteKT1File",
    "SetPCTimeToKT1", "StartDSSRecording", "GetEncodeData"};

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Accepts plain digits only, with no sign, space or "+". The 19-digit limit keeps the value below
// 10^19, so it cannot overflow 64 bits. An empty string fails.
bool ParseUnsigned(const std::string& s, uint64_t& out) {
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  out = v;
  return true;
}

// Accepts -2147483648 through 2147483647. A lone "-" fails, because the digits after it are empty.
bool ParseInt32(const std::string& s, int32_t& out) {
  bool neg = !s.empty() && s[0] == '-';
  uint64_t v = 0;
  if (!ParseUnsigned(neg ? s.substr(1) : s, v) || v > 2147483648ULL) return false;
  if (!neg && v > 2147483647ULL) return false;
  out = static_cast<int32_t>(neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  return true;
}

// The text lines of a file without comments and blank lines.
std::vector<std::string> ContentLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    // Lines are trimmed before the '#' test, so an indented comment is skipped too. A '#' later in
    // a line is left for SplitWords.
    if (!t.empty() && t[0] != '#') lines.push_back(t);
  }
  return lines;
}

}  // namespace

// Splits on whitespace and stops at the first word that begins with '#'. For example, "id ABC #x"
// gives two words, while "a#b" stays one word.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) {
    if (w[0] == '#') break;
    words.push_back(w);
  }
  return words;
}

// Binary mode keeps line endings as they are. Only a failure to open is reported.
bool ReadTextFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Writes path + ".tmp", flushes it and closes it when the block ends, then renames it over `path`.
// Readers therefore see either the old contents or the new contents in full. When the rename
// fails, the temporary file is removed.
bool WriteTextFileAtomic(const fs::path& path, const std::string& text, std::string* error) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text) || !out.flush()) {
      if (error) *error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = "cannot write " + path.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- identity

bool IsValidId(const std::string& id) {
  // Exactly 8 printable ASCII characters, none of them a space.
  return id.size() == 8 && std::all_of(id.begin(), id.end(), [](char c) {
           return c > ' ' && c < 127;
         });
}

// The first content line must be "vxcard <version>", with version 1 through kFormatVersion. The
// other keys may come in any order, and a later line overrides an earlier one. Unknown keys,
// one-word lines and a device that does not fit 32 bits are ignored. `out` is written only on
// success.
bool ReadIdentity(const fs::path& card, Identity& out, std::string* error) {
  std::string text;
  if (!ReadTextFile(card / kIdentityFile, text)) {
    if (error) *error = "no card at " + card.string() + " (" + kIdentityFile + " missing)";
    return false;
  }
  auto lines = ContentLines(text);
  Identity id;
  bool haveVersion = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto w = SplitWords(lines[i]);
    if (w.size() < 2) continue;
    // Only the first content line can set the version; a "vxcard" line elsewhere is ignored. A bad
    // version stops parsing, which then fails as "not a card identity file".
    if (i == 0 && w[0] == "vxcard") {
      int32_t v = 0;
      if (!ParseInt32(w[1], v) || v < 1) break;
      id.version = v;
      haveVersion = true;
    } else if (w[0] == "id") {
      id.id = w[1];
    } else if (w[0] == "device") {
      uint64_t d = 0;
      if (ParseUnsigned(w[1], d) && d <= 0xFFFFFFFFULL) id.device = static_cast<uint32_t>(d);
    } else if (w[0] == "model") {
      // Keeps the rest of the line with its inner spaces: "model  DS 100" gives "DS 100".
      id.model = Trim(lines[i].substr(5));
    }
  }
  if (!haveVersion) {
    if (error) *error = "not a card identity file: " + (card / kIdentityFile).string();
    return false;
  }
  if (id.version > kFormatVersion) {
    if (error) *error = "card format version " + std::to_string(id.version) + " is newer than this tool";
    return false;
  }
  if (!IsValidId(id.id)) {
    if (error) *error = "card identifier must be 8 characters: " + (card / kIdentityFile).string();
    return false;
  }
  out = id;
  return true;
}

// An empty model writes the line "model", which reads back as a one-word line and so leaves the
// model at its default. The id is not checked here, but ReadIdentity rejects one that is not 8
// characters.
bool WriteIdentity(const fs::path& card, const Identity& identity, std::string* error) {
  std::ostringstream s;
  s << "vxcard " << kFormatVersion << "\n"
    << "id " << identity.id << "\n"
    << "device " << identity.device << "\n"
    << "model " << identity.model << "\n";
  return WriteTextFileAtomic(card / kIdentityFile, s.str(), error);
}

// ---------------------------------------------------------------- recordings

fs::path FolderPath(const fs::path& card, int folderCode) {
  if (folderCode < 1 || folderCode > 3) return {};
  return card / kFolderNames[static_cast<size_t>(folderCode - 1)];
}

// Takes exactly five digits, a dot and "dss" in any case. For example, "00042.DSS" gives 42, while
// 0 and numbers above kMaxFileNumber are refused.
std::optional<uint16_t> FileNumberOf(const std::string& name) {
  if (name.size() != 9 || name[5] != '.') return std::nullopt;
  std::string ext = name.substr(6);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext != "dss") return std::nullopt;
  uint64_t n = 0;
  if (!ParseUnsigned(name.substr(0, 5), n) || n == 0 || n > kMaxFileNumber) return std::nullopt;
  return static_cast<uint16_t>(n);
}

std::string RecordingFileName(uint16_t number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05u.dss", static_cast<unsigned>(number));
  return buf;
}

// A folder that cannot be read gives an empty list, and an iteration error keeps what was found
// before it. Entries that are not regular files are skipped.
std::vector<fs::path> ListRecordingPaths(const fs::path& folder) {
  std::vector<std::pair<uint16_t, fs::path>> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    auto n = FileNumberOf(it->path().filename().string());
    if (n && it->is_regular_file(ec)) found.emplace_back(*n, it->path());
  }
  // Two names can carry the same number ("00001.dss" and "00001.DSS"); the
  // path breaks the tie so the order stays stable.
  std::sort(found.begin(), found.end());
  std::vector<fs::path> paths;
  paths.reserve(found.size());
  for (auto& f : found) paths.push_back(std::move(f.second));
  return paths;
}

// Returns false only when the file cannot be opened or stat'ed. The header counts when its magic,
// version 1 and header size all match. The block count is the smaller of the header's count and
// the whole blocks the file really holds: if the header says 10 but the file holds 3 blocks and
// 100 extra bytes, the count is 3.
bool ReadRecordingHeader(const fs::path& path, Recording& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t h[kRecordingHeaderBytes] = {};
  ssize_t got = ::pread(fd, h, sizeof h, 0);
  struct stat st {};
  bool statOk = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!statOk) return false;
  out.path = path;
  out.number = FileNumberOf(path.filename().string()).value_or(0);
  out.info = FileInfo{};
  out.blocks = 0;
  if (got == static_cast<ssize_t>(sizeof h) && std::memcmp(h, "VXRC", 4) == 0 && ReadLe16(h + 4) == 1 &&
      ReadLe16(h + 6) == kRecordingHeaderBytes) {
    std::memcpy(out.info.bytes.data(), h + 8, 15);
    // A full read of the header means the file held at least that many bytes, so the subtraction
    // does not wrap.
    uint64_t fit = (static_cast<uint64_t>(st.st_size) - kRecordingHeaderBytes) / kBlockBytes;
    out.blocks = static_cast<uint32_t>(std::min<uint64_t>(fit, ReadLe32(h + 24)));
  } else {
    // A damaged header: the recording is listed by its name with no audio.
    out.info.setNumber(out.number);
  }
  return true;
}

std::vector<Recording> ListRecordings(const fs::path& folder) {
  std::vector<Recording> list;
  for (const auto& p : ListRecordingPaths(folder)) {
    Recording r;
    if (ReadRecordingHeader(p, r)) list.push_back(std::move(r));
  }
  return list;
}

// Header layout: magic at 0, version at 4, header size at 6, 15 info bytes at 8, a zero byte at
// 23, block count at 24. The data must be whole blocks, and the file is replaced atomically.
bool WriteRecording(const fs::path& path, const FileInfo& info, const std::vector<uint8_t>& blocks,
                    std::string* error) {
  if (blocks.size() % kBlockBytes != 0) {
    if (error) *error = "recording data is not whole blocks";
    return false;
  }
  uint8_t h[kRecordingHeaderBytes] = {};
  std::memcpy(h, "VXRC", 4);
  PutLe16(h + 4, 1);
  PutLe16(h + 6, kRecordingHeaderBytes);
  std::memcpy(h + 8, info.bytes.data(), 15);
  PutLe32(h + 24, static_cast<uint32_t>(blocks.size() / kBlockBytes));
  // The length is given explicitly, so zero bytes in the header and the audio are kept.
  std::string text(reinterpret_cast<const char*>(h), sizeof h);
  text.append(reinterpret_cast<const char*>(blocks.data()), blocks.size());
  return WriteTextFileAtomic(path, text, error);
}

// ---------------------------------------------------------------- clock

int64_t DaysFromCivil(int y, int m, int d) {
  // Howard Hinnant's days_from_civil.
  y -= m <= 2;
  // Years are counted from March, which makes the leap day the last day of a year. The era is the
  // 400-year cycle, rounded down for negative years. For example, 1970-01-01 gives 0 and
  // 2000-03-01 gives 11017.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Floor division keeps negative times right: -1 ms gives day -1 and a rest of 86399999, which is
// 1969-12-31 23:59:59.999.
CivilTime CivilFromMs(int64_t ms) {
  int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
  int64_t rest = ms - days * 86400000;
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  t.hour = static_cast<int>(rest / 3600000);
  t.minute = static_cast<int>(rest / 60000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.millisecond = static_cast<int>(rest % 1000);
  return t;
}

int64_t MsFromCivil(const CivilTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400000 + t.hour * 3600000LL + t.minute * 60000LL +
         t.second * 1000LL + t.millisecond;
}

// Gives 0 for Sunday through 6 for Saturday; day 0, 1970-01-01, gives 4 (Thursday). The second
// branch handles C++ remainders of negative numbers: day -5 gives 6 (Saturday) and day -11 gives
// 0.
int Weekday(const CivilTime& t) {
  int64_t d = DaysFromCivil(t.year, t.month, t.day);
  return static_cast<int>(d >= -4 ? (d + 4) % 7 : (d + 5) % 7 + 6);
}

// Accepts years 1970 to 9999 with the Gregorian leap rule; the 29 in the table for February is
// never used. Leap seconds are refused.
bool IsValidCivil(const CivilTime& t) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 1970 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1) return false;
  bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  int dim = t.month == 2 ? (leap ? 29 : 28) : kDays[t.month - 1];
  return t.day <= dim && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
         t.second < 60 && t.millisecond >= 0 && t.millisecond < 1000;
}

// Adds the local UTC offset, so the civil fields of the result read as local wall time.
int64_t LocalNowMs() {
  auto now = std::chrono::system_clock::now();
  int64_t utcMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  time_t secs = static_cast<time_t>(utcMs / 1000);
  struct tm local {};
  localtime_r(&secs, &local);
  return utcMs + static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

static int64_t UtcNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {
// 9999-12-31 23:59:59.999, the last time IsValidCivil accepts.
constexpr int64_t kLastMs = 253402300799999;
}  // namespace

// The clock file holds "set <date> <time>[.ms]" and "at <UTC ms>", and a later line overrides an
// earlier one. The recorder time is the set time plus the PC time elapsed since `at`: 90 s after
// setting, it reads the set time plus 90 s. Without both lines it falls back to local time.
CivilTime RecorderNow(const fs::path& card) {
  std::string text;
  if (ReadTextFile(card / kClockFile, text)) {
    CivilTime set;
    int64_t at = 0;
    bool haveSet = false, haveAt = false;
    for (const auto& line : ContentLines(text)) {
      auto w = SplitWords(line);
      if (w.size() >= 3 && w[0] == "set") {
        int y, m, d, h, mi, s, ms = 0;
        std::string clock = w[2];
        auto dot = clock.find('.');
        if (dot != std::string::npos) {
          uint64_t v = 0;
          // The digits are read as a number of milliseconds, so they must be written with three
          // digits, as FormatCivil does: ".5" means 5 ms. A value of 1000 or more leaves 0.
          if (ParseUnsigned(clock.substr(dot + 1), v) && v < 1000) ms = static_cast<int>(v);
          clock = clock.substr(0, dot);
        }
        if (ParseDate(w[1], y, m, d) && ParseTime(clock, h, mi, s)) {
          set = CivilTime{y, m, d, h, mi, s, ms};
          haveSet = true;
        }
      } else if (w.size() >= 2 && w[0] == "at") {
        // A PC time past the last representable date is a damaged line.
        uint64_t v = 0;
        if (ParseUnsigned(w[1], v) && v <= static_cast<uint64_t>(kLastMs)) {
          at = static_cast<int64_t>(v);
          haveAt = true;
        }
      }
    }
    // Every term lies within +-kLastMs, so the sum cannot overflow; a PC clock
    // that went far backwards or forwards since the setting ends at the range.
    if (haveSet && haveAt) {
      // Clamps to the range from 1970-01-01 to the end of 9999, which IsValidCivil accepts.
      return CivilFromMs(std::clamp<int64_t>(MsFromCivil(set) + (UtcNowMs() - at), 0, kLastMs));
    }
  }
  return CivilFromMs(LocalNowMs());
}

// Stores the validated time with its milliseconds, together with the current UTC milliseconds, for
// RecorderNow.
bool SetRecorderClock(const fs::path& card, const CivilTime& t, std::string* error) {
  if (!IsValidCivil(t)) {
    if (error) *error = "invalid date or time";
    return false;
  }
  std::ostringstream s;
  s << "set " << FormatCivil(t, true) << "\nat " << UtcNowMs() << "\n";
  return WriteTextFileAtomic(card / kClockFile, s.str(), error);
}

std::string FormatCivil(const CivilTime& t, bool withMs) {
  char buf[40];
  if (withMs) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
  }
  return buf;
}

// The format is exactly YYYY-MM-DD, validated through IsValidCivil, so 29 February passes only in
// leap years.
bool ParseDate(const std::string& s, int& y, int& m, int& d) {
  uint64_t a, b, c;
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !ParseUnsigned(s.substr(0, 4), a) ||
      !ParseUnsigned(s.substr(5, 2), b) || !ParseUnsigned(s.substr(8, 2), c))
    return false;
  CivilTime t{static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)};
  if (!IsValidCivil(t)) return false;
  y = t.year;
  m = t.month;
  d = t.day;
  return true;
}

bool ParseTime(const std::string& s, int& h, int& mi, int& sec) {
  uint64_t a, b, c;
  if (s.size() != 8 || s[2] != ':' || s[5] != ':' || !ParseUnsigned(s.substr(0, 2), a) ||
      !ParseUnsigned(s.substr(3, 2), b) || !ParseUnsigned(s.substr(6, 2), c) || a > 23 || b > 59 || c > 59)
    return false;
  h = static_cast<int>(a);
  mi = static_cast<int>(b);
  sec = static_cast<int>(c);
  return true;
}

// ---------------------------------------------------------------- faults

bool IsExportName(const std::string& name) {
  return std::find(kExports.begin(), kExports.end(), name) != kExports.end();
}

// Three line forms: "slow <export> <n>[ms]" with at most 60000, "vanish after-blocks <n>", and
// "<export> <code> [after <n>] [once]". A bad line is skipped and parsing goes on; only the first
// error is kept, with its line number, and blank lines count toward that number. A repeated slow
// line overrides the earlier one, while rules are added in order.
Faults ParseFaults(const std::string& text, std::string* error) {
  Faults f;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto bad = [&](const std::string& why) {
    if (error && error->empty()) *error = "faults line " + std::to_string(lineNo) + ": " + why;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    auto w = SplitWords(line);
    if (w.empty()) continue;
    if (w[0] == "slow") {
      uint64_t ms = 0;
      std::string amount = w.size() == 3 ? w[2] : "";
      // "250ms" and "250" both give 250; "ms" alone is too short to strip and fails.
      if (amount.size() > 2 && amount.compare(amount.size() - 2, 2, "ms") == 0) amount.resize(amount.size() - 2);
      if (w.size() != 3 || !IsExportName(w[1]) || !ParseUnsigned(amount, ms) || ms > 60000) {
        bad("expected: slow <export> <n>ms");
        continue;
      }
      f.slowMs[w[1]] = static_cast<int>(ms);
    } else if (w[0] == "vanish") {
      uint64_t n = 0;
      if (w.size() != 3 || w[1] != "after-blocks" || !ParseUnsigned(w[2], n)) {
        bad("expected: vanish after-blocks <n>");
        continue;
      }
      f.vanishAfterBlocks = n;
    } else if (IsExportName(w[0])) {
      FaultRule r;
      r.exportName = w[0];
      bool ok = w.size() >= 2 && ParseInt32(w[1], r.code);
      size_t i = 2;
      // "after" must come before "once"; "once after 3" leaves words over and fails.
      if (ok && i < w.size() && w[i] == "after") {
        ok = i + 1 < w.size() && ParseUnsigned(w[i + 1], r.after);
        i += 2;
      }
      if (ok && i < w.size() && w[i] == "once") {
        r.once = true;
        ++i;
      }
      if (!ok || i != w.size()) {
        bad("expected: <export> <code> [after <n>] [once]");
        continue;
      }
      f.rules.push_back(r);
    } else {
      bad("unknown declaration '" + w[0] + "'");
    }
  }
  return f;
}

// ---------------------------------------------------------------- microphone

MicSource ReadMic(const fs::path& card, std::string* error) {
  // A missing file gives the default source. Later lines override earlier ones, and a relative
  // wave path is taken from the card directory. A bad speed keeps the previous speed, and each
  // later problem overwrites the error message.
  MicSource mic;
  std::string text;
  if (!ReadTextFile(card / kMicFile, text)) return mic;
  for (const auto& line : ContentLines(text)) {
    auto w = SplitWords(line);
    if (w.empty()) continue;
    if (w[0] == "alsa") {
      mic.kind = MicSource::Alsa;
      if (w.size() >= 2) mic.device = w[1];
    } else if (w[0] == "wave" && w.size() >= 2) {
      mic.kind = MicSource::Wave;
      fs::path p = w[1];
      mic.wave = p.is_absolute() ? p : card / p;
      if (w.size() >= 4 && w[2] == "speed") {
        char* end = nullptr;
        double s = std::strtod(w[3].c_str(), &end);
        if (end != w[3].c_str() && *end == '\0' && s >= 0.01 && s <= 1000.0) {
          mic.speed = s;
        } else if (error) {
          *error = "mic: bad speed " + w[3];
        }
      }
    } else if (error) {
      *error = "mic: unknown source '" + w[0] + "'";
    }
  }
  return mic;
}

// ---------------------------------------------------------------- location

namespace {

// Looks in XDG_CONFIG_HOME, or else in ~/.config, for an INI-style file. It returns the first
// CardPath key of the [Recorder] group, with surrounding quotes removed. Lines starting with ';'
// or '#' are skipped.
fs::path ConfiguredCardPath() {
  fs::path conf;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    conf = x;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    conf = fs::path(home) / ".config";
  } else {
    return {};
  }
  std::string text;
  if (!ReadTextFile(conf / "Brightwell" / "Voxtide.conf", text)) return {};
  std::istringstream in(text);
  std::string line, group;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      group = t.substr(1, t.size() - 2);
      continue;
    }
    auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(t.substr(0, eq));
    if (group == "Recorder" && key == "CardPath") {
      std::string v = Trim(t.substr(eq + 1));
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return {};
}

std::string UserName() {
  if (struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
  if (const char* u = std::getenv("USER")) return u;
  return {};
}

}  // namespace

// A non-empty environment setting decides alone: if it does not name a card, the result is empty,
// with no fallback. Next comes the configured path, then the subdirectories of /media/<user>,
// /run/media/<user> and /mnt in sorted order; the first one IsCard accepts wins.
fs::path LocateCard() {
  if (const char* env = std::getenv("VOXTIDE_CARD"); env && *env) {
    fs::path p = env;
    return IsCard(p) ? p : fs::path{};
  }
  if (fs::path configured = ConfiguredCardPath(); !configured.empty()) {
    if (IsCard(configured)) return configured;
  }
  std::vector<fs::path> roots;
  std::string user = UserName();
  if (!user.empty()) {
    roots.push_back(fs::path("/media") / user);
    roots.push_back(fs::path("/run/media") / user);
  }
  roots.emplace_back("/mnt");
  for (const auto& root : roots) {
    std::error_code ec;
    std::vector<fs::path> candidates;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_directory(ec)) candidates.push_back(it->path());
    }
    std::sort(candidates.begin(), candidates.end());
    for (const auto& c : candidates) {
      if (IsCard(c)) return c;
    }
  }
  return {};
}

}  // namespace vxcard
