// The recorder tree (lower left pane of the main window): the fixed root
// "ﾚｺｰﾀﾞｰのﾌｫﾙﾀﾞｰ" with the connected recorder "QL-73" and its folders A, B
// and schedule under it. It follows device changes through the recorder
// session, makes a recorder folder the current folder of the file list (which
// then shows the folder's file count), offers the folders' transfers through
// context menus and drags, and asks for the automatic transfer when a
// recorder arrives and the option Download/Auto is set.
//
// The recorders shown are a RecorderTable (rows and presence rules) that the
// tree renders. OnDeviceChange is the presence update the main window asks
// for on every device check.
// Signals: treeSelectionMoved when this tree takes the selection (the folder
// tree drops its own; it calls OnSelectionMovedToFolderTree the other way),
// recorderChanged when a recorder turned up while a recording window is open.
// Commands: 57601 open, 32873 transfer all, 32907/32908/32909 transfer of
// folder A/B/S, 32876 transfer of the right-clicked folder, 32877 the same for
// folders A and B only, 32786 refresh, 57637 paste.
//
// Wiring (by the main window): SetHost, SetFolderTree, SetTransferStarter.
// Without a session the tree shows only its root. User-interface thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "currentselection.h"
#include "commands.h"
#include "recordertable.h"
#include "transferrequest.h"

class CDssDeviceCtrl;
class DeviceTreeHost;
class QMenu;
class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;

class CDictationDeviceTreeView : public QWidget, public vx::CommandTarget {
  Q_OBJECT

 public:
  // The recorder table the tree renders (RecorderTable).
  static constexpr int kTableSize = RecorderTable::kSize;
  static constexpr int32_t kTypeFree = RecorderTable::kTypeFree;
  static constexpr int32_t kTypeLibraryRecorder = RecorderTable::kTypeLibraryRecorder;
  static constexpr int32_t kFolderCount = RecorderTable::kFolderCount;
  // The model name shown for a recorder (and used by the error messages).
  static constexpr char kRecorderModelName[] = "QL-73";

  enum class ItemKind { None, Root, Recorder, FolderA, FolderB, FolderS };

  // One recorder of the table.
  using RecorderEntry = RecorderTable::Entry;

  // Builds the tree at once (Rebuild) from what the session knows. The tree
  // writes what it selects into `selection`.
  CDictationDeviceTreeView(CurrentSelection& selection, CDssDeviceCtrl* session, QWidget* parent = nullptr);
  // Closes the recorder port when it is open.
  ~CDictationDeviceTreeView() override;

  void SetHost(DeviceTreeHost* host) { host_ = host; }
  // The PC folder tree, which takes over the file list when this tree takes
  // the selection (it is told by treeSelectionMoved).
  void SetFolderTree(QObject* folderTree) { folderTree_ = folderTree; }
  // Who runs the transfers the tree asks for (null: they are not offered).
  void SetTransferStarter(TransferStarter* starter) { starter_ = starter; }
  TransferStarter* Starter() const { return starter_; }

  // --- the recorder part ---
  // Deletes every item, clears the table, inserts the root and, with a
  // recorder present, entry 0 and its items; expands the root. When this tree
  // held the selection it moves to the root. Returns the number of items.
  int Rebuild();
  // Shows the recorder the session found: a recorder already in the table
  // with the same identifier stays as it is (false); another one is removed
  // first. False without a root or without a recorder present.
  bool AddRecorder();
  // The presence update of a device change with the platform's event code.
  void OnDeviceChange(int event);
  // The end of a device-check suspension (`how`: 2 ends it without a check,
  // 1 checks, 0 checks and may transfer automatically).
  void OnResumeDeviceCheck(std::uintptr_t how);
  // The folder tree took the selection: this tree drops its own.
  void OnSelectionMovedToFolderTree();
  // Asks dialog 1049 (device checks suspended meanwhile); OK transfers all
  // folders of the last added recorder to their default destinations.
  void AutoTransfer();

