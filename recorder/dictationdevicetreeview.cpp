/*
 * Presents a tree with a root item and, under it, one item per known recorder with its folders A,
 * B and S; items_ mirrors each table slot's items. Device-change and resume notifications go
 * through the session: a present recorder either rebuilds the tree or is added through the
 * RecorderTable, and an arrival may ask about automatic transfer. Selecting an item writes the
 * folder kind, code and path into the shared CurrentSelection, informs the host, and then either
 * rescans the file list or signals the folder tree to drop its own selection. Commands act on
 * contextItem_ or else the selected item, and transfers go to starter_ as requests. quiet_ mutes
 * the handlers while the code itself changes the tree.
 */
#include "dictationdevicetreeview.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "autodownloaddlg.h"
#include "commandids.h"
#include "devicetreehost.h"
#include "dssdevicectrl.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "recordererror.h"
#include "recorderfolderdrag.h"
#include "resources.h"
#include "settings.h"
#include "settingskeys.h"
#include "stringids.h"
#include "stringtable.h"
#include "waitcursor.h"
#include "windowmessages.h"

namespace {

// Each item keeps its kind, table index and icon id in distinct roles of column 0.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kIndexRole = Qt::UserRole + 2;
constexpr int kIconRole = Qt::UserRole + 3;

// The three folders of a recorder, in table order.
struct FolderRow {
  CDictationDeviceTreeView::ItemKind kind;
  RecorderFolder code;
  int nameId;
  int iconId;
  TransferFolders transfer;
  int menuId;
  int commandId;
  int menuTextId;
};
// Row order matters: folderItems and folderNames_ are indexed by the position in this table.
constexpr std::array<FolderRow, 3> kFolders = {{
    {CDictationDeviceTreeView::ItemKind::FolderA, RecorderFolder::A, vx::ids::IDS_FOLDER_A, vx::res::IDI_FOLDER_A,
     TransferFolders::A, vx::cmd::IDR_FOLDER_A_MENU, vx::cmd::ID_RECORDER_TRANSFER_A,
     vx::ids::IDS_RECORDER_MENU_TRANSFER_A},
    {CDictationDeviceTreeView::ItemKind::FolderB, RecorderFolder::B, vx::ids::IDS_FOLDER_B, vx::res::IDI_FOLDER_B,
     TransferFolders::B, vx::cmd::IDR_FOLDER_B_MENU, vx::cmd::ID_RECORDER_TRANSFER_B,
     vx::ids::IDS_RECORDER_MENU_TRANSFER_B},
    {CDictationDeviceTreeView::ItemKind::FolderS, RecorderFolder::S, vx::ids::IDS_FOLDER_S, vx::res::IDI_SCHEDULE,
     TransferFolders::S, vx::cmd::IDR_FOLDER_S_MENU, vx::cmd::ID_RECORDER_TRANSFER_S,
     vx::ids::IDS_RECORDER_MENU_TRANSFER_S},
}};

// Returns null for the root, recorder and None kinds, so a non-null result is the test for "is a
// folder".
const FolderRow* FolderRowOf(CDictationDeviceTreeView::ItemKind kind) {
  for (const FolderRow& row : kFolders) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

const QString kSep = QStringLiteral("/");

}  // namespace

// The tree control: a right button never moves the selection (the menu acts
// on the item under the cursor), the Delete key stops here, and a drag
// carries the folder under the point where the button went down.
class CDictationDeviceTreeView::TreeCtrl : public QTreeWidget {
 public:
  TreeCtrl(CDictationDeviceTreeView* view) : QTreeWidget(view), view_(view) {}

 protected:
  bool event(QEvent* event) override {
    // Claiming the key keeps the main window's delete shortcut from firing
    // while the tree has the focus.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
      event->accept();
      return true;
    }
    return QTreeWidget::event(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Delete) {
      event->accept();
      return;
    }
    QTreeWidget::keyPressEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // The press position is stored for every button so that startDrag uses the item under the
    // original press, not the point where the drag threshold was crossed.
    pressPos_ = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
      event->accept();
      return;
    }
    QTreeWidget::mousePressEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    view_->ShowContextMenu(itemAt(event->pos()), event->globalPos());
    event->accept();
  }
  // Only folder items produce drag data; the root, a recorder or empty space start no drag. Copy
  // is the default action.
  void startDrag(Qt::DropActions /*supported*/) override {
    QMimeData* dragData = view_->CreateDragData(itemAt(pressPos_));
    if (dragData == nullptr) {
      return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData);
    // Reaching this line means CreateDragData accepted a folder, so itemAt(pressPos_) is not null
    // here.
    drag->setPixmap(itemAt(pressPos_)->icon(0).pixmap(16, 16));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  }

 private:
  CDictationDeviceTreeView* view_;
  QPoint pressPos_;
};

