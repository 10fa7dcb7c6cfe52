// Record texts, length texts and the sort rules of the file list.
#include <gtest/gtest.h>

#include <QLocale>

#include "datetimetext.h"
#include "sortdata.h"

namespace {

TEST(FormatLength, TextsForSeconds) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0H00M00S"},      {307, "0H05M07S"},     {3725, "1H02M05S"},   {59.99, "0H00M59S"},
      {3599, "0H59M59S"},   {36000, "10H00M00S"},  {360000, "100H00M00S"}, {-4, "0H00M00S"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatLength(c.seconds), c.text) << c.seconds;
  }
}

TEST(CodePageText, CutsAtTheFieldSizeOnACharacterBoundary) {
  // Capacities count code-page bytes: ASCII and half-width katakana one, other characters two.
  const struct {
    const char* input;
    const char* stored10;  // in a 10-byte field (9 usable)
    const char* stored16;  // in a 16-byte field (15 usable)
  } cases[] = {
      {"0H05M07S", "0H05M07S", "0H05M07S"},
      {"100H00M00S", "100H00M00", "100H00M00S"},
      {"11kHz, 長時間", "11kHz, 長", "11kHz, 長時間"},        // 13 units: fits in 15, not in 9
      {"22kHz, 高音質", "22kHz, 高", "22kHz, 高音質"},
      {"ｽｹｼﾞｭｰﾙ", "ｽｹｼﾞｭｰﾙ", "ｽｹｼﾞｭｰﾙ"},                      // 7 half-width units
      {"12345678漢", "12345678", "12345678漢"},                 // 漢 would need units 9 and 10
      {"1234567漢", "1234567漢", "1234567漢"},
      {"あいうえおかきくけこ", "あいうえ", "あいうえおかき"},
  };
  for (const auto& c : cases) {
    CodePageText<10> small;
    CodePageText<16> large;
    small.Set(std::string_view(c.input));
    large.Set(std::string_view(c.input));
    EXPECT_EQ(small.view(), c.stored10) << c.input;
    EXPECT_EQ(large.view(), c.stored16) << c.input;
  }
}

TEST(CompareDateTexts, OrdersTextsByTheirTime) {
  const struct {
    const char* a;
    const char* b;
    uint32_t language;
    int expected;
  } cases[] = {
      {"", "", 0, 0},
      {"", "2001/05/06 10:00", 0, -1},                 // empty sorts first
      {"2001/05/06 10:00", "", 0, 1},
      {"01/05/06 10:00", "98/12/31 10:00", 0, 1},      // 2001 after 1998
      {"79/01/01 0:00", "80/01/01 0:00", 0, 1},        // 2079 after 1980
      {"01/05/06 10:00", "", 0, 1},                    // the placeholder gets no century
      {"午後 0:30", "午前 11:15", 0, 1},               // PM 00:30 after AM 11:15
      {"午前 12:10", "午前 1:05", 0, -1},              // AM 12 is hour 0
      {"PM 12:59", "PM 1:00", 0, -1},
      {"2001/05/06 9:05", "2001/05/06 10:00", 0, -1},  // one-digit hour gets its zero
      {"2001/05/06 21:00", "2001/05/06 9:00", 0, 1},   // 21 stays 21 (24-hour texts keep order)
      {"2001/05/06 23:00", "2001/05/06 22:59", 0, 1},
      {"2001/05/06 15:00", "2001/05/06 1:00", 0, 1},
      {"2001/05/06 10:00", "2001/05/06 10:00", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareDateTexts(c.a, c.b, c.language), c.expected) << c.a << " vs " << c.b;
  }
  // Outside the Japanese installation 午前/午後 stay as they are, so the
  // twelve o'clock rule does not apply to them.
  EXPECT_EQ(CompareDateTexts("午前 12:10", "午前 1:05", 1), 1);
}

CSortData Record(const char* name, const char* recDate, const char* xferDate, const char* length,
                 const char* quality) {
  CSortData r;
  r.fileName = name;
  r.recordingDateText.Set(std::string_view(recDate));
  r.transferDateText.Set(std::string_view(xferDate));
  r.lengthText.Set(std::string_view(length));
  r.qualityText.Set(std::string_view(quality));
  return r;
}