  // --- items and state ---
  QTreeWidget* tree() const;
  QTreeWidgetItem* RootItem() const { return root_; }
  // The recorder item of table entry `index`, or null.
  QTreeWidgetItem* RecorderItem(int index = 0) const;
  // The folder item A, B or S of table entry `index`, or null.
  QTreeWidgetItem* FolderItem(RecorderFolder folder, int index = 0) const;
  ItemKind KindOf(const QTreeWidgetItem* item) const;
  // The table index of a recorder or folder item; -1 for others.
  int TableIndexOf(const QTreeWidgetItem* item) const;
  const RecorderEntry& Entry(int index) const { return table_.at(index); }
  const RecorderTable& Table() const { return table_; }
  int ItemCount() const;
  int LastAddedIndex() const { return lastAdded_; }
  // The item selected last; null when none or when the folder tree took over.
  QTreeWidgetItem* SelectedItem() const { return selected_; }
  bool NoSelectionYet() const { return noSelectionYet_; }
  QTreeWidgetItem* ContextItem() const { return contextItem_; }
  int ContextIndex() const { return contextIndex_; }
  // The number of device changes handled.
  int deviceChanges() const { return deviceChanges_; }
  // The recorder identifier of table entry `index`.
  QString IdentifierOf(int index) const;
  // identifier + "/DSS_FLDA" (B, C) for a folder item, the identifier for a
  // recorder item, empty for others.
  QString SourcePathOf(const QTreeWidgetItem* item) const;

  // --- context menus, drags ---
  // Menu 1035 for a recorder item ("開く" greyed while it is expanded), 1166,
  // 1167 or 1168 for folder A, B or S; null for other items. Its entries run
  // this view's commands.
  std::unique_ptr<QMenu> CreateContextMenu(QTreeWidgetItem* item);
  // Remembers `item` and its table index and shows its menu at `globalPos`.
  void ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos);
  // The drag data of a folder item (its source path); null for other items.
  QMimeData* CreateDragData(const QTreeWidgetItem* item) const;

 signals:
  // This tree took the selection from the folder tree.
  void treeSelectionMoved();
  // A recorder turned up while the host has a recording window open.
  void recorderChanged();

 private:
  class TreeCtrl;

  void RegisterCommands();
  // The items showing one entry of the table.
  struct EntryItems {
    QTreeWidgetItem* recorderItem = nullptr;
    std::array<QTreeWidgetItem*, 3> folderItems{};  // A, B, S
  };

  QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, const QString& text, int iconId, ItemKind kind, int index);
  void InsertRecorderItems(int index);
  // Deletes the items of entry `index` (whose table entry is freed already).
  void RemoveEntryItems(int index);
  bool IsInEntry(const QTreeWidgetItem* item, int index) const;
  // Step 2 of the presence update for a recorder that is present.
  void ShowPresentRecorder(bool withMessages, bool automaticTransfer);
  void OnSelectionChanged();
  void SelectionChanged(QTreeWidgetItem* item);
  void OnItemClicked(QTreeWidgetItem* item);
  void OnItemExpanded(QTreeWidgetItem* item);
  void SelectItem(QTreeWidgetItem* item);
  QString DisplayPathOf(const QTreeWidgetItem* item) const;
  // The table entry the transfer commands act on (RecorderTable::CommandIndex).
  int CommandIndex() const;
  void Transfer(TransferFolders folders, int index);
  void TransferContextFolder(bool onlyAB);
  void OpenRecorder();

  CurrentSelection& selection_;
  CDssDeviceCtrl* session_;
  TreeCtrl* tree_;
  DeviceTreeHost* host_ = nullptr;
  QPointer<QObject> folderTree_;
  TransferStarter* starter_ = nullptr;

  RecorderTable table_;
  std::array<EntryItems, kTableSize> items_{};
  QTreeWidgetItem* root_ = nullptr;
  QTreeWidgetItem* selected_ = nullptr;
  bool noSelectionYet_ = true;
  // This tree made the current selection (the folder tree has none).
  bool holdsSelection_ = false;
  QTreeWidgetItem* contextItem_ = nullptr;
  int contextIndex_ = -1;
  int lastAdded_ = -1;
  std::array<QString, 3> folderNames_;
  bool quiet_ = false;  // item changes made by the tree itself
  int deviceChanges_ = 0;
};
