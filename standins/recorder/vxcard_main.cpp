// vxcard: makes and edits virtual recorder cards (CARD_FORMAT.md).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "audiotools.h"
#include "cardformat.h"
#include "resampler.h"

namespace {

using namespace vxcard;

constexpr const char* kUsage = R"(usage: vxcard <command> CARD [options]

A card is a folder that the virtual recorder treats as a connected recorder.
Plug it in by pointing VOXTIDE_CARD at it, or copy it to a USB stick.

commands:
  create CARD [--id ID] [--device N] [--model NAME]
        make a new, empty card (CARD must not exist or be an empty folder)
  add CARD --folder A|B|S [options] WAVEFILE
        add a recording made from any WAVE file (mixed to mono, resampled, encoded)
        --date YYYY-MM-DD --time hh:mm:ss   recording start (default: the card's clock)
        --schedule MM-DD                    schedule date (folder S; default: the next day)
        --quality SP|LP|HQ                  or 0|1|2 (default SP)
        --number N                          file number 1-65535 (default: next free)
        --value V                           stored 32-bit value (default: the size in bytes)
  list CARD                       list the card's recordings
  clock CARD                      show the recorder's clock
  clock CARD set now|"YYYY-MM-DD hh:mm:ss"
                                  set the recorder's clock
  fault CARD add "DECLARATION"    declare a fault, e.g. "ReadKT1File 4 after 3",
                                  "GetDeviceInfo 3", "slow ReadKT1File 50ms",
                                  "vanish after-blocks 10"
  fault CARD show | clear         show or remove the declared faults
  mic CARD wave FILE [--speed F]  stream a looped WAVE file (F times real time)
  mic CARD alsa [DEVICE]          stream from an ALSA capture device (default "default")
  unplug CARD | plug CARD         take the card out / put it back
  demo CARD                       make a demo card with recordings in every folder
  --help                          show this text
)";

// Thrown for a malformed command line; main reports it with a hint to run vxcard --help and exits
// with status 2, while a Failure exits with status 1 and no hint.
struct UsageError {
  std::string what;
};
struct Failure {
  std::string what;
};

// Options "--name value" and positional arguments.
struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;

  // Any argument longer than two characters that starts with "--" must be in `known`, and it
  // always takes the next argument as its value, even one that itself starts with "--". A lone
  // "--" or a "-x" counts as positional. A repeated option keeps its last value. Example:
  // {"--folder", "A", "x.wav"} gives options {--folder: A} and positional {x.wav}.
  static Args Parse(const std::vector<std::string>& argv, const std::vector<std::string>& known) {
    Args a;
    for (size_t i = 0; i < argv.size(); ++i) {
      const std::string& s = argv[i];
      if (s.size() > 2 && s.rfind("--", 0) == 0) {
        if (std::find(known.begin(), known.end(), s) == known.end()) throw UsageError{"unknown option " + s};
        if (i + 1 >= argv.size()) throw UsageError{"option " + s + " needs a value"};
        a.options[s] = argv[++i];
      } else {
        a.positional.push_back(s);
      }
    }
    return a;
  }
  // Returns `fallback` only when the option was absent; an option given with an empty value
  // returns the empty string.
  std::string Get(const std::string& name, const std::string& fallback = {}) const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
  bool Has(const std::string& name) const { return options.count(name) != 0; }
};

