// The transfer options: a one-page sheet with the two switches "Delete"
// (offer to delete the recorder's files after a transfer) and "Auto"
// (transfer everything when a recorder is detected).
#pragma once

#include <QDialog>
#include <QWidget>

class CPedalOptionsGroup;
class QCheckBox;
class QSpinBox;
class QTabWidget;
class QPushButton;

class COptionDownloadPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int IDD = 1001;
  static constexpr int IDC_DELETE_GROUP = 1057;
  static constexpr int IDC_DELETE_AFTER_TRANSFER = 1052;
  static constexpr int IDC_AUTO_GROUP = 1058;
  static constexpr int IDC_AUTO_TRANSFER = 1056;

  explicit COptionDownloadPage(QWidget* parent = nullptr);

  // Puts the exchanged states into the boxes, then the stored settings.
  void OnInitDialog();
  // Reads the boxes into the exchanged states.
  void DoDataExchange();

  QCheckBox* autoTransferBox = nullptr;         // 1056
  QCheckBox* deleteAfterTransferBox = nullptr;  // 1052
  CPedalOptionsGroup* pedalGroup = nullptr;     // 1060, saved by COptionSheet::SaveOptions
  int autoTransfer = 0;
  int deleteAfterTransfer = 0;

  // Group "playback": how many seconds (0 ... 10) Play goes back when it
  // resumes after a stop.
  static constexpr int IDC_PLAYBACK_GROUP = 1064;
  static constexpr int IDC_REWIND_ON_RESUME = 1065;
  QSpinBox* rewindOnResumeBox = nullptr;
  int rewindOnResume = 2;
};

class COptionSheet : public QDialog {
  Q_OBJECT
 public:
  explicit COptionSheet(QWidget* parent = nullptr);

  // Writes "Delete" and "Auto" of section Download from the page, and the
  // playback group's settings.
  void SaveOptions();

  COptionDownloadPage* page() const { return page_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QTabWidget* tabs() const { return tabs_; }

 public slots:
  void accept() override;

 private:
  COptionDownloadPage* page_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};
