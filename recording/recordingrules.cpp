/*
 * Pure helpers for direct recording that work on lower-cased name sets and fixed tables.
 * FindNextNumber reads the highest VX_R number digit by digit, and NextFreeName walks forward from
 * it, wrapping round. The meter level crosses threads as two 32-bit halves of a double and becomes
 * a bar count. CheckSpaceRule turns free bytes into a notice code, and NoticeText turns that code
 * into text.
 */
#include "recordingrules.h"

#include <dirent.h>

#include <QFile>
#include <QSet>
#include <bit>
#include <cmath>
#include <memory>

#include "fileops.h"
#include "stringids.h"
#include "stringtable.h"

namespace vx::rec {

namespace {

const QString kPrefix = QStringLiteral("vx_r");
const QString kWave = QStringLiteral(".wav");

// Names compare without regard to case, as file patterns always have for
// the program's users.
QSet<QString> LowerCaseSet(const QStringList& names) {
  // Names that differ only in case collapse into one entry.
  QSet<QString> set;
  set.reserve(names.size());
  for (const QString& name : names) set.insert(name.toLower());
  return set;
}

// True when some name is "<prefix>*.wav" (case ignored).
bool AnyMatches(const QSet<QString>& names, const QString& prefix) {
  for (const QString& name : names) {
    // The length test makes the prefix and ".wav" fit one after the other in the name, not
    // overlap.
    if (name.size() >= prefix.size() + kWave.size() && name.startsWith(prefix) && name.endsWith(kWave)) {
      return true;
    }
  }
  return false;
}

// The largest digit d for which "<prefix>d*.wav" matches; 0 when none does.
int LargestDigit(const QSet<QString>& names, const QString& prefix) {
  // Digits are tried from 9 down, so the first hit is the largest; a miss also gives 0, so "none"
  // and a real 0 look the same.
  for (int d = 9; d >= 0; --d) {
    if (AnyMatches(names, prefix + QString::number(d))) return d;
  }
  return 0;
}

QString NumberedName(int number) {
  return QStringLiteral("VX_R%1").arg(number, 4, 10, QLatin1Char('0'));
}

// 9999 is followed by 1, never 0.
int Following(int number) { return number >= kMaxFileNumber ? 1 : number + 1; }

// Replaces the "%d"s of a text one after the other.
QString FormatNumbers(QString text, std::initializer_list<long long> values) {
  // Stops when no "%d" is left, and any extra "%d"s stay in the text; "%d h %d m" with {2, 37}
  // gives "2 h 37 m".
  for (long long value : values) {
    const int at = text.indexOf(QStringLiteral("%d"));
    if (at < 0) break;
    text.replace(at, 2, QString::number(value));
  }
  return text;
}

}  // namespace

const RecordingQuality& QualityOfRadio(int radioIndex) {
  if (radioIndex < 0 || radioIndex >= static_cast<int>(kRecordingQualities.size())) radioIndex = 0;
  return kRecordingQualities[static_cast<std::size_t>(radioIndex)];
}

QStringList FolderEntryNames(const QString& folder) {
  QStringList names;
  // The closedir deleter runs on every return path, the early empty return included.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(folder).constData()), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const QString name = QFile::decodeName(entry->d_name);
    if (name != QLatin1String(".") && name != QLatin1String("..")) names.push_back(name);
  }
  return names;
}

int FindNextNumber(const QStringList& list, int current) {
  const QSet<QString> names = LowerCaseSet(list);
  bool anyWave = false;
  for (const QString& name : names) {
    if (name.endsWith(kWave)) {
      anyWave = true;
      break;
    }
  }
  // Any ".wav" file counts here, not only VX_R ones; with wave files but no VX_R name every digit
  // reads 0 and the result is still 1.
  if (!anyWave) return 1;
  // For example, "VX_R0042.WAV" is lowered to "vx_r0042.wav": a = 0, b = 0, c = 4, so hundreds = 4
  // and n = 40; the last digit 2 makes n 42 and the result 43.
  const int a = LargestDigit(names, kPrefix);
  const int b = LargestDigit(names, kPrefix + QString::number(a));
  const int c = LargestDigit(names, kPrefix + QString::number(a) + QString::number(b));
  const int hundreds = 100 * a + 10 * b + c;
  int n = hundreds * 10;
  const QString prefix = kPrefix + QStringLiteral("%1").arg(hundreds, 3, 10, QLatin1Char('0'));
  for (int d = 9; d >= 0; --d) {
    if (AnyMatches(names, prefix + QString::number(d))) {
      n += d;
      break;
    }
  }
  // At 9999 the caller's current number is returned instead of wrapping.
  return n < kMaxFileNumber ? n + 1 : current;
}

