// The main window over a message store of real voice files: the store is
// written the way a transfer writes it (voice file writer, one converter block
// at a time), the program is started on it, folder A is chosen in the folder
// tree, and the file list, the status bar and two screenshots of the window
// are checked against what was written.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apptestenv.h"
#include "commandids.h"
#include "commands.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "filelistmodel.h"
#include "mainframe.h"
#include "qtwavefiles.h"
#include "sortdata.h"
#include "speechsignal.h"
#include "treectrlex.h"
#include "voicefile.h"
#include "voicefilewriter.h"

namespace {

using vx::QualityMode;

// One voice file of the store as the test wrote it.
struct StoredVoice {
  QString folder;  // below the message root
  QString name;
  QualityMode mode;
  int year, month, day, hour, minute, second;
  double targetSeconds;  // roughly how long it plays
};

// What a row of the list should show, worked out from what was written.
struct ExpectedRow {
  QString recordingText;  // empty: the same as the transfer text
  QString transferText;
  QString lengthText;
  QString qualityText;
};

std::string U8(const QString& text) { return text.toStdString(); }

// A shown text against the wanted one, printed readably when they differ.
testing::AssertionResult SameText(const QString& shown, const QString& wanted) {
  if (shown == wanted) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "shows \"" << U8(shown) << "\", wanted \"" << U8(wanted) << "\"";
}

// Dates are shown the Japanese way in this test: "2026/12/18 9:05".
QString JapaneseDateTime(int year, int month, int day, int hour, int minute) {
  return QString::asprintf("%04d/%02d/%02d %d:%02d", year, month, day, hour, minute);
}

QString LengthTextOf(std::int64_t wholeSeconds) {
  return QString::asprintf("%lldH%02lldM%02lldS", static_cast<long long>(wholeSeconds / 3600),
                           static_cast<long long>(wholeSeconds / 60 % 60),
                           static_cast<long long>(wholeSeconds % 60));
}

// Writes one voice file through the writer's whole calling order, as a
// transfer does: one converter block per call, the last one final. Returns
// the number of PCM samples given to the writer (0 on a failure).
std::size_t WriteVoiceFile(vx::VoiceFileWriter& writer, const QString& path, const StoredVoice& voice,
                           std::uint16_t fileNumber) {
  vx::RecorderFileInfo info{};
  info.year = static_cast<std::uint8_t>(voice.year - 2000);
  info.month = static_cast<std::uint8_t>(voice.month);
  info.day = static_cast<std::uint8_t>(voice.day);
  info.hour = static_cast<std::uint8_t>(voice.hour);
  info.minute = static_cast<std::uint8_t>(voice.minute);
  info.second = static_cast<std::uint8_t>(voice.second);
  info.scheduleMonth = static_cast<std::uint8_t>(voice.month);
  info.scheduleDay = static_cast<std::uint8_t>(voice.day);
  info.quality = static_cast<std::uint8_t>(voice.mode);
  info.fileNumber = fileNumber;
  info.recorderValue = 0x10000u + fileNumber;

  const std::filesystem::path target(QFile::encodeName(path).toStdString());
  vx::VoiceFile file(writer);
  if (!file.Open(target, &info, voice.mode)) {
    ADD_FAILURE() << (file.FailedStep() == vx::VoiceFile::Step::PrepareBuffers ? "no buffers for " : "cannot start ")
                  << path.toStdString();
    return 0;
  }
  const std::uint32_t rate = vx::QualityParamsOf(voice.mode).sampleRate;
  const std::size_t blockSamples = writer.StagingSize() / 2;
  // Whole converter blocks, the last of them the flush block; the playing
  // time ends between 0.15 and 0.5 s past the whole second, far from a boundary.
  const std::size_t blocks =
      static_cast<std::size_t>(std::floor((voice.targetSeconds + 0.5) * rate / static_cast<double>(blockSamples)));
  const std::vector<std::int16_t> pcm = vx::testing::MakeSpeechLike(blocks * blockSamples, rate, fileNumber * 7919u);
  bool ok = true;
  for (std::size_t b = 0; b < blocks && ok; ++b) {
    ok = file.WritePcmBlock(writer.StagingSize(), pcm.data() + b * blockSamples, b + 1 == blocks);
  }
  ok = file.Finish(false) && ok;
  if (!ok) {
    ADD_FAILURE() << "writing failed: " << path.toStdString();
    return 0;
  }
  return pcm.size();
}

// A plain 16-bit PCM stereo WAVE file at 44.1 kHz, as another program would
// save it (a LIST chunk before the data).
bool WriteStereoPcmWave(const QString& path, double seconds) {
  using vx::testing::Bytes;
  using vx::testing::Chunk;
  const std::uint32_t rate = 44100;
  const std::uint32_t frames = static_cast<std::uint32_t>(seconds * rate);
  const Bytes audio = vx::testing::Pcm16Bytes(vx::testing::MakeTone(frames, rate, {440.0, 660.0}, 8000.0));
  Bytes list;
  vx::testing::PutId(list, "INFO");
  // The program's name with its terminating zero, padded to an even size
  // that the size field counts.
  const char software[] = "Sound editor";
  Bytes name(software, software + sizeof software);
  name.push_back(0);
  const Bytes isft = Chunk("ISFT", name);
  list.insert(list.end(), isft.begin(), isft.end());
  return vx::testing::WriteFile(path, vx::testing::RiffWave({Chunk("fmt ", vx::testing::FmtPayload(1, 2, rate, rate * 4, 4, 16)),
                                                             Chunk("LIST", list), Chunk("data", audio)}));
}

// When the file came to be on this PC, in whole minutes as the list shows it:
// its creation time where the file system records one, else its last status change.
QString TransferTextOf(const QString& path) {
  const QFileInfo info(path);
  QDateTime when = info.birthTime();
  if (!when.isValid()) {
    when = info.metadataChangeTime();
  }
  when = when.toLocalTime();
  return JapaneseDateTime(when.date().year(), when.date().month(), when.date().day(), when.time().hour(),
                          when.time().minute());
}

// The store: 36 voice files over every kind of folder, and one stereo PCM file
// in folder A.
std::vector<StoredVoice> StoreContents() {
  std::vector<StoredVoice> voices;
  const QualityMode modes[] = {QualityMode::Standard, QualityMode::LongPlay, QualityMode::HighQuality};
  for (int i = 0; i < 22; ++i) {
    // Spread over two years, all hours of the day, every mode; one long take.
    const int month = 1 + (i * 5) % 12;
    const int day = 1 + (i * 11) % 28;
    const double seconds = i == 7 ? 75.0 : 2.0 + (i * 3) % 9;
    voices.push_back({QStringLiteral("FolderA"), QString::asprintf("VX_A%04d.wav", i + 1), modes[i % 3],
                      2025 + i / 12, month, day, (i * 7) % 24, (i * 13) % 60, (i * 29) % 60, seconds});
  }
  for (int i = 0; i < 5; ++i) {
    voices.push_back({QStringLiteral("FolderB"), QString::asprintf("VX_B%04d.wav", i + 1), modes[(i + 1) % 3],
                      2026, 11, 20 + i, 9 + i, 5 * i, 0, 3.0 + i});
  }
  for (int i = 0; i < 3; ++i) {
    voices.push_back({QStringLiteral("Schedule/20261218"), QString::asprintf("VX_S%04d.wav", i + 1),
                      QualityMode::Standard, 2026, 12, 18, 10 + i, 30, 15, 4.0 + i});
  }
  for (int i = 0; i < 2; ++i) {
    voices.push_back({QStringLiteral("Schedule/20261224"), QString::asprintf("VX_S%04d.wav", i + 4),
                      QualityMode::LongPlay, 2026, 12, 24, 17, 45 + i, 0, 6.0});
  }
  for (int i = 0; i < 2; ++i) {
    voices.push_back({QStringLiteral("Recording"), QString::asprintf("VX_R%04d.wav", i + 1),
                      QualityMode::HighQuality, 2026, 12, 1, 8, 20 + i, 10, 5.0 + 2 * i});
  }
  voices.push_back({QStringLiteral("会議"), QStringLiteral("VX_A0101.wav"), QualityMode::Standard, 2026, 6, 3,
                    14, 0, 0, 3.0});
  voices.push_back({QStringLiteral("会議/2026年"), QStringLiteral("VX_A0102.wav"), QualityMode::LongPlay, 2026, 7,
                    15, 16, 30, 0, 4.0});
  return voices;
}

class StoreScreenshotTest : public FrameTest {
 protected:
  void SetUp() override {
    // The list and the tree format dates in the user's locale; a Japanese
    // user's locale makes the expected texts plain.
    savedLocale_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  }
  void TearDown() override {
    FrameTest::TearDown();
    QLocale::setDefault(savedLocale_);
  }

