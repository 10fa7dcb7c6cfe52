// The job context of a job shown in a window: everything the job reports on
// its worker thread goes out as a Qt signal, which reaches receivers on the
// user-interface thread as a queued call. The job never waits for them.
// Cancelling is one flag the job reads at its checkpoints.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <atomic>

#include "jobcontext.h"

class JobSignals : public QObject, public JobContext {
  Q_OBJECT

 public:
  explicit JobSignals(QObject* parent = nullptr);

  // Before a run: not cancelled, nothing reported yet.
  void Reset();
  // Asks the running job to stop at its next checkpoint (any thread).
  void Cancel() { cancelled_.store(true); }

  // JobContext (worker thread). A line or progress equal to what was
  // reported last is not reported again.
  void SetLine(Line line, const QString& text) override;
  void SetProgress(int percent) override;
  void DateFolderAdded(const QString& path) override;
  bool JobCancelled() override { return cancelled_.load(); }

  // The worker's own reports around the job (worker thread).
  void ReportStarted();
  void ReportError(const QString& text);
  void ReportFinished(JobResult result);

 signals:
  void started();
  void line(JobContext::Line which, const QString& text);
  void progress(int percent);
  void dateFolderAdded(const QString& path);
  // A failure of the job in words (not sent for a cancel).
  void error(const QString& text);
  // The last signal of a run.
  void finished(JobResult result);

 private:
  std::atomic<bool> cancelled_{false};
  // What was reported last (worker thread only while a job runs).
  std::array<QString, 3> lines_;
  int progress_ = -1;
};
