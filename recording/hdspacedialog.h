// CHDSpaceDialog (dialog 1183, "ﾀﾞｲﾚｸﾄ録音"): a small modeless notice about
// the disk space left for a direct recording. It closes itself after two
// seconds, or when OK is pressed, and then says so (noticeClosed): the
// recording window then deletes it.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
namespace vx {
class TimerSet;
}

class CHDSpaceDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 1183;
  static constexpr int IDC_NOTICE_TEXT = 1178;
  static constexpr int kCloseTimerId = 5;
  static constexpr int kCloseAfterMs = 2000;

  explicit CHDSpaceDialog(QWidget* parent);
  ~CHDSpaceDialog() override;

  // Replaces the text of control 1178.
  void SetText(const QString& text);
  QString Text() const;
  QPushButton* OkButton() const { return ok_; }

 signals:
  // The notice has closed itself (timer, OK or the cancel key).
  void noticeClosed();

 public slots:
  // The cancel key closes the notice the way OK does.
  void reject() override { Finish(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Finish();

  QLabel* text_ = nullptr;
  QPushButton* ok_ = nullptr;
  vx::TimerSet* timers_ = nullptr;
  bool finished_ = false;
};
