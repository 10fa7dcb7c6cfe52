// The document: the folder scan and the information of each listed file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <set>

#include "appstate.h"
#include "dictationdoc.h"
#include "dssmaker.h"
#include "qtwavefiles.h"

namespace {

using vx::testing::QWaveBytes;
using vx::testing::VoiceFile;
using vx::testing::WaveLayout;

// Each test gets a fresh temporary folder as the scan folder and the Japanese locale as the
// default, so the list texts below (標準, yyyy/MM/dd dates) are the ones the document produces.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default locale is process-wide. It is saved here and put back in TearDown so that later
    // tests do not run under Japanese, since a test below changes it again.
    savedLocale_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    ASSERT_TRUE(dir_.isValid());
    app_.selection.SetFolderPath(dir_.path());
  }
  void TearDown() override { QLocale::setDefault(savedLocale_); }

  QString Path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
  void Write(const QString& name, const QByteArray& bytes) { ASSERT_TRUE(vx::testing::WriteFile(Path(name), bytes)); }
  int Scan() {
    doc_.fileCount = doc_.ScanFolder(app_.selection.folderPath() + QStringLiteral("/*") + doc_.fileExtension);
    return doc_.fileCount;
  }
  const CSortData* Find(const QString& name) {
    // FindRecord answers with a one-based record number and 0 when no listed name matches, hence
    // the minus one and the null for 0.
    const int number = doc_.FindRecord(name);
    return number > 0 ? &doc_.GetRecord(number - 1) : nullptr;
  }
  // The file's creation time (or last status change) as the list shows it.
  static std::string ExpectedTransferText(const QString& path) {
    // The expectation comes from the file system rather than a fixed text, since the transfer date
    // is the file's own time. Where no birth time is available the QDateTime is invalid and the
    // status change time is used; "H" gives hours without a leading zero, as in "3:04".
    const QFileInfo info(path);
    QDateTime when = info.birthTime();
    if (!when.isValid()) when = info.metadataChangeTime();
    return when.toLocalTime().toString(QStringLiteral("yyyy/MM/dd H:mm")).toStdString();
  }

  QLocale savedLocale_;
  QTemporaryDir dir_;
  AppState app_;
  // Members are built in declaration order, so app_ already exists when the document is built on
  // its library.
  CDictationDoc doc_{app_.Library()};
};

