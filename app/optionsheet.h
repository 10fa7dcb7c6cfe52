// The transfer options: a one-page sheet with the two switches "Delete"
// (offer to delete the recorder's files after a transfer) and "Auto"
// (transfer everything when a recorder is detected).
#pragma once

#include <QDialog>
#include <QGroupBox>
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

// --- interface language ---
// The group "表示言語" of the transfer page: automatic (the desktop's
// language), Japanese or English, stored in Download/AnotherSetting/Language
// and used from the next start on (the notice under the choices says so).
class QRadioButton;
class COptionLanguageGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit COptionLanguageGroup(QWidget* parent = nullptr);
  // Checks the stored choice.
  void Load();
  // Stores the checked choice.
  void Save() const;
  QRadioButton* automaticButton() const { return automatic_; }
  QRadioButton* japaneseButton() const { return japanese_; }
  QRadioButton* englishButton() const { return english_; }

 private:
  QRadioButton* automatic_ = nullptr;
  QRadioButton* japanese_ = nullptr;
  QRadioButton* english_ = nullptr;
};
// --- end of interface language ---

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
  COptionLanguageGroup* languageGroup() const { return language_; }

 public slots:
  void accept() override;

 private:
  COptionDownloadPage* page_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  COptionLanguageGroup* language_ = nullptr;
};
