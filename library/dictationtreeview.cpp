/*
 * Builds the message-store folder tree, wires it to the list view, and turns tree selections into
 * the application's current folder. Build fills the tree from a MessageStore scan, either on first
 * show or on demand from SelectFile and ShowFolder, then makes the initial selection. Selection
 * flows from itemSelectionChanged through OnSelectionChanged into SelectionChanged. That function
 * writes state_.selection, sets the document title and displayPath, refreshes the list, and emits
 * treeSelectionMoved and folderSelected. The flags suppress_ and quiet_ keep selections made by
 * the code itself from taking that path. The start options openOnStart and playOnStart are read
 * and then reset to 0.
 */
#include "dictationtreeview.h"

#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <algorithm>
#include <utility>
#include <vector>
#include <QVBoxLayout>

#include "activeview.h"
#include "appstate.h"
#include "commandids.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "foldertreeparts.h"
#include "newfolderdialog.h"
#include "treectrlex.h"
#include "waitcursor.h"

using namespace vx::foldertree;

// The tree fills the widget with no margins, and focus given to the view passes on to the tree.
CDictationTreeView::CDictationTreeView(LibraryState state, CDictationDoc& doc, QWidget* parent)
    : QWidget(parent), state_(state), doc_(doc), tree_(new CTreeCtrlEx(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  setFocusProxy(tree_);

  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CDictationTreeView::OnSelectionChanged);
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    // The top item and the tray keep the order they were built in; any other expanded item sorts
    // its children by label.
    if (item != top_ && item != tray_) {
      item->sortChildren(0, Qt::AscendingOrder);
    }
  });
  connect(tree_, &CTreeCtrlEx::contextMenuRequestedAt, this, &CDictationTreeView::ShowContextMenu);
  connect(tree_, &CTreeCtrlEx::transportKeyReleased, this, &CDictationTreeView::RunTransportCommand);
  tree_->SetLabelEditDecider([this](QTreeWidgetItem* item, const QString& text) { return EndLabelEdit(item, text); });

  prompt_ = [this](QWidget* owner, const QString& parentPath) -> std::optional<QString> {
    CNewFolderDialog dialog(owner);
    dialog.parentPath = parentPath;
    // Reserved names keep a new folder from taking a fixed folder's label.
    dialog.reservedNames = {state_.folders.folderAName, state_.folders.folderBName, state_.folders.folderSName, state_.folders.recordingName};
    dialog.fileMode = false;
    if (dialog.exec() != QDialog::Accepted) {
      return std::nullopt;
    }
    return dialog.name;
  };
  tree_->SetDropHandler([this](const QMimeData* mime, const QPoint& pos, Qt::KeyboardModifiers keys, bool drop) {
    // One handler serves both purposes: `drop` picks between performing the drop and only
    // reporting its effect.
    return drop ? Drop(mime, pos, keys) : DropEffect(mime, pos, keys);
  });
  // A label is sorted in after the edit has ended (the editor still holds
  // the item while the decision is made).
  connect(this, &CDictationTreeView::folderLabelChanged, this, &CDictationTreeView::OnLabelChanged,
          Qt::QueuedConnection);
  RegisterCommands();
}

CDictationTreeView::~CDictationTreeView() = default;

void CDictationTreeView::RegisterCommands() {
  using namespace vx::cmd;
  OnCommand(ID_REFRESH, [this] { RefreshList(); });
  OnCommand(ID_EDIT_PASTE, [this] {
    if (CDictationListView* list = list_.data()) list->HandleCommand(ID_EDIT_PASTE);
  });
  OnCommand(ID_TREE_CREATE_FOLDER, [this] { CreateFolder(); });
  OnCommand(ID_TREE_DELETE_FOLDER, [this] { DeleteFolder(); });
  OnCommand(ID_TREE_RENAME_FOLDER, [this] { RenameFolder(); });
  // The main menu's folder commands act on the selected item.
  auto selected = [this] {
    const auto items = tree_->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
  };
  OnCommand(ID_NEW_FOLDER, [this, selected] {
    // The folder actions work on contextItem_, so the main-menu commands point it at the selected
    // item first.
    contextItem_ = selected();
    CreateFolder();
  });
  OnCommand(ID_RENAME_FOLDER, [this, selected] {
    contextItem_ = selected();
    RenameFolder();
  });
  OnCommand(ID_DELETE_FOLDER, [this, selected] {
    contextItem_ = selected();
    DeleteFolder();
  });
  // Builds an update handler from a static kind rule: the command is enabled only when an item is
  // selected and the rule accepts its kind. Updates also run while closing.
  auto rule = [this, selected](bool (*allowed)(ItemKind)) {
    return [this, selected, allowed](vx::CommandUpdate& update) {
      QTreeWidgetItem* item = selected();
      update.Enable(item != nullptr && allowed(KindOf(item)));
    };
  };
  OnUpdate(ID_NEW_FOLDER, rule(&CDictationTreeView::CanCreateFolderIn), vx::WhileClosing::Run);
  OnUpdate(ID_RENAME_FOLDER, rule(&CDictationTreeView::CanRenameFolder), vx::WhileClosing::Run);
  OnUpdate(ID_DELETE_FOLDER, rule(&CDictationTreeView::CanDeleteFolder), vx::WhileClosing::Run);
}