// Rebuild runs last, once the tree exists. holdsSelection_ starts false, so no item is selected at
// construction.
CDictationDeviceTreeView::CDictationDeviceTreeView(CurrentSelection& selection, CDssDeviceCtrl* session,
                                                   QWidget* parent)
    : QWidget(parent), selection_(selection), session_(session), tree_(new TreeCtrl(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  setFocusProxy(tree_);
  setFocusPolicy(Qt::StrongFocus);

  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setRootIsDecorated(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setIconSize(QSize(16, 16));
  tree_->setDragEnabled(true);
  tree_->setDragDropMode(QAbstractItemView::DragOnly);
  tree_->setAcceptDrops(false);
  tree_->setExpandsOnDoubleClick(true);
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(false);
  // The hidden header's title takes no room, and is then never measured in
  // the bold face of the interface font (see CTreeCtrlEx).
  tree_->headerItem()->setSizeHint(0, QSize(0, 0));

  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CDictationDeviceTreeView::OnSelectionChanged);
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnItemClicked(item); });
  connect(tree_, &QTreeWidget::itemExpanded, this, &CDictationDeviceTreeView::OnItemExpanded);
  RegisterCommands();
  Rebuild();
}

// Closes the USB port only if the session still reports it open.
CDictationDeviceTreeView::~CDictationDeviceTreeView() {
  if (session_ != nullptr && session_->state().portOpen != 0) {
    session_->usb().CloseUSBPort(0);
  }
}

void CDictationDeviceTreeView::RegisterCommands() {
  using namespace vx::cmd;
  OnCommand(ID_RECORDER_OPEN, [this] { OpenRecorder(); });
  OnUpdate(ID_RECORDER_OPEN, [this](vx::CommandUpdate& update) {
    // Open is enabled only for a recorder item that is currently collapsed; expanding the item is
    // what opens the port.
    QTreeWidgetItem* item = contextItem_ != nullptr ? contextItem_ : RecorderItem(CommandIndex());
    update.Enable(item != nullptr && KindOf(item) == ItemKind::Recorder && !item->isExpanded());
  });
  OnCommand(ID_RECORDER_TRANSFER_ALL, [this] { Transfer(TransferFolders::All, CommandIndex()); });
  // Registers one transfer command per folder row, capturing that row's folders by value; the
  // target index is resolved when the command runs.
  for (const FolderRow& row : kFolders) {
    const TransferFolders folders = row.transfer;
    OnCommand(row.commandId, [this, folders] { Transfer(folders, CommandIndex()); });
  }
  OnCommand(ID_RECORDER_TRANSFER_ITEM, [this] { TransferContextFolder(false); });
  OnCommand(ID_RECORDER_TRANSFER_AB, [this] { TransferContextFolder(true); });
  OnCommand(ID_REFRESH, [this] {
    if (host_ != nullptr) {
      vx::WaitCursor wait;
      // Asks for the recorder layout only while this tree holds the selection.
      host_->RescanFileList(holdsSelection_);
    }
  });
  OnCommand(ID_EDIT_PASTE, [this] {
    if (host_ != nullptr) host_->PasteIntoFileList();
  });
}

// --- items and table ---

QTreeWidget* CDictationDeviceTreeView::tree() const { return tree_; }

// A null parent makes a top-level item. The root is given index -1.
QTreeWidgetItem* CDictationDeviceTreeView::InsertItem(QTreeWidgetItem* parent, const QString& text, int iconId,
                                                      ItemKind kind, int index) {
  auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
  item->setText(0, text);
  item->setIcon(0, vx::Icon(iconId));
  item->setData(0, kKindRole, static_cast<int>(kind));
  item->setData(0, kIndexRole, index);
  item->setData(0, kIconRole, iconId);
  // Only the folders of a recorder can be dragged.
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (FolderRowOf(kind) != nullptr) {
    flags |= Qt::ItemIsDragEnabled;
  }
  item->setFlags(flags);
  return item;
}