TEST_F(DocumentTest, FileInformationOfVoiceFilesAndOtherFiles) {
  // VoiceFile's arguments are the quality mode, the recording date and time, and the length in
  // seconds, as the table reads them back: mode 0 is "11kHz, 標準", 1 "8kHz, 長時間", 2 "22kHz, 高音質";
  // 307 seconds is "0H05M07S" and 3725 is "1H02M05S".
  WaveLayout shortCd = VoiceFile(0, 2001, 5, 6, 22, 5, 9, 1);
  // A cd chunk cut to 11 bytes no longer yields a recording date or a quality name: the table
  // expects the transfer date in its place and "Mono" as the quality.
  shortCd.cd->resize(11);
  WaveLayout longCd = VoiceFile(2, 2003, 12, 31, 7, 59, 0, 2);
  // Four extra bytes after a full cd chunk do not disturb it, so its date and mode 2 still show.
  longCd.cd->insert(longCd.cd->end(), {9, 9, 9, 9});
  // Month 13 is no date, so the recording column falls back to the transfer date while mode 0's
  // quality is still shown.
  WaveLayout badDate = VoiceFile(0, 2001, 13, 6, 22, 5, 9, 1);
  // A plain stereo PCM file at 44100 Hz is expected as "0H00M03S" and "44kHz, Stereo", named by
  // its format rather than a mode.
  const WaveLayout pcm = vx::testing::PcmWave(2, 44100, 176400 * 3 + 100);

  Write("standard.wav", QWaveBytes(VoiceFile(0, 2001, 5, 6, 22, 5, 9, 307)));
  Write("longplay.wav", QWaveBytes(VoiceFile(1, 2001, 5, 6, 22, 5, 9, 3725)));
  // 59.5 seconds is listed as "0H00M59S": the half second is dropped, not rounded up.
  Write("high.wav", QWaveBytes(VoiceFile(2, 2000, 1, 2, 3, 4, 5, 59.5)));
  Write("mode3.wav", QWaveBytes(VoiceFile(0, 2010, 10, 10, 10, 10, 10, 1)));
  Write("shortcd.wav", QWaveBytes(shortCd));
  Write("longcd.wav", QWaveBytes(longCd));
  Write("baddate.wav", QWaveBytes(badDate));
  Write("stereo.wav", QWaveBytes(pcm));
  // Neither a text file nor a RIFF header cut off after six bytes is refused by the scan. Both are
  // listed with a zero length, "0kHz, Mono" and the transfer date as their recording date.
  Write("text.wav", QByteArray("just some text, not a wave file"));
  Write("stub.wav", QByteArray("RIFF\x04\0", 6));
  {
    QByteArray m3 = QWaveBytes(VoiceFile(0, 2010, 10, 10, 10, 10, 10, 1));
    // indexOf finds the cd chunk's id. Skipping the id and its four-byte size reaches the chunk
    // body, where offset 6 is the quality byte; it is set to 3, which the table expects as "Mono".
    m3[m3.indexOf("cd  ") + 8 + 6] = 3;  // quality byte
    // Writing the same name again replaces the mode3.wav written above, so ten files are listed,
    // not eleven.
    Write("mode3.wav", m3);
  }
  ASSERT_EQ(Scan(), 10);

  const struct {
    const char* name;
    const char* recording;  // nullptr: the transfer date text
    const char* length;
    const char* quality;
  } cases[] = {
      {"standard.wav", "2001/05/06 22:05", "0H05M07S", "11kHz, 標準"},
      {"longplay.wav", "2001/05/06 22:05", "1H02M05S", "8kHz, 長時間"},
      {"high.wav", "2000/01/02 3:04", "0H00M59S", "22kHz, 高音質"},
      {"mode3.wav", "2010/10/10 10:10", "0H00M01S", "11kHz, Mono"},
      {"shortcd.wav", nullptr, "0H00M01S", "11kHz, Mono"},
      {"longcd.wav", "2003/12/31 7:59", "0H00M02S", "22kHz, 高音質"},
      {"baddate.wav", nullptr, "0H00M01S", "11kHz, 標準"},
      {"stereo.wav", nullptr, "0H00M03S", "44kHz, Stereo"},
      {"text.wav", nullptr, "0H00M00S", "0kHz, Mono"},
      {"stub.wav", nullptr, "0H00M00S", "0kHz, Mono"},
  };
  // Every row checks the transfer date against the file system's own time. The recording date is
  // checked against the table or, for a null entry, against that same transfer text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CSortData* record = Find(QString::fromLatin1(c.name));
    ASSERT_NE(record, nullptr);
    const std::string transfer = ExpectedTransferText(Path(QString::fromLatin1(c.name)));
    // An empty expectation would let a record with no transfer date pass, so it is refused first.
    ASSERT_FALSE(transfer.empty());
    EXPECT_EQ(record->transferDateText.view(), transfer);
    EXPECT_EQ(record->recordingDateText.view(), c.recording != nullptr ? std::string(c.recording) : transfer);
    EXPECT_EQ(record->lengthText.view(), c.length);
    EXPECT_EQ(record->qualityText.view(), c.quality);
  }
}

TEST_F(DocumentTest, BuildFileInfoFillsOneRecordFromAPath) {
  Write("one.wav", QWaveBytes(VoiceFile(1, 2001, 5, 6, 22, 5, 9, 10)));
  // BuildFileInfo fills the record at the zero-based index it is given, and GetRecord(3) reads it
  // back although no scan has set fileCount.
  doc_.BuildFileInfo(3, Path(QStringLiteral("one.wav")));
  const CSortData& record = doc_.GetRecord(3);
  EXPECT_EQ(record.recordingDateText.view(), "2001/05/06 22:05");
  EXPECT_EQ(record.qualityText.view(), "8kHz, 長時間");
  EXPECT_EQ(record.transferDateText.view(), ExpectedTransferText(Path(QStringLiteral("one.wav"))));

  // A path that does not exist gives empty date texts but still the "0kHz, Mono" quality text.
  doc_.BuildFileInfo(4, Path(QStringLiteral("missing.wav")));
  EXPECT_TRUE(doc_.GetRecord(4).transferDateText.empty());
  EXPECT_TRUE(doc_.GetRecord(4).recordingDateText.empty());
  EXPECT_EQ(doc_.GetRecord(4).qualityText.view(), "0kHz, Mono");
}

