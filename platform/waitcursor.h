// The wait cursor for the span of a long operation on the user-interface
// thread. Nested uses stack; each restores what it set.
#pragma once

namespace vx {

class WaitCursor {
 public:
  WaitCursor();   // does nothing when no QGuiApplication exists
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool active_ = false;
};

}  // namespace vx
