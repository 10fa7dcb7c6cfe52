// The folder tree of the message store (upper left pane of the main window).
#pragma once

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "appstate.h"
#include "commands.h"
#include "folderrules.h"
#include "foldersinfo.h"
#include "messagestore.h"
#include "playbackhooks.h"

class CDictationDoc;
class CDictationListView;
class CTreeCtrlEx;
class ActiveViewTracker;
class QMenu;
class QMimeData;
class QTreeWidgetItem;


// The tree of the message store: 音声ﾌｫﾙﾀﾞｰ with the transfer tray (A, B,
// Schedule with its date folders) and Recording, plus the user's folders to
// any depth. Selecting a folder makes it the application's current folder and
// rebuilds the file list. Folders are created, renamed (label editing) and
// deleted from its context menu 1184 or the main menu's folder commands, which
// it handles itself when it is the active view (32921, 32774, 32922).
//
// The view wires its parts, each in a file of its own: the items
// (foldertreeitems.cpp), the folder actions with the name rules of
// vx::folders (folderactions.cpp, folderrules.h) and the drops
// (folderdrops.cpp).
//
// Wiring (by the main window, before the tree is first shown): SetListView,
// the signal treeSelectionMoved to the recorder tree and back to
// OnSelectionMovedToRecorder, optionally SetCommandRegistry,
// SetActiveViewTracker and SetPlaybackHooks. The tree builds itself when
// first shown, or on Build(). User-interface thread only.
class CDictationTreeView : public QWidget, public vx::CommandTarget {
  Q_OBJECT

 public:
  // Items are the store's folders: each carries its kind and its path on disk.
  using ItemKind = vx::StoreFolderKind;

  CDictationTreeView(LibraryState state, CDictationDoc& doc, QWidget* parent = nullptr);
  ~CDictationTreeView() override;

  void SetListView(CDictationListView* list) { list_ = list; }
  void SetCommandRegistry(vx::CommandRegistry* registry) { registry_ = registry; }
  void SetActiveViewTracker(ActiveViewTracker* tracker) { tracker_ = tracker; }
  void SetPlaybackHooks(const LibraryPlaybackHooks* hooks) { hooks_ = hooks; }

  // Builds the tree from the folders on disk and makes the initial selection
  // (folder A, or the folder of a pending "-O "/"-P " start option). Runs by
  // itself when the view is first shown; calling it again rebuilds.
  void Build();
  bool IsBuilt() const { return built_; }

  // The folder on disk of `item`; the top item and the tray give messageRoot.
  QString ItemPath(const QTreeWidgetItem* item) const;
  // The item of the folder `path`; the top item when none is found.
  QTreeWidgetItem* ItemForPath(const QString& path) const;

  // Creates the date folder Schedule/`name` (eight digits) and shows it.
  // False when the name is not eight digits or the folder cannot be created.
  bool AddDateFolder(const QString& name);
  // Shows the date folder `path` that was made on disk (by a transfer) in
  // the schedule folder's item. False when it is not a date folder directly
  // in the store's schedule folder or is shown already.
  bool ShowDateFolder(const QString& path);

  // Makes Recording the selected and current item without rebuilding the
  // list (used by direct recording).
  void SelectRecording();
  // Shows the folder `folder` and selects its file `fileName` in the list, as
  // a start with "-O " does: the folder's item (the top item for a folder
  // the tree does not hold) becomes the selected one, the list is scanned
  // anew and the file's row selected. The folder tree becomes the active
  // tree. The caller has checked the path.
  void SelectFile(const QString& folder, const QString& fileName);
  // Shows `folder` as a click on it would: the folder tree becomes the
  // active pane and the list shows the folder from its first row. False
  // when the tree holds no item for `folder`.
  bool ShowFolder(const QString& folder);
  // The size that shows every item now visible (expanded) whole, without
  // scrolling: the first size of the pane.
  QSize ContentSize() const;

