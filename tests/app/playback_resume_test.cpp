// Resuming in the main window, driven through its commands and widgets with
// the ALSA "null" device: Play after a stop goes back the rewind setting's
// seconds (never before the start; not after a scan), each file's position
// is kept when another file is opened and across a restart, a file played to
// its end starts from 0, and a file moved away through the program is
// forgotten. The speed box, its keys and their memory.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "apptestenv.h"
#include "guitesttools.h"
#include "commandids.h"
#include "dictationdialogbar.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "filedrop.h"
#include "filelistmodel.h"
#include "listviewex.h"
#include "optionsheet.h"
#include "playbackdevice.h"
#include "playbackids.h"
#include "playbacktransport.h"
#include "playctrl.h"
#include "playpositions.h"
#include "settingskeys.h"
#include "shellfileop.h"
#include "testaudio.h"
#include "treectrlex.h"
#include "windowmessages.h"

namespace {

namespace s = vx::settings;

class PlaybackResumeTest : public FrameTest {
 protected:
  void SetUp() override {
    const QString store = env_.root() + QStringLiteral("/data/Brightwell/Voxtide/Message");
    folder_ = store + QStringLiteral("/FolderA");
    ASSERT_TRUE(QDir().mkpath(folder_));
    ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/FolderB")));
    ASSERT_TRUE(playtest::WriteVoiceFile(Path("a.wav"), 3.0));
    ASSERT_TRUE(playtest::WriteVoiceFile(Path("b.wav"), 12.0));
    Start();
  }
  void Start() {
    StartProgram();
    list_ = qobject_cast<CDictationListView*>(frame_->FileList());
    ASSERT_NE(list_, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return list_->model()->rowCount() == 2; }, 3000));
    player_ = frame_->Player();
    bar_ = frame_->PlayControlBar();
    ASSERT_NE(player_, nullptr);
  }
  void Restart() {
    TearDown();
    Start();
  }
  std::filesystem::path Path(const char* name) const {
    return std::filesystem::path((folder_ + QLatin1Char('/') + QLatin1String(name)).toStdString());
  }
  // Clicks the file's row, as the user opens a file.
  void Open(const char* name) {
    const int row = list_->model()->RowOfName(QLatin1String(name), Qt::CaseSensitive);
    ASSERT_GE(row, 0);
    const QRect rect = list_->listControl()->visualRect(list_->model()->index(row, 0));
    QTest::mouseClick(list_->listControl()->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(app_->selection.fileName(), QLatin1String(name));
  }
  bool Run(int id) { return frame_->Commands().Execute(id); }
  CDictationTreeView* Tree() { return qobject_cast<CDictationTreeView*>(frame_->FolderTree()); }
  // Clicks a folder of the tree, as the user changes the folder.
  void SelectFolder(QTreeWidgetItem* item) {
    CTreeCtrlEx* tree = Tree()->tree();
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    ASSERT_EQ(Tree()->CurrentItem(), item);
  }
  // Plays until the engine's position has passed `ms`, then stops; the position stopped at.
  uint32_t PlayUntil(uint32_t ms) {
    EXPECT_TRUE(Run(vx::cmd::ID_PLAY));
    return StopAt(ms);
  }
  // Lets the playing file go on until its position has passed `ms`, then stops.
  uint32_t StopAt(uint32_t ms) {
    EXPECT_FALSE(player_->state().stopped);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player_->GetPosition() >= ms; }, 10000));
    EXPECT_TRUE(Run(vx::cmd::ID_STOP));
    EXPECT_TRUE(player_->state().stopped);
    return player_->state().position;
  }
  // Where the device starts after Play: read at once, a few ms at most beyond.
  uint32_t StartedAt() {
    EXPECT_FALSE(player_->state().stopped);
    return player_->Device()->PositionMs();
  }

  QString folder_;
  CDictationListView* list_ = nullptr;
  CPlayCtrl* player_ = nullptr;
  CDictationDialogBar* bar_ = nullptr;
};

