/*
 * Turns a job's JobContext calls into Qt signals, keeping each line slot's last text and the last
 * progress so that repeats are dropped; the other reports pass straight through.
 */
#include "jobsignals.h"

namespace {

std::size_t SlotOf(JobContext::Line line) {
  switch (line) {
    case JobContext::kLine102:
      return 0;
    case JobContext::kLine103:
      return 1;
    case JobContext::kLine105:
      break;
  }
  return 2;
}

}  // namespace

JobSignals::JobSignals(QObject* parent) : QObject(parent) {}

void JobSignals::Reset() {
  cancelled_.store(false);
  for (QString& text : lines_) text.clear();
  progress_ = -1;
}

void JobSignals::SetLine(Line which, const QString& text) {
  QString& last = lines_[SlotOf(which)];
  // Reset leaves the slot null, so a run's first line is always sent; a null text is kept as "",
  // so a later null or empty text counts as a repeat.
  if (last == text && !last.isNull()) return;
  last = text.isNull() ? QStringLiteral("") : text;
  emit line(which, text);
}

void JobSignals::SetProgress(int percent) {
  if (percent == progress_) return;
  progress_ = percent;
  emit progress(percent);
}

void JobSignals::DateFolderAdded(const QString& path) { emit dateFolderAdded(path); }

void JobSignals::ReportStarted() { emit started(); }

void JobSignals::ReportError(const QString& text) { emit error(text); }

void JobSignals::ReportFinished(JobResult result) { emit finished(result); }
