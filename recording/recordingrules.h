// The rules of direct recording that need no window: the automatic file
// names, the quality table, the level meter's bar count, the recordable time
// left on the disk with its warnings, and the texts of the disk notices.
// Everything here is a pure function of its arguments (the folder listing
// aside), so that the window and the recording thread share one definition.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "qualitymode.h"

namespace vx::rec {

// --- quality ---

// One radio button of the quality group. The window keeps the radio index;
// the setting "RecordingQuality" stores that index, not the mode code.
struct RecordingQuality {
  QualityMode mode;
  std::uint32_t bytesPerSecond;  // of the voice file (IMA ADPCM)
  std::uint32_t msPerGroup;      // audio time of one 512-byte group of recorder data
};
inline constexpr std::array<RecordingQuality, 3> kRecordingQualities = {{
    //  mode                       B/s     ms per group
    {QualityMode::HighQuality, 11100, 86},   // radio 0 "HQ"
    {QualityMode::Standard,    5588,  130},  // radio 1 "SP"
    {QualityMode::LongPlay,    4055,  346},  // radio 2 "LP"
}};
static_assert(kRecordingQualities[0].bytesPerSecond == QualityParamsOf(QualityMode::HighQuality).imaAvgBytesPerSecond);
static_assert(kRecordingQualities[1].bytesPerSecond == QualityParamsOf(QualityMode::Standard).imaAvgBytesPerSecond);
static_assert(kRecordingQualities[2].bytesPerSecond == QualityParamsOf(QualityMode::LongPlay).imaAvgBytesPerSecond);
// The row of a radio index; indexes out of range read as 0 (HQ).
const RecordingQuality& QualityOfRadio(int radioIndex);

// --- file names ---

// Highest automatic number there can be; also the first number tried before
// the folder has been looked at.
inline constexpr int kMaxFileNumber = 9999;

// The names of every entry of `folder` (files, folders, links, anything),
// without following links. Empty when the folder cannot be read.
QStringList FolderEntryNames(const QString& folder);

// The first number to try for the next automatic name: one more than the
// highest four-digit number of a "VX_R" voice file among `names`, found digit
// by digit; 1 when there is no voice file at all; `current` when the highest
// number is 9999 already. Names match without regard to case.
int FindNextNumber(const QStringList& names, int current = kMaxFileNumber);

// The first "VX_R%04d" (from `nextNumber` on, 9999 followed by 1) whose
// ".wav" file is not among `names`; when all 9999 are taken, the first free
// "VX_R%04d_%d" with the suffix 1 to 99; empty when none is free.
QString NextFreeName(const QStringList& names, int nextNumber);

// `text` without the characters a file name may not hold
// (vx::kForbiddenNameCharacters); `removed` tells whether any was there.
QString RemoveForbiddenCharacters(const QString& text, bool* removed = nullptr);

// The path of the voice file for `name` typed in `folder`: ".wav" is added
// when the path does not hold it (exact case) already.
QString RecordingFilePath(const QString& folder, const QString& name);
// The stored file name for `name`, with ".wav" added in the same way.
QString RecordingFileName(const QString& name);

// --- elapsed time and level ---

// "%02dH%02dM%02dS".
QString ElapsedText(int hours, int minutes, int seconds);

// The level the recording thread signals travels as the bits of a double
// split into two 32-bit halves; both halves 0 mean an empty meter.
std::uintptr_t LevelLowBits(double level);
std::intptr_t LevelHighBits(double level);
std::optional<double> LevelOf(std::uintptr_t wParam, std::intptr_t lParam);

// Bars of the level meter for a level in dB (0 ... 100): 0 to 30 for -60 to
// -22 dB, 30 to 100 for -22 to -10 dB; 0 for no level (empty meter) or NaN.
inline constexpr int kMeterBars = 100;
int LevelBarCount(std::optional<double> level);
// Colour band of bar `index` (1-based): yellow 1-35, green 36-90, red 91-100.
enum class BarColor { Yellow, Green, Red };
BarColor BarColorOf(int index);

// --- free space ---

// Free space kept on the disk beyond any recording.
inline constexpr std::uint64_t kSpaceMargin = 20ull * 1024 * 1024;

// Recordable seconds in `freeBytes` at `bytesPerSecond`, keeping the margin;
// 0 when the free space is the margin or less or the rate is 0.
std::uint64_t SecondsLeft(std::uint64_t freeBytes, std::uint32_t bytesPerSecond);

// Disk warnings already given (the window's `warningsGiven`).
inline constexpr std::uint16_t kWarnedFiveMinutes = 0x0001;
inline constexpr std::uint16_t kWarnedThreeMinutes = 0x0010;
inline constexpr std::uint16_t kWarnedThirtySeconds = 0x0100;
inline constexpr std::uint16_t kWarnedDiskFull = 0x1000;

// Codes of the recording window's disk notices.
inline constexpr int kNoticeDiskFull = 0;
inline constexpr int kNoticeThreeMinutes = 3;
inline constexpr int kNoticeFiveMinutes = 5;
inline constexpr int kNoticeThirtySeconds = 30;
inline constexpr int kNoticeFreeTime = 0xFFFF;

// What one space check decides.
struct SpaceCheck {
  bool ok = false;             // recording may go on
  std::optional<int> notice;   // a notice code to show (kNotice...)
  bool stop = false;           // the recording must stop (disk full)
};
// One check of `freeBytes` (empty: cannot be read) at `bytesPerSecond`:
// below the margin the disk is full (every warning counts as given, a stop);
// otherwise the first warning due and not yet given in `warningsGiven` (30 s,
// 3 min, 5 min; a nearer one marks the farther ones as given too).
SpaceCheck CheckSpaceRule(std::optional<std::uint64_t> freeBytes, std::uint32_t bytesPerSecond,
                          std::uint16_t& warningsGiven);

// The text of notice `code`; `freeMegabytes` is used by the periodic
// free-time notice. Empty for a code that shows nothing.
QString NoticeText(std::uintptr_t code, std::intptr_t freeMegabytes, std::uint32_t bytesPerSecond);

}  // namespace vx::rec