CDictationDeviceTreeView::ItemKind CDictationDeviceTreeView::KindOf(const QTreeWidgetItem* item) const {
  return item != nullptr ? static_cast<ItemKind>(item->data(0, kKindRole).toInt()) : ItemKind::None;
}

int CDictationDeviceTreeView::TableIndexOf(const QTreeWidgetItem* item) const {
  if (item == nullptr) return -1;
  const QVariant index = item->data(0, kIndexRole);
  // An item without index data counts as -1, the same as a null item.
  return index.isValid() ? index.toInt() : -1;
}

QTreeWidgetItem* CDictationDeviceTreeView::RecorderItem(int index) const {
  // -1 or an index past the table returns null instead of letting at() throw.
  if (index < 0 || index >= kTableSize) return nullptr;
  return items_.at(static_cast<std::size_t>(index)).recorderItem;
}

QTreeWidgetItem* CDictationDeviceTreeView::FolderItem(RecorderFolder folder, int index) const {
  if (index < 0 || index >= kTableSize) return nullptr;
  // Looks up the folder code's position in kFolders to pick the matching folderItems slot.
  for (std::size_t i = 0; i < kFolders.size(); ++i) {
    if (kFolders[i].code == folder) return items_.at(static_cast<std::size_t>(index)).folderItems[i];
  }
  return nullptr;
}

int CDictationDeviceTreeView::ItemCount() const {
  int count = 0;
  // Counts all items, including collapsed children: the root alone gives 1, and the root with one
  // recorder and its three folders gives 5. So a count above 1 means a recorder is shown.
  for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) ++count;
  return count;
}

QString CDictationDeviceTreeView::IdentifierOf(int index) const { return table_.IdentifierOf(index); }

QString CDictationDeviceTreeView::SourcePathOf(const QTreeWidgetItem* item) const {
  const ItemKind kind = KindOf(item);
  if (kind == ItemKind::Recorder) return table_.SourcePathOf(TableIndexOf(item), RecorderFolder::None);
  if (const FolderRow* row = FolderRowOf(kind)) return table_.SourcePathOf(TableIndexOf(item), row->code);
  return QString();
}

// Callers check session_ before this runs. Only a non-empty drive name changes the label from the
// model name.
void CDictationDeviceTreeView::InsertRecorderItems(int index) {
  EntryItems& entry = items_.at(static_cast<std::size_t>(index));
  // A recorder mounted as a drive goes by its drive's name.
  const QString drive = session_->MountedDriveName();
  const QString model = drive.isEmpty() ? QLatin1String(kRecorderModelName)
                                        : vx::FormatMessage(vx::LoadString(vx::ids::IDS_DRIVE_RECORDER_NAME), drive);
  selection_.SetRecorderName(model);  // the name the recorder error messages use
  entry.recorderItem = InsertItem(root_, model, vx::res::IDI_RECORDER, ItemKind::Recorder, index);
  for (std::size_t i = 0; i < kFolders.size(); ++i) {
    // The loaded names are remembered so that OnItemExpanded can detect a change of strings later.
    folderNames_[i] = vx::LoadString(kFolders[i].nameId);
    entry.folderItems[i] = InsertItem(entry.recorderItem, folderNames_[i], kFolders[i].iconId, kFolders[i].kind, index);
  }
}

bool CDictationDeviceTreeView::IsInEntry(const QTreeWidgetItem* item, int index) const {
  if (item == nullptr) return false;
  const EntryItems& entry = items_.at(static_cast<std::size_t>(index));
  if (item == entry.recorderItem) return true;
  for (const QTreeWidgetItem* folder : entry.folderItems) {
    if (item == folder) return true;
  }
  return false;
}

void CDictationDeviceTreeView::RemoveEntryItems(int index) {
  EntryItems& entry = items_.at(static_cast<std::size_t>(index));
  // Computed before selected_ is cleared below, because IsInEntry needs the old pointer.
  const bool selectionInside = holdsSelection_ && IsInEntry(selected_, index);
  if (IsInEntry(contextItem_, index)) {
    contextItem_ = nullptr;
    contextIndex_ = -1;
  }
  if (IsInEntry(selected_, index)) {
    selected_ = nullptr;
  }
  // The delete may change the selection; quiet_ keeps OnSelectionChanged from acting on a
  // half-removed entry.
  quiet_ = true;
  delete entry.recorderItem;  // its folder items go with it
  quiet_ = false;
  // The reset entry makes RecorderItem and FolderItem return null for this slot.
  entry = EntryItems{};
  if (selectionInside) {
    SelectItem(root_);
  }
}

