/*
 * A small modeless notice, with one centred text and an OK button, that closes itself two seconds
 * after it is shown, or sooner when OK or reject calls Finish. Finish hides the dialog and emits
 * noticeClosed, and leaves deleting it to the receiver.
 */
#include "hdspacedialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "stringids.h"
#include "stringtable.h"
#include "timers.h"

CHDSpaceDialog::CHDSpaceDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("hdSpaceDialog"));
  setProperty("vxDialogId", kDialogId);
  setWindowTitle(vx::LoadString(vx::ids::IDS_DISK_NOTICE_CAPTION));
  setModal(false);
  text_ = new QLabel(vx::LoadString(vx::ids::IDS_DISK_NOTICE_PLACEHOLDER), this);
  text_->setObjectName(QStringLiteral("noticeText"));
  text_->setProperty("vxControlId", IDC_NOTICE_TEXT);
  text_->setAlignment(Qt::AlignCenter);
  ok_ = new QPushButton(vx::LoadString(vx::ids::IDS_OK_BUTTON), this);
  ok_->setObjectName(QStringLiteral("okButton"));
  ok_->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(ok_, 0, Qt::AlignHCenter);
  setMinimumWidth(260);
  connect(ok_, &QPushButton::clicked, this, [this] { Finish(); });
  // Only the close timer's id finishes the notice; any other id the set reports is ignored.
  timers_ = new vx::TimerSet([this](int id) {
    if (id == kCloseTimerId) Finish();
  }, this);
}

CHDSpaceDialog::~CHDSpaceDialog() = default;

void CHDSpaceDialog::SetText(const QString& text) { text_->setText(text); }

QString CHDSpaceDialog::Text() const { return text_->text(); }

void CHDSpaceDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // finished_ is never cleared, so showing the notice again after it closed starts no timer.
  if (!finished_) timers_->Start(kCloseTimerId, kCloseAfterMs);
}

void CHDSpaceDialog::Finish() {
  // The timer, OK and reject can all reach this; only the first call hides and signals.
  if (finished_) return;
  finished_ = true;
  timers_->Kill(kCloseTimerId);
  hide();
  emit noticeClosed();
}
