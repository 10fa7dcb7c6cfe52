// The file list (right-hand pane of the main window).
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>

#include "appstate.h"
#include "commands.h"
#include "playbackhooks.h"
#include "sortdata.h"
#include "statusupdate.h"

class ActiveViewTracker;
class CDictationDoc;
class CHeaderCtrlEx;
class CListViewEx;
class FileListModel;
class QMenu;
class QMimeData;
class QFileSystemWatcher;
class QTimer;

// One row per record of the document, in five columns whose titles, widths
// and order come from the settings; or, while a recorder folder is selected,
// the two-column summary row. Selecting a row makes its file the current file;
// double-clicking plays it; rows sort by any column; columns move by dragging
// their headers.
//
// Wiring (by the main window): SetFolderTree and SetRecorderTree (the views
// whose activity decides the selection's activeTree on a refresh), SetActiveViewTracker (the
// main window's notion of the active view; without one the list keeps a
// tracker of its own over the registered views), SetCommandRegistry (the
// context menu 1034 uses its actions; transport keys and double-click run
// its commands), SetPlaybackHooks. The view registers itself with the
// document when first shown and then sorts by the saved sort column.
// Widths and titles are saved (ListSettings::Save) when it is
// destroyed. User-interface thread only.
class CDictationListView : public QWidget, public vx::CommandTarget {
  Q_OBJECT

 public:
  CDictationListView(LibraryState state, CDictationDoc& doc, QWidget* parent = nullptr);
  ~CDictationListView() override;

  void SetFolderTree(QWidget* tree);
  void SetRecorderTree(QWidget* tree);
  void SetActiveViewTracker(ActiveViewTracker* tracker);
  void SetCommandRegistry(vx::CommandRegistry* registry) { registry_ = registry; }
  void SetPlaybackHooks(const LibraryPlaybackHooks* hooks) { hooks_ = hooks; }

  // Registers with the document and sorts by the saved sort column. Runs by
  // itself when the view is first shown, unless it ran before.
  void Initialize();
  bool IsInitialized() const { return initialized_; }

  // --- operations used by the trees, the frame and the commands ---
  // Rescans the current folder and fills the rows; selects the remembered row.
  void Refresh();
  // The shown folder changed on disk (another program, a file manager): the
  // rows follow it. The selected rows and the loaded file stay selected and
  // loaded where they still exist (playback goes on); when the loaded file
  // has gone the list is refreshed as by Refresh.
  void FollowFolderChange();
  // The folder watched for changes made outside the program (empty: none).
  QString WatchedFolder() const { return watchedFolder_; }
  // How long changes are gathered before the rows follow them.
  static constexpr int kFollowDelayMs = 300;
  // Makes `row`'s file the current file (-1: none).
  void SelectRow(int row);
  // Selects the row of the selection's fileName (without regard to case) without
  // touching playback beyond closing the device.
  void SelectCurrentFile();
  // Switches to the summary layout while the document's recorderMode is set,
  // back to the five columns otherwise.
  void SetLayout();
  // Full paths of the selected rows, top to bottom, at most `limit` (-1: all).
  bool SelectedPaths(QStringList& paths, int limit = -1) const;
  // The selected paths each followed by a NUL, ended by one more NUL; the
  // drag list is also stored in the document's dragSourceList.
  QString DragList();
  QString DeleteList() const;
  // The drag data of the selected rows (file URLs); also fills the
  // document's dragSourceList. Null when nothing is selected.
  QMimeData* CreateDragData();
  // Drags the selected rows out (copy or move) until the drop; afterwards
  // dragSourceList is emptied and a move refreshes the list.
  void StartDrag();
  // Paste 57637: the clipboard's voice files copied (moved when they were
  // cut) into the current folder, then the list refreshed in every case.
  // When nothing could be pasted, the status bar says why (no folder, no
  // voice files, no files that could be read).
  void Paste();
  void SortByColumn(int position);
  void SelectAll();
  bool HasSelection() const;
  bool HasSingleSelection() const;
  // After a move to another folder: drops the selected rows when `movedNames`
  // counts as many files as are selected, refreshes otherwise.
  void RemoveMovedRows(const QStringList& movedNames);
  // Moves column `source` before the boundary `target` (header drag).
  void MoveColumn(int source, int target);
  // Stores the widths into the application and writes the list settings.
  void SaveSettings();

  void ResetRememberedRow() { rememberedRow_ = 0; }
  int RememberedRow() const { return rememberedRow_; }
  const CSortInfo& SortState() const { return sort_; }
  const QStringList& SelectedPathList() const { return selectedPaths_; }
  bool IsSummaryLayout() const { return summary_; }
  bool IsActiveView() const;
  // Width of display position `position` in the layout now shown.
  int ColumnWidth(int position) const;
  // The context menu 1034, or null in the summary layout or without commands.
  std::unique_ptr<QMenu> CreateContextMenu();

  CListViewEx* listControl() const { return view_; }
  CHeaderCtrlEx* headerControl() const;
  FileListModel* model() const { return model_; }

 signals:
  // What the status bar is to say after a refresh, a paste or a selection.
  void statusUpdate(vx::Status status);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillRows(int count);
  void RowSelected(int row, bool fromUser);
  void OnRowStateChanged();
  void RebuildSelectedPaths();
  void SelectRowQuietly(int row);
  void DeriveColumnFields();
  void ApplyWidths();
  void OnSectionResized(int section, int oldSize, int newSize);
  void ShowSortArrow();
  void RunCommand(int id);
  QString PathOfRow(int row) const;
  // Watches `folder` (empty: nothing) for files that come, go or change.
  void WatchFolder(const QString& folder);

  LibraryState state_;
  CDictationDoc& doc_;
  CListViewEx* view_;
  FileListModel* model_;
  QPointer<QWidget> folderTree_;
  QPointer<QWidget> recorderTree_;
  ActiveViewTracker* tracker_ = nullptr;
  ActiveViewTracker* ownTracker_ = nullptr;
  vx::CommandRegistry* registry_ = nullptr;
  const LibraryPlaybackHooks* hooks_ = nullptr;
  LibraryPlaybackHooks noHooks_;

  CSortInfo sort_;
  int rememberedRow_ = -1;
  int notifiedRow_ = -1;
  QStringList selectedPaths_;
  std::array<int, 5> widths_{};       // widths of the five normal columns
  std::array<int, 2> summaryWidths_{};
  std::array<int32_t, 5> savedFields_{};
  bool summary_ = false;
  bool active_ = false;
  bool redrawPending_ = false;
  bool initialized_ = false;
  bool programmatic_ = false;
  bool applyingWidths_ = false;
  QFileSystemWatcher* watcher_;
  QTimer* followTimer_;
  QString watchedFolder_;
};