// Refills only slot 0, from the session's identifier, and returns the new item count, which
// callers compare against 1.
int CDictationDeviceTreeView::Rebuild() {
  const bool hadSelection = holdsSelection_;
  quiet_ = true;
  tree_->clear();
  table_.Clear();
  items_.fill(EntryItems{});
  root_ = nullptr;
  selected_ = nullptr;
  contextItem_ = nullptr;
  contextIndex_ = -1;
  root_ = InsertItem(nullptr, vx::LoadString(vx::ids::IDS_RECORDER_FOLDERS), vx::res::IDI_RECORDER_ROOT,
                     ItemKind::Root, -1);
  if (session_ != nullptr && session_->state().present != 0) {
    table_.Fill(0, session_->state().identifier);
    InsertRecorderItems(0);
    lastAdded_ = 0;
  }
  root_->setExpanded(true);
  quiet_ = false;
  if (hadSelection) {
    // The selected item is gone: the selection goes to the first item.
    SelectItem(root_);
  }
  return ItemCount();
}

bool CDictationDeviceTreeView::AddRecorder() {
  if (root_ == nullptr || session_ == nullptr || session_->state().present == 0) {
    return false;
  }
  // Every index in arrival.removed loses its items before a newly added entry's items are inserted
  // at arrival.index.
  const RecorderTable::Arrival arrival = table_.Present(session_->state().identifier);
  for (const int removed : arrival.removed) {
    RemoveEntryItems(removed);
  }
  if (!arrival.added) {
    return false;
  }
  InsertRecorderItems(arrival.index);
  lastAdded_ = arrival.index;
  return true;
}

// --- device changes ---

void CDictationDeviceTreeView::OnDeviceChange(int event) {
  // Every notification is counted, even when there is no session.
  ++deviceChanges_;
  if (session_ == nullptr) {
    return;
  }
  const int32_t result = session_->OnDeviceChange(event);
  if (result == CDssDeviceCtrl::kPresent) {
    ShowPresentRecorder(true, true);
  } else if (session_->state().present == 0 && ItemCount() > 1) {
    Rebuild();  // the recorder went away
  }
}

void CDictationDeviceTreeView::ShowPresentRecorder(bool withMessages, bool automaticTransfer) {
  // With only the root (count below 2), the tree is rebuilt and the recorder counts as arrived if
  // items appeared (for example a count of 5); otherwise AddRecorder decides.
  const bool arrived = ItemCount() < 2 ? Rebuild() > 1 : AddRecorder();
  QWidget* recording = host_ != nullptr ? host_->RecordingWindow() : nullptr;
  if (withMessages) {
    if (arrived) {
      vx::PostWindowMessage(vx::MainWindow(), WM_USER_RESTORE_WINDOW, 0, 0);
    }
    if (recording != nullptr) {
      emit recorderChanged();
    }
  }
  // The automatic transfer runs only with no recording window open, a new arrival, and the setting
  // exactly 1.
  if (recording == nullptr && automaticTransfer && arrived &&
      vx::ReadUserInt(vx::settings::kDownloadSection, vx::settings::kAutoTransfer, 0) == 1) {
    AutoTransfer();
  }
}

// Acts only while checks are suspended. With `how` 2 it just resumes; otherwise it polls again
// when the port is closed, and only `how` 0 allows an automatic transfer.
void CDictationDeviceTreeView::OnResumeDeviceCheck(std::uintptr_t how) {
  if (session_ == nullptr || session_->suspended == 0) {
    return;
  }
  session_->suspended = 0;
  if (how == 2 || session_->state().portOpen != 0) {
    return;
  }
  if (session_->Poll() == CDssDeviceCtrl::kPresent) {
    ShowPresentRecorder(false, how == 0);
  } else if (session_->state().present == 0 && ItemCount() > 1) {
    Rebuild();  // pulled out while the checks were suspended
  }
}

void CDictationDeviceTreeView::AutoTransfer() {
  if (session_ == nullptr) {
    return;
  }
  // The index is taken before the modal dialog runs its own event loop.
  const int index = lastAdded_;
  session_->suspended = 1;
  CAutoDownloadDlg dialog(window());
  if (dialog.exec() != QDialog::Accepted) {
    OnResumeDeviceCheck(1);  // tests the presence again, asks nothing more
    return;
  }
  Transfer(TransferFolders::All, index);
  // The transfer resumes the device checks when it ends; one that never ran
  // must not leave them suspended.
  if (session_->suspended != 0) {
    OnResumeDeviceCheck(2);
  }
}