TEST_F(DocumentTest, AFileThatCannotBeOpenedKeepsOnlyItsName) {
  // A link to nothing is listed by name but cannot be opened, whoever runs the test.
  ASSERT_EQ(::symlink("nowhere.wav", QFile::encodeName(Path(QStringLiteral("dangling.wav"))).constData()), 0);
  // The dangling link still matches the pattern, so the scan counts it. Its record gets the name
  // and otherwise the defaults of a failed open: empty dates, zero length and "0kHz, Mono".
  ASSERT_EQ(Scan(), 1);
  const CSortData& record = doc_.GetRecord(0);
  EXPECT_EQ(record.fileName, "dangling.wav");
  EXPECT_TRUE(record.transferDateText.empty());
  EXPECT_TRUE(record.recordingDateText.empty());
  EXPECT_EQ(record.lengthText.view(), "0H00M00S");
  EXPECT_EQ(record.qualityText.view(), "0kHz, Mono");
}

TEST_F(DocumentTest, ScanListsMatchingFilesInDirectoryOrder) {
  // Names ending in .wav match in any letter case, and a leading dot does not hide a file; "wav",
  // "x.wav.bak" and notes.txt do not match.
  for (const char* name : {"a.wav", "B.WAV", "c.Wav", "notes.txt", "wav", "x.wav.bak", ".hidden.wav"}) {
    Write(QString::fromLatin1(name), QWaveBytes(VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1)));
  }
  // A directory named folder.wav, a link link.wav to a directory and a .wav file inside sub are
  // all left out, so the four top-level files are the whole list.
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.wav")));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
  Write(QStringLiteral("sub/inner.wav"), QWaveBytes(VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1)));
  ASSERT_EQ(::symlink("sub", QFile::encodeName(Path(QStringLiteral("link.wav"))).constData()), 0);

  // readdir gives the order the file system keeps, which need not be alphabetical. The scan must
  // keep that order rather than sort, so the expectation is taken from readdir itself.
  std::vector<std::string> expected;  // the directory's own order
  DIR* dir = ::opendir(QFile::encodeName(dir_.path()).constData());
  ASSERT_NE(dir, nullptr);
  const std::set<std::string> wanted = {"a.wav", "B.WAV", "c.Wav", ".hidden.wav"};
  while (const dirent* entry = ::readdir(dir)) {
    if (wanted.count(entry->d_name) != 0) expected.emplace_back(entry->d_name);
  }
  ::closedir(dir);

  ASSERT_EQ(Scan(), 4);
  std::vector<std::string> listed;
  for (int i = 0; i < 4; ++i) listed.push_back(doc_.GetRecord(i).fileName);
  EXPECT_EQ(listed, expected);
}

TEST_F(DocumentTest, EmptyPatternOrFolderChangesNothing) {
  // Record 0 is named by hand to show that a scan answering 0 for an empty pattern or an empty
  // folder path leaves existing records alone.
  doc_.GetRecord(0).fileName = "kept";
  EXPECT_EQ(doc_.ScanFolder(QString()), 0);
  app_.selection.SetFolderPath(QString());
  EXPECT_EQ(doc_.ScanFolder(dir_.path() + QStringLiteral("/*.wav")), 0);
  EXPECT_EQ(doc_.GetRecord(0).fileName, "kept");
  // A folder that does not exist also scans as 0 files, not as the -1 of an unusable recorder
  // folder.
  app_.selection.SetFolderPath(dir_.path() + QStringLiteral("/does-not-exist"));
  EXPECT_EQ(Scan(), 0);
}