// --- building ---

void CDictationTreeView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!built_) {
    Build();
  }
}

void CDictationTreeView::Build() {
  // built_ is set first so that showEvent never builds a second time. suppress_ and quiet_ stop
  // the selection changes caused by clearing and filling from reaching SelectionChanged.
  built_ = true;
  suppress_ = true;
  quiet_ = true;
  tree_->clear();
  dateFolders_.clear();
  currentItem_ = nullptr;
  contextItem_ = nullptr;

  vx::MessageStore& store = doc_.Store();
  // The root must be set before FixedPath so that the fixed folders' paths are taken under
  // messageRoot.
  store.SetRoot(state_.install.messageRoot);
  state_.folders.folderAPath = store.FixedPath(ItemKind::FolderA);
  state_.folders.folderBPath = store.FixedPath(ItemKind::FolderB);
  state_.folders.folderSPath = store.FixedPath(ItemKind::Schedule);

  const vx::StoreFolder folders = store.Scan();
  top_ = InsertFolder(folders, nullptr);
  tray_ = FixedItem(ItemKind::Tray);
  top_->setExpanded(true);
  tray_->setExpanded(true);
  // quiet_ is lowered while suppress_ stays set; InitialSelection clears suppress_ so that its own
  // setCurrentItem runs the full selection path.
  quiet_ = false;
  InitialSelection();
}

// --- selection ---

void CDictationTreeView::InitialSelection() {
  suppress_ = false;
  // With no start option, folder A is selected. Otherwise the selection's folder is selected, and
  // the file name read before setCurrentItem is written back so the list looks for that row.
  if (state_.start.openOnStart == 0 && state_.start.playOnStart == 0) {
    tree_->setCurrentItem(folderA_);
    tree_->setFocus();
  } else {
    QTreeWidgetItem* item = ItemForPath(state_.selection.folderPath());
    const QString fileName = state_.selection.fileName();
    tree_->setCurrentItem(item);
    state_.selection.SetFileName(fileName);
    if (CDictationListView* list = list_.data()) {
      list->SelectCurrentFile();
    }
  }
  // Each start option is acted on once.
  state_.start.openOnStart = 0;
  state_.start.playOnStart = 0;
}

void CDictationTreeView::SelectFile(const QString& folder, const QString& fileName) {
  if (!built_) Build();
  if (tracker_ != nullptr) tracker_->SetActive(this);
  // As at a start with "-O ": the folder stays the current folder also under
  // the top item, and the list leaves the row to be selected here.
  state_.start.openOnStart = 1;
  state_.selection.SetFolderPath(folder);
  QTreeWidgetItem* item = ItemForPath(folder);
  SelectItemQuietly(item);
  SelectionChanged(item);  // also when the item was selected already: the file may be new
  state_.selection.SetFileName(fileName);
  if (CDictationListView* list = list_.data()) {
    list->SelectCurrentFile();
  }
  state_.start.openOnStart = 0;
  state_.start.playOnStart = 0;
}

bool CDictationTreeView::ShowFolder(const QString& folder) {
  if (!built_) Build();
  QTreeWidgetItem* item = ItemForPath(folder);
  // ItemForPath answers the top item for a folder it does not hold.
  if (item == nullptr || ItemPath(item) != QDir::cleanPath(folder)) return false;
  if (tracker_ != nullptr) tracker_->SetActive(this);
  SelectItemQuietly(item);
  SelectionChanged(item);
  return true;
}

// Measures with an iterative depth-first walk over visible items, descending only into expanded
// ones. It counts rows and takes the widest line. For example, at depth 2 with root decoration and
// indentation 20, the indent is (2+1)*20 = 60, so the line width is 60+16+6+text+8 with a 16-pixel
// icon.
QSize CDictationTreeView::ContentSize() const {
  const QFontMetrics metrics(tree_->font());
  const int iconWidth = tree_->iconSize().isValid() ? tree_->iconSize().width() : 16;
  // Rows are as high as the delegate makes them once shown; before that, the
  // text's or the icon's height with the margins styles give them.
  const int rowHeight = std::max({tree_->sizeHintForRow(0), metrics.height() + 6, iconWidth + 4});
  int rows = 0;
  int width = 0;
  std::vector<std::pair<const QTreeWidgetItem*, int>> stack;
  // Pushing in reverse makes the pops come out in top-to-bottom display order.
  for (int i = tree_->topLevelItemCount() - 1; i >= 0; --i) stack.emplace_back(tree_->topLevelItem(i), 0);
  while (!stack.empty()) {
    const auto [item, depth] = stack.back();
    stack.pop_back();
    if (item->isHidden()) continue;
    ++rows;
    // Indentation (the root's too when it shows its branch), icon, gap, text, margins.
    const int indent = (depth + (tree_->rootIsDecorated() ? 1 : 0)) * tree_->indentation();
    width = std::max(width, indent + iconWidth + 6 + metrics.horizontalAdvance(item->text(0)) + 8);
    if (!item->isExpanded()) continue;
    for (int i = item->childCount() - 1; i >= 0; --i) stack.emplace_back(item->child(i), depth + 1);
  }
  const int frame = 2 * tree_->frameWidth();
  // The frame is counted on both sides, and 4 more pixels keep the last row from being clipped.
  return {width + frame, rows * rowHeight + frame + 4};
}

