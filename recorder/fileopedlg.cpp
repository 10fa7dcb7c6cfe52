#include "fileopedlg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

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
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
}

CFileOpeDlg::~CFileOpeDlg() {
  if (worker_.joinable()) {
    {
      std::lock_guard guard(lock_);
      jobCancel_ = true;
    }
    worker_.join();
  }
}

int CFileOpeDlg::DoModal() {
  {
    std::lock_guard guard(doneLock_);
    done_ = false;
  }
  {
    std::lock_guard guard(lock_);
    result_ = -1;
    jobCancel_ = false;
  }
  cancelRequested_ = false;
  worker_ = std::thread([this] {
    const int result = job ? job(*this) : 1;
    Finished(result);
  });
  exec();
  if (cancelRequested_) {
    bool running = false;
    {
      std::lock_guard guard(lock_);
      running = result_ == -1;
      jobCancel_ = true;
    }
    // The job stops at its next checkpoint. Events keep running meanwhile:
    // a job may be waiting for the user-interface thread (a date folder).
    while (running) {
      std::unique_lock wait(doneLock_);
      if (doneSignal_.wait_for(wait, std::chrono::milliseconds(10), [this] { return done_; })) break;
      wait.unlock();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
  }
  if (worker_.joinable()) {
    worker_.join();
  }
  std::lock_guard guard(lock_);
  if (result_ == -1) {
    result_ = 2;
  }
  return result_;
}

void CFileOpeDlg::Finished(int result) {
  {
    std::lock_guard guard(doneLock_);
    done_ = true;
  }
  doneSignal_.notify_all();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  QMetaObject::invokeMethod(
      this,
      [this, result] {
        ShowState();
        if (cancelRequested_) return;
        {
          std::lock_guard guard(lock_);
          if (result_ == -1) result_ = result;
        }
        cancel_->setEnabled(true);
        done(result);
      },
      Qt::QueuedConnection);
}

void CFileOpeDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  shown_ = true;
}

void CFileOpeDlg::WaitUntilShown() {
  while (!shown_.load()) {
    {
      std::lock_guard guard(lock_);
      if (jobCancel_) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void CFileOpeDlg::SetLine(Line line, const QString& text) {
  std::lock_guard guard(lock_);
  switch (line) {
    case kLine102:
      line102_ = text;
      break;
    case kLine103:
      line103_ = text;
      break;
    case kLine105:
      line105_ = text;
      break;
  }
  if (!updatePending_) {
    updatePending_ = true;
    QMetaObject::invokeMethod(this, &CFileOpeDlg::ShowState, Qt::QueuedConnection);
  }
}

void CFileOpeDlg::SetProgress(int percent) {
  std::lock_guard guard(lock_);
  progress_ = percent;
  if (!updatePending_) {
    updatePending_ = true;
    QMetaObject::invokeMethod(this, &CFileOpeDlg::ShowState, Qt::QueuedConnection);
  }
}

bool CFileOpeDlg::JobCancelled() {
  std::lock_guard guard(lock_);
  return jobCancel_;
}

void CFileOpeDlg::ShowState() {
  QString texts[3];
  int progress = 0;
  {
    std::lock_guard guard(lock_);
    updatePending_ = false;
    texts[0] = line102_;
    texts[1] = line103_;
    texts[2] = line105_;
    progress = progress_;
  }
  for (int i = 0; i < 3; ++i) {
    labels_[i]->setText(texts[i]);
  }
  bar_->setValue(progress);
}

QString CFileOpeDlg::LineText(Line line) const {
  switch (line) {
    case kLine102:
      return labels_[0]->text();
    case kLine103:
      return labels_[1]->text();
    case kLine105:
      return labels_[2]->text();
  }
  return {};
}

int CFileOpeDlg::Progress() const { return bar_->value(); }

void CFileOpeDlg::SetCancelEnabled(bool enabled) {
  cancelEnabled_ = enabled;
  cancel_->setEnabled(enabled);
}

void CFileOpeDlg::reject() {
  if (!cancelEnabled_ || cancelRequested_ || !isVisible() || !isEnabled()) {
    return;
  }
  cancelRequested_ = true;
  QDialog::reject();
}

CDownloadDlg::CDownloadDlg(const TransferJobSetup& setup, CFileDownloader::Services services, QWidget* parent)
    : CFileOpeDlg(parent), setup_(setup), downloader_(std::move(services)) {
  setWindowTitle(vx::LoadString(vx::ids::IDS_TRANSFER_CAPTION));
  job = [this](JobContext& context) { return RunTransferJob(setup_, downloader_, context, outcome_); };
}

CDeleteDlg::CDeleteDlg(TransferFolders folders, CVX90USB& usb, QObject* window, const TransferOutcome& verified,
                       QWidget* parent)
    : CFileOpeDlg(parent) {
  setWindowTitle(vx::LoadString(vx::ids::IDS_SHELL_DELETING));
  SetCancelEnabled(false);
  job = [this, folders, &usb, window, &verified](JobContext& context) {
    return RunDeleteJob(folders, usb, window, verified, context, outcome_);
  };
}
