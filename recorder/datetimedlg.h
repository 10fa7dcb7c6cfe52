// Dialog 1039: shows the PC's local date and time, refreshed ten times a
// second, and on OK sends the time of that moment to the connected recorder.
// Library failures are reported through ReportRecorderError and the dialog
// closes anyway; without a recorder present nothing is sent and nothing shown.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <optional>

#include "vx90usb.h"

class CDssDeviceCtrl;
class QLabel;
class QPushButton;
namespace vx {
class TimerSet;
}

class CDateTimeDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 1039;
  static constexpr int IDC_DATE_TEXT = 1079;
  static constexpr int IDC_TIME_TEXT = 1080;
  static constexpr int IDC_DATE_GROUP = 1127;
  static constexpr int IDC_TIME_GROUP = 1128;
  static constexpr int kTimerId = 1;
  static constexpr int kTimerPeriodMs = 100;

  // The local date and time now; nullopt when it cannot be read.
  using LocalClock = std::function<std::optional<QDateTime>()>;
  static std::optional<QDateTime> SystemLocalTime();

  // `session` may be null (no recorder). The clock defaults to the system's.
  explicit CDateTimeDlg(CDssDeviceCtrl* session, QWidget* parent = nullptr, LocalClock clock = SystemLocalTime);
  ~CDateTimeDlg() override;

  // Shows the time and starts the refresh timer; without a readable time
  // shows string 11058 (warning), disables OK and makes Cancel the default.
  // Runs by itself when the dialog is first shown. Returns whether the timer runs.
  bool OnInitDialog();
  // The refresh timer's tick: shows the time again (other ids do nothing).
  void OnTimer(int id);
  // Sends the time now to the recorder when one is present, then closes with OK.
  void OnOK();
  // Stops the timer and closes.
  void OnCancel();

  // The record the library takes for `time` (day of week 0 = Sunday).
  static VxSystemTime ToSystemTime(const QDateTime& time);

  QLabel* DateText() const { return date_; }
  QLabel* TimeText() const { return time_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  // The id of the running timer, 0 when none runs.
  int TimerId() const { return timerId_; }

  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Puts the time into texts 1079 and 1080; false when it cannot be read.
  bool ShowTime();
  void StopTimer();

  CDssDeviceCtrl* session_;
  LocalClock clock_;
  QLabel* date_;
  QLabel* time_;
  QPushButton* ok_;
  QPushButton* cancel_;
  vx::TimerSet* timers_;
  int timerId_ = 0;
  bool initialized_ = false;
};