// --- selection ---

void CDictationDeviceTreeView::SelectItem(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  if (item->isSelected()) {
    SelectionChanged(item);  // selected already: no change signal comes
    return;
  }
  tree_->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);  // OnSelectionChanged does the rest
}

void CDictationDeviceTreeView::OnSelectionChanged() {
  // Selection changes made by the code itself under quiet_ do not reach the selection bookkeeping.
  if (quiet_) {
    return;
  }
  const QList<QTreeWidgetItem*> items = tree_->selectedItems();
  if (items.isEmpty()) {
    // Nothing selected: the first visible item takes the selection.
    if (root_ != nullptr) {
      SelectItem(root_);
    }
    return;
  }
  SelectionChanged(items.first());
}

// Joins the texts from the root down, so root R, recorder M and folder F give "R/M/F".
QString CDictationDeviceTreeView::DisplayPathOf(const QTreeWidgetItem* item) const {
  QStringList parts;
  for (const QTreeWidgetItem* at = item; at != nullptr; at = at->parent()) {
    parts.prepend(at->text(0));
  }
  return parts.join(kSep);
}

// A recorder item or the root stores item 255 and no folder code or path. Only folders carry a
// source path.
void CDictationDeviceTreeView::SelectionChanged(QTreeWidgetItem* item) {
  if (host_ != nullptr) {
    host_->ForgetRecorderFileCount();
  }
  const bool heldBefore = holdsSelection_;
  selected_ = item;
  noSelectionYet_ = false;
  holdsSelection_ = true;

  const ItemKind kind = KindOf(item);
  if (const FolderRow* row = FolderRowOf(kind)) {
    selection_.SetFolderKind(FolderKind::Recorder);
    selection_.SetRecorderItem(static_cast<int16_t>(row->code));
    selection_.SetRecorderFolderCode(row->code);
    selection_.SetFolderPath(SourcePathOf(item));
  } else {
    selection_.SetFolderKind(kind == ItemKind::Recorder ? FolderKind::Recorder : FolderKind::None);
    selection_.SetRecorderItem(255);
    selection_.SetRecorderFolderCode(RecorderFolder::None);
    selection_.SetFolderPath(QString());
  }
  selection_.SetActiveTree(ActiveTree::Recorder);
  if (host_ != nullptr) {
    host_->BecomeActiveView(this);
    host_->SetDocumentPath(DisplayPathOf(item));
  }

  // Rescans directly when this tree already held the selection or there is no folder tree;
  // otherwise the folder tree takes care of the list.
  if (heldBefore || folderTree_ == nullptr) {
    if (host_ != nullptr) {
      vx::WaitCursor wait;
      host_->RescanFileList(true);
    }
  } else {
    // The folder tree drops its selection and shows this folder in the list.
    emit treeSelectionMoved();
  }
}

void CDictationDeviceTreeView::OnItemClicked(QTreeWidgetItem* item) {
  // A click on the item whose highlight the folder tree took away selects it anew.
  if (item != nullptr && selected_ == nullptr && !noSelectionYet_ && !quiet_) {
    SelectItem(item);
  }
}

// quiet_ keeps clearSelection from making OnSelectionChanged select the root again.
void CDictationDeviceTreeView::OnSelectionMovedToFolderTree() {
  holdsSelection_ = false;
  selected_ = nullptr;
  quiet_ = true;
  tree_->clearSelection();
  quiet_ = false;
}

// --- expanding ---

void CDictationDeviceTreeView::OnItemExpanded(QTreeWidgetItem* item) {
  // Without a session the result is kLibraryMissing, which is reported like any port failure.
  if (quiet_ || KindOf(item) != ItemKind::Recorder) {
    return;
  }
  const int32_t result = session_ != nullptr ? session_->usb().InitUSBPortEx(this, 0) : CVX90USB::kLibraryMissing;
  if (result != CVX90USB::kSuccess) {
    ReportRecorderError(kRecorderResultKind, result);
    // Folds the item back so that a failed open leaves it closed, and the Open command stays
    // enabled.
    quiet_ = true;
    item->setExpanded(false);
    quiet_ = false;
    return;
  }
  // The folder names may have changed with the strings (a resource pack).
  const EntryItems& entry = items_.at(static_cast<std::size_t>(TableIndexOf(item)));
  for (std::size_t i = 0; i < kFolders.size(); ++i) {
    const QString name = vx::LoadString(kFolders[i].nameId);
    if (name != folderNames_[i]) {
      folderNames_[i] = name;
      if (entry.folderItems[i] != nullptr) entry.folderItems[i]->setText(0, name);
    }
  }
}

