// What a transfer of the recorder's schedule folder asks of the folder tree:
// a new date folder, made on disk and shown. The application implements it
// and hands it to the transfer.
#pragma once

#include <QString>

class ScheduleDateFolders {
 public:
  virtual ~ScheduleDateFolders() = default;
  // Creates Schedule/`name` (eight digits) and shows it in the folder tree;
  // false when there is no tree, the name is refused or the folder cannot be
  // made. Callable from any thread: the tree is changed on the user-interface
  // thread, and a caller on another thread waits for it there, so the
  // user-interface thread must keep its events running while it waits for
  // that caller.
  virtual bool AddScheduleDateFolder(const QString& name) = 0;
};
