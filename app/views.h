// The panes of the main window and what the frame asks of them. The frame
// creates its panes through factories; DefaultPaneFactories gives the
// program's real views (a pane without a factory stays a plain widget with an
// object name).
#pragma once

#include <QString>
#include <QWidget>

#include "mainframe.h"

class CDictationApp;
class CPlaybackTransport;

namespace vx::app {

// Object names of the panes (placeholders and real views alike).
inline constexpr char kFolderTreeName[] = "folderTree";
inline constexpr char kRecorderTreeName[] = "recorderTree";
inline constexpr char kFileListName[] = "fileList";

CMainFrame::PaneFactories DefaultPaneFactories(CDictationApp& app);

// Wires the panes to each other once the frame has made them.
void ConnectPanes(CMainFrame& frame);
// Gives the file list its playback hooks and the transport the list.
void ConnectPlayback(CMainFrame& frame, CPlaybackTransport& transport);
// The active view: the pane that last held the focus (the folder tree at first).
QWidget* ActiveView(CMainFrame& frame);

// --- what the frame asks of its panes (each does nothing without the view) ---
// The file list's current row, -1 when there is none.
int CurrentListRow(CMainFrame& frame);
// Re-activation check of the file list: rebuilds it when a listed file is no
// longer in `folderPath` (the folder the list shows).
void CheckListedFiles(CMainFrame& frame, const QString& folderPath);
// Rescans the folder the file list shows (with the wait cursor).
void RefreshFileList(CMainFrame& frame);
// Rebuilds the folder tree.
void RebuildFolderTree(CMainFrame& frame);
// Makes the file list and the folder tree ready before the window shows: the
// list registers with the document, the tree is built and selects its first
// folder, which fills the list.
void PrepareViews(CMainFrame& frame);
// The size that shows the folder tree's visible items whole (empty without
// the tree).
QSize FolderTreeContentSize(CMainFrame& frame);
// The width the file list needs to show all its columns whole (0 without
// the list).
int FileListColumnsWidth(CMainFrame& frame);
// Sorts the file list by display position `position`.
void SortFileList(CMainFrame& frame, int position);
// Selects the store folder `path` in the folder tree as a click would, so
// that the list shows it; false when the tree has no such folder.
bool ShowStoreFolder(CMainFrame& frame, const QString& path);
// Shows in the folder tree the date folder `path` a transfer made.
void ShowDateFolder(CMainFrame& frame, const QString& path);

}  // namespace vx::app
