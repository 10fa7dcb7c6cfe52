// The message library's commands of the main window: select all 57642, copy
// 57634, paste 57637 (its enabling; the file list runs it), rename file
// 32932, move to folder 32779, delete 57632 and the sort submenu of the view
// menu (36000 + display position), each with its enabling rule. Commands
// whose rule says so keep their state while the window is closing.
#pragma once

#include <QString>

class AppState;
class CMainFrame;
class QMenu;

namespace vx::app {

// Registers the commands and their enabling on `frame`.
void RegisterLibraryCommands(CMainFrame& frame, AppState& app);
// Hooks the sort submenu to the view menu; call once the menu bar exists.
void ConnectSortSubmenu(CMainFrame& frame, AppState& app);

// The sort submenu ("並べ替え") in the view menu, made the first time the
// view menu opens; null before that.
QMenu* SortSubmenu(CMainFrame& frame);

// The name of a file without its extension: the text before the last "."
// when that dot is not the first character.
QString NameWithoutExtension(const QString& fileName);

}  // namespace vx::app