void CDictationTreeView::SelectItemQuietly(QTreeWidgetItem* item) {
  // The current item changes without OnSelectionChanged reacting; callers run SelectionChanged
  // themselves when they need it.
  quiet_ = true;
  tree_->setCurrentItem(item);
  quiet_ = false;
}

void CDictationTreeView::OnSelectionChanged() {
  if (suppress_ || quiet_) {
    return;
  }
  const QList<QTreeWidgetItem*> items = tree_->selectedItems();
  // Clicking the current item again does not rescan the list.
  if (items.isEmpty() || items.first() == currentItem_) {
    return;
  }
  SelectionChanged(items.first());
}

void CDictationTreeView::SelectionChanged(QTreeWidgetItem* item) {
  currentItem_ = item;
  firstSelection_ = false;
  // Leaving recorder mode switches the list back to its five columns before it refreshes.
  if (doc_.recorderMode) {
    doc_.recorderMode = false;
    if (CDictationListView* list = list_.data()) {
      list->SetLayout();
    }
  }
  switch (KindOf(item)) {
    case ItemKind::Top:
    case ItemKind::Tray:
      // The top item and the tray clear the folder path, unless a start option asked for that
      // folder to stay current.
      if (state_.start.openOnStart == 0 && state_.start.playOnStart == 0) {
        state_.selection.SetFolderPath(QString());
      }
      state_.selection.SetFolderKind(FolderKind::None);
      break;
    case ItemKind::FolderA:
      state_.selection.SetFolderPath(state_.folders.folderAPath);
      state_.selection.SetFolderKind(FolderKind::FolderA);
      break;
    case ItemKind::FolderB:
      state_.selection.SetFolderPath(state_.folders.folderBPath);
      state_.selection.SetFolderKind(FolderKind::FolderB);
      break;
    case ItemKind::Schedule:
      state_.selection.SetFolderPath(state_.folders.folderSPath);
      state_.selection.SetFolderKind(FolderKind::Schedule);
      break;
    default:
      state_.selection.SetFolderPath(ItemPath(item));
      // A user folder whose path is empty is marked NoPath.
      state_.selection.SetFolderKind(state_.selection.folderPath().isEmpty() ? FolderKind::NoPath : FolderKind::Other);
      break;
  }
  const QString display = DisplayPathOf(item);
  {
    // The wait cursor covers both the title change and the rescan. Resetting the remembered row
    // makes the list start from its first row.
    vx::WaitCursor wait;
    doc_.SetTitle(display);
    doc_.displayPath = display;
    if (CDictationListView* list = list_.data()) {
      list->ResetRememberedRow();
      list->Refresh();
    }
  }
  emit treeSelectionMoved();
  emit folderSelected(state_.selection.folderPath());
}

void CDictationTreeView::OnSelectionMovedToRecorder() {
  // recorderMode is set even when no item was selected; the list's layout changes only when this
  // tree still held the selection.
  doc_.recorderMode = true;
  if (currentItem_ == nullptr) {
    return;
  }
  if (CDictationListView* list = list_.data()) {
    list->SetLayout();
    list->Refresh();
  }
  // Drop the selected look; clicking the item again selects it anew.
  quiet_ = true;
  tree_->clearSelection();
  tree_->setCurrentItem(nullptr);
  quiet_ = false;
  currentItem_ = nullptr;
}

void CDictationTreeView::SelectRecording() {
  // No list refresh happens here and the folder path stays as it was. treeSelectionMoved is
  // emitted only when the recorder tree had the selection.
  if (currentItem_ == recording_) {
    return;
  }
  if (currentItem_ == nullptr) {
    emit treeSelectionMoved();
  }
  SelectItemQuietly(recording_);
  state_.selection.SetFolderKind(FolderKind::Other);
  doc_.displayPath = VoiceFoldersText() + kDisplaySep + recording_->text(0);
  currentItem_ = recording_;
  firstSelection_ = false;
}

void CDictationTreeView::RefreshList() {
  if (CDictationListView* list = list_.data()) {
    vx::WaitCursor wait;
    list->Refresh();
  }
}

void CDictationTreeView::RunTransportCommand(int commandId) {
  // Play is dropped while the hooks report that playback is running. Without hooks, every command
  // goes on to the registry.
  if (commandId == vx::cmd::ID_PLAY && hooks_ != nullptr && !hooks_->IsStopped()) {
    return;
  }
  if (registry_ != nullptr) {
    registry_->Execute(commandId);
  }
}