  QString MessageRoot() const { return env_.root() + QStringLiteral("/data/Brightwell/Voxtide/Message"); }

  // Writes the store and returns what folder A's rows should show, by file name.
  std::map<QString, ExpectedRow> WriteStore() {
    std::map<QString, ExpectedRow> folderA;
    vx::VoiceFileWriter writer;
    std::uint16_t fileNumber = 1;
    for (const StoredVoice& voice : StoreContents()) {
      const QString folder = MessageRoot() + QLatin1Char('/') + voice.folder;
      EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
      const QString path = folder + QLatin1Char('/') + voice.name;
      const std::size_t samples = WriteVoiceFile(writer, path, voice, fileNumber++);
      ++written_;
      if (voice.folder != QLatin1String("FolderA")) {
        continue;
      }
      const vx::QualityParams& params = vx::QualityParamsOf(voice.mode);
      static const std::map<QualityMode, QString> kLabels = {{QualityMode::Standard, QStringLiteral("標準")},
                                                            {QualityMode::LongPlay, QStringLiteral("長時間")},
                                                            {QualityMode::HighQuality, QStringLiteral("高音質")}};
      ExpectedRow row;
      row.recordingText = JapaneseDateTime(voice.year, voice.month, voice.day, voice.hour, voice.minute);
      row.transferText = TransferTextOf(path);
      row.lengthText = LengthTextOf(static_cast<std::int64_t>(samples / params.sampleRate));
      row.qualityText = QStringLiteral("%1kHz, %2").arg(params.sampleRate / 1000).arg(kLabels.at(voice.mode));
      folderA[voice.name] = row;
    }
    const QString pcmPath = MessageRoot() + QStringLiteral("/FolderA/interview 44k stereo.wav");
    EXPECT_TRUE(WriteStereoPcmWave(pcmPath, 2.6));
    ExpectedRow pcm;
    pcm.transferText = TransferTextOf(pcmPath);
    pcm.lengthText = LengthTextOf(static_cast<std::int64_t>(2.6 * 44100) / 44100);
    pcm.qualityText = QStringLiteral("44kHz, Stereo");
    folderA[QFileInfo(pcmPath).fileName()] = pcm;
    return folderA;
  }