TEST_F(DocumentTest, RescansReuseRecordsAndKeepOverflowRecords) {
  const QByteArray bytes = QWaveBytes(VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1));
  // With 300 files, 44 overflow records are expected, so 256 of the 300 are held before overflow
  // records are used.
  for (int i = 0; i < 300; ++i) Write(QStringLiteral("f%1.wav").arg(i, 3, 10, QLatin1Char('0')), bytes);
  ASSERT_EQ(Scan(), 300);
  EXPECT_EQ(doc_.records.OverflowCount(), 44);
  std::set<std::string> names;
  for (int i = 0; i < 300; ++i) names.insert(doc_.GetRecord(i).fileName);
  // 300 distinct names show that each file got its own record, the overflow ones included.
  EXPECT_EQ(names.size(), 300u);
  const std::string last = doc_.GetRecord(299).fileName;

  QTemporaryDir small;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(vx::testing::WriteFile(small.path() + QStringLiteral("/s%1.wav").arg(i), bytes));
  }
  // Rescanning a folder of ten files overwrites records 0 to 9 only. The overflow records stay
  // allocated (still 44), and records from 10 up, the last one included, keep the names of the
  // earlier scan.
  app_.selection.SetFolderPath(small.path());
  ASSERT_EQ(Scan(), 10);
  EXPECT_EQ(doc_.records.OverflowCount(), 44);
  EXPECT_EQ(doc_.GetRecord(0).fileName[0], 's');
  EXPECT_EQ(doc_.GetRecord(10).fileName[0], 'f');  // beyond fileCount: old contents
  EXPECT_EQ(doc_.GetRecord(299).fileName, last);
}

TEST_F(DocumentTest, FindRecordMatchesExactNamesAmongValidRecords) {
  const QByteArray bytes = QWaveBytes(VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1));
  Write(QStringLiteral("VX_A0001.wav"), bytes);
  // One ASCII and one Japanese name check that lookup compares whole Unicode names.
  Write(QStringLiteral("録音.wav"), bytes);
  ASSERT_EQ(Scan(), 2);
  EXPECT_GT(doc_.FindRecord(QStringLiteral("VX_A0001.wav")), 0);
  EXPECT_GT(doc_.FindRecord(QStringLiteral("録音.wav")), 0);
  // Matching is exact: another letter case or the name without its extension finds nothing.
  EXPECT_EQ(doc_.FindRecord(QStringLiteral("vx_a0001.wav")), 0);
  EXPECT_EQ(doc_.FindRecord(QStringLiteral("VX_A0001")), 0);
  // Record 2 lies past fileCount 2, so a name written there is not found although the record holds
  // it.
  doc_.GetRecord(2).fileName = "stale.wav";  // outside fileCount
  EXPECT_EQ(doc_.FindRecord(QStringLiteral("stale.wav")), 0);
}

// The quality column sorts by the quality's rate (8, 11, 22 kHz), not by its
// text ("22kHz" before "8kHz"); the length column by the length, also past
// ten hours ("10H..." would come before "2H..." as text).
TEST_F(DocumentTest, QualityAndLengthColumnsSortByTheirValues) {
  Write("high.wav", QWaveBytes(VoiceFile(2, 2001, 5, 6, 22, 5, 9, 1)));
  Write("standard.wav", QWaveBytes(VoiceFile(0, 2001, 5, 6, 22, 5, 9, 3)));
  Write("longplay.wav", QWaveBytes(VoiceFile(1, 2001, 5, 6, 22, 5, 9, 2)));
  ASSERT_EQ(Scan(), 3);
  // CSortInfo's column is a position in columnFields, so with this order position 3 is the length
  // and 4 the quality.
  app_.list.columnFields = {COL_NAME, COL_RECDATE, COL_XFERDATE, COL_LENGTH, COL_QUALITY};
  // Sorts the three scanned records ascending by one column with CompareRecords; the sort is
  // stable, so equal keys keep scan order.
  auto order = [this](int column) {
    std::vector<const CSortData*> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(&doc_.GetRecord(i));
    CSortInfo sort{column, false};
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const CSortData* a, const CSortData* b) { return doc_.CompareRecords(*a, *b, sort) < 0; });
    std::vector<std::string> names;
    for (const CSortData* row : rows) names.push_back(row->fileName);
    return names;
  };
  // By rate: 8 kHz longplay, 11 kHz standard, 22 kHz high. By length: 1, 2 and 3 seconds.
  EXPECT_EQ(order(4), (std::vector<std::string>{"longplay.wav", "standard.wav", "high.wav"}));
  EXPECT_EQ(order(3), (std::vector<std::string>{"high.wav", "longplay.wav", "standard.wav"}));

  // Lengths of two and of ten hours.
  CSortData two, ten;
  // As text, "10H00M00S" would come first because '1' sorts before '2'. The two-hour record
  // sorting first shows that the comparison uses lengthKey.
  two.lengthText.Set(std::string_view("2H00M00S"));
  two.lengthKey = 7200 + 1;
  ten.lengthText.Set(std::string_view("10H00M00S"));
  ten.lengthKey = 36000 + 1;
  CSortInfo sort{3, false};
  EXPECT_LT(doc_.CompareRecords(two, ten, sort), 0);
}

