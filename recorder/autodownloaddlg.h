// Dialog 1049: the question asked when a recorder arrives and automatic
// transfer is set. System-modal and brought to the front; OK (1) transfers,
// Cancel (2) does not.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class CAutoDownloadDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 1049;
  static constexpr int IDC_QUESTION = 1126;

  explicit CAutoDownloadDlg(QWidget* parent = nullptr);

  QLabel* Question() const { return question_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* question_;
  QPushButton* ok_;
  QPushButton* cancel_;
};
