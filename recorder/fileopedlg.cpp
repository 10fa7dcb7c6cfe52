/*
 * Runs a job on a worker thread behind a modal progress dialog. DoModal resets the dialog's state
 * and runs exec; the first showEvent during it starts the worker, which reports through signals_
 * to ShowLine, the bar and JobFinished. JobFinished closes the dialog with the job's result.
 * reject closes it at once after telling the job to cancel, and DoModal then joins the worker and
 * counts a cancel, or a close with no result, as failed. CDownloadDlg and CDeleteDlg set the job
 * to the transfer or delete job and report error text when it fails.
 */
#include "fileopedlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "stringids.h"
#include "stringtable.h"

namespace {

// A row of dots with one lit, moving from the recorder's side to the PC's:
// the dialog's sign of life while a long file is read.
class TransferAnimation : public QWidget {
 public:
  explicit TransferAnimation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("animation106"));
    setFixedHeight(28);
    setMinimumWidth(200);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
      // frame_ runs 0 to 8 and wraps, so the lit dot steps left to right every 120 ms, one sweep
      // in about 1.1 s.
      frame_ = (frame_ + 1) % kDots;
      update();
    });
    timer->start(120);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor lit = palette().color(QPalette::Highlight);
    const QColor dim = palette().color(QPalette::Mid);
    // Splits the width into kDots + 1 equal gaps so every dot has the same margin: at width 200,
    // step is 22 and the dots sit at 22 to 198.
    const int step = width() / (kDots + 1);
    for (int i = 0; i < kDots; ++i) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(i == frame_ ? lit : dim);
      const int r = i == frame_ ? 6 : 4;
      painter.drawEllipse(QPoint(step * (i + 1), height() / 2), r, r);
    }
  }

 private:
  static constexpr int kDots = 9;
  int frame_ = 0;
};

}  // namespace

CFileOpeDlg::CFileOpeDlg(QWidget* parent) : QDialog(parent) {
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  animation_ = new TransferAnimation(this);
  layout->addWidget(animation_);
  for (int i = 0; i < 3; ++i) {
    labels_[i] = new QLabel(this);
    labels_[i]->setMinimumWidth(320);
    labels_[i]->setTextFormat(Qt::PlainText);
  }
  labels_[0]->setObjectName(QStringLiteral("line102"));
  labels_[1]->setObjectName(QStringLiteral("line103"));
  labels_[2]->setObjectName(QStringLiteral("line105"));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("progress104"));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  layout->addWidget(labels_[0]);
  layout->addWidget(labels_[1]);
  layout->addWidget(bar_);
  layout->addWidget(labels_[2]);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cancel_ = new QPushButton(vx::LoadString(vx::ids::IDS_CANCEL_BUTTON), this);
  cancel_->setObjectName(QStringLiteral("cancel"));
  connect(cancel_, &QPushButton::clicked, this, &CFileOpeDlg::reject);
  // The job's reports come from its worker thread: queued calls here.
  connect(&signals_, &JobSignals::line, this, &CFileOpeDlg::ShowLine);
  connect(&signals_, &JobSignals::progress, bar_, &QProgressBar::setValue);
  connect(&signals_, &JobSignals::finished, this, &CFileOpeDlg::JobFinished);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
}

CFileOpeDlg::~CFileOpeDlg() {
  // A worker still running is cancelled and joined so its lambda never touches a destroyed dialog;
  // destroying a joinable std::thread would terminate the program.
  if (worker_.joinable()) {
    signals_.Cancel();
    worker_.join();
  }
}

JobResult CFileOpeDlg::DoModal() {
  // Resetting these lets DoModal run again: jobStarted_ false lets the next showEvent start a new
  // worker.
  result_ = JobResult::Pending;
  cancelRequested_ = false;
  jobStarted_ = false;
  signals_.Reset();
  inModal_ = true;
  exec();
  inModal_ = false;
  // After a cancel the job stops at its next checkpoint; it never waits for
  // this thread, so the join ends.
  if (worker_.joinable()) {
    worker_.join();
  }
  // Pending means the dialog closed without JobFinished storing a result.
  if (cancelRequested_ || result_ == JobResult::Pending) {
    result_ = JobResult::Failed;
  }
  return result_;
}

void CFileOpeDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // inModal_ keeps a show outside DoModal from starting the job, and jobStarted_ keeps a repeated
  // show from starting a second worker.
  if (inModal_ && !jobStarted_) {
    StartJob();
  }
}

void CFileOpeDlg::StartJob() {
  jobStarted_ = true;
  worker_ = std::thread([this] {
    signals_.ReportStarted();
    // With no job set, the run counts as succeeded.
    const JobResult result = job ? job(signals_) : JobResult::Succeeded;
    signals_.ReportFinished(result);
  });
}

void CFileOpeDlg::ShowLine(JobContext::Line line, const QString& text) {
  switch (line) {
    case JobContext::kLine102:
      labels_[0]->setText(text);
      break;
    case JobContext::kLine103:
      labels_[1]->setText(text);
      break;
    case JobContext::kLine105:
      labels_[2]->setText(text);
      break;
  }
}

void CFileOpeDlg::JobFinished(JobResult result) {
  // A cancelled dialog has closed already and counts the job as failed.
  if (cancelRequested_ || !inModal_) return;
  result_ = result;
  cancel_->setEnabled(true);
  // done ends the exec in DoModal; every result but Succeeded closes as Rejected.
  done(result == JobResult::Succeeded ? QDialog::Accepted : QDialog::Rejected);
}

QString CFileOpeDlg::LineText(JobContext::Line line) const {
  switch (line) {
    case JobContext::kLine102:
      return labels_[0]->text();
    case JobContext::kLine103:
      return labels_[1]->text();
    case JobContext::kLine105:
      return labels_[2]->text();
  }
  // Reached only for a value outside the three lines, which gets empty text.
  return {};
}

int CFileOpeDlg::Progress() const { return bar_->value(); }

void CFileOpeDlg::SetCancelEnabled(bool enabled) {
  cancelEnabled_ = enabled;
  cancel_->setEnabled(enabled);
}

void CFileOpeDlg::reject() {
  // Cancel, Escape and the close box are ignored while cancelling is disabled (the delete dialog),
  // after a first cancel, or while the dialog is hidden or disabled.
  if (!cancelEnabled_ || cancelRequested_ || !isVisible() || !isEnabled()) {
    return;
  }
  cancelRequested_ = true;
  // The job is told first, so it stops at its next checkpoint while DoModal waits in its join.
  signals_.Cancel();
  QDialog::reject();
}

CDownloadDlg::CDownloadDlg(const TransferJobSetup& setup, CFileDownloader::Services services, QWidget* parent)
    : CFileOpeDlg(parent), setup_(setup), downloader_(std::move(services)) {
  setWindowTitle(vx::LoadString(vx::ids::IDS_TRANSFER_CAPTION));
  job = [this](JobSignals& context) {
    const JobResult result = RunTransferJob(setup_, downloader_, context, outcome_);
    // A cancelled transfer reports no error; otherwise the downloader's failure text is shown, or
    // the general transfer error when that text is empty.
    if (result == JobResult::Failed && !outcome_.cancelled) {
      const QString reason = TransferFailureText(downloader_, setup_.recorderModel);
      context.ReportError(reason.isEmpty() ? vx::LoadString(vx::ids::IDS_TRANSFER_ERROR) : reason);
    }
    return result;
  };
}

CDeleteDlg::CDeleteDlg(TransferFolders folders, CVX90USB& usb, QObject* window, const TransferOutcome& verified,
                       const QString& recorderModel,
                       QWidget* parent)
    : CFileOpeDlg(parent) {
  setWindowTitle(vx::LoadString(vx::ids::IDS_SHELL_DELETING));
  SetCancelEnabled(false);
  // The recorder's name for the messages, copied here on the user-interface thread.
  const QString model = recorderModel;
  // usb and verified are captured by reference and must outlive the job; folders, window and model
  // are copies.
  job = [this, folders, &usb, window, &verified, model](JobSignals& context) {
    const JobResult result = RunDeleteJob(folders, usb, window, verified, context, outcome_);
    // Only a failure that carries a recorder result code gets a message; one with VX_OK reports
    // nothing here.
    if (result == JobResult::Failed && outcome_.errorCode != VX_OK) {
      context.ReportError(RecorderResultText(outcome_.errorKind, outcome_.errorCode, model));
    }
    return result;
  };
}
