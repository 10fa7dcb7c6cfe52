// The rules of direct recording without a window: automatic names, the level
// meter, the recordable time and its warnings, and the notice texts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "recordingrules.h"

namespace {

using namespace vx::rec;

// Numbered builds the names VX_R<n>.wav for n from `from` to `to` inclusive, each n zero-padded to
// four digits, so Numbered(1, 3) gives VX_R0001.wav, VX_R0002.wav and VX_R0003.wav.
QStringList Numbered(int from, int to) {
  QStringList names;
  for (int i = from; i <= to; ++i) names << QStringLiteral("VX_R%1.wav").arg(i, 4, 10, QLatin1Char('0'));
  return names;
}

// One row of the naming table: the entries in the folder, the number FindNextNumber must return
// for them, and the name NextFreeName must then build from that number (empty when none is free).
struct NameCase {
  const char* what;
  QStringList names;
  int expectedNumber;
  QString expectedName;
};

TEST(RecordingNames, NextNumberAndFreeName) {
  // allTaken holds every four-digit name; allTakenAndSuffixes adds VX_R9999_1 to _99; everything
  // holds every number with every suffix 1 to 99, 9999 + 9999 × 99 = 999900 names.
  QStringList allTaken = Numbered(1, 9999);
  QStringList allTakenAndSuffixes = allTaken;
  for (int k = 1; k <= 99; ++k) allTakenAndSuffixes << QStringLiteral("VX_R9999_%1.wav").arg(k);
  QStringList everything = allTaken;
  for (int i = 1; i <= 9999; ++i) {
    for (int k = 1; k <= 99; ++k) everything << QStringLiteral("VX_R%1_%2.wav").arg(i, 4, 10, QLatin1Char('0')).arg(k);
  }
  // The table shows that the next number is one past the highest VX_R number present, case ignored
  // and suffixes counted, and that it stays 9999 once 9999 is present. NextFreeName then tries
  // base names upward from that number, wrapping to 0001 after 9999, before moving to suffixes _1
  // to _99.
  const std::vector<NameCase> cases = {
      {"empty folder", {}, 1, "VX_R0001"},
      {"only other files", {"notes.txt", "VX_R0005.txt"}, 1, "VX_R0001"},
      {"other voice files only", {"memo.wav"}, 1, "VX_R0001"},
      {"0001-0007", Numbered(1, 7), 8, "VX_R0008"},
      {"gap below the highest", {"VX_R0002.wav", "VX_R0010.wav"}, 11, "VX_R0011"},
      {"case ignored", {"vx_r0041.WAV"}, 42, "VX_R0042"},
      {"suffixed name counts", {"VX_R0120_3.wav"}, 121, "VX_R0121"},
      {"digit by digit: 0999 and 1000", {"VX_R0999.wav", "VX_R1000.wav"}, 1001, "VX_R1001"},
      {"9999 present wraps to 0001", {"VX_R9999.wav"}, 9999, "VX_R0001"},
      {"9999 and 0001 present", {"VX_R9999.wav", "VX_R0001.wav"}, 9999, "VX_R0002"},
      {"9998 present", {"VX_R9998.wav"}, 9999, "VX_R9999"},
      {"all taken: first suffix", allTaken, 9999, "VX_R9999_1"},
      {"all taken with 9999_1..99", allTakenAndSuffixes, 9999, "VX_R0001_1"},
      {"nothing free", everything, 9999, ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    // NextFreeName gets the number FindNextNumber just returned, so each row checks the two calls
    // as the pair that names a recording.
    const int number = FindNextNumber(c.names);
    EXPECT_EQ(number, c.expectedNumber);
    EXPECT_EQ(NextFreeName(c.names, number), c.expectedName);
  }
  // The number already found stays when the highest is 9999.
  EXPECT_EQ(FindNextNumber({"VX_R9999.wav"}, 17), 17);
}

TEST(RecordingNames, FolderListingCountsLinksAndFoldersWithoutFollowing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A dangling link and a folder hold their names just as files do: a new
  // recording must never take such a name.
  ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(dir.filePath("VX_R0001.wav")).constData()), 0);
  // The folder and the FIFO are entries of other kinds, and the FIFO's upper-case .WAV shows the
  // listing keeps them regardless of type or case.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("VX_R0002.wav")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("VX_R0003.WAV")).constData(), 0600), 0);
  const QStringList names = FolderEntryNames(dir.path());
  EXPECT_EQ(names.size(), 3);
  // The three entries hold 0001 to 0003, so the highest is 3 and the next number is 4.
  EXPECT_EQ(FindNextNumber(names), 4);
  // Starting from 1, the link, folder and FIFO take 0001, 0002 and 0003, so the first free name is
  // VX_R0004.
  EXPECT_EQ(NextFreeName(names, 1), QStringLiteral("VX_R0004"));
  // A folder that does not exist lists as empty rather than failing.
  EXPECT_TRUE(FolderEntryNames(dir.filePath("missing")).isEmpty());
}