TEST_F(PlaybackResumeTest, PlayAfterAStopGoesBackTheRewindSettingButNotAfterAScan) {
  Open("b.wav");
  // The default: two seconds.
  const uint32_t stopped = PlayUntil(2600);
  ASSERT_TRUE(Run(vx::cmd::ID_PLAY));
  EXPECT_NEAR(StartedAt(), stopped - 2000.0, 120.0);

  // A scan after the stop: Play goes on from where the scan left, not earlier.
  const uint32_t again = StopAt(player_->GetPosition() + 300);
  ASSERT_TRUE(Run(vx::cmd::ID_FAST_FORWARD));
  // The bar's FF let go: the transport ends the scan from the event loop.
  emit bar_->scanEnd(vx::play::kForward);
  ASSERT_TRUE(vx::testing::WaitFor([this] { return frame_->Transport()->scanMode == 0; }));
  const uint32_t scanned = player_->state().position;
  EXPECT_GT(scanned, again);
  ASSERT_TRUE(Run(vx::cmd::ID_PLAY));
  EXPECT_NEAR(StartedAt(), scanned, 120.0);

  // The option, set in the options dialog: five seconds, never before the start.
  ASSERT_TRUE(Run(vx::cmd::ID_STOP));
  ASSERT_LT(player_->state().position, 5000u);
  {
    COptionSheet sheet;
    EXPECT_EQ(sheet.page()->rewindOnResumeBox->value(), 2) << "the default shown";
    sheet.page()->rewindOnResumeBox->setValue(5);
    sheet.accept();
    sheet.SaveOptions();
  }
  EXPECT_EQ(env_.ReadUserSetting(s::kPlaybackSection, s::kRewindOnResume).toInt(), 5);
  ASSERT_TRUE(Run(vx::cmd::ID_PLAY));
  EXPECT_LT(StartedAt(), 120u) << "not before the start";
  const uint32_t later = StopAt(5900);
  ASSERT_TRUE(Run(vx::cmd::ID_PLAY));
  EXPECT_NEAR(StartedAt(), later - 5000.0, 120.0);
  ASSERT_TRUE(Run(vx::cmd::ID_STOP));
}

TEST_F(PlaybackResumeTest, EachFileResumesWhereItWasLeftAcrossARestart) {
  env_.WriteUserSetting(s::kPlaybackSection, s::kRewindOnResume, 0);
  Open("b.wav");
  const uint32_t left = PlayUntil(1500);
  Open("a.wav");
  EXPECT_EQ(player_->state().position, 0u) << "a file never played starts at 0";
  Open("b.wav");
  EXPECT_EQ(player_->state().position, left) << "reopened in the same session";
  EXPECT_EQ(bar_->PositionText()->text(), QStringLiteral("0H00M01S"));

  Restart();
  Open("a.wav");
  Open("b.wav");
  EXPECT_EQ(player_->state().position, left) << "reopened after a restart";
  EXPECT_EQ(bar_->PositionText()->text(), QStringLiteral("0H00M01S"));
  ASSERT_TRUE(Run(vx::cmd::ID_PLAY));
  EXPECT_NEAR(StartedAt(), left, 120.0) << "and Play goes on from there";

  // Played to its end: from 0 the next time.
  emit player_->playReachedEnd();
  ASSERT_TRUE(player_->state().ended);
  Open("a.wav");
  Open("b.wav");
  EXPECT_EQ(player_->state().position, 0u);
  Restart();
  Open("a.wav");
  Open("b.wav");
  EXPECT_EQ(player_->state().position, 0u) << "played to its end before the restart";
}

// A position belongs to the file it was left in: a folder change with a file
// loaded keeps it under that file, never under the same name in the folder
// shown next; folder operations and the options' OK leave the other files'
// positions alone, also across a restart.
TEST_F(PlaybackResumeTest, APositionStaysWithItsFileThroughFolderChangesAndFolderOperations) {
  using Kind = CDictationTreeView::ItemKind;
  env_.WriteUserSetting(s::kPlaybackSection, s::kRewindOnResume, 0);
  const QString store = QFileInfo(folder_).path();
  const QString a = folder_ + QStringLiteral("/b.wav");
  const QString b = store + QStringLiteral("/FolderB/b.wav");
  ASSERT_TRUE(playtest::WriteVoiceFile(std::filesystem::path(b.toStdString()), 6.0));
  Open("b.wav");
  const uint32_t leftA = PlayUntil(1500);
  SelectFolder(Tree()->FixedItem(Kind::FolderB));  // b.wav of folder A still loaded
  EXPECT_EQ(vx::positions::Recall(a), leftA);
  EXPECT_EQ(vx::positions::Recall(b), 0u) << "kept under the folder shown instead of the file's own";
  Open("b.wav");
  EXPECT_EQ(player_->state().position, 0u) << "another recording of that name";
  const uint32_t leftB = PlayUntil(700);
  SelectFolder(Tree()->FixedItem(Kind::FolderA));
  Open("b.wav");
  EXPECT_EQ(player_->state().position, leftA);

  // Folder operations: a folder made, renamed, given a file that is played,
  // and deleted; a fixed folder's label changed; then the options' OK.
  CDictationTreeView* tree = Tree();
  QTreeWidgetItem* folderB = tree->FixedItem(Kind::FolderB);
  tree->SetFolderNamePrompt([](QWidget*, const QString&) -> std::optional<QString> { return QStringLiteral("Work"); });
  tree->SetContextItem(folderB);
  tree->CreateFolder();
  QTreeWidgetItem* work = tree->ItemForPath(store + QStringLiteral("/FolderB/Work"));
  ASSERT_NE(work, nullptr);
  const auto editLabel = [&](QTreeWidgetItem* item, const QString& text) {
    tree->SetContextItem(item);
    ASSERT_TRUE(tree->RenameFolder());
    auto* editor = tree->tree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
  };
  editLabel(work, QStringLiteral("Done"));
  const QString done = store + QStringLiteral("/FolderB/Done");
  ASSERT_TRUE(QFileInfo(done).isDir());
  ASSERT_TRUE(playtest::WriteVoiceFile(std::filesystem::path((done + QStringLiteral("/c.wav")).toStdString()), 6.0));
  SelectFolder(tree->ItemForPath(done));
  Open("c.wav");
  ASSERT_GT(PlayUntil(600), 0u);
  SelectFolder(folderB);
  ASSERT_GT(vx::positions::Recall(done + QStringLiteral("/c.wav")), 0u);
  env_.answer = vx::MessageResult::Yes;
  tree->SetContextItem(tree->ItemForPath(done));
  tree->DeleteFolder();
  ASSERT_FALSE(QFileInfo::exists(done));
  editLabel(folderB, QStringLiteral("Letters"));
  {
    COptionSheet sheet(frame_);
    sheet.accept();
    sheet.SaveOptions();
  }
  EXPECT_EQ(vx::positions::Recall(done + QStringLiteral("/c.wav")), 0u) << "its folder is gone";
  EXPECT_EQ(vx::positions::Recall(a), leftA);
  EXPECT_EQ(vx::positions::Recall(b), leftB);

  Restart();
  EXPECT_EQ(vx::positions::Recall(a), leftA);
  EXPECT_EQ(vx::positions::Recall(b), leftB);
  SelectFolder(Tree()->FixedItem(Kind::FolderB));
  Open("b.wav");
  EXPECT_EQ(player_->state().position, leftB);
}

