// Dialog 1185: one name for a new folder or, in file mode, the new name of a
// voice file (without its extension, which the file keeps). Forbidden characters are removed while
// typing; OK accepts only a name the mode allows.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class CNewFolderDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 1185;
  static constexpr int IDC_LABEL = 1179;
  static constexpr int IDC_NAME = 1077;

  explicit CNewFolderDialog(QWidget* parent = nullptr);

  // Set by the caller before the dialog runs.
  QString parentPath;                   // the folder in which the name must be free
  QString name;                         // file mode: the initial name; after OK: the accepted name
  QString extension;                    // file mode: the file's extension with its dot, kept by the new name
  std::array<QString, 4> reservedNames; // folder mode: names refused (display names of A, B, Schedule, Recording)
  bool fileMode = false;

  // The characters that cannot be typed: folder mode \ / : , ; * ? " < > |,
  // file mode the same with "." after the comma.
  static QString ForbiddenCharacters(bool fileMode);
  // The OK rule for the text `text`: 0 to accept, else the id of the message
  // that refuses it.
  int CheckName(const QString& text) const;

  QLineEdit* nameEdit() const { return edit_; }
  QLabel* label() const { return label_; }
  QPushButton* okButton() const { return ok_; }

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Initialize();
  void OnTextChanged(const QString& text);

  QLabel* label_;
  QLineEdit* edit_;
  QPushButton* ok_;
  QPushButton* cancel_;
  bool initialized_ = false;
  bool cleaning_ = false;
};