TEST(RecordingNames, ForbiddenCharactersAndExtension) {
  bool removed = false;
  EXPECT_EQ(RemoveForbiddenCharacters(QStringLiteral("a,b"), &removed), QStringLiteral("ab"));
  EXPECT_TRUE(removed);
  EXPECT_EQ(RemoveForbiddenCharacters(QStringLiteral("\\/:,;*?\"<>|x"), &removed), QStringLiteral("x"));
  EXPECT_TRUE(removed);
  // `removed` was true from the call before, so this shows it is set back to false when nothing is
  // dropped; spaces, dots and non-ASCII characters are kept.
  EXPECT_EQ(RemoveForbiddenCharacters(QStringLiteral("会議 メモ.1"), &removed), QStringLiteral("会議 メモ.1"));
  EXPECT_FALSE(removed);

  // RecordingFilePath joins folder and name with a slash and adds ".wav" only when the name does
  // not already end in exactly that.
  EXPECT_EQ(RecordingFilePath(QStringLiteral("/s/Recording"), QStringLiteral("memo")),
            QStringLiteral("/s/Recording/memo.wav"));
  EXPECT_EQ(RecordingFilePath(QStringLiteral("/s/Recording"), QStringLiteral("memo.wav")),
            QStringLiteral("/s/Recording/memo.wav"));
  // Exact case: ".WAV" is not the extension the program adds.
  EXPECT_EQ(RecordingFileName(QStringLiteral("memo.WAV")), QStringLiteral("memo.WAV.wav"));
  EXPECT_EQ(RecordingFileName(QStringLiteral("memo.wav")), QStringLiteral("memo.wav"));
}

TEST(RecordingLevel, BarCountFollowsTheMeterCurve) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::optional<double> level;
    int bars;
  } cases[] = {
      {std::nullopt, 0},
      {-inf, 0},                    // silence
      {std::nan(""), 0},
      {-80.0, 0},                   // below -60 counts as -60
      {-60.0, 0},
      {-41.0, 15},                  // (19 x 30 / 38) = 15
      {-22.0, 30},                  // the lower scale's top
      {-21.9, 30},                  // 30 - trunc(0.1 x -70 / 12) = 30 - 0
      {-21.0, 35},                  // 30 - trunc(-5.83)
      {-16.0, 65},
      {-10.0, 100},
      {0.0, 100},                   // above -10 counts as -10
  };
  // Two scales meet at -22 dB. Levels from -60 to -22 fill bars 0 to 30: -41 gives (−41 + 60) × 30
  // / 38 = 15. Levels from -22 to -10 fill bars 30 to 100: -16 gives 30 + 6 × 70 / 12 = 65.
  // Fractions are truncated.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level ? *c.level : -999);
    EXPECT_EQ(LevelBarCount(c.level), c.bars);
  }
  // The colour changes at the bar numbers checked here: 1 to 35 yellow, 36 to 90 green, 91 to 100
  // red.
  EXPECT_EQ(BarColorOf(1), BarColor::Yellow);
  EXPECT_EQ(BarColorOf(35), BarColor::Yellow);
  EXPECT_EQ(BarColorOf(36), BarColor::Green);
  EXPECT_EQ(BarColorOf(90), BarColor::Green);
  EXPECT_EQ(BarColorOf(91), BarColor::Red);
  EXPECT_EQ(BarColorOf(100), BarColor::Red);

  // The level travels in two halves and comes back whole; (0, 0) is no level.
  for (double level : {-35.25, -inf, -0.5}) {
    // The level is split into two halves and joined again, and it must come back bit-exact,
    // including -inf.
    const std::optional<double> back = LevelOf(LevelLowBits(level), LevelHighBits(level));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, level);
  }
  EXPECT_FALSE(LevelOf(0, 0).has_value());
}