// Only plain decimal digits, at most 12 of them, are accepted, so stoull cannot overflow and
// signs, blanks and hex are reported as bad. Example: "65536" with max 65535 is out of range.
uint64_t ParseNumber(const std::string& s, uint64_t max, const std::string& what) {
  if (s.empty() || s.size() > 12 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw UsageError{"bad " + what + ": " + s};
  uint64_t v = std::stoull(s);
  if (v > max) throw UsageError{what + " out of range: " + s};
  return v;
}

// Throws Failure with the reader's own message when the identity cannot be read; copies the
// identity out only when `out` is given.
void RequireCard(const fs::path& card, Identity* out = nullptr) {
  Identity id;
  std::string err;
  if (!ReadIdentity(card, id, &err)) throw Failure{err};
  if (out) *out = id;
}

// Builds "VX" plus six uppercase hex digits from 24 random bits, 8 characters in all, e.g.
// 0x0A1B2C gives "VX0A1B2C". The seed mixes random_device with the process id.
std::string NewIdentifier() {
  std::random_device rd;
  std::mt19937 rng(rd() ^ static_cast<unsigned>(::getpid()));
  char buf[16];
  std::snprintf(buf, sizeof buf, "VX%06X", static_cast<unsigned>(rng() & 0xFFFFFF));
  return buf;
}

// A folder holding the identity file under either name (plugged or unplugged) is refused, as is an
// existing non-empty folder or a file. The subfolders are made before the identity is written.
void CreateCard(const fs::path& card, const Identity& id) {
  std::error_code ec;
  if (fs::exists(card / kIdentityFile) || fs::exists(card / kUnpluggedIdentityFile))
    throw Failure{card.string() + " is already a card"};
  if (fs::exists(card, ec)) {
    if (!fs::is_directory(card, ec)) throw Failure{card.string() + " exists and is not a folder"};
    if (!fs::is_empty(card, ec)) throw Failure{card.string() + " is not empty and not a card; refusing to touch it"};
  }
  fs::create_directories(card, ec);
  if (ec) throw Failure{"cannot create " + card.string() + ": " + ec.message()};
  for (const char* f : kFolderNames) {
    fs::create_directory(card / f, ec);
    if (ec) throw Failure{"cannot create " + (card / f).string() + ": " + ec.message()};
  }
  std::string err;
  if (!WriteIdentity(card, id, &err)) throw Failure{err};
}

// Returns the folder codes 1 to 3 that FolderPath takes; C and c are also accepted for S.
int FolderCodeOf(const std::string& s) {
  if (s == "A" || s == "a") return 1;
  if (s == "B" || s == "b") return 2;
  if (s == "S" || s == "s" || s == "C" || s == "c") return 3;
  throw UsageError{"folder must be A, B or S: " + s};
}

// The result indexes kDecodedRate and kQualityNames and is stored as header byte 8.
int QualityOf(const std::string& s) {
  if (s == "SP" || s == "sp" || s == "0") return 0;
  if (s == "LP" || s == "lp" || s == "1") return 1;
  if (s == "HQ" || s == "hq" || s == "2") return 2;
  throw UsageError{"quality must be SP, LP or HQ (0, 1, 2): " + s};
}

constexpr const char* kQualityNames[] = {"SP", "LP", "HQ"};

// Schedule month and day of 0 stay 0 unless ParseAdd fills them; `value` unset means the encoded
// size is stored.
struct AddRequest {
  int folder = 1;
  CivilTime start;
  int scheduleMonth = 0, scheduleDay = 0;
  int quality = 0;
  uint16_t number = 0;  // 0: next free
  std::optional<uint32_t> value;
};

// Returns the file number used. Without a requested number it takes one more than the number in
// the name of the last path ListRecordingPaths gives, so gaps below it are not reused; a name
// without a number counts as 0, giving 1. Example: last recording 7 gives 8; a number past
// kMaxFileNumber fails.
uint16_t AddRecording(const fs::path& card, const AddRequest& req, const std::vector<float>& samples,
                      double rate) {
  fs::path dir = FolderPath(card, req.folder);
  std::error_code ec;
  fs::create_directories(dir, ec);
  uint16_t number = req.number;
  if (number == 0) {
    auto paths = ListRecordingPaths(dir);
    uint32_t next = paths.empty() ? 1u : FileNumberOf(paths.back().filename().string()).value_or(0) + 1u;
    if (next > kMaxFileNumber) throw Failure{"no free file number left in this folder"};
    number = static_cast<uint16_t>(next);
  }
  fs::path path = dir / RecordingFileName(number);
  // Compares the number parsed from every listed name, so an explicit --number already on the card
  // fails, whatever that file's name looks like.
  for (const auto& p : ListRecordingPaths(dir)) {
    if (FileNumberOf(p.filename().string()) == number)
      throw Failure{"recording " + std::to_string(number) + " already exists: " + p.string()};
  }
  // Resample also returns empty for empty input, so only an empty result from non-empty samples is
  // reported as too long.
  std::vector<float> decoded = Resample(samples, rate, kDecodedRate[static_cast<size_t>(req.quality)]);
  if (decoded.empty() && !samples.empty()) throw Failure{"the audio is too long for one recording"};
  std::vector<uint8_t> blocks = EncodeBlocks(decoded);
  FileInfo info;
  // The year is kept as an offset from 2000 in one byte; ParseAdd limits it to 2000-2255 so it
  // fits, e.g. 2024 is stored as 24.
  info.bytes[0] = static_cast<uint8_t>((req.start.year - 2000) & 0xFF);
  info.bytes[1] = static_cast<uint8_t>(req.start.month);
  info.bytes[2] = static_cast<uint8_t>(req.start.day);
  info.bytes[3] = static_cast<uint8_t>(req.start.hour);
  info.bytes[4] = static_cast<uint8_t>(req.start.minute);
  info.bytes[5] = static_cast<uint8_t>(req.start.second);
  info.bytes[6] = static_cast<uint8_t>(req.scheduleMonth);
  info.bytes[7] = static_cast<uint8_t>(req.scheduleDay);
  info.bytes[8] = static_cast<uint8_t>(req.quality);
  info.setNumber(number);
  info.setValue(req.value.value_or(static_cast<uint32_t>(blocks.size())));
  std::string err;
  if (!WriteRecording(path, info, blocks, &err)) throw Failure{err};
  return number;
}

// The start defaults to the card's clock with milliseconds zeroed; --date and --time each replace
// only their own fields. The year check comes after both, so a default clock year outside the
// range is refused too.
AddRequest ParseAdd(const fs::path& card, const Args& a) {
  AddRequest req;
  if (!a.Has("--folder")) throw UsageError{"add needs --folder A|B|S"};
  req.folder = FolderCodeOf(a.Get("--folder"));
  req.start = RecorderNow(card);
  req.start.millisecond = 0;
  if (a.Has("--date") && !ParseDate(a.Get("--date"), req.start.year, req.start.month, req.start.day))
    throw UsageError{"bad --date (YYYY-MM-DD): " + a.Get("--date")};
  if (a.Has("--time") && !ParseTime(a.Get("--time"), req.start.hour, req.start.minute, req.start.second))
    throw UsageError{"bad --time (hh:mm:ss): " + a.Get("--time")};
  if (req.start.year < 2000 || req.start.year > 2255) throw UsageError{"the year must be 2000-2255"};
  if (a.Has("--schedule")) {
    int y, m, d;
    // The year 2000 only lets ParseDate check month and day; being a leap year, it lets 02-29
    // through. A given --schedule is kept for folders A and B as well.
    if (!ParseDate("2000-" + a.Get("--schedule"), y, m, d)) throw UsageError{"bad --schedule (MM-DD): " + a.Get("--schedule")};
    req.scheduleMonth = m;
    req.scheduleDay = d;
  } else if (req.folder == 3) {
    // Folder S defaults to the day after the start. Example: start 2024-12-31 10:00:00 plus
    // 86400000 ms gives 2025-01-01, so the schedule is 01-01.
    CivilTime next = CivilFromMs(MsFromCivil(req.start) + 86400000);
    req.scheduleMonth = next.month;
    req.scheduleDay = next.day;
  }
  if (a.Has("--quality")) req.quality = QualityOf(a.Get("--quality"));
  if (a.Has("--number")) {
    uint64_t n = ParseNumber(a.Get("--number"), kMaxFileNumber, "file number");
    // Zero is refused here so that it cannot reach AddRecording, where it would mean the next free
    // number.
    if (n == 0) throw UsageError{"file numbers start at 1"};
    req.number = static_cast<uint16_t>(n);
  }
  if (a.Has("--value")) req.value = static_cast<uint32_t>(ParseNumber(a.Get("--value"), 0xFFFFFFFFULL, "value"));
  return req;
}

// Prints the identity and the card's clock, then each folder's recordings, adding a schedule
// column for folder S only. The printed year is 2000 plus the stored byte.
void ListCard(const fs::path& card) {
  Identity id;
  RequireCard(card, &id);
  std::cout << "card " << card.string() << "\nid " << id.id << "  device " << id.device << "  model " << id.model
            << "\nclock " << FormatCivil(RecorderNow(card)) << "\n";
  static constexpr const char* kLabels[] = {"A", "B", "S"};
  for (int f = 1; f <= 3; ++f) {
    auto list = ListRecordings(FolderPath(card, f));
    std::cout << "folder " << kLabels[f - 1] << ": " << list.size() << " recording(s)\n";
    for (const auto& r : list) {
      const FileInfo& i = r.info;
      char line[160];
      const int q = i.quality() <= 2 ? i.quality() : -1;
      // Length in seconds is blocks times kBlockSamples over the decoded rate of the recording's
      // quality.
      const double secs = r.blocks * static_cast<double>(kBlockSamples) /
                          (q >= 0 ? kDecodedRate[static_cast<size_t>(q)] : kDecodedRate[0]);
      std::snprintf(line, sizeof line, "  %05u  %04d-%02d-%02d %02d:%02d:%02d  %s  %7.1f s  %6u blocks",
                    static_cast<unsigned>(i.number()), 2000 + i.year(), i.month(), i.day(), i.hour(), i.minute(),
                    i.second(), q >= 0 ? kQualityNames[q] : "??", secs, static_cast<unsigned>(r.blocks));
      std::cout << line;
      if (f == 3) {
        std::snprintf(line, sizeof line, "  schedule %02d-%02d", i.scheduleMonth(), i.scheduleDay());
        std::cout << line;
      }
      std::cout << "  value " << i.value() << "\n";
    }
  }
}

// Makes a new card with a random identifier, so an existing card stops it. It then adds seven
// synthetic recordings with fixed dates and seeds 1 to 7, making the audio the same on every run.
// Last it adds a 20-second mic.wav from seed 99 and a mic file that streams it at normal speed.
void Demo(const fs::path& card) {
  Identity id;
  id.id = NewIdentifier();
  CreateCard(card, id);
  struct Item {
    int folder, quality;
    const char* date;
    const char* time;
    double seconds;
    int sm, sd;
  };
  static constexpr Item kItems[] = {
      {1, 0, "2024-05-01", "09:15:02", 6.0, 0, 0},  {1, 2, "2024-05-01", "11:40:30", 4.5, 0, 0},
      {1, 1, "2024-05-02", "08:05:10", 9.0, 0, 0},  {2, 0, "2024-05-03", "14:22:45", 5.0, 0, 0},
      {2, 2, "2024-05-03", "16:01:00", 7.0, 0, 0},  {3, 0, "2024-05-04", "10:00:00", 5.5, 5, 10},
      {3, 1, "2024-12-12", "17:30:00", 6.5, 1, 5},
  };
  // One rate serves as the rate of the synthesized audio, the input rate for resampling and the
  // rate written into mic.wav.
  const double rate = 22050;
  uint32_t seed = 1;
  for (const Item& it : kItems) {
    AddRequest req;
    req.folder = it.folder;
    req.quality = it.quality;
    ParseDate(it.date, req.start.year, req.start.month, req.start.day);
    ParseTime(it.time, req.start.hour, req.start.minute, req.start.second);
    req.scheduleMonth = it.sm;
    req.scheduleDay = it.sd;
    AddRecording(card, req, SynthesizeSpeech(it.seconds, rate, seed++), rate);
  }
  std::string err;
  if (!SaveMonoWave(card / "mic.wav", SynthesizeSpeech(20.0, rate, 99), static_cast<int>(rate), &err) ||
      !WriteTextFileAtomic(card / kMicFile, "wave mic.wav speed 1\n", &err))
    throw Failure{err};
  std::cout << "demo card made at " << card.string() << " (id " << id.id << ")\n"
            << "plug it in with: export VOXTIDE_CARD=" << fs::absolute(card).string() << "\n";
}

// The first argument is the command and, for every command but help, the second is the card
// folder; each branch checks its own remaining arguments. Errors are thrown, never returned, so
// success is always 0.
int Run(const std::vector<std::string>& argv) {
  if (argv.empty()) throw UsageError{"no command given"};
  const std::string cmd = argv[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::cout << kUsage;
    return 0;
  }
  std::vector<std::string> rest(argv.begin() + 1, argv.end());
  if (rest.empty()) throw UsageError{cmd + ": no card folder given"};
  const fs::path card = rest[0];
  rest.erase(rest.begin());

  if (cmd == "create") {
    Args a = Args::Parse(rest, {"--id", "--device", "--model"});
    if (!a.positional.empty()) throw UsageError{"create: unexpected argument " + a.positional[0]};
    Identity id;
    id.id = a.Get("--id", NewIdentifier());
    if (!IsValidId(id.id)) throw UsageError{"--id must be 8 characters without blanks"};
    if (a.Has("--device")) id.device = static_cast<uint32_t>(ParseNumber(a.Get("--device"), 0xFFFFFFFFULL, "device number"));
    id.model = a.Get("--model", kDefaultModel);
    if (id.model.empty() || id.model.find('\n') != std::string::npos) throw UsageError{"bad --model"};
    CreateCard(card, id);
    std::cout << "card " << id.id << " created at " << card.string() << "\n";
  } else if (cmd == "add") {
    Args a = Args::Parse(rest, {"--folder", "--date", "--time", "--schedule", "--quality", "--number", "--value"});
    if (a.positional.size() != 1) throw UsageError{"add: give exactly one WAVE file"};
    RequireCard(card);
    AddRequest req = ParseAdd(card, a);
    std::vector<float> samples;
    double rate = 0;
    std::string err;
    if (!LoadMono(a.positional[0], samples, rate, &err)) throw Failure{err};
    uint16_t n = AddRecording(card, req, samples, rate);
    // Indexing "ABS" is in range because FolderCodeOf only returns 1 to 3.
    std::cout << "added recording " << n << " to folder " << "ABS"[req.folder - 1] << "\n";
  } else if (cmd == "list") {
    if (!rest.empty()) throw UsageError{"list: unexpected argument " + rest[0]};
    ListCard(card);
  } else if (cmd == "clock") {
    RequireCard(card);
    // For "set", the remaining words are joined with single spaces, so the date and time work
    // quoted or as two arguments. The date is read from characters 0-9 and the time from 11 on,
    // which needs exactly 19 characters.
    if (rest.empty() || (rest.size() == 1 && rest[0] == "show")) {
      std::cout << FormatCivil(RecorderNow(card)) << "\n";
    } else if (rest[0] == "set" && rest.size() >= 2) {
      CivilTime t;
      std::string when = rest[1];
      for (size_t i = 2; i < rest.size(); ++i) when += " " + rest[i];
      if (when == "now") {
        // "now" takes the computer's local time.
        t = CivilFromMs(LocalNowMs());
      } else if (when.size() != 19 || !ParseDate(when.substr(0, 10), t.year, t.month, t.day) ||
                 !ParseTime(when.substr(11), t.hour, t.minute, t.second)) {
        throw UsageError{"clock set: give now or \"YYYY-MM-DD hh:mm:ss\""};
      }
      std::string err;
      if (!SetRecorderClock(card, t, &err)) throw Failure{err};
      std::cout << FormatCivil(t) << "\n";
    } else {
      throw UsageError{"clock: expected show or set"};
    }
  } else if (cmd == "fault") {
    // A missing faults file leaves `text` empty, so show prints nothing and add starts a new file.
    // Any change to the file makes the recorder reset its call and block counts.
    RequireCard(card);
    if (rest.empty()) throw UsageError{"fault: expected add, show or clear"};
    fs::path file = card / kFaultsFile;
    std::string text;
    ReadTextFile(file, text);
    std::string err;
    if (rest[0] == "show") {
      std::cout << text;
    } else if (rest[0] == "clear") {
      std::error_code ec;
      // Removing a file that is not there is no error, so clearing twice succeeds.
      fs::remove(file, ec);
      if (ec) throw Failure{"cannot remove " + file.string() + ": " + ec.message()};
    } else if (rest[0] == "add" && rest.size() >= 2) {
      std::string line = rest[1];
      for (size_t i = 2; i < rest.size(); ++i) line += " " + rest[i];
      std::string parseErr;
      // The new line is parsed alone only to check it. The message shown drops everything up to
      // the first colon and the character after it.
      ParseFaults(line + "\n", &parseErr);
      if (!parseErr.empty()) throw UsageError{parseErr.substr(parseErr.find(':') + 2) + " (got: " + line + ")"};
      // Adds a missing final newline so the new declaration starts on its own line.
      if (!text.empty() && text.back() != '\n') text += '\n';
      if (!WriteTextFileAtomic(file, text + line + "\n", &err)) throw Failure{err};
    } else {
      throw UsageError{"fault: expected add \"DECLARATION\", show or clear"};
    }
  } else if (cmd == "mic") {
    RequireCard(card);
    std::string text;
    if (!rest.empty() && rest[0] == "wave") {
      Args a = Args::Parse({rest.begin() + 1, rest.end()}, {"--speed"});
      if (a.positional.size() != 1) throw UsageError{"mic wave: give one WAVE file"};
      std::vector<float> probe;
      double rate = 0;
      std::string err;
      // The file is decoded only to check that it can be read; its samples are dropped. The stored
      // path is absolute, so it does not depend on the working directory.
      if (!LoadMono(a.positional[0], probe, rate, &err)) throw Failure{err};
      text = "wave " + fs::absolute(a.positional[0]).string();
      if (a.Has("--speed")) {
        const std::string speed = a.Get("--speed");
        char* end = nullptr;
        double s = std::strtod(speed.c_str(), &end);
        // The whole string must be a number from 0.01 to 1000; a NaN fails the range test. It is
        // written as typed.
        if (end == speed.c_str() || *end != '\0' || !(s >= 0.01 && s <= 1000.0))
          throw UsageError{"--speed must be 0.01-1000"};
        text += " speed " + speed;
      }
    } else if (!rest.empty() && rest[0] == "alsa") {
      text = "alsa " + (rest.size() >= 2 ? rest[1] : std::string("default"));
    } else {
      throw UsageError{"mic: expected wave FILE or alsa [DEVICE]"};
    }
    std::string err;
    if (!WriteTextFileAtomic(card / kMicFile, text + "\n", &err)) throw Failure{err};
  } else if (cmd == "unplug" || cmd == "plug") {
    bool unplug = cmd == "unplug";
    fs::path from = card / (unplug ? kIdentityFile : kUnpluggedIdentityFile);
    fs::path to = card / (unplug ? kUnpluggedIdentityFile : kIdentityFile);
    if (!fs::exists(from)) throw Failure{card.string() + (unplug ? " is not plugged in" : " is not unplugged")};
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) throw Failure{ec.message()};
  } else if (cmd == "demo") {
    if (!rest.empty()) throw UsageError{"demo: unexpected argument " + rest[0]};
    Demo(card);
  } else {
    throw UsageError{"unknown command " + cmd};
  }
  return 0;
}

}  // namespace

// Usage errors exit with 2; Failures and any other std::exception, such as one thrown by the
// filesystem library, exit with 1.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return Run(args);
  } catch (const UsageError& e) {
    std::cerr << "vxcard: " << e.what << "\n(run vxcard --help for usage)\n";
    return 2;
  } catch (const Failure& e) {
    std::cerr << "vxcard: " << e.what << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "vxcard: " << e.what() << "\n";
    return 1;
  }
}
