// The modal progress dialog of a transfer or delete job: three text lines
// (102, 103, 105), a progress bar (104), a small animation (106) and Cancel.
// The job runs on a worker thread, started once the dialog is shown; it
// reports through JobSignals, and the dialog only renders what arrives.
//
// CDownloadDlg runs the transfer job, CDeleteDlg the delete job (which cannot
// be cancelled).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <thread>

#include "jobsignals.h"
#include "transferjob.h"

class QLabel;
class QProgressBar;
class QPushButton;

class CFileOpeDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CFileOpeDlg(QWidget* parent = nullptr);
  ~CFileOpeDlg() override;

  // The job: runs on the worker thread with the dialog's job signals; what it
  // returns is the run's result.
  std::function<JobResult(JobSignals&)> job;

  // Shows the dialog, which starts the job, and runs it until the job has
  // ended or the user cancelled and the job has stopped. A cancelled job
  // counts as failed.
  JobResult DoModal();

  // The job's reports: connect to them for what the dialog does not show
  // (a date folder made).
  JobSignals& Signals() { return signals_; }

  // Cancel (the button, Escape, the close box): only while the dialog is
  // shown and enabled, once. The dialog closes at once; the job stops at its
  // next checkpoint.
  void reject() override;

  void SetCancelEnabled(bool enabled);
  // What the dialog shows now (user-interface thread; for tests).
  QString LineText(JobContext::Line line) const;
  int Progress() const;
  bool CancelRequested() const { return cancelRequested_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void StartJob();
  void ShowLine(JobContext::Line line, const QString& text);
  void JobFinished(JobResult result);

  JobSignals signals_;
  JobResult result_ = JobResult::Pending;
  bool inModal_ = false;     // DoModal runs: showing the dialog starts the job
  bool jobStarted_ = false;
  bool cancelRequested_ = false;
  bool cancelEnabled_ = true;
  std::thread worker_;

  QLabel* labels_[3] = {};
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QWidget* animation_ = nullptr;
};

// The transfer dialog: caption "ファイルを転送しています".
class CDownloadDlg : public CFileOpeDlg {
  Q_OBJECT
 public:
  CDownloadDlg(const TransferJobSetup& setup, CFileDownloader::Services services, QWidget* parent = nullptr);
  CFileDownloader& Downloader() { return downloader_; }
  const TransferOutcome& Outcome() const { return outcome_; }

 private:
  TransferJobSetup setup_;
  CFileDownloader downloader_;
  TransferOutcome outcome_;
};

// The delete dialog: Cancel disabled.
class CDeleteDlg : public CFileOpeDlg {
  Q_OBJECT
 public:
  // `recorderModel` is the recorder's name in the job's messages.
  CDeleteDlg(TransferFolders folders, CVX90USB& usb, QObject* window, const TransferOutcome& verified,
             const QString& recorderModel, QWidget* parent = nullptr);
  const DeleteOutcome& Outcome() const { return outcome_; }

 private:
  DeleteOutcome outcome_;
};
