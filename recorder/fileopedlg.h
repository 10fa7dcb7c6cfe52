// The modal progress dialog of a transfer or delete job: three text lines
// (102, 103, 105), a progress bar (104), a small animation (106) and Cancel.
// The job runs on a worker thread; it changes the dialog's texts only under
// the dialog's lock, and the dialog shows them on the user-interface thread.
//
// CDownloadDlg runs the transfer job, CDeleteDlg the delete job (which cannot
// be cancelled).
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "jobcontext.h"
#include "transferjob.h"

class QLabel;
class QProgressBar;
class QPushButton;

class CFileOpeDlg : public QDialog, public JobContext {
  Q_OBJECT

 public:
  explicit CFileOpeDlg(QWidget* parent = nullptr);
  ~CFileOpeDlg() override;

  // The job: runs on the worker thread, returns 1 (success) or 2.
  std::function<int(JobContext&)> job;

  // Starts the job and runs the dialog until the job has ended or the user
  // cancelled and the job has stopped. Returns 1 or 2.
  int DoModal();

  // JobContext (worker thread).
  void WaitUntilShown() override;
  void SetLine(Line line, const QString& text) override;
  void SetProgress(int percent) override;
  bool JobCancelled() override;

  // Cancel (the button, Escape, the close box): only while the dialog is
  // shown and enabled, once.
  void reject() override;

  void SetCancelEnabled(bool enabled);
  // What the dialog shows now (user-interface thread; for tests).
  QString LineText(Line line) const;
  int Progress() const;
  bool CancelRequested() const { return cancelRequested_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowState();  // takes the job's texts under the lock into the widgets
  void Finished(int result);

  mutable std::mutex lock_;
  QString line102_, line103_, line105_;
  int progress_ = 0;
  bool jobCancel_ = false;
  int result_ = -1;
  bool updatePending_ = false;

  std::mutex doneLock_;
  std::condition_variable doneSignal_;
  bool done_ = false;
  std::atomic<bool> shown_{false};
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
  CDeleteDlg(TransferFolders folders, CVX90USB& usb, QObject* window, const TransferOutcome& verified,
             QWidget* parent = nullptr);
  const DeleteOutcome& Outcome() const { return outcome_; }

 private:
  DeleteOutcome outcome_;
};