  // --- items and state ---
  CTreeCtrlEx* tree() const { return tree_; }
  QTreeWidgetItem* FixedItem(ItemKind kind) const;
  ItemKind KindOf(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* CurrentItem() const { return currentItem_; }
  QTreeWidgetItem* ContextItem() const { return contextItem_; }
  void SetContextItem(QTreeWidgetItem* item) { contextItem_ = item; }
  const QVector<_FOLDERSINFO>& DateFolders() const { return dateFolders_; }

  // --- the folder operations and their enabling rules ---
  static bool CanCreateFolderIn(ItemKind kind);
  static bool CanRenameFolder(ItemKind kind);
  static bool CanDeleteFolder(ItemKind kind);
  // The context menu 1184 for `item` with its commands enabled by the rules.
  std::unique_ptr<QMenu> CreateContextMenu(QTreeWidgetItem* item);
  // Create, rename (starts label editing) and delete, on the context item.
  void CreateFolder();
  bool RenameFolder();
  void DeleteFolder();

  // What a drop on the tree needs from outside the library: the recorder
  // folder a drag carries (empty for none), the transfer of that folder into
  // a fixed folder (with delete-after when moved), and holding the recorder
  // monitoring around a file operation. Each may stay empty.
  struct DropHooks {
    std::function<QString(const QMimeData* mime)> recorderSourceOf;
    std::function<void(const QString& sourcePath, ItemKind target, bool move)> startRecorderTransfer;
    std::function<void()> holdMonitoring;
    std::function<void()> releaseMonitoring;
  };
  void SetDropHooks(DropHooks hooks) { dropHooks_ = std::move(hooks); }

  // The effect of dropping `data` on the item at `pos` (viewport
  // coordinates) with `keys` held: IgnoreAction when refused (no item, the
  // top item, the tray, nothing the item takes). Recorder folders: copy, move
  // with Ctrl; files: move, copy with Ctrl.
  Qt::DropAction DropEffect(const QMimeData* mime, const QPoint& pos, Qt::KeyboardModifiers keys);
  // Drops `data` on the item at `pos`: a recorder folder starts its
  // transfer; files are moved or copied into the item's folder and the list
  // is rebuilt. Returns the effect to report to the source (a file drop is
  // reported as a copy: the files were moved here already and no source may
  // delete them again), IgnoreAction when refused.
  Qt::DropAction Drop(const QMimeData* mime, const QPoint& pos, Qt::KeyboardModifiers keys);

  // Asks for the name of a new folder under `parentPath`; nullopt on cancel.
  // The default asks with the new-folder dialog (CNewFolderDialog).
  using FolderNamePrompt = std::function<std::optional<QString>(QWidget* owner, const QString& parentPath)>;
  void SetFolderNamePrompt(FolderNamePrompt prompt) { prompt_ = std::move(prompt); }

  // The recorder tree took the selection: the list takes the recorder layout
  // and this tree drops its selected look.
  void OnSelectionMovedToRecorder();

 signals:
  // Emitted after a selection made the folder `path` the current folder.
  void folderSelected(const QString& path);
  // This tree took the selection (the recorder tree drops its own).
  void treeSelectionMoved();
  // A folder's label was accepted; the tree sorts it in, queued, once the
  // edit has ended.
  void folderLabelChanged();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Adds an item for `folder` and its subfolders under `parent`.
  QTreeWidgetItem* InsertFolder(const vx::StoreFolder& folder, QTreeWidgetItem* parent);
  // Inserts the date folder item `name` (folder `path`) under the schedule item.
  void InsertDateFolder(const QString& name, const QString& path);
  // The label and icon of the item of `folder`.
  // Remembers the item of a fixed folder or a date folder.
  void RememberItem(const vx::StoreFolder& folder, QTreeWidgetItem* item);
  // Rewrites the paths of `item` and its descendants after a rename.
  void MovePaths(QTreeWidgetItem* item, const QString& oldPath, const QString& newPath);
  void InitialSelection();
  void OnSelectionChanged();
  void SelectionChanged(QTreeWidgetItem* item);
  void OnLabelChanged();
  // Asks for a new folder's name under `parentPath` until one passes the name
  // rules (each refusal said); nullopt on cancel.
  std::optional<QString> AskNewFolderName(const QString& parentPath);
  bool EndLabelEdit(QTreeWidgetItem* item, const QString& text);
  // Renames the user folder of `item` on disk to `text`; false (with the
  // reason shown) when it cannot be.
  bool RenameUserFolder(QTreeWidgetItem* item, const QString& text);
  // Forgets the items of the folders `removed` by deleting `item`.
  void ForgetRemovedFolders(QTreeWidgetItem* item, const QStringList& removed);
  void ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos);
  void RunTransportCommand(int commandId);
  void ForgetItem(QTreeWidgetItem* item);
  void SelectItemQuietly(QTreeWidgetItem* item);
  void RefreshList();
  QString DisplayPathOf(QTreeWidgetItem* item) const;
  // The labels of the fixed folders: no other folder may take one.
  vx::folders::ReservedNames Reserved() const;
  bool IsUnder(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) const;
  void RegisterCommands();
  // The accepted files of a file drag; empty for a recorder drag or nothing.
  QStringList DroppedFiles(const QMimeData* mime) const;
  // Moves or copies the files a drag carries into `target`.
  void DropFiles(const QMimeData* mime, const QString& target, Qt::DropAction effect);

  LibraryState state_;
  CDictationDoc& doc_;
  CTreeCtrlEx* tree_;
  QPointer<CDictationListView> list_;
  vx::CommandRegistry* registry_ = nullptr;
  ActiveViewTracker* tracker_ = nullptr;
  const LibraryPlaybackHooks* hooks_ = nullptr;
  FolderNamePrompt prompt_;
  DropHooks dropHooks_;

  QTreeWidgetItem* top_ = nullptr;
  QTreeWidgetItem* tray_ = nullptr;
  QTreeWidgetItem* recording_ = nullptr;
  QTreeWidgetItem* folderA_ = nullptr;
  QTreeWidgetItem* folderB_ = nullptr;
  QTreeWidgetItem* schedule_ = nullptr;
  QTreeWidgetItem* currentItem_ = nullptr;
  QTreeWidgetItem* contextItem_ = nullptr;
  bool firstSelection_ = true;
  bool suppress_ = true;
  bool built_ = false;
  bool quiet_ = false;  // selection changes made by the tree itself
  QVector<_FOLDERSINFO> dateFolders_;
};
