/*
 * Builds the about box as a fixed-size dialog and fills its version and notice labels from the
 * public strings aboutVersion and aboutNotice. ShowAbout sets those strings from the app state and
 * the string table, copies them into the labels with UpdateData, then runs the box modally.
 * showEvent copies them again and resizes the box, so its height follows the wrapped notice. The
 * strings are read only in UpdateData, so setting them after construction is enough.
 */
#include "aboutdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "appstate.h"
#include "resources.h"
#include "stringids.h"
#include "stringtable.h"

namespace {
// The "vxControlId" property is what the help routing reads from the focused widget when it picks
// a context topic for F1.
QLabel* MakeLabel(const QString& text, int id, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("vxControlId", id);
  return label;
}
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(vx::LoadString(vx::ids::IDS_ABOUT_CAPTION));

  auto* icon = MakeLabel(QString(), IDC_ABOUT_ICON, this);
  icon->setPixmap(vx::Icon(vx::res::IDI_PROGRAM).pixmap(48, 48));
  auto* name = MakeLabel(QStringLiteral("Voxtide"), IDC_ABOUT_NAME, this);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  version_ = MakeLabel(QString(), IDC_ABOUT_VERSION, this);
  version_->setObjectName(QStringLiteral("aboutVersion"));

  auto* ok = new QPushButton(vx::LoadString(vx::ids::IDS_OK_BUTTON), this);
  ok->setDefault(true);
  // Id 1 is nonzero and lies outside the framework ranges, so F1 with the OK button focused asks
  // for a context topic.
  ok->setProperty("vxControlId", 1);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* group = new QGroupBox(this);
  auto* warning = MakeLabel(vx::LoadString(vx::ids::IDS_ABOUT_WARNING_LABEL), IDC_ABOUT_WARNING, group);
  notice_ = MakeLabel(QString(), IDC_ABOUT_NOTICE, group);
  notice_->setObjectName(QStringLiteral("aboutNotice"));
  notice_->setWordWrap(true);
  // A fixed width with word wrap makes the label's height depend on how many lines the notice
  // needs.
  notice_->setFixedWidth(340);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(warning);
  groupLayout->addWidget(notice_);

  auto* top = new QGridLayout;
  top->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  top->addWidget(name, 0, 1);
  top->addWidget(version_, 1, 1);
  top->addWidget(ok, 0, 2, Qt::AlignTop);
  top->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(group);
  // SetFixedSize sizes the dialog to the layout's size hint and stops the user from resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CAboutDlg::UpdateData() {
  version_->setText(aboutVersion);
  notice_->setText(aboutNotice);
}

void CAboutDlg::showEvent(QShowEvent* event) {
  UpdateData();
  // The notice wraps: the box takes the height the wrapped text needs.
  adjustSize();
  QDialog::showEvent(event);
}

void ShowAbout(AppState& app, QWidget* parent) {
  CAboutDlg dialog(parent);
  dialog.aboutVersion = app.versionText;
  dialog.aboutNotice = vx::LoadString(vx::ids::IDS_ABOUT_NOTICE);
  // The labels hold the text before exec; showEvent repeats the copy when the box appears.
  dialog.UpdateData();
  dialog.exec();
}
