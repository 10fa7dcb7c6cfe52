// The date-and-time dialog: its texts from a given clock, the refresh, and OK
// setting the virtual recorder's clock, reporting the library's failures and
// staying silent without a recorder.
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "datetimedlg.h"
#include "stringids.h"
#include "stringtable.h"
#include "treefixture.h"

namespace treetest {
namespace {

// A fixed local moment for the dialog's clock. The 250 ms part never shows in the texts, which
// stop at whole seconds.
const QDateTime kMarchFifth(QDate(2005, 3, 5), QTime(9, 7, 3, 250));

class DateTimeTest : public RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    app_.selection.SetRecorderName(QStringLiteral("QL-73"));
  }
  // The dialog on a clock the test sets.
  std::unique_ptr<CDateTimeDlg> MakeDialog(CDssDeviceCtrl* session) {
    // The third argument is the dialog's clock. The lambda reads now_ at each call, so assigning
    // now_ moves the dialog's time, and std::nullopt makes the clock unreadable.
    auto dialog = std::make_unique<CDateTimeDlg>(session, nullptr, [this] { return now_; });
    dialog->show();
    // The dialog is shown and exposed before any check, so its timer and layout are running as
    // they would for the user.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
  }
  // The "set" line of the card's clock file; empty when the clock was never set.
  QString CardClockSet() const {
    // A missing or unreadable clock file gives the same empty result as a clock that was never
    // set.
    QFile file(card_ + QStringLiteral("/clock"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    for (const QByteArray& line : file.readAll().split('\n')) {
      // mid(4) drops the "set " prefix. trimmed() removes a trailing carriage return or spaces.
      if (line.startsWith("set ")) return QString::fromUtf8(line.mid(4)).trimmed();
    }
    return QString();
  }

  std::optional<QDateTime> now_ = kMarchFifth;
};

TEST_F(DateTimeTest, ShowsTheLocalDateAndTimeAndRefreshesThem) {
  auto dialog = MakeDialog(nullptr);
  // The dialog's caption, label texts, control ids and button texts are all checked against what
  // the string table gives.
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("日付/時刻の送信"));
  EXPECT_EQ(dialog->DateText()->text(), QStringLiteral("2005/03/05"));
  EXPECT_EQ(dialog->TimeText()->text(), QStringLiteral("09:07:03"));
  EXPECT_EQ(dialog->DateText()->property("vxControlId").toInt(), 1079);
  EXPECT_EQ(dialog->TimeText()->property("vxControlId").toInt(), 1080);
  QStringList groups;
  for (const QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
    groups << QStringLiteral("%1 %2").arg(group->property("vxControlId").toInt()).arg(group->title());
  }
  // Sorted so the comparison does not depend on the order findChildren returns the group boxes in.
  groups.sort();
  EXPECT_EQ(groups, QStringList({QStringLiteral("1127 日付"), QStringLiteral("1128 時刻")}));
  EXPECT_EQ(dialog->OkButton()->text(), QStringLiteral("OK"));
  EXPECT_TRUE(dialog->OkButton()->isDefault());
  EXPECT_EQ(dialog->CancelButton()->text(), QStringLiteral("ｷｬﾝｾﾙ"));
  // The timer exists while the dialog is open. After Cancel its id is 0, showing it was killed on
  // close.
  EXPECT_EQ(dialog->TimerId(), CDateTimeDlg::kTimerId);

  // Ten times a second: a new second shows well within a quarter of a second.
  now_ = QDateTime(QDate(2005, 3, 5), QTime(23, 59, 59));
  ASSERT_TRUE(WaitFor([&] { return dialog->TimeText()->text() == QStringLiteral("23:59:59"); }, 250));
  // Crossing midnight changes the date label as well as the time label within one refresh.
  now_ = QDateTime(QDate(2005, 3, 6), QTime(0, 0, 0));
  ASSERT_TRUE(WaitFor([&] { return dialog->DateText()->text() == QStringLiteral("2005/03/06"); }, 250));
  EXPECT_EQ(dialog->TimeText()->text(), QStringLiteral("00:00:00"));

  dialog->CancelButton()->click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(dialog->TimerId(), 0);
  EXPECT_TRUE(messages_.empty());
}

// OK sends the time read when it is pressed (09:07:04.500), not the time the dialog opened with
// (09:07:03.250). The milliseconds reach the card.
TEST_F(DateTimeTest, OkSendsTheTimeOfThatMomentToTheRecorder) {
  MakeSession();
  ASSERT_NE(session_->state().present, 0);
  auto dialog = MakeDialog(session_.get());
  // Precondition: the card's clock has never been set, so the "set" line found afterwards can only
  // come from this OK.
  ASSERT_TRUE(CardClockSet().isEmpty());
  now_ = QDateTime(QDate(2005, 3, 5), QTime(9, 7, 4, 500));  // the moment OK is pressed
  QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->TimerId(), 0);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(CardClockSet(), QStringLiteral("2005-03-05 09:07:04.500"));
  // The card tool reads the recorder's clock running on from there.
  const vx::test::ChildRun clock = RunCardTool({QStringLiteral("clock"), card_});
  ASSERT_EQ(clock.status(), 0);
  const QString shown = QString::fromUtf8(clock.output);
  // Only the prefix is compared because the card's clock keeps running from 09:07:04.500. Any
  // second from 4 to 9 passes.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("2005-03-05 09:07:0"))) << shown.toStdString();
}