  static void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // A left click on `item` of the folder tree, as the user makes it.
  static void ClickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }

  QString Grab(const QSize& size, const char* fileName) {
    frame_->resize(size);
    Settle(150);
    EXPECT_EQ(frame_->size(), size);
    const QPixmap shot = frame_->grab();
    EXPECT_FALSE(shot.isNull());
    const QString path = QStringLiteral(VX_TEST_OUTPUT_DIR "/") + QLatin1String(fileName);
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    return path;
  }

  // Writes the store, starts the program and finds its panes.
  void StartOnTheStore() {
    expected_ = WriteStore();
    ASSERT_EQ(written_, 36);
    ASSERT_EQ(expected_.size(), 23u);
    StartProgram();
    ASSERT_TRUE(SameText(app_->install.messageRoot, MessageRoot()));
    folders_ = qobject_cast<CDictationTreeView*>(frame_->FolderTree());
    list_ = qobject_cast<CDictationListView*>(frame_->FileList());
    ASSERT_NE(folders_, nullptr);
    ASSERT_NE(list_, nullptr);
    ASSERT_TRUE(folders_->IsBuilt());
  }

  // The user clicks a fixed folder of the tree; the list follows.
  void ChooseFolder(CDictationTreeView::ItemKind kind) {
    QTreeWidgetItem* item = folders_->FixedItem(kind);
    ASSERT_NE(item, nullptr);
    ClickItem(folders_->tree(), item);
    Settle(80);
    ASSERT_EQ(folders_->CurrentItem(), item);
  }

