/*
 * Builds the name dialog, strips forbidden characters as they are typed and checks the name on OK.
 * The caller sets parentPath, name, extension, reservedNames and fileMode after construction. They
 * are read when the dialog is first shown (Initialize) and when OK is pressed (CheckName), so they
 * must be set before it runs. A refused name keeps the dialog open and shows the message whose id
 * CheckName returned.
 */
#include "newfolderdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QFile>

#include "fileops.h"
#include "messagebox.h"
#include "stringids.h"
#include "stringtable.h"

namespace {



}  // namespace

CNewFolderDialog::CNewFolderDialog(QWidget* parent)
    : QDialog(parent),
      label_(new QLabel(vx::LoadString(vx::ids::IDS_NEW_FOLDER_LABEL), this)),
      edit_(new QLineEdit(this)),
      ok_(new QPushButton(vx::LoadString(vx::ids::IDS_OK_BUTTON), this)),
      cancel_(new QPushButton(vx::LoadString(vx::ids::IDS_CANCEL_BUTTON), this)) {
  setObjectName(QStringLiteral("newFolderDialog"));
  setWindowTitle(vx::LoadString(vx::ids::IDS_NEW_FOLDER_CAPTION));
  label_->setProperty("vxControlId", IDC_LABEL);
  edit_->setProperty("vxControlId", IDC_NAME);
  edit_->setObjectName(QStringLiteral("name"));
  ok_->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(label_);
  row->addWidget(edit_, 1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  edit_->setMinimumWidth(180);
  connect(ok_, &QPushButton::clicked, this, &CNewFolderDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &CNewFolderDialog::reject);
  connect(edit_, &QLineEdit::textChanged, this, &CNewFolderDialog::OnTextChanged);
}

// The dot goes in right after the first comma of the folder list.
QString CNewFolderDialog::ForbiddenCharacters(bool fileMode) {
  QString characters = QString::fromLatin1(vx::kForbiddenNameCharacters);
  if (fileMode) {
    // A file's new name also keeps its extension's dot out (looked for right
    // after the comma).
    characters.insert(characters.indexOf(QLatin1Char(',')) + 1, QLatin1Char('.'));
  }
  return characters;
}

void CNewFolderDialog::showEvent(QShowEvent* event) {
  // Runs only on the first show, so the mode and name set after construction take effect, and a
  // later show keeps what the user typed.
  if (!initialized_) {
    Initialize();
  }
  QDialog::showEvent(event);
}

void CNewFolderDialog::Initialize() {
  initialized_ = true;
  if (fileMode) {
    setWindowTitle(vx::LoadString(vx::ids::IDS_RENAME_FILE_CAPTION));
    label_->setText(vx::LoadString(vx::ids::IDS_RENAME_FILE_LABEL));
    edit_->setText(name);
    edit_->selectAll();
  } else {
    edit_->clear();
  }
  edit_->setFocus();
}

void CNewFolderDialog::OnTextChanged(const QString& text) {
  // setText below emits textChanged again; this flag stops that nested call from cleaning and
  // warning a second time.
  if (cleaning_) {
    return;
  }
  const QString forbidden = ForbiddenCharacters(fileMode);
  QString cleaned;
  for (const QChar c : text) {
    if (!forbidden.contains(c)) cleaned += c;
  }
  if (cleaned == text) {
    return;
  }
  vx::ShowMessage(this, vx::LoadString(vx::ids::IDS_BAD_CHARACTERS), vx::MessageIcon::Error);
  cleaning_ = true;
  // The cursor moves back by the number of removed characters: typing * into "ab|c" gives "ab*c"
  // with the cursor at 3, the cleaned "abc" is one shorter, so it lands at 2.
  const int cursor = edit_->cursorPosition() - static_cast<int>(text.size() - cleaned.size());
  edit_->setText(cleaned);
  edit_->setCursorPosition(std::max(cursor, 0));
  cleaning_ = false;
}

int CNewFolderDialog::CheckName(const QString& text) const {
  const QString path = parentPath + QLatin1Char('/') + text;
  if (fileMode) {
    // An empty or unchanged file name passes without a check.
    if (text.isEmpty() || text == name) return 0;
    // The file keeps its extension: the name it would take is the one to be free.
    return vx::EntryExists(path + extension) ? vx::ids::IDS_FILE_NAME_EXISTS : 0;
  }
  if (text.isEmpty()) return vx::ids::IDS_FOLDER_NAME_EMPTY;
  for (const QString& reserved : reservedNames) {
    if (text == reserved) return vx::ids::IDS_RESERVED_FOLDER_NAME;
  }
  // In folder mode "." and ".." get the exists message, as does any entry already at the path.
  if (text == QLatin1String(".") || text == QLatin1String("..") || vx::EntryExists(path)) {
    return vx::ids::IDS_FOLDER_NAME_EXISTS;
  }
  return 0;
}

void CNewFolderDialog::accept() {
  const QString text = edit_->text();
  const int refusal = CheckName(text);
  if (refusal != 0) {
    vx::ShowMessage(this, vx::LoadString(refusal), vx::MessageIcon::Error);
    return;
  }
  // In file mode an empty text leaves name as it was, so the caller gets the original name back.
  if (!(fileMode && text.isEmpty())) {
    name = text;
  }
  QDialog::accept();
}
