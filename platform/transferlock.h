// One transfer at a time: a transfer holds an exclusive lock on its message
// store and one on its recorder for as long as it runs, so that the window
// and `vxp --transfer` (or two of either) never write the same recordings
// twice or remove each other's files. The locks are flock(2) locks on small
// files: the kernel drops them when the process ends, however it ends.
#pragma once

#include <QString>

namespace vx {

class TransferLock {
 public:
  enum class Status {
    Acquired,  // both locks are held
    Busy,      // another transfer holds one of them
    Failed     // a lock file cannot be made or opened (ErrorNumber())
  };

  TransferLock() = default;
  ~TransferLock();
  TransferLock(const TransferLock&) = delete;
  TransferLock& operator=(const TransferLock&) = delete;

  // Takes the lock of the store at `storeRoot` (its file ".vxtransfer.lock")
  // and of the recorder with the identifier `recorderId` (a file in the
  // user's runtime folder), without waiting. Busy leaves neither held.
  Status TryAcquire(const QString& storeRoot, const QString& recorderId);
  // The store's lock alone (an import, which reads no recorder).
  Status TryAcquireStore(const QString& storeRoot);
  // The lock of a folder outside any store (an import into it): the folder
  // itself is locked, no file is made in it.
  Status TryAcquireFolder(const QString& folder);
  void Release();
  bool IsHeld() const { return storeFd_ >= 0; }

  int ErrorNumber() const { return error_; }
  // The process that holds the lock found busy, as it wrote itself into the
  // lock file (0 when unknown).
  long HolderPid() const { return holder_; }

  // The folder for the recorders' lock files: $XDG_RUNTIME_DIR/voxtide, or a
  // private folder under the temporary folder.
  static QString RecorderLockFolder();

 private:
  int storeFd_ = -1;
  int recorderFd_ = -1;
  int error_ = 0;
  long holder_ = 0;
};

}  // namespace vx
