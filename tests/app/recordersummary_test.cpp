// The one-record summary of a recorder folder, read from the virtual recorder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "appstate.h"
#include "childprocess.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "dssdevicectrl.h"
#include "filelistmodel.h"
#include "messagebox.h"
#include "qtwavefiles.h"
#include "recordersummary.h"
#include "stringids.h"
#include "stringtable.h"

namespace {

using vx::test::RunCardTool;

// Fixture that makes a card with twelve recordings in folder B and wires a device session to the
// document as its summary source. Every test starts with that session present and recorder folder
// B's path selected.
class RecorderSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    card_ = dir_.path() + QStringLiteral("/card");
    ASSERT_TRUE(RunCardTool({QStringLiteral("create"), card_}).ok());
    // A short mono PCM file as the source of the recordings.
    const QString wave = dir_.path() + QStringLiteral("/tone.wav");
    ASSERT_TRUE(vx::testing::WriteWave(wave, vx::testing::PcmWave(1, 8000, 1600)));
    // Twelve copies of the same tone go into folder B, so folder B's summary reads 12 and folder
    // A's reads 0.
    for (int i = 0; i < 12; ++i) {
      ASSERT_TRUE(RunCardTool({QStringLiteral("add"), card_, QStringLiteral("--folder"), QStringLiteral("B"), wave}).ok());
    }
    ::setenv("VOXTIDE_CARD", QFile::encodeName(card_).constData(), 1);
    session_ = std::make_unique<CDssDeviceCtrl>(QStringLiteral(VX_TEST_RECORDER_LIB_DIR));
    source_ = MakeSessionSummarySource(session_.get());
    doc_.SetRecorderSummarySource(source_.get());
    ASSERT_EQ(session_->Poll(), CDssDeviceCtrl::kPresent);
    app_.selection.SetFolderKind(FolderKind::Recorder);
    app_.selection.SetActiveTree(ActiveTree::Recorder);
    app_.selection.SetFolderPath(QStringLiteral("QL7300A1/DSS_FLDB"));
    // Each message is recorded and answered with Ok, so no dialog waits, and the tests count what
    // was said.
    vx::SetMessageResponder([this](const vx::MessageRequest& request) {
      messages_.push_back(request.text);
      return vx::MessageResult::Ok;
    });
  }
  void TearDown() override {
    // The responder captures this fixture, so it is cleared before the fixture and its vector go
    // away.
    vx::SetMessageResponder({});
    ::unsetenv("VOXTIDE_CARD");
  }
  int Scan(RecorderFolder folder) {
    app_.selection.SetRecorderFolderCode(folder);
    return doc_.ScanFolder(app_.selection.folderPath() + QStringLiteral("/*.wav"));
  }

  QTemporaryDir dir_;
  QString card_;
  AppState app_;
  // The document holds the source, and the source is made from the session. Reverse declaration
  // order destroys doc_ first, then source_, then session_.
  std::unique_ptr<CDssDeviceCtrl> session_;
  std::unique_ptr<RecorderSummarySource> source_;
  CDictationDoc doc_{app_.Library()};
  std::vector<QString> messages_;
};

TEST_F(RecorderSummaryTest, OneRecordWithTheFolderNameAndItsFileCount) {
  ASSERT_EQ(Scan(RecorderFolder::B), 1);
  EXPECT_EQ(doc_.GetRecord(0).FileNameText(), vx::LoadString(vx::ids::IDS_FOLDER_B));
  // The count is padded to three characters before the suffix: 12 gives " 12", and 0 gives "  0".
  EXPECT_EQ(doc_.GetRecord(0).recordingDateText.ToQString(), QStringLiteral(" 12") + vx::LoadString(vx::ids::IDS_ITEMS_SUFFIX));
  EXPECT_EQ(doc_.recorderFileCount, 12);
  EXPECT_NE(session_->state().portOpen, 0);  // the scan opened the session

  ASSERT_EQ(Scan(RecorderFolder::A), 1);
  EXPECT_EQ(doc_.GetRecord(0).FileNameText(), vx::LoadString(vx::ids::IDS_FOLDER_A));
  EXPECT_EQ(doc_.GetRecord(0).recordingDateText.ToQString(), QStringLiteral("  0") + vx::LoadString(vx::ids::IDS_ITEMS_SUFFIX));
  EXPECT_EQ(Scan(static_cast<RecorderFolder>(13)), 0);  // not a recorder folder
  EXPECT_TRUE(messages_.empty());

  // The list shows the record in the summary layout with the folder's icon.
  doc_.recorderMode = true;
  app_.selection.SetRecorderFolderCode(RecorderFolder::B);
  CDictationListView list(app_.Library(), doc_);
  list.SetLayout();
  list.Refresh();
  ASSERT_EQ(list.model()->rowCount(), 1);
  EXPECT_EQ(list.model()->CellText(0, 0), vx::LoadString(vx::ids::IDS_FOLDER_B));
  EXPECT_EQ(list.model()->CellText(0, 1), QStringLiteral(" 12") + vx::LoadString(vx::ids::IDS_ITEMS_SUFFIX));
  EXPECT_FALSE(list.model()->data(list.model()->index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
}

TEST_F(RecorderSummaryTest, RecorderFailuresAreReportedAndLeaveNoRecord) {
  // A fault on the file-count query makes the scan list nothing and show exactly one message.
  ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("add"), QStringLiteral("GetDSSFileNum 4")}).ok());
  EXPECT_EQ(Scan(RecorderFolder::B), 0);
  EXPECT_EQ(messages_.size(), 1u);

  ASSERT_TRUE(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).ok());
  ASSERT_TRUE(RunCardTool({QStringLiteral("unplug"), card_}).ok());
  // After the unplug, Poll no longer reports the recorder, so the next scan returns -1 silently.
  EXPECT_EQ(session_->Poll(), 0);
  messages_.clear();
  EXPECT_EQ(Scan(RecorderFolder::B), -1);  // no recorder connected: nothing asked, nothing shown
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
