// The about box: the program's icon and name, the installed version and the
// legal notice.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  // Control ids of the box (they are the help context ids of its controls).
  static constexpr int IDC_ABOUT_ICON = 1122;
  static constexpr int IDC_ABOUT_NAME = 1123;
  static constexpr int IDC_ABOUT_VERSION = 1124;
  static constexpr int IDC_ABOUT_NOTICE = 1129;
  static constexpr int IDC_ABOUT_WARNING = 1130;

  explicit CAboutDlg(QWidget* parent = nullptr);

  QString aboutVersion;  // shown in control 1124
  QString aboutNotice;   // shown in control 1129

  // Puts aboutVersion and aboutNotice into their controls (done when shown).
  void UpdateData();
  QLabel* VersionLabel() const { return version_; }
  QLabel* NoticeLabel() const { return notice_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* version_ = nullptr;
  QLabel* notice_ = nullptr;
};

// Runs the about box of `app`'s versionText and the notice (string 509) modally.
class AppState;
void ShowAbout(AppState& app, QWidget* parent);