TEST_F(DateTimeTest, OkWithoutARecorderSendsNothingAndShowsNothing) {
  Plug(false);
  MakeSession();
  ASSERT_EQ(session_->state().present, 0);
  // Both an absent recorder and no session at all accept the dialog silently and send nothing.
  for (CDssDeviceCtrl* session : {session_.get(), static_cast<CDssDeviceCtrl*>(nullptr)}) {
    auto dialog = MakeDialog(session);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(messages_.empty());
  }
  // The card is plugged back before its clock file is read, to confirm nothing was written.
  Plug(true);
  EXPECT_TRUE(CardClockSet().isEmpty());
}

// Each case breaks one step of sending the time. Every case shows exactly one warning from the
// string table, and the dialog is still accepted with its timer stopped.
TEST_F(DateTimeTest, LibraryFailuresAreReportedAndTheDialogClosesAnyway) {
  struct Case {
    const char* name;
    bool unplug;        // pulled out after the last device check
    const char* fault;  // declared in the card
    int message;
  };
  const Case cases[] = {
      {"unplugged: the port does not open", true, nullptr, vx::ids::IDS_REC_NOT_CONNECTED},
      {"setting the clock fails", false, "SetPCTimeToKT1 4", vx::ids::IDS_REC_COMM_ERROR},
      {"opening the port fails", false, "InitUSBPortEx 5", vx::ids::IDS_REC_BATTERY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plug(true);
    // Faults are cleared first so one case's fault cannot carry into the next case's session.
    ASSERT_EQ(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("clear")}).status(), 0);
    MakeSession();
    ASSERT_NE(session_->state().present, 0);
    if (c.fault != nullptr) {
      ASSERT_EQ(RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("add"), QString::fromUtf8(c.fault)}).status(), 0);
    }
    if (c.unplug) {
      Plug(false);
    }
    // Cleared only after the session is built, so only messages caused by pressing OK are counted.
    messages_.clear();
    auto dialog = MakeDialog(session_.get());
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->TimerId(), 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, MessageText(c.message));
    EXPECT_EQ(messages_[0].icon, vx::MessageIcon::Warning);
    // Plugged back both for the next case and so the clock file can be checked as never set.
    Plug(true);
    EXPECT_TRUE(CardClockSet().isEmpty());
  }
}

// With no readable clock, the warning appears while the dialog is built. OK is disabled and loses
// the default, Cancel becomes the default, and no timer is started.
TEST_F(DateTimeTest, AnUnreadableClockIsReportedAndOnlyCancelIsLeft) {
  now_ = std::nullopt;
  auto dialog = MakeDialog(nullptr);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, vx::LoadString(vx::ids::IDS_SYSTEM_TIME_FAILED));
  EXPECT_EQ(messages_[0].icon, vx::MessageIcon::Warning);
  EXPECT_FALSE(dialog->OkButton()->isEnabled());
  EXPECT_FALSE(dialog->OkButton()->isDefault());
  EXPECT_TRUE(dialog->CancelButton()->isDefault());
  EXPECT_EQ(dialog->TimerId(), 0);
}

TEST_F(DateTimeTest, SystemTimeRecordCountsTheWeekFromSunday) {
  struct Case {
    QDate date;
    uint16_t dayOfWeek;
  };
  // dayOfWeek counts from Sunday as 0. 5 March 2005 is a Saturday and gives 6, the 6th is a Sunday
  // and gives 0, the 7th gives 1.
  for (const Case& c : {Case{QDate(2005, 3, 5), 6}, Case{QDate(2005, 3, 6), 0}, Case{QDate(2005, 3, 7), 1}}) {
    const VxSystemTime record = CDateTimeDlg::ToSystemTime(QDateTime(c.date, QTime(9, 7, 3, 250)));
    EXPECT_EQ(record.year, 2005);
    EXPECT_EQ(record.month, 3);
    EXPECT_EQ(record.day, c.date.day());
    EXPECT_EQ(record.dayOfWeek, c.dayOfWeek) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(record.hour, 9);
    EXPECT_EQ(record.minute, 7);
    EXPECT_EQ(record.second, 3);
    EXPECT_EQ(record.milliseconds, 250);
  }
  // The system clock reads, and reads the same local time Qt does.
  const std::optional<QDateTime> system = CDateTimeDlg::SystemLocalTime();
  ASSERT_TRUE(system.has_value());
  // llabs on the signed difference accepts a gap in either direction up to two seconds.
  EXPECT_LT(std::llabs(system->msecsTo(QDateTime::currentDateTime())), 2000);
}

// The image goes to the test output folder for inspection.
TEST_F(DateTimeTest, Screenshot) {
  auto dialog = MakeDialog(nullptr);
  const QString path = QStringLiteral(VX_TEST_OUTPUT_DIR) + QStringLiteral("/datetime_dialog.png");
  const QImage image = dialog->grab().toImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(path));
  // The texts fit: the labels are as wide as they need.
  EXPECT_GE(dialog->DateText()->width(), dialog->DateText()->sizeHint().width());
  EXPECT_GE(dialog->TimeText()->width(), dialog->TimeText()->sizeHint().width());
}

}  // namespace
}  // namespace treetest