  std::map<QString, ExpectedRow> expected_;
  CDictationTreeView* folders_ = nullptr;
  CDictationListView* list_ = nullptr;
  QLocale savedLocale_;
  int written_ = 0;
};

TEST_F(StoreScreenshotTest, FolderAListsEveryVoiceFileWithItsFacts) {
  StartOnTheStore();
  if (HasFatalFailure()) return;

  // The store's folders are in the tree: both schedule dates under their
  // dates, the user folder (under the tray) with its subfolder.
  ASSERT_EQ(folders_->DateFolders().size(), 2);
  std::map<std::string, std::string> dateLabels;
  for (const _FOLDERSINFO& info : folders_->DateFolders()) {
    dateLabels[U8(info.folderName)] = U8(info.item->text(0));
  }
  EXPECT_EQ(dateLabels,
            (std::map<std::string, std::string>{{"20261218", "2026/12/18"}, {"20261224", "2026/12/24"}}));
  const QList<QTreeWidgetItem*> named =
      folders_->tree()->findItems(QStringLiteral("会議"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(named.size(), 1);
  QTreeWidgetItem* userFolder = named.front();
  EXPECT_TRUE(SameText(folders_->ItemPath(userFolder), MessageRoot() + QStringLiteral("/会議")));
  ASSERT_EQ(folders_->KindOf(userFolder), CDictationTreeView::ItemKind::UserFolder);
  ASSERT_EQ(userFolder->childCount(), 1);
  EXPECT_TRUE(SameText(userFolder->child(0)->text(0), QStringLiteral("2026年")));

  // The user picks folder B, then folder A.
  ChooseFolder(CDictationTreeView::ItemKind::FolderB);
  ASSERT_EQ(list_->model()->rowCount(), 5);
  ChooseFolder(CDictationTreeView::ItemKind::FolderA);
  EXPECT_TRUE(SameText(app_->selection.folderPath(), MessageRoot() + QStringLiteral("/FolderA")));

  // One row per file, each showing what was written.
  FileListModel* model = list_->model();
  ASSERT_EQ(model->rowCount(), static_cast<int>(expected_.size()));
  const int nameColumn = model->PositionOf(COL_NAME);
  const int recordingColumn = model->PositionOf(COL_RECDATE);
  const int transferColumn = model->PositionOf(COL_XFERDATE);
  const int lengthColumn = model->PositionOf(COL_LENGTH);
  const int qualityColumn = model->PositionOf(COL_QUALITY);
  for (int column : {nameColumn, recordingColumn, transferColumn, lengthColumn, qualityColumn}) {
    ASSERT_GE(column, 0);
  }
  const auto cell = [model](int row, int column) {
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
  };
  QSet<QString> seen;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QString name = cell(row, nameColumn);
    SCOPED_TRACE(name.toStdString());
    const auto found = expected_.find(name);
    ASSERT_NE(found, expected_.end()) << "a row for a file that was not written";
    EXPECT_FALSE(seen.contains(name)) << "listed twice";
    seen.insert(name);
    const ExpectedRow& want = found->second;
    for (int column : {recordingColumn, transferColumn, lengthColumn, qualityColumn}) {
      EXPECT_FALSE(cell(row, column).isEmpty()) << "column " << column;
    }
    EXPECT_TRUE(SameText(cell(row, recordingColumn),
                         want.recordingText.isEmpty() ? want.transferText : want.recordingText));
    EXPECT_TRUE(SameText(cell(row, transferColumn), want.transferText));
    EXPECT_TRUE(SameText(cell(row, lengthColumn), want.lengthText));
    EXPECT_TRUE(SameText(cell(row, qualityColumn), want.qualityText));
  }
  EXPECT_EQ(seen.size(), static_cast<qsizetype>(expected_.size()));

  // What the user sees, at the default size and at a larger one.
  const QString small = Grab(QSize(590, 435), "storeshot-590.png");
  const QString large = Grab(QSize(900, 600), "storeshot-900.png");
  EXPECT_GT(QFileInfo(small).size(), 0);
  EXPECT_GT(QFileInfo(large).size(), 0);
  EXPECT_EQ(model->rowCount(), static_cast<int>(expected_.size())) << "resizing keeps the rows";
}

TEST_F(StoreScreenshotTest, StatusBarCountsTheFilesOfTheChosenFolder) {
  StartOnTheStore();
  if (HasFatalFailure()) return;
  struct Case {
    CDictationTreeView::ItemKind folder;
    int files;
  };
  for (const Case& c : {Case{CDictationTreeView::ItemKind::FolderB, 5},
                        Case{CDictationTreeView::ItemKind::FolderA, static_cast<int>(expected_.size())},
                        Case{CDictationTreeView::ItemKind::Recording, 2}}) {
    SCOPED_TRACE(testing::Message() << "folder kind " << static_cast<int>(c.folder));
    ChooseFolder(c.folder);
    ASSERT_EQ(list_->model()->rowCount(), c.files);
    EXPECT_TRUE(SameText(frame_->StatusPane()->text(), QStringLiteral("全部で%1件あります。").arg(c.files)));
  }
}

}  // namespace

