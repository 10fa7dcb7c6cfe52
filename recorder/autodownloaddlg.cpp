/*
 * A fixed-size question dialog with localized text, its OK and Cancel buttons centred below the
 * question. OK accepts and Cancel rejects. The dialog blocks the rest of the program, stays above
 * other windows, and brings itself forward and asks for activation each time it is shown.
 */
#include "autodownloaddlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "stringids.h"
#include "stringtable.h"

namespace {
}  // namespace

CAutoDownloadDlg::CAutoDownloadDlg(QWidget* parent)
    : QDialog(parent),
      question_(new QLabel(vx::LoadString(vx::ids::IDS_AUTO_TRANSFER_QUESTION), this)),
      ok_(new QPushButton(vx::LoadString(vx::ids::IDS_OK_BUTTON), this)),
      cancel_(new QPushButton(vx::LoadString(vx::ids::IDS_CANCEL_BUTTON), this)) {
  setObjectName(QStringLiteral("autoDownloadDialog"));
  setProperty("vxDialogId", IDD);
  setWindowTitle(vx::LoadString(vx::ids::IDS_AUTO_TRANSFER_CAPTION));
  // System-modal: nothing else of the program takes input meanwhile, and the
  // question stays above other windows, since the user may be elsewhere
  // when the recorder is plugged in.
  setWindowModality(Qt::ApplicationModal);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // Takes the context-help button off the title bar.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  question_->setProperty("vxControlId", IDC_QUESTION);
  ok_->setProperty("vxControlId", 1);
  cancel_->setProperty("vxControlId", 2);
  // With OK as the default button, Enter accepts the dialog.
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  // The stretches on both sides keep the pair of buttons centred.
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 12);
  layout->setSpacing(16);
  layout->addWidget(question_, 0, Qt::AlignHCenter);
  layout->addLayout(buttons);
  // The dialog's size follows the layout's size hint, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CAutoDownloadDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // This runs after the base handler, once the window exists on screen, so it comes to the front
  // and asks for keyboard focus even when the program is in the background.
  raise();
  activateWindow();
}