TEST_F(DocumentTest, RecorderFolderWithoutRecorderSessionScansAsUnusable) {
  // A recorder folder selected from the recorder tree without a recorder session scans as -1. The
  // same selection made from the PC tree scans the empty temporary folder as an ordinary one and
  // gives 0.
  app_.selection.SetFolderKind(FolderKind::Recorder);
  app_.selection.SetActiveTree(ActiveTree::Recorder);
  app_.selection.SetRecorderFolderCode(RecorderFolder::A);
  EXPECT_EQ(Scan(), -1);
  app_.selection.SetActiveTree(ActiveTree::Folders);  // the PC tree made the selection: an ordinary folder scan
  EXPECT_EQ(Scan(), 0);
}

}  // namespace

namespace {

// The date columns under the locales a user may have: the texts are numeric
// (the user's own short format, or the interface's yyyy/MM/dd when the
// locale's short format writes month names) and both date columns sort in
// date order, whatever order the texts' characters would give.
TEST_F(DocumentTest, DateColumnsShowNumericDatesAndSortInDateOrderUnderEveryLocale) {
  struct Dated {
    const char* name;
    int year, month, day, hour, minute;
  };
  // Text order and date order differ here: e.wav and b.wav fall on the same day and differ only by
  // the hour, and the years run from 2001 to 2026, so texts such as "12/16/26" or "16.12.26" would
  // sort out of date order.
  const Dated files[] = {{"a.wav", 2024, 6, 1, 9, 0},    {"b.wav", 2024, 5, 1, 10, 0},
                         {"c.wav", 2026, 12, 16, 15, 40}, {"d.wav", 2022, 1, 2, 8, 5},
                         {"e.wav", 2024, 5, 1, 9, 30},    {"f.wav", 2001, 12, 31, 23, 59}};
  for (const Dated& f : files) {
    Write(QString::fromLatin1(f.name), QWaveBytes(VoiceFile(0, f.year, f.month, f.day, f.hour, f.minute, 0, 1)));
  }
  // Oldest first: 2001, 2022, the two 1 May 2024 files by time (9:30 then 10:00), June 2024,
  // December 2026.
  const std::vector<std::string> dateOrder = {"f.wav", "d.wav", "e.wav", "b.wav", "a.wav", "c.wav"};

  const struct {
    QLocale locale;
    const char* newest;  // how c.wav's recording date reads
  } locales[] = {
      {QLocale::c(), "2026/12/16 15:40"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "12/16/26 3:40\u202fPM"},
      {QLocale(QLocale::German, QLocale::Germany), "16.12.26 15:40"},
      {QLocale(QLocale::Japanese, QLocale::Japan), "2026/12/16 15:40"},
  };
  app_.list.columnFields = {COL_NAME, COL_RECDATE, COL_XFERDATE, COL_LENGTH, COL_QUALITY};
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale.name().toStdString());
    // Each locale is made the default before its own scan, so the texts are rebuilt under it;
    // TearDown restores the saved locale afterwards.
    QLocale::setDefault(l.locale);
    ASSERT_EQ(Scan(), 6);
    std::vector<const CSortData*> rows;
    for (int i = 0; i < 6; ++i) rows.push_back(&doc_.GetRecord(i));