QString NextFreeName(const QStringList& list, int nextNumber) {
  // A start out of range falls back to 1.
  if (nextNumber < 1 || nextNumber > kMaxFileNumber) nextNumber = 1;
  const QSet<QString> names = LowerCaseSet(list);
  int i = nextNumber;
  // Visits each of the 9999 numbers once, from nextNumber round to the one before it; a start of
  // 9999 tries VX_R9999 and then VX_R0001.
  do {
    const QString name = NumberedName(i);
    if (!names.contains(name.toLower() + kWave)) return name;
    i = Following(i);
  } while (i != nextNumber);
  int j = nextNumber;
  do {
    // Reached only when every plain number is taken: each number tries suffixes _1 to _99 before
    // the next number is tried.
    for (int k = 1; k <= 99; ++k) {
      const QString name = NumberedName(j) + QLatin1Char('_') + QString::number(k);
      if (!names.contains(name.toLower() + kWave)) return name;
    }
    j = Following(j);
  } while (j != nextNumber);
  return {};
}

QString RemoveForbiddenCharacters(const QString& text, bool* removed) {
  QString cleaned;
  cleaned.reserve(text.size());
  const QString forbidden = QString::fromLatin1(vx::kForbiddenNameCharacters);
  for (const QChar c : text) {
    if (!forbidden.contains(c)) cleaned.append(c);
  }
  if (removed != nullptr) *removed = cleaned.size() != text.size();
  return cleaned;
}

QString RecordingFilePath(const QString& folder, const QString& name) {
  QString path = folder + QLatin1Char('/') + name;
  // contains, not endsWith: ".wav" anywhere in the folder or the name, in exact case, means no
  // extension is added.
  if (!path.contains(kWave)) path += kWave;
  return path;
}

QString RecordingFileName(const QString& name) {
  return name.contains(kWave) ? name : name + kWave;
}

QString ElapsedText(int hours, int minutes, int seconds) {
  // Each field is padded to at least two digits, so 100 hours shows as "100H".
  return QStringLiteral("%1H%2M%3S")
      .arg(hours, 2, 10, QLatin1Char('0'))
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(seconds, 2, 10, QLatin1Char('0'));
}

std::uintptr_t LevelLowBits(double level) {
  return static_cast<std::uintptr_t>(std::bit_cast<std::uint64_t>(level) & 0xFFFFFFFFu);
}

std::intptr_t LevelHighBits(double level) {
  return static_cast<std::intptr_t>(std::bit_cast<std::uint64_t>(level) >> 32);
}

std::optional<double> LevelOf(std::uintptr_t wParam, std::intptr_t lParam) {
  const std::uint64_t low = static_cast<std::uint64_t>(wParam) & 0xFFFFFFFFu;
  const std::uint64_t high = static_cast<std::uint64_t>(lParam) & 0xFFFFFFFFu;
  // +0.0 also has all-zero bits, so a level of exactly 0 reads as empty, like the closing
  // recLevel(0, 0).
  if (low == 0 && high == 0) return std::nullopt;
  return std::bit_cast<double>((high << 32) | low);
}

int LevelBarCount(std::optional<double> level) {
  if (!level || std::isnan(*level)) return 0;
  const double l = *level;
  // Two straight pieces meet at 30 bars for -22 dB. Above -22 dB, capped at -10: -16 dB gives 30 +
  // 35 = 65 bars, and -10 dB or louder gives 100. At -22 dB or below, floored at -60: -41 dB gives
  // trunc(19 * 30 / 38) = 15 bars.
  if (l > -22.0) {
    return 30 - static_cast<int>(std::trunc((std::min(l, -10.0) + 22.0) * -70.0 / 12.0));
  }
  return static_cast<int>(std::trunc((std::max(l, -60.0) + 60.0) * 30.0 / 38.0));
}