TEST(RecordingSpace, SecondsLeftAndWarningsInOrder) {
  constexpr std::uint64_t MiB = 1024 * 1024;
  // 20 MiB is held back before seconds are counted: (104857600 − 20971520) / 11100 = 7557.3,
  // truncated to 7557.
  EXPECT_EQ(SecondsLeft(100 * MiB, 11100), 7557u);
  // At or below the 20 MiB margin, and with a rate of 0, the result is 0 rather than a
  // wrapped-around count.
  EXPECT_EQ(SecondsLeft(20 * MiB, 11100), 0u);
  EXPECT_EQ(SecondsLeft(19 * MiB, 11100), 0u);
  EXPECT_EQ(SecondsLeft(100 * MiB, 0), 0u);

  // Free space shrinking while recording in HQ: each warning once, nearer
  // warnings passing over farther ones, then the disk full and a stop.
  constexpr std::uint32_t rate = 11100;
  // bytesFor(s) is the free space that leaves exactly s seconds at this rate above the margin.
  const auto bytesFor = [](std::uint64_t seconds) { return 20 * MiB + seconds * rate; };
  // `given` is passed in and updated by CheckSpaceRule; the table shows bits 0x0001, 0x0010,
  // 0x0100 and 0x1000 for the five-minute, three-minute, thirty-second and disk-full notices.
  std::uint16_t given = 0;
  const struct {
    std::optional<std::uint64_t> free;
    bool ok;
    std::optional<int> notice;
    bool stop;
    std::uint16_t given;
  } steps[] = {
      {bytesFor(600), true, std::nullopt, false, 0x0000},
      {std::nullopt, false, std::nullopt, false, 0x0000},  // cannot be read
      {bytesFor(300), true, kNoticeFiveMinutes, false, 0x0001},
      {bytesFor(250), true, std::nullopt, false, 0x0001},
      {bytesFor(180), true, kNoticeThreeMinutes, false, 0x0011},
      {bytesFor(31), true, std::nullopt, false, 0x0011},
      {bytesFor(30), true, kNoticeThirtySeconds, false, 0x0111},
      {20 * MiB, true, std::nullopt, false, 0x0111},
      {20 * MiB - 1, false, kNoticeDiskFull, true, 0x1111},
  };
  // The steps run in order on one `given`, so a notice appears only at the step that first crosses
  // its threshold: exactly 300, 180 or 30 seconds left. 31 seconds says nothing.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.free ? static_cast<long long>(*s.free) : -1);
    // A free space that cannot be read gives ok false with no notice and leaves `given` unchanged.
    const SpaceCheck check = CheckSpaceRule(s.free, rate, given);
    EXPECT_EQ(check.ok, s.ok);
    EXPECT_EQ(check.notice, s.notice);
    EXPECT_EQ(check.stop, s.stop);
    EXPECT_EQ(given, s.given);
  }
  // Exactly 20 MiB at the start: the thirty-second warning straight away, once.
  given = 0;
  // The second call with the same space finds the thirty-second bit set and gives no notice.
  EXPECT_EQ(CheckSpaceRule(20 * MiB, rate, given).notice, kNoticeThirtySeconds);
  EXPECT_EQ(CheckSpaceRule(20 * MiB, rate, given).notice, std::nullopt);
  // Straight to three minutes: the five-minute warning is not given afterwards.
  given = 0;
  EXPECT_EQ(CheckSpaceRule(bytesFor(100), rate, given).notice, kNoticeThreeMinutes);
  EXPECT_EQ(CheckSpaceRule(bytesFor(100), rate, given).notice, std::nullopt);
}

TEST(RecordingSpace, NoticeTexts) {
  // Bytes per second of the HQ and SP qualities.
  constexpr std::uint32_t HQ = 11100, SP = 5588;
  const struct {
    std::uintptr_t code;
    std::intptr_t megabytes;
    std::uint32_t rate;
    const char* text;
  } cases[] = {
      {kNoticeFreeTime, 100, HQ, "録音可能時間が残り2時間5分になりました"},
      {kNoticeFreeTime, 21, HQ, "録音可能時間が残り1分になりました"},       // 94 s
      {kNoticeFreeTime, 20, HQ, "ﾊｰﾄﾞﾃﾞｨｽｸの容量が足りません"},
      {kNoticeFreeTime, 100, 0, "ﾊｰﾄﾞﾃﾞｨｽｸの容量が足りません"},
      {kNoticeFreeTime, 1300, 1048576 * 1280 / 7200, "録音可能時間が残り2時間になりました"},  // 7200 s
      {kNoticeFreeTime, 20 + 1, 1048576 / 45, "録音可能時間が残り45秒になりました"},
      {kNoticeFreeTime, 1000, SP, "録音可能時間が残り51時間4分になりました"},
      {kNoticeFiveMinutes, 0, HQ, "録音可能時間が残り5分になりました"},
      {kNoticeThreeMinutes, 0, HQ, "録音可能時間が残り3分になりました"},
      {kNoticeThirtySeconds, 0, HQ, "録音可能時間が残り30秒になりました"},
      {kNoticeDiskFull, 0, HQ, "ﾊｰﾄﾞﾃﾞｨｽｸの容量が足りません"},
      {7, 0, HQ, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The megabytes are read as MiB. 100 at HQ gives 7557 s = 2 h 5 min 57 s, shown without
    // seconds. 1000 at SP gives 1027604480 / 5588 = 183895 s, which is 51 h 4 min. 21 at a rate of
    // 1048576 / 45 gives 45 s, shown in seconds. A code that is not known gives an empty text.
    EXPECT_EQ(NoticeText(c.code, c.megabytes, c.rate), QString::fromUtf8(c.text));
  }
}

TEST(RecordingQualityTable, RadioIndexToMode) {
  // Radio 0, 1 and 2 map to HQ, SP and LP, and an index out of range such as 7 falls back to HQ.
  EXPECT_EQ(QualityOfRadio(0).mode, vx::QualityMode::HighQuality);
  EXPECT_EQ(QualityOfRadio(1).mode, vx::QualityMode::Standard);
  EXPECT_EQ(QualityOfRadio(2).mode, vx::QualityMode::LongPlay);
  EXPECT_EQ(QualityOfRadio(7).mode, vx::QualityMode::HighQuality);
  // ElapsedText pads hours, minutes and seconds to two digits each and follows them with H, M and
  // S.
  EXPECT_EQ(ElapsedText(1, 2, 3), QStringLiteral("01H02M03S"));
  EXPECT_EQ(ElapsedText(0, 0, 0), QStringLiteral("00H00M00S"));
}

}  // namespace
