// What a transfer or delete job running on a worker thread may do with the
// window (or terminal) that shows it: set the three text lines and the
// progress, and learn that it must stop. Every call is made under the
// context's own lock; none waits for the user-interface thread.
#pragma once

#include <QString>

class JobContext {
 public:
  // The text lines of the progress display.
  enum Line { kLine102 = 102, kLine103 = 103, kLine105 = 105 };

  virtual ~JobContext() = default;
  // Returns once the display is up (the dialog shown); at once without one.
  virtual void WaitUntilShown() {}
  virtual void SetLine(Line line, const QString& text) = 0;
  // 0 to 100.
  virtual void SetProgress(int percent) = 0;
  // True once the job must stop (the user cancelled): checked before each
  // folder, each file and each block.
  virtual bool JobCancelled() = 0;
};