void CDictationDeviceTreeView::OpenRecorder() {
  QTreeWidgetItem* item = contextItem_ != nullptr ? contextItem_ : RecorderItem(CommandIndex());
  if (item != nullptr && KindOf(item) == ItemKind::Recorder && !item->isExpanded()) {
    item->setExpanded(true);  // opens the port, or folds up again when it does not open
  }
}

// --- context menus and transfers ---

std::unique_ptr<QMenu> CDictationDeviceTreeView::CreateContextMenu(QTreeWidgetItem* item) {
  // Enable states come from the same update handlers as the commands; ShowContextMenu sets
  // contextItem_ beforehand, so those handlers see the clicked item.
  const ItemKind kind = KindOf(item);
  struct MenuEntry {
    int id;
    QString text;
  };
  std::vector<MenuEntry> entries;
  int menuId = 0;
  if (kind == ItemKind::Recorder) {
    menuId = vx::cmd::IDR_RECORDER_MENU;
    entries = {{vx::cmd::ID_RECORDER_OPEN, vx::LoadString(vx::ids::IDS_RECORDER_MENU_OPEN)},
               {vx::cmd::ID_RECORDER_TRANSFER_ALL, vx::LoadString(vx::ids::IDS_RECORDER_MENU_TRANSFER_ALL)}};
  } else if (const FolderRow* row = FolderRowOf(kind)) {
    menuId = row->menuId;
    entries = {{row->commandId, vx::LoadString(row->menuTextId)}};
  } else {
    return nullptr;
  }
  auto menu = std::make_unique<QMenu>(this);
  menu->setProperty("vxMenuId", menuId);
  menu->setObjectName(kind == ItemKind::Recorder ? QStringLiteral("KT1Device") : QStringLiteral("KT1Folder"));
  for (const MenuEntry& entry : entries) {
    QAction* action = menu->addAction(entry.text);
    action->setData(entry.id);
    vx::CommandUpdate update(entry.id, true, false);
    HandleUpdate(update);
    action->setEnabled(update.enabled());
    const int id = entry.id;
    connect(action, &QAction::triggered, this, [this, id] { HandleCommand(id); });
  }
  return menu;
}

void CDictationDeviceTreeView::ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos) {
  const ItemKind kind = KindOf(item);
  if (kind != ItemKind::Recorder && FolderRowOf(kind) == nullptr) {
    return;  // the root and empty space have no menu
  }
  // contextItem_ stays set after the menu closes; only Rebuild or removal of its entry clears it,
  // so later commands still target this item.
  contextItem_ = item;
  contextIndex_ = TableIndexOf(item);
  std::unique_ptr<QMenu> menu = CreateContextMenu(item);
  if (menu != nullptr) {
    menu->exec(globalPos);
  }
}

// The table chooses between the context index and the selected item's index.
int CDictationDeviceTreeView::CommandIndex() const {
  return table_.CommandIndex(contextIndex_, TableIndexOf(selected_));
}

// Without a starter, or when the index is not a recorder, the call does nothing.
void CDictationDeviceTreeView::Transfer(TransferFolders folders, int index) {
  if (starter_ == nullptr || !table_.IsRecorder(index)) {
    return;
  }
  TransferRequest request;
  request.folders = folders;
  request.destination = RecorderTable::DestinationOf(folders);
  request.sourcePath = table_.TransferSourcePath(index, folders);
  starter_->StartTransfer(request);
}

void CDictationDeviceTreeView::TransferContextFolder(bool onlyAB) {
  const FolderRow* row = FolderRowOf(KindOf(contextItem_));
  // With onlyAB set, the S folder is skipped; a context item that is not a folder does nothing.
  if (row == nullptr || (onlyAB && row->code == RecorderFolder::S)) {
    return;
  }
  Transfer(row->transfer, contextIndex_);
}

// Only folders produce drag data, which carries their source path.
QMimeData* CDictationDeviceTreeView::CreateDragData(const QTreeWidgetItem* item) const {
  if (FolderRowOf(KindOf(item)) == nullptr) {
    return nullptr;
  }
  return vx::MakeRecorderFolderMimeData(SourcePathOf(item));
}