TEST_F(PlaybackResumeTest, AFileMovedAwayIsForgotten) {
  Open("b.wav");
  const uint32_t left = PlayUntil(800);
  Open("a.wav");
  const QString b = folder_ + QStringLiteral("/b.wav");
  ASSERT_EQ(vx::positions::Recall(b), left);
  CDictationDoc* doc = frame_->Document();
  ASSERT_NE(doc, nullptr);
  const QString target = QFileInfo(folder_).path() + QStringLiteral("/FolderB");
  ASSERT_TRUE(vx::ShellMove(doc->Store(), QStringList{b}, target, frame_));
  EXPECT_EQ(vx::positions::Recall(b), 0u);
  EXPECT_EQ(vx::positions::Recall(target + QStringLiteral("/b.wav")), 0u) << "a moved file starts afresh";
}

TEST_F(PlaybackResumeTest, TheSpeedBoxAndItsKeysSetTheSpeedAndItIsRemembered) {
  QSpinBox* box = bar_->SpeedBox();
  ASSERT_NE(box, nullptr);
  CPlaybackTransport* transport = frame_->Transport();
  EXPECT_EQ(box->value(), 100);
  EXPECT_EQ(transport->speed(), 100);
  int signalled = 0;
  QObject::connect(transport, &CPlaybackTransport::speedChanged, [&](int percent) { signalled = percent; });

  ASSERT_TRUE(Run(vx::cmd::ID_PLAY));
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
  QWidget* list = frame_->FileList();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(transport->speed(), 105);
  EXPECT_EQ(signalled, 105);
  EXPECT_EQ(box->value(), 105) << "the box follows the keys";
  EXPECT_EQ(player_->Device()->Speed(), 105) << "the playing device follows";
  QTest::keyClick(list, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(list, Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(transport->speed(), 95);
  box->setFocus();
  box->setValue(150);
  EXPECT_EQ(transport->speed(), 150);
  EXPECT_EQ(player_->Device()->Speed(), 150);
  // Beyond the ends the speed stays at the end.
  for (int i = 0; i < 12; ++i) Run(vx::cmd::ID_SPEED_FASTER);
  EXPECT_EQ(transport->speed(), 200);
  ASSERT_TRUE(Run(vx::cmd::ID_SPEED_NORMAL));
  EXPECT_EQ(box->value(), 100);
  Run(vx::cmd::ID_SPEED_SLOWER);
  ASSERT_TRUE(Run(vx::cmd::ID_STOP));
  EXPECT_EQ(transport->speed(), 95);

  Restart();
  EXPECT_EQ(frame_->Transport()->speed(), 95) << "remembered";
  EXPECT_EQ(frame_->PlayControlBar()->SpeedBox()->value(), 95);
  EXPECT_EQ(env_.ReadUserSetting(s::kPlaybackSection, s::kPlaybackSpeed).toInt(), 95);
}

}  // namespace