    const CSortData* newestRecord = Find(QStringLiteral("c.wav"));
    ASSERT_NE(newestRecord, nullptr);
    const QString newest = newestRecord->recordingDateText.ToQString();
    // en_US may separate the time and AM/PM with a plain or a narrow space.
    EXPECT_EQ(QString(newest).replace(QChar(0x202f), QLatin1Char(' ')),
              QString::fromUtf8(l.newest).replace(QChar(0x202f), QLatin1Char(' ')));
    for (const CSortData* row : rows) {
      QString text = row->transferDateText.ToQString();
      // AM and PM are removed first because they are the only letters allowed in the en_US times;
      // any other letter would be a month or day name.
      text.remove(QStringLiteral("AM")).remove(QStringLiteral("PM"));
      EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
          << "month or day names in " << text.toStdString();
    }

    // Position 1 in columnFields is COL_RECDATE, so this sorts by recording date.
    CSortInfo sort{1, false};
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const CSortData* a, const CSortData* b) { return doc_.CompareRecords(*a, *b, sort) < 0; });
    std::vector<std::string> order;
    for (const CSortData* row : rows) order.push_back(row->fileName);
    EXPECT_EQ(order, dateOrder);
  }
}

}  // namespace

// A .dss recording in a store folder is listed beside the voice files with
// the facts of its header: recording date, length and quality (SP as the
// standard quality, LP as long play). A damaged one keeps only its name.
TEST_F(DocumentTest, DssRecordingsAreListedWithTheirHeaderFacts) {
  vx::testing::DssRecipe sp;
  // The start fields give the expected "2024/02/29 8:05", a leap day, and 3725 seconds is expected
  // as "1H02M05S".
  sp.start[0] = 2024;
  sp.start[1] = 2;
  sp.start[2] = 29;
  sp.start[3] = 8;
  sp.start[4] = 5;
  sp.lengthSeconds = 3725;
  Write("memo.DSS", QByteArray::fromStdString(
                        [&] {
                          const auto b = vx::testing::MakeDss(sp, vx::testing::MakeSpFrames(30, 1));
                          return std::string(b.begin(), b.end());
                        }()));
  vx::testing::DssRecipe lp = sp;
  // The long-play recipe copies the first one and changes only its mode and length. Its frames are
  // forty blocks of 24 zero bytes, each start offset recorded before the block's bytes are added.
  lp.longPlay = true;
  lp.lengthSeconds = 59;
  vx::testing::DssStream frames;
  for (int i = 0; i < 40; ++i) {
    frames.frameStarts.push_back(frames.bytes.size());
    frames.bytes.resize(frames.bytes.size() + 24, 0);
  }
  const auto lpBytes = vx::testing::MakeDss(lp, frames);
  Write("lp.dss", QByteArray(reinterpret_cast<const char*>(lpBytes.data()), static_cast<qsizetype>(lpBytes.size())));
  // 2048 zero bytes hold no readable header, so the table expects the transfer date, a zero length
  // and "0kHz, Mono".
  Write("zeros.dss", QByteArray(2048, '\0'));
  Write("voice.wav", QWaveBytes(VoiceFile(0, 2001, 5, 6, 22, 5, 9, 307)));
  Write("other.txt", QByteArray("not listed"));
  // Both .DSS and .dss match along with .wav, while other.txt does not, giving four.
  ASSERT_EQ(Scan(), 4);

  const struct {
    const char* name;
    const char* recording;
    const char* length;
    const char* quality;
  } cases[] = {
      {"memo.DSS", "2024/02/29 8:05", "1H02M05S", "11kHz, 標準"},
      {"lp.dss", "2024/02/29 8:05", "0H00M59S", "8kHz, 長時間"},
      {"zeros.dss", nullptr, "0H00M00S", "0kHz, Mono"},
      {"voice.wav", "2001/05/06 22:05", "0H05M07S", "11kHz, 標準"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CSortData* record = Find(QString::fromLatin1(c.name));
    ASSERT_NE(record, nullptr);
    const std::string transfer = ExpectedTransferText(Path(QString::fromLatin1(c.name)));
    EXPECT_EQ(record->recordingDateText.view(), c.recording != nullptr ? std::string(c.recording) : transfer);
    EXPECT_EQ(record->lengthText.view(), c.length);
    EXPECT_EQ(record->qualityText.view(), c.quality);
  }
}
