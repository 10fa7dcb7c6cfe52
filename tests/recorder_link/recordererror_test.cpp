// Recorder results, injected into the real library stand-in, turned into
// messages: text, icon and the device check that follows some of them.
#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <thread>

#include "dssdevicectrl.h"
#include "linkfixture.h"
#include "recordererror.h"

namespace {

const QString kRealLibraryFolder = QStringLiteral(VX90USB_DIR);

struct Expectation {
  int32_t code;
  const char* recorderText;  // nullptr: no box
  const char* otherText;
  bool rescan;
};

// The messages with the recorder name "QL-73" filled in.
const Expectation kTable[] = {
    {3, "Vocanto(QL-73)から応答がありません。", "Vocanto(QL-73)から応答がありません。", true},
    {4, "Vocanto(QL-73)との通信でエラーが発生しました。", "Vocanto(QL-73)との通信でｴﾗｰが発生しました。", true},
    {5, "QL-73 の電池が無くなったため通信不能です。電池を交換してください。",
     "QL-73 の電池が無くなったため通信不能です。電池を交換してください。", false},
    {6, nullptr, nullptr, false},
    {7, "Vocanto(QL-73)が接続されていません。", "Vocanto(QL-73)が接続されていません。", false},
    {8, nullptr, nullptr, false},
    {13, nullptr, nullptr, false},
    {14, nullptr, nullptr, false},
    {132, "Vocanto(QL-73)の通信ﾎﾟｰﾄのｸﾛｰｽﾞに失敗しました。", "Vocanto(QL-73)の通信ﾎﾟｰﾄのｸﾛｰｽﾞに失敗しました。", true},
    {255, "Vocanto(QL-73)の通信で例外異常が発生しました。", "Vocanto(QL-73)の通信で例外異常が発生しました。", true},
    {256, "Vocanto(QL-73)にｶｰﾄﾞがありません。", "Vocanto(QL-73)にｶｰﾄﾞがありません。", false},
    {257, "Vocanto(QL-73)のｶｰﾄﾞが不正です。", "Vocanto(QL-73)のｶｰﾄﾞが不正です。", false},
    {258, "Vocanto(QL-73)のｶｰﾄﾞが書込み禁止になっています。", "Vocanto(QL-73)のｶｰﾄﾞが書込み禁止になっています。", false},
    {259, "", "", false},
    {260, "Vocanto(QL-73)のｶｰﾄﾞ空き容量が不足しています。", "Vocanto(QL-73)のｶｰﾄﾞ空き容量が不足しています。", false},
    {261, "", "", false},
    {4351, "Vocanto(QL-73)の通信で予期しない異常が発生しました。", "Vocanto(QL-73)の通信で予期しない異常が発生しました。",
     true},
    {1, "Vocanto(QL-73)に接続できません。", "Vocanto(QL-73)に接続できません。", false},
    {9999, "Vocanto(QL-73)に接続できません。", "Vocanto(QL-73)に接続できません。", false},
};

TEST_F(LinkTest, InjectedResultsGiveTheirMessagesAndRescans) {
  MakeCard();
  CDssDeviceCtrl ctrl(kRealLibraryFolder);
  ctrl.Init(&frame_);
  PublishReportSource(&ctrl);
  for (const Expectation& e : kTable) {
    for (uint16_t kind : {uint16_t{1}, uint16_t{0x1000}}) {
      SCOPED_TRACE(testing::Message() << "code " << e.code << " kind " << kind);
      ClearFaults();
      Fault("InitUSBPortEx " + std::to_string(e.code));
      // The code comes from the library, as it would in a transfer.
      const int32_t rc = ctrl.usb().InitUSBPortEx(&frame_, 0);
      ASSERT_EQ(rc, e.code);
      boxes_.clear();
      deviceChecks_ = 0;
      const bool shown = ReportRecorderError(kind, rc);
      QCoreApplication::processEvents();
      const char* expected = kind == 1 ? e.recorderText : e.otherText;
      if (expected == nullptr) {
        EXPECT_FALSE(shown);
        EXPECT_TRUE(boxes_.empty());
      } else {
        EXPECT_TRUE(shown);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, QString::fromUtf8(expected));
        EXPECT_EQ(boxes_[0].icon, vx::MessageIcon::Warning);
        EXPECT_EQ(boxes_[0].owner, &frame_);
      }
      EXPECT_EQ(deviceChecks_, e.rescan ? 1 : 0);
    }
  }
  PublishReportSource(nullptr);
}

TEST_F(LinkTest, GivenTextReplacesTheRecorderName) {
  ReportRecorderError(1, 7, QStringLiteral("XY-1"));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("Vocanto(XY-1)が接続されていません。"));
  // The missing messages have nowhere to put a text: no box at all.
  boxes_.clear();
  EXPECT_FALSE(ReportRecorderError(1, 259, QStringLiteral("XY-1")));
  EXPECT_FALSE(ReportRecorderError(1, 261, QStringLiteral("XY-1")));
  EXPECT_TRUE(boxes_.empty());
  // Before any recorder was shown the name is empty.
  app_->selection.SetRecorderName(QString());
  ReportRecorderError(1, 3);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("Vocanto()から応答がありません。"));
}

TEST_F(LinkTest, OlderFamiliesCheckAtOnceAfterLiftingTheSuspension) {
  CDssDeviceCtrl ctrl(QString::fromStdString(root_ + "/nowhere"));
  PublishReportSource(&ctrl);
  app_->osFamily = 0x200;
  ctrl.suspended = 1;
  ReportRecorderError(1, 3);
  // Sent, not posted: already there without running the event loop.
  EXPECT_EQ(deviceChecks_, 1);
  EXPECT_EQ(ctrl.suspended, 0);
  PublishReportSource(nullptr);
}

TEST_F(LinkTest, ReportFromAWorkerThreadIsShownOnTheUserInterfaceThread) {
  bool shownOnWorker = true;
  // A plain thread: its join is a hand-off ThreadSanitizer sees, unlike the
  // wait of a QThread inside Qt.
  std::thread worker([&] { shownOnWorker = ReportRecorderError(1, 4); });
  worker.join();
  EXPECT_FALSE(shownOnWorker);
  EXPECT_TRUE(boxes_.empty());
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("Vocanto(QL-73)との通信でエラーが発生しました。"));
  QCoreApplication::processEvents();
  EXPECT_EQ(deviceChecks_, 1);
}

TEST_F(LinkTest, FindsOwnTopLevelWindowsByTitlePrefix) {
  frame_.setWindowTitle(QStringLiteral("DEVICE DETECTOR main"));  // the main window never counts
  QWidget a, b, c;
  a.setWindowTitle(QStringLiteral("  device detector one "));
  b.setWindowTitle(QStringLiteral("Device Detector two"));
  c.setWindowTitle(QStringLiteral("Other"));
  QWidget* found = nullptr;
  EXPECT_EQ(CDssDeviceCtrl::FindOtherInstanceWindow(QStringLiteral("DEVICE DETECTOR"), &found), 2);
  EXPECT_TRUE(found == &a || found == &b);
  found = nullptr;
  EXPECT_EQ(CDssDeviceCtrl::FindOtherInstanceWindow(QStringLiteral("NOTHING"), &found), 0);
  EXPECT_EQ(found, nullptr);
}

TEST_F(LinkTest, LastSystemErrorShowsItsText) {
  errno = ENOENT;
  CDssDeviceCtrl::ShowLastSystemError();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QString::fromLocal8Bit(std::strerror(ENOENT)));
  EXPECT_EQ(boxes_[0].icon, vx::MessageIcon::Information);
}

}  // namespace