namespace {

// Under each locale a user may have, the date columns of folder A show
// numeric dates and sort in date order; a screenshot per locale and column.
TEST_F(StoreScreenshotTest, DateColumnsSortInDateOrderUnderEveryLocale) {
  expected_ = WriteStore();
  std::map<QString, QDateTime> recorded;
  for (const StoredVoice& voice : StoreContents()) {
    if (voice.folder == QLatin1String("FolderA")) {
      recorded[voice.name] = QDateTime(QDate(voice.year, voice.month, voice.day), QTime(voice.hour, voice.minute));
    }
  }
  const struct {
    QLocale locale;
    const char* tag;
  } locales[] = {{QLocale::c(), "C"},
                 {QLocale(QLocale::English, QLocale::UnitedStates), "en_US"},
                 {QLocale(QLocale::German, QLocale::Germany), "de_DE"},
                 {QLocale(QLocale::Japanese, QLocale::Japan), "ja_JP"}};
  for (const auto& l : locales) {
    SCOPED_TRACE(l.tag);
    QLocale::setDefault(l.locale);
    StartProgram();
    folders_ = qobject_cast<CDictationTreeView*>(frame_->FolderTree());
    list_ = qobject_cast<CDictationListView*>(frame_->FileList());
    ASSERT_NE(list_, nullptr);
    ChooseFolder(CDictationTreeView::ItemKind::FolderA);
    FileListModel* model = list_->model();
    ASSERT_EQ(model->rowCount(), static_cast<int>(expected_.size()));

    const int nameColumn = model->PositionOf(COL_NAME);
    const int recordingColumn = model->PositionOf(COL_RECDATE);
    const int transferColumn = model->PositionOf(COL_XFERDATE);
    ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_SORT_FIRST + recordingColumn));
    ASSERT_EQ(list_->SortState().column, recordingColumn);
    std::vector<QDateTime> order;
    for (int row = 0; row < model->rowCount(); ++row) {
      const QString name = model->data(model->index(row, nameColumn), Qt::DisplayRole).toString();
      const QString shown = model->data(model->index(row, recordingColumn), Qt::DisplayRole).toString();
      EXPECT_FALSE(QString(shown).remove(QStringLiteral("AM")).remove(QStringLiteral("PM")).contains(
          QRegularExpression(QStringLiteral("[A-Za-z]"))))
          << "a month or day name in " << U8(shown);
      // The stereo file has no recording date: it shows and sorts by its transfer time.
      const auto found = recorded.find(name);
      if (found != recorded.end()) {
        order.push_back(found->second);
      } else {
        const QFileInfo info(MessageRoot() + QStringLiteral("/FolderA/") + name);
        order.push_back(info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime());
      }
    }
    const bool ascending = std::is_sorted(order.begin(), order.end());
    const bool descending = std::is_sorted(order.rbegin(), order.rend());
    EXPECT_TRUE(ascending || descending) << "rows out of date order";
    EXPECT_NE(order.front(), order.back());
    Grab(QSize(760, 520), (std::string("storeshot-") + l.tag + "-recording.png").c_str());

    ASSERT_TRUE(frame_->Commands().Execute(vx::cmd::ID_SORT_FIRST + transferColumn));
    Grab(QSize(760, 520), (std::string("storeshot-") + l.tag + "-transfer.png").c_str());
    FrameTest::TearDown();
  }
}

}  // namespace
