// A file handed over by a later start of the program ("vxp -O FILE" while
// this instance runs): the running window shows the file's folder and
// selects the file, as a first start with that option does.
//
// The path comes from another process through the single-instance socket and
// is not trusted. It is taken only when it is a clean absolute path (no "."
// or ".." parts, no NUL) naming an existing regular file: a symbolic link is
// not followed, a folder, FIFO, socket or device is refused. A file whose
// folder lies in the message store is taken only when that folder is one
// the store may work on (its real location, links resolved, lies in the
// store); no link inside the store leads out of it this way.
#pragma once

#include <QString>

class AppState;
class CMainFrame;

namespace vx {
class MessageStore;
}

namespace vx::app {

// The path when it may be opened (see above), else empty.
QString CheckHandedOverFile(const QString& path, const MessageStore& store);

// Shows the folder of `path` and selects the file in the list. False, with
// nothing changed, when the path is refused, the window is closing, the
// direct recording window or another modal window is open (the program is
// in the middle of something the user started), or the frame has no folder
// tree. User-interface thread only.
bool OpenHandedOverFile(CMainFrame& frame, AppState& app, const QString& path);

}  // namespace vx::app