BarColor BarColorOf(int index) {
  if (index <= 35) return BarColor::Yellow;
  if (index <= 90) return BarColor::Green;
  return BarColor::Red;
}

std::uint64_t SecondsLeft(std::uint64_t freeBytes, std::uint32_t bytesPerSecond) {
  // For example, 20 MiB + 1,110,000 free bytes at 11100 B/s leaves 100 seconds.
  if (freeBytes <= kSpaceMargin || bytesPerSecond == 0) return 0;
  return (freeBytes - kSpaceMargin) / bytesPerSecond;
}

SpaceCheck CheckSpaceRule(std::optional<std::uint64_t> freeBytes, std::uint32_t bytesPerSecond,
                          std::uint16_t& warningsGiven) {
  SpaceCheck check;
  // Free space that cannot be read gives ok false, no notice and no stop, and changes no bits.
  if (!freeBytes) return check;
  if (*freeBytes >= kSpaceMargin) {
    const std::uint64_t left = SecondsLeft(*freeBytes, bytesPerSecond);
    // The nearest warning is checked first, and a nearer one also sets the bits of the farther
    // ones. So with nothing given yet and 100 s left, the three-minute notice is returned and the
    // three- and five-minute bits are set.
    if (left <= 30 && (warningsGiven & kWarnedThirtySeconds) == 0) {
      warningsGiven |= kWarnedThirtySeconds | kWarnedThreeMinutes | kWarnedFiveMinutes;
      check.notice = kNoticeThirtySeconds;
    } else if (left <= 180 && (warningsGiven & kWarnedThreeMinutes) == 0) {
      warningsGiven |= kWarnedThreeMinutes | kWarnedFiveMinutes;
      check.notice = kNoticeThreeMinutes;
    } else if (left <= 300 && (warningsGiven & kWarnedFiveMinutes) == 0) {
      warningsGiven |= kWarnedFiveMinutes;
      check.notice = kNoticeFiveMinutes;
    }
    check.ok = true;
    return check;
  }
  warningsGiven |= kWarnedDiskFull | kWarnedThirtySeconds | kWarnedThreeMinutes | kWarnedFiveMinutes;
  check.notice = kNoticeDiskFull;
  check.stop = true;
  return check;
}

QString NoticeText(std::uintptr_t code, std::intptr_t freeMegabytes, std::uint32_t bytesPerSecond) {
  const QString timeLeft = LoadString(ids::IDS_TIME_LEFT);
  const auto withTime = [&timeLeft](const QString& time) {
    return QString(timeLeft).replace(QStringLiteral("%s"), time);
  };
  // The three- and five-minute codes pass their own value, 3 or 5, as the number of minutes.
  switch (code) {
    case kNoticeThreeMinutes:
    case kNoticeFiveMinutes:
      return withTime(FormatNumbers(LoadString(ids::IDS_MINUTES), {static_cast<long long>(code)}));
    case kNoticeThirtySeconds:
      return withTime(FormatNumbers(LoadString(ids::IDS_SECONDS), {30}));
    case kNoticeDiskFull:
      return LoadString(ids::IDS_DISK_FULL);
    case kNoticeFreeTime: {
      // The free-time count takes 20 MB off before dividing. 120 MB at 11100 B/s gives 104857600 /
      // 11100 = 9446 s, so h = 2 and m = 37, and the hours-and-minutes text is shown. 7200 s would
      // give the hours text alone.
      if (freeMegabytes <= 20 || bytesPerSecond == 0) return LoadString(ids::IDS_DISK_FULL);
      const long long s =
          static_cast<long long>((static_cast<std::uint64_t>(freeMegabytes) - 20) * 1048576ull / bytesPerSecond);
      if (s < 60) return withTime(FormatNumbers(LoadString(ids::IDS_SECONDS), {s}));
      const long long h = s / 3600;
      const long long m = (s % 3600) / 60;
      if (h != 0 && m != 0) return withTime(FormatNumbers(LoadString(ids::IDS_HOURS_MINUTES), {h, m}));
      if (m == 0) return withTime(FormatNumbers(LoadString(ids::IDS_HOURS), {h}));
      return withTime(FormatNumbers(LoadString(ids::IDS_MINUTES), {m}));
    }
    default:
      // Any other code gives an empty text.
      return {};
  }
}

}  // namespace vx::rec
