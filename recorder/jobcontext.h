// What a transfer or delete job running on a worker thread may do with the
// window (or terminal) that shows it: set the three text lines and the
// progress, report a date folder it made, and learn that it must stop. No
// call waits for the user-interface thread.
#pragma once

#include <QString>

// How a transfer or delete job ended.
enum class JobResult {
  Pending,    // not ended yet
  Succeeded,  // everything asked for was done
  Failed,     // something failed or the user cancelled
};

class JobContext {
 public:
  // The text lines of the progress display.
  enum Line { kLine102 = 102, kLine103 = 103, kLine105 = 105 };

  virtual ~JobContext() = default;
  virtual void SetLine(Line line, const QString& text) = 0;
  // 0 to 100.
  virtual void SetProgress(int percent) = 0;
  // The job made the date folder `path` in the store's schedule folder.
  virtual void DateFolderAdded(const QString& /*path*/) {}
  // The recording shown on line 103 as `name` is filed: its voice file was
  // closed, checked, synced and given its name.
  virtual void FileFiled(const QString& /*name*/) {}
  // True once the job must stop (the user cancelled): checked before each
  // folder, each file and each block.
  virtual bool JobCancelled() = 0;
};
