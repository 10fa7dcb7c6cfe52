/*
 * Builds the date/time dialog and keeps its two labels showing the local clock. The first show
 * runs OnInitDialog, which fills the labels through ShowTime and starts a 100 ms timer; each tick
 * calls ShowTime again. The clock is a replaceable function that defaults to SystemLocalTime,
 * which reads the real-time clock through localtime_r. OK reads the clock once more, converts the
 * result with ToSystemTime and, when a recorder is present, opens the USB port and hands the
 * record to SetPCTimeToKT1. OK and Cancel both stop the timer before closing, and the
 * accept/reject overrides route through them.
 */
#include "datetimedlg.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "dssdevicectrl.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "recordererror.h"
#include "stringids.h"
#include "stringtable.h"
#include "timers.h"

namespace {

// Makes a centered label in a font 1.6 times the default size, with a minimum width of the text
// "0000/00/00" plus 24 pixels so the fixed-size dialog has room for a full date.
QLabel* TimeLabel(int id, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setProperty("vxControlId", id);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 1.6);
  label->setFont(font);
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) + 24);
  return label;
}

// Wraps one label in a group box titled by string `titleId` and tagged with control id `id`.
QGroupBox* Group(int titleId, int id, QLabel* text, QWidget* parent) {
  auto* group = new QGroupBox(vx::LoadString(titleId), parent);
  group->setProperty("vxControlId", id);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(text);
  return group;
}
}  // namespace

std::optional<QDateTime> CDateTimeDlg::SystemLocalTime() {
  timespec now{};
  // Either failure yields nullopt, and callers take that as "time unreadable".
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) {
    return std::nullopt;
  }
  std::tm local{};
  if (::localtime_r(&now.tv_sec, &local) == nullptr) {
    return std::nullopt;
  }
  // struct tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1 here.
  const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // A leap second (60) reads as the last second of the minute.
  const QTime time(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(now.tv_nsec / 1000000));
  const QDateTime result(date, time);
  // An out-of-range field from the C library gives an invalid QDateTime, which is reported as no
  // time rather than passed on.
  if (!result.isValid()) {
    return std::nullopt;
  }
  return result;
}

VxSystemTime CDateTimeDlg::ToSystemTime(const QDateTime& time) {
  const QDate d = time.date();
  const QTime t = time.time();
  VxSystemTime record{};
  record.year = static_cast<uint16_t>(d.year());
  record.month = static_cast<uint16_t>(d.month());
  // 7 % 7 maps Sunday to 0, and Monday to Saturday keep 1 to 6.
  record.dayOfWeek = static_cast<uint16_t>(d.dayOfWeek() % 7);  // Qt: Monday 1 ... Sunday 7
  record.day = static_cast<uint16_t>(d.day());
  record.hour = static_cast<uint16_t>(t.hour());
  record.minute = static_cast<uint16_t>(t.minute());
  record.second = static_cast<uint16_t>(t.second());
  record.milliseconds = static_cast<uint16_t>(t.msec());
  return record;
}

// An empty clock function falls back to SystemLocalTime. The timer set calls OnTimer with the id
// of the timer that fired.
CDateTimeDlg::CDateTimeDlg(CDssDeviceCtrl* session, QWidget* parent, LocalClock clock)
    : QDialog(parent),
      session_(session),
      clock_(clock ? std::move(clock) : LocalClock(SystemLocalTime)),
      date_(TimeLabel(IDC_DATE_TEXT, this)),
      time_(TimeLabel(IDC_TIME_TEXT, this)),
      ok_(new QPushButton(vx::LoadString(vx::ids::IDS_OK_BUTTON), this)),
      cancel_(new QPushButton(vx::LoadString(vx::ids::IDS_CANCEL_BUTTON), this)),
      timers_(new vx::TimerSet([this](int id) { OnTimer(id); }, this)) {
  setObjectName(QStringLiteral("dateTimeDialog"));
  setProperty("vxDialogId", IDD);
  setWindowTitle(vx::LoadString(vx::ids::IDS_DATETIME_CAPTION));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  date_->setObjectName(QStringLiteral("dateText"));
  time_->setObjectName(QStringLiteral("timeText"));

  // Ids 1 and 2 match the OK and Cancel results of the dialog's question convention.
  ok_->setProperty("vxControlId", 1);
  cancel_->setProperty("vxControlId", 2);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &CDateTimeDlg::OnOK);
  connect(cancel_, &QPushButton::clicked, this, &CDateTimeDlg::OnCancel);

  auto* groups = new QVBoxLayout;
  groups->addWidget(Group(vx::ids::IDS_DATE_GROUP, IDC_DATE_GROUP, date_, this));
  groups->addWidget(Group(vx::ids::IDS_TIME_GROUP, IDC_TIME_GROUP, time_, this));
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(groups, 1);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

CDateTimeDlg::~CDateTimeDlg() = default;

// Formats with zero padding, so 9:05:03 shows as "09:05:03"; milliseconds are not shown.
bool CDateTimeDlg::ShowTime() {
  const std::optional<QDateTime> now = clock_();
  if (!now) {
    return false;
  }
  const QDate d = now->date();
  const QTime t = now->time();
  date_->setText(QString::asprintf("%04d/%02d/%02d", d.year(), d.month(), d.day()));
  time_->setText(QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second()));
  return true;
}

// initialized_ is set first so showEvent runs this only once. The return value is true only when
// the timer started; if Start fails, the labels keep showing the first reading.
bool CDateTimeDlg::OnInitDialog() {
  initialized_ = true;
  if (ShowTime()) {
    if (timers_->Start(kTimerId, kTimerPeriodMs)) {
      timerId_ = kTimerId;
    }
    return timerId_ != 0;
  }
  vx::ShowMessage(this, vx::LoadString(vx::ids::IDS_SYSTEM_TIME_FAILED), vx::MessageIcon::Warning);
  ok_->setEnabled(false);
  ok_->setDefault(false);
  cancel_->setDefault(true);
  cancel_->setFocus();
  return false;
}

void CDateTimeDlg::showEvent(QShowEvent* event) {
  if (!initialized_) {
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CDateTimeDlg::OnTimer(int id) {
  // After StopTimer, timerId_ is 0, so a tick still queued does nothing.
  if (id == timerId_ && timerId_ != 0) {
    ShowTime();
  }
}

void CDateTimeDlg::StopTimer() {
  if (timerId_ != 0) {
    timers_->Kill(timerId_);
    timerId_ = 0;
  }
}

// The clock is read again instead of the label, so the recorder gets the moment of the click. A
// failed port open skips the set call, and either error is reported. The dialog closes in every
// case, and an unreadable clock sends nothing without any message.
void CDateTimeDlg::OnOK() {
  const std::optional<QDateTime> now = clock_();
  if (now && session_ != nullptr && session_->state().present != 0) {
    const VxSystemTime record = ToSystemTime(*now);
    int32_t result = session_->usb().InitUSBPortEx(vx::MainWindow(), 0);
    if (result == CVX90USB::kSuccess) {
      result = session_->usb().SetPCTimeToKT1(&record);
    }
    if (result != CVX90USB::kSuccess) {
      ReportRecorderError(kRecorderResultKind, result);
    }
  }
  StopTimer();
  // Calls the base directly: accept() is overridden to call OnOK and would recurse.
  QDialog::accept();
}

// Calls QDialog::reject directly for the same reason reject() is overridden.
void CDateTimeDlg::OnCancel() {
  StopTimer();
  QDialog::reject();
}