TEST(CompareRecords, ComparesTheFieldShownAtTheSortColumn) {
  const CSortData a = Record("vx_a0001.wav", "2001/05/06 9:00", "2002/01/01 10:00", "10H00M00S", "11kHz, 標準");
  const CSortData b = Record("VX_A0002.WAV", "2001/05/06 10:00", "", "2H00M00S", "8kHz, 長時間");
  const std::array<int32_t, 5> defaultFields = {COL_NAME, COL_RECDATE, COL_XFERDATE, COL_LENGTH, COL_QUALITY};
  const std::array<int32_t, 5> qualityFirst = {COL_QUALITY, COL_NAME, COL_RECDATE, COL_XFERDATE, COL_LENGTH};
  const struct {
    std::array<int32_t, 5> fields;
    int column;
    bool descending;
    int expected;
    int columnAfter;
  } cases[] = {
      {defaultFields, 0, false, -1, 0},  // names without regard to case: a0001 < A0002
      {defaultFields, 0, true, 1, 0},
      {defaultFields, 1, false, -1, 1},  // 09:00 before 10:00
      {defaultFields, 2, false, 1, 2},   // an empty transfer date sorts first
      {defaultFields, 2, true, -1, 2},
      {defaultFields, 3, false, -1, 3},  // lengths as text: 10H before 2H
      {defaultFields, 4, false, -1, 4},  // "11kHz" before "8kHz" by bytes
      {defaultFields, 5, false, -1, 0},  // out of range: back to column 0
      {defaultFields, -1, true, 1, 0},
      {qualityFirst, 0, false, -1, 0},   // position 0 now shows the quality
      {qualityFirst, 1, false, -1, 1},
  };
  for (const auto& c : cases) {
    CSortInfo sort{c.column, c.descending};
    EXPECT_EQ(CompareRecords(a, b, sort, c.fields, 5, 0), c.expected) << "column " << c.column;
    EXPECT_EQ(sort.column, c.columnAfter);
  }
  CSortInfo sort{0, false};
  EXPECT_EQ(CompareRecords(a, a, sort, defaultFields, 5, 0), 0);
}

TEST(CSortDataTable, OverflowRecordsKeepTheirPlace) {
  CSortDataTable table;
  EXPECT_EQ(table.HighestOverflowIndex(), -1);
  table.GetRecord(255).fileName = "last fixed";
  EXPECT_EQ(table.OverflowCount(), 0);
  CSortData& far = table.GetRecord(299);
  far.fileName = "299";
  EXPECT_EQ(table.OverflowCount(), 44);
  EXPECT_EQ(table.HighestOverflowIndex(), 299);
  table.GetRecord(1000).fileName = "1000";  // growing does not move earlier records
  EXPECT_EQ(&table.GetRecord(299), &far);
  EXPECT_EQ(table.GetRecord(299).fileName, "299");
  EXPECT_EQ(table.FindExisting(1001), nullptr);
}

TEST(DateFolderNames, ImpossibleDatesMoveOnToTheNextRealDate) {
  const struct {
    const char* name;
    QDate date;
  } cases[] = {
      {"20010506", QDate(2001, 5, 6)},   {"20010230", QDate(2001, 3, 1)},  {"20000230", QDate(2000, 3, 1)},
      {"20011232", QDate(2002, 1, 1)},   {"20011301", QDate(2002, 1, 2)},  {"20010400", QDate(2001, 4, 1)},
      {"20010431", QDate(2001, 5, 1)},   {"2001056", QDate()},            {"2001O506", QDate()},
      {"200105061", QDate()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateOfDateFolderName(QString::fromLatin1(c.name)), c.date) << c.name;
  }
}

TEST(DateTimeFormatter, ShortDateAndTimeWithoutSeconds) {
  const struct {
    const char* format;
    const char* stripped;
  } cases[] = {
      {"HH:mm:ss", "HH:mm"}, {"h:mm:ss AP", "h:mm AP"}, {"H:mm", "H:mm"}, {"HH.mm.ss.zzz", "HH.mm"},
      {"AP h:mm:ss", "AP h:mm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeFormatWithoutSeconds(QString::fromLatin1(c.format)), QString::fromLatin1(c.stripped));
  }

  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  {
    const DateTimeFormatter formatter;
    EXPECT_EQ(formatter.FormatDateTime(QDate(2001, 5, 6), 22, 5, 9), "2001/05/06 22:05");
    EXPECT_EQ(formatter.FormatDateTime(QDate(2001, 2, 30), 22, 5, 9), "");
  }
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  {
    const DateTimeFormatter formatter;
    const QString text = QString::fromStdString(formatter.FormatDateTime(QDate(2001, 5, 6), 22, 5, 9));
    EXPECT_TRUE(text.startsWith(QStringLiteral("5/6/01 10:05"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("PM"))) << text.toStdString();
  }
  QLocale::setDefault(saved);
}

}  // namespace
