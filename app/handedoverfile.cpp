/*
 * Checks a path handed over by another process and, when it passes, selects that file in the
 * running window's folder tree. CheckHandedOverFile returns the path unchanged or empty.
 * OpenHandedOverFile first refuses on the app's and the window's state, then applies the check,
 * and only then selects the file.
 */
#include "handedoverfile.h"

#include <limits.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "appstate.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "mainframe.h"
#include "messagestore.h"

namespace vx::app {

QString CheckHandedOverFile(const QString& path, const MessageStore& store) {
  // Comparing with cleanPath refuses ".", ".." and doubled or trailing slashes: "/a/../b.wav"
  // cleans to "/b.wav" and is refused.
  if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)) || QDir::cleanPath(path) != path) return {};
  const QByteArray name = QFile::encodeName(path);
  if (name.size() >= PATH_MAX) return {};
  struct stat st {};
  // lstat does not follow a final symbolic link, so a link fails S_ISREG.
  if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
  const QString root = store.Root();
  // Appending "/" keeps a sibling such as "/store2" from matching the root "/store".
  const bool inStore = !root.isEmpty() && (folder == root || folder.startsWith(root + QLatin1Char('/')));
  if (inStore && !store.Contains(folder)) return {};
  return path;
}

bool OpenHandedOverFile(CMainFrame& frame, AppState& app, const QString& path) {
  if (app.closing != 0 || frame.recordingWindow != nullptr || QApplication::activeModalWidget() != nullptr) {
    return false;
  }
  auto* tree = qobject_cast<CDictationTreeView*>(frame.FolderTree());
  CDictationDoc* doc = frame.Document();
  if (tree == nullptr || doc == nullptr) return false;
  const QString file = CheckHandedOverFile(path, doc->Store());
  if (file.isEmpty()) return false;
  // For "/x.wav" the slash is at index 0, which gives the folder "/" and the name "x.wav".
  const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
  // A file in the file system's root has the root as its folder.
  tree->SelectFile(slash > 0 ? file.left(slash) : QStringLiteral("/"), file.mid(slash + 1));
  return true;
}

}  // namespace vx::app
