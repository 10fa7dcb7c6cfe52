#include "dictationtreeview.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMimeData>
#include <QMenu>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

#include "activeview.h"
#include "appstate.h"
#include "commandids.h"
#include "datetimetext.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "filedrop.h"
#include "fileops.h"
#include "foldername.h"
#include "messagestore.h"
#include "messagebox.h"
#include "newfolderdialog.h"
#include "playpositions.h"
#include "shellfileop.h"
#include "stringids.h"
#include "stringtable.h"
#include "treectrlex.h"
#include "waitcursor.h"
#include "windowmessages.h"

namespace {

constexpr int kKindRole = Qt::UserRole + 2;

constexpr int kIconTop = 164;
constexpr int kIconRecording = 166;
constexpr int kIconTray = 167;
constexpr int kIconFolderA = 163;
constexpr int kIconFolderB = 168;
constexpr int kIconSchedule = 1192;
constexpr int kIconDateFolder = 1193;
constexpr int kIconUserFolder = 1187;

const QChar kSep = QLatin1Char('/');
const QString kDisplaySep = QStringLiteral("/");  // display paths read "音声ﾌｫﾙﾀﾞｰ/ﾚｺｰﾃﾞｨﾝｸﾞ"


QString VoiceFoldersText() { return vx::LoadString(vx::ids::IDS_VOICE_FOLDERS); }
QString TrayText() { return vx::LoadString(vx::ids::IDS_TRANSFER_TRAY); }

constexpr int kPathRole = Qt::UserRole + 3;  // the folder on disk: identity, not text

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

CDictationTreeView::CDictationTreeView(AppState& app, CDictationDoc& doc, QWidget* parent)
    : QWidget(parent), app_(app), doc_(doc), tree_(new CTreeCtrlEx(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  setFocusProxy(tree_);

  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CDictationTreeView::OnSelectionChanged);
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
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
    dialog.reservedNames = {app_.folderAName, app_.folderBName, app_.folderSName, app_.recordingName};
    dialog.fileMode = false;
    if (dialog.exec() != QDialog::Accepted) {
      return std::nullopt;
    }
    return dialog.name;
  };
  tree_->SetDropHandler([this](const QMimeData* mime, const QPoint& pos, Qt::KeyboardModifiers keys, bool drop) {
    return drop ? Drop(mime, pos, keys) : DropEffect(mime, pos, keys);
  });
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
  built_ = true;
  suppress_ = true;
  quiet_ = true;
  tree_->clear();
  dateFolders_.clear();
  currentItem_ = nullptr;
  contextItem_ = nullptr;

  vx::MessageStore& store = doc_.Store();
  store.SetRoot(app_.messageRoot);
  app_.folderAPath = store.FixedPath(ItemKind::FolderA);
  app_.folderBPath = store.FixedPath(ItemKind::FolderB);
  app_.folderSPath = store.FixedPath(ItemKind::Schedule);

  const vx::StoreFolder folders = store.Scan();
  top_ = InsertFolder(folders, nullptr);
  tray_ = FixedItem(ItemKind::Tray);
  top_->setExpanded(true);
  tray_->setExpanded(true);
  quiet_ = false;
  InitialSelection();
}

QTreeWidgetItem* CDictationTreeView::InsertFolder(const vx::StoreFolder& folder, QTreeWidgetItem* parent) {
  QString text;
  int icon = kIconUserFolder;
  switch (folder.kind) {
    case ItemKind::Top:
      text = VoiceFoldersText();
      icon = kIconTop;
      break;
    case ItemKind::Tray:
      text = TrayText();
      icon = kIconTray;
      break;
    case ItemKind::Recording:
      text = app_.recordingName;
      icon = kIconRecording;
      break;
    case ItemKind::FolderA:
      text = app_.folderAName;
      icon = kIconFolderA;
      break;
    case ItemKind::FolderB:
      text = app_.folderBName;
      icon = kIconFolderB;
      break;
    case ItemKind::Schedule:
      text = app_.folderSName;
      icon = kIconSchedule;
      break;
    case ItemKind::DateFolder:
      text = DateTimeFormatter().FormatDate(DateOfDateFolderName(folder.name));
      icon = kIconDateFolder;
      break;
    case ItemKind::UserFolder:
      text = folder.name;
      break;
  }
  QTreeWidgetItem* item = tree_->InsertItemWithIcon(text, icon, parent);
  item->setData(0, kKindRole, static_cast<int>(folder.kind));
  item->setData(0, kPathRole, folder.path);
  switch (folder.kind) {
    case ItemKind::Tray:
      tray_ = item;
      break;
    case ItemKind::Recording:
      recording_ = item;
      break;
    case ItemKind::FolderA:
      folderA_ = item;
      break;
    case ItemKind::FolderB:
      folderB_ = item;
      break;
    case ItemKind::Schedule:
      schedule_ = item;
      break;
    case ItemKind::DateFolder:
      dateFolders_.append({item, folder.name});
      break;
    default:
      break;
  }
  for (const vx::StoreFolder& child : folder.children) {
    InsertFolder(child, item);
  }
  return item;
}

// --- items and paths ---

QTreeWidgetItem* CDictationTreeView::FixedItem(ItemKind kind) const {
  switch (kind) {
    case ItemKind::Top:
      return top_;
    case ItemKind::Tray:
      return tray_;
    case ItemKind::Recording:
      return recording_;
    case ItemKind::FolderA:
      return folderA_;
    case ItemKind::FolderB:
      return folderB_;
    case ItemKind::Schedule:
      return schedule_;
    default:
      return nullptr;
  }
}

CDictationTreeView::ItemKind CDictationTreeView::KindOf(const QTreeWidgetItem* item) const {
  if (item == nullptr) {
    return ItemKind::Top;
  }
  return static_cast<ItemKind>(item->data(0, kKindRole).toInt());
}

bool CDictationTreeView::IsReservedName(const QString& name) const {
  return name == app_.folderAName || name == app_.folderBName || name == app_.folderSName ||
         name == app_.recordingName;
}

QString CDictationTreeView::ItemPath(const QTreeWidgetItem* item) const {
  return item != nullptr ? item->data(0, kPathRole).toString() : QString();
}

QTreeWidgetItem* CDictationTreeView::ItemForPath(const QString& path) const {
  if (top_ == nullptr) {
    return nullptr;
  }
  const QString wanted = path.isEmpty() ? path : QDir::cleanPath(path);
  // The top item and the tray share the store root; the top item answers for it.
  std::vector<QTreeWidgetItem*> stack{top_};
  while (!stack.empty()) {
    QTreeWidgetItem* item = stack.back();
    stack.pop_back();
    if (ItemPath(item) == wanted) {
      return item;
    }
    for (int i = item->childCount() - 1; i >= 0; --i) {
      stack.push_back(item->child(i));
    }
  }
  return top_;
}

bool CDictationTreeView::IsUnder(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) const {
  for (const QTreeWidgetItem* it = item; it != nullptr; it = it->parent()) {
    if (it == ancestor) {
      return true;
    }
  }
  return false;
}

// --- selection ---

void CDictationTreeView::InitialSelection() {
  suppress_ = false;
  if (app_.openOnStart == 0 && app_.playOnStart == 0) {
    tree_->setCurrentItem(folderA_);
    tree_->setFocus();
  } else {
    QTreeWidgetItem* item = ItemForPath(app_.currentFolderPath);
    const QString fileName = app_.currentFileName;
    tree_->setCurrentItem(item);
    app_.currentFileName = fileName;
    if (CDictationListView* list = list_.data()) {
      list->SelectCurrentFile();
    }
  }
  app_.openOnStart = 0;
  app_.playOnStart = 0;
}

void CDictationTreeView::SelectFile(const QString& folder, const QString& fileName) {
  if (!built_) Build();
  if (tracker_ != nullptr) tracker_->SetActive(this);
  // As at a start with "-O ": the folder stays the current folder also under
  // the top item, and the list leaves the row to be selected here.
  app_.openOnStart = 1;
  app_.currentFolderPath = folder;
  QTreeWidgetItem* item = ItemForPath(folder);
  SelectItemQuietly(item);
  SelectionChanged(item);  // also when the item was selected already: the file may be new
  app_.currentFileName = fileName;
  if (CDictationListView* list = list_.data()) {
    list->SelectCurrentFile();
  }
  app_.openOnStart = 0;
  app_.playOnStart = 0;
}

void CDictationTreeView::SelectItemQuietly(QTreeWidgetItem* item) {
  quiet_ = true;
  tree_->setCurrentItem(item);
  quiet_ = false;
}

void CDictationTreeView::OnSelectionChanged() {
  if (suppress_ || quiet_) {
    return;
  }
  const QList<QTreeWidgetItem*> items = tree_->selectedItems();
  if (items.isEmpty() || items.first() == currentItem_) {
    return;
  }
  SelectionChanged(items.first());
}

QString CDictationTreeView::DisplayPathOf(QTreeWidgetItem* item) const {
  const ItemKind kind = KindOf(item);
  if (kind == ItemKind::Top || kind == ItemKind::Tray) {
    return item->text(0);
  }
  if (kind == ItemKind::FolderA || kind == ItemKind::FolderB || kind == ItemKind::Schedule) {
    return TrayText() + kDisplaySep + item->text(0);
  }
  const QString voiceFolders = VoiceFoldersText();
  QString display = item->text(0);
  bool inTray = false;
  for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
    if (parent == folderA_ || parent == folderB_ || parent == schedule_) {
      display.prepend(parent->text(0) + kDisplaySep);
      inTray = true;
      break;
    }
    if (parent == top_) {
      break;
    }
    if (parent->text(0) != voiceFolders) {
      display.prepend(parent->text(0) + kDisplaySep);
    }
  }
  return (inTray ? TrayText() : voiceFolders) + kDisplaySep + display;
}

void CDictationTreeView::SelectionChanged(QTreeWidgetItem* item) {
  currentItem_ = item;
  firstSelection_ = false;
  if (doc_.recorderMode) {
    doc_.recorderMode = false;
    if (CDictationListView* list = list_.data()) {
      list->SetLayout();
    }
  }
  switch (KindOf(item)) {
    case ItemKind::Top:
    case ItemKind::Tray:
      if (app_.openOnStart == 0 && app_.playOnStart == 0) {
        app_.currentFolderPath.clear();
      }
      app_.currentFolderKind = FolderKind::None;
      break;
    case ItemKind::FolderA:
      app_.currentFolderPath = app_.folderAPath;
      app_.currentFolderKind = FolderKind::FolderA;
      break;
    case ItemKind::FolderB:
      app_.currentFolderPath = app_.folderBPath;
      app_.currentFolderKind = FolderKind::FolderB;
      break;
    case ItemKind::Schedule:
      app_.currentFolderPath = app_.folderSPath;
      app_.currentFolderKind = FolderKind::Schedule;
      break;
    default:
      app_.currentFolderPath = ItemPath(item);
      app_.currentFolderKind = app_.currentFolderPath.isEmpty() ? FolderKind::NoPath : FolderKind::Other;
      break;
  }
  const QString display = DisplayPathOf(item);
  {
    vx::WaitCursor wait;
    doc_.SetTitle(display);
    doc_.displayPath = display;
    if (CDictationListView* list = list_.data()) {
      list->ResetRememberedRow();
      list->Refresh();
    }
  }
  vx::SendWindowMessage(recorderTree_, WM_USER_TREE_SELECTION_MOVED);
  emit folderSelected(app_.currentFolderPath);
}

void CDictationTreeView::OnSelectionMovedToRecorder() {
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
  if (currentItem_ == recording_) {
    return;
  }
  if (currentItem_ == nullptr) {
    vx::SendWindowMessage(recorderTree_, WM_USER_TREE_SELECTION_MOVED);
  }
  SelectItemQuietly(recording_);
  app_.currentFolderKind = FolderKind::Other;
  doc_.displayPath = VoiceFoldersText() + kDisplaySep + recording_->text(0);
  currentItem_ = recording_;
  firstSelection_ = false;
}

bool CDictationTreeView::event(QEvent* event) {
  if (vx::IsMessage(event, WM_USER_TREE_SELECTION_MOVED)) {
    OnSelectionMovedToRecorder();
    return true;
  }
  if (vx::IsMessage(event, WM_USER_FOLDER_LABEL_CHANGED)) {
    OnLabelChanged();
    return true;
  }
  return QWidget::event(event);
}

void CDictationTreeView::RefreshList() {
  if (CDictationListView* list = list_.data()) {
    vx::WaitCursor wait;
    list->Refresh();
  }
}

void CDictationTreeView::RunTransportCommand(int commandId) {
  if (commandId == vx::cmd::ID_PLAY && hooks_ != nullptr && !hooks_->IsStopped()) {
    return;
  }
  if (registry_ != nullptr) {
    registry_->Execute(commandId);
  }
}

// --- context menu and folder operations ---

bool CDictationTreeView::CanCreateFolderIn(ItemKind kind) {
  return kind != ItemKind::Top && kind != ItemKind::Schedule && kind != ItemKind::DateFolder;
}

bool CDictationTreeView::CanRenameFolder(ItemKind kind) {
  return kind != ItemKind::Top && kind != ItemKind::Tray && kind != ItemKind::DateFolder;
}

bool CDictationTreeView::CanDeleteFolder(ItemKind kind) {
  return kind == ItemKind::UserFolder || kind == ItemKind::DateFolder;
}

std::unique_ptr<QMenu> CDictationTreeView::CreateContextMenu(QTreeWidgetItem* item) {
  auto menu = std::make_unique<QMenu>(this);
  const ItemKind kind = KindOf(item);
  const struct {
    int id;
    int fallbackId;
    bool enabled;
  } entries[] = {
      {vx::cmd::ID_TREE_CREATE_FOLDER, vx::ids::IDS_TREE_MENU_CREATE, CanCreateFolderIn(kind)},
      {vx::cmd::ID_TREE_RENAME_FOLDER, vx::ids::IDS_TREE_MENU_RENAME, CanRenameFolder(kind)},
      {vx::cmd::ID_TREE_DELETE_FOLDER, vx::ids::IDS_TREE_MENU_DELETE, CanDeleteFolder(kind)},
  };
  for (const auto& entry : entries) {
    const vx::CommandInfo* info = vx::FindCommand(entry.id);
    QString text = info != nullptr ? vx::MenuTextOf(*info) : QString();
    if (text.isEmpty()) {
      text = vx::LoadString(entry.fallbackId);
    }
    QAction* action = menu->addAction(text);
    action->setData(entry.id);
    action->setEnabled(entry.enabled);
    const int id = entry.id;
    connect(action, &QAction::triggered, this, [this, id] { HandleCommand(id); });
  }
  return menu;
}

void CDictationTreeView::ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos) {
  if (item == nullptr || item == top_) {
    return;
  }
  contextItem_ = item;
  std::unique_ptr<QMenu> menu = CreateContextMenu(item);
  menu->exec(globalPos);
}

void CDictationTreeView::CreateFolder() {
  QTreeWidgetItem* parent = contextItem_;
  if (parent == nullptr || !CanCreateFolderIn(KindOf(parent))) {
    return;
  }
  const QString parentPath = ItemPath(parent);
  QString name;
  for (;;) {
    const std::optional<QString> answer = prompt_ ? prompt_(this, parentPath) : std::nullopt;
    if (!answer) {
      return;
    }
    name = *answer;
    int refusal = 0;
    QString arg;
    if (name.isEmpty()) {
      refusal = vx::ids::IDS_FOLDER_NAME_EMPTY;
    } else if (IsReservedName(name)) {
      refusal = vx::ids::IDS_RESERVED_FOLDER_NAME;
    } else if (doc_.Store().Files().TypeOf(parentPath + kSep + name) != vx::EntryType::Missing) {
      refusal = vx::ids::IDS_FOLDER_NAME_EXISTS;
    } else {
      // The name prompt's rule.
      for (const QChar c : QString::fromLatin1(vx::kForbiddenNameCharacters)) {
        if (name.contains(c)) {
          refusal = vx::ids::IDS_FOLDER_NAME_BAD_CHAR;
          arg = c;
          break;
        }
      }
    }
    if (refusal == 0) {
      break;
    }
    vx::ShowMessage(this, vx::LoadString(refusal) + arg, vx::MessageIcon::Error);
  }
  QString path;
  const int error = doc_.Store().CreateFolder(parentPath, name, &path);
  if (error != 0) {
    // An item for a folder that does not exist would list nothing and mislead:
    // say what failed instead of adding it.
    vx::ShowMessage(this, parentPath + kSep + name + QStringLiteral("\n") + ErrorText(error),
                    vx::MessageIcon::Error);
    return;
  }
  vx::StoreFolder folder;
  folder.kind = ItemKind::UserFolder;
  folder.name = name;
  folder.path = path;
  QTreeWidgetItem* item = InsertFolder(folder, parent);
  parent->sortChildren(0, Qt::AscendingOrder);
  parent->setExpanded(true);
  tree_->scrollToItem(item);
  RefreshList();
}

bool CDictationTreeView::RenameFolder() {
  if (contextItem_ == nullptr || !CanRenameFolder(KindOf(contextItem_))) {
    return false;
  }
  return tree_->EditLabel(contextItem_);
}

bool CDictationTreeView::EndLabelEdit(QTreeWidgetItem* item, const QString& text) {
  if (IsReservedName(text)) {
    vx::ShowMessage(this, vx::LoadString(vx::ids::IDS_RESERVED_FOLDER_NAME), vx::MessageIcon::Error);
    return false;
  }
  if (!CheckFolderName(text, true, this)) {
    return false;
  }
  switch (KindOf(item)) {
    case ItemKind::FolderA:
      app_.folderAName = text;
      break;
    case ItemKind::FolderB:
      app_.folderBName = text;
      break;
    case ItemKind::Schedule:
      app_.folderSName = text;
      break;
    case ItemKind::Recording:
      app_.recordingName = text;
      break;
    default: {
      const QString oldPath = ItemPath(item);
      QString newPath;
      const int error = doc_.Store().RenameFolder(oldPath, text, &newPath);
      if (error == 0 && newPath != oldPath) {
        vx::positions::Forget(oldPath);  // its files moved away
      }
      if (error != 0) {
        // Showing the new name over the old folder would hide the folder's
        // files: keep the old label and say why.
        const QString reason = error == EEXIST ? vx::LoadString(vx::ids::IDS_FOLDER_NAME_EXISTS) : ErrorText(error);
        vx::ShowMessage(this, oldPath.left(oldPath.lastIndexOf(kSep) + 1) + text + QStringLiteral("\n") + reason,
                        vx::MessageIcon::Error);
        return false;
      }
      MovePaths(item, oldPath, newPath);
      // The folder being listed may lie inside the renamed one.
      if (app_.currentFolderPath == oldPath || app_.currentFolderPath.startsWith(oldPath + kSep)) {
        app_.currentFolderPath = newPath + app_.currentFolderPath.mid(oldPath.size());
      }
      break;
    }
  }
  app_.SaveFolderSettings();
  contextItem_ = item->parent();
  vx::PostWindowMessage(this, WM_USER_FOLDER_LABEL_CHANGED);
  return true;
}

void CDictationTreeView::OnLabelChanged() {
  if (contextItem_ != nullptr) {
    contextItem_->sortChildren(0, Qt::AscendingOrder);
    contextItem_->setExpanded(true);
  }
  RefreshList();
}

void CDictationTreeView::DeleteFolder() {
  QTreeWidgetItem* item = contextItem_;
  if (item == nullptr || !CanDeleteFolder(KindOf(item))) {
    return;
  }
  const QString question = vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_FOLDER_QUESTION), item->text(0));
  if (vx::ShowMessage(this, question, vx::MessageIcon::Information, vx::MessageButtons::YesNo) !=
      vx::MessageResult::Yes) {
    return;
  }
  const QString text = item->text(0);
  QStringList removed;
  int error = 0;
  {
    vx::WaitCursor wait;
    error = doc_.Store().DeleteFolder(ItemPath(item), &removed);
  }
  for (const QString& folder : removed) {
    vx::positions::Forget(folder);  // its files resume nowhere any more
  }
  // Every removed folder lies in the deleted item's branch: its items are
  // looked up in one walk of that branch. Folders are reported deepest first,
  // the deleted folder itself last: each item found is forgotten before its
  // parent, so the selection moves the way it would by hand.
  QHash<QString, QTreeWidgetItem*> branch;
  const auto walk = [](QTreeWidgetItem* top, const std::function<void(QTreeWidgetItem*)>& visit) {
    for (std::vector<QTreeWidgetItem*> stack{top}; !stack.empty();) {
      QTreeWidgetItem* it = stack.back();
      stack.pop_back();
      visit(it);
      for (int i = 0; i < it->childCount(); ++i) {
        stack.push_back(it->child(i));
      }
    }
  };
  walk(item, [this, &branch](QTreeWidgetItem* it) { branch.insert(ItemPath(it), it); });
  for (const QString& path : removed) {
    QTreeWidgetItem* gone = branch.value(path);
    if (gone != nullptr && (KindOf(gone) == ItemKind::UserFolder || KindOf(gone) == ItemKind::DateFolder)) {
      // What goes with it is no longer there to be found.
      walk(gone, [this, &branch](QTreeWidgetItem* it) { branch.remove(ItemPath(it)); });
      ForgetItem(gone);
    }
  }
  if (error != 0) {
    vx::ShowMessage(this, vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_FOLDER_FAILED), text),
                    vx::MessageIcon::Error);
  }
}

void CDictationTreeView::MovePaths(QTreeWidgetItem* item, const QString& oldPath, const QString& newPath) {
  std::vector<QTreeWidgetItem*> stack{item};
  while (!stack.empty()) {
    QTreeWidgetItem* it = stack.back();
    stack.pop_back();
    const QString path = ItemPath(it);
    if (path == oldPath || path.startsWith(oldPath + kSep)) {
      it->setData(0, kPathRole, newPath + path.mid(oldPath.size()));
    }
    for (int i = 0; i < it->childCount(); ++i) {
      stack.push_back(it->child(i));
    }
  }
}

void CDictationTreeView::ForgetItem(QTreeWidgetItem* item) {
  if (item == nullptr || KindOf(item) == ItemKind::Top) {
    return;
  }
  // Date folders stand only right under the schedule folder: a user folder
  // never holds one, so its removal needs no look through them.
  if (KindOf(item) != ItemKind::UserFolder) {
    for (int i = dateFolders_.size() - 1; i >= 0; --i) {
      if (IsUnder(dateFolders_[i].item, item)) {
        dateFolders_.remove(i);
      }
    }
  }
  if (IsUnder(contextItem_, item)) {
    contextItem_ = nullptr;
  }
  if (IsUnder(currentItem_, item)) {
    // Deleting the item moves the selection, which lists the new folder.
    currentItem_ = nullptr;
  }
  delete item;
}

bool CDictationTreeView::AddDateFolder(const QString& name) {
  if (schedule_ == nullptr) {
    return false;
  }
  QString path;
  if (doc_.Store().AddDateFolder(name, &path) != 0) {
    return false;
  }
  vx::StoreFolder folder;
  folder.kind = ItemKind::DateFolder;
  folder.name = name;
  folder.path = path;
  InsertFolder(folder, schedule_);
  schedule_->sortChildren(0, Qt::AscendingOrder);
  schedule_->setExpanded(true);
  return true;
}

// --- drops ---

namespace {
// The recorder folder each fixed folder takes from a recorder drag.
QString RecorderFolderFor(CDictationTreeView::ItemKind kind) {
  switch (kind) {
    case CDictationTreeView::ItemKind::FolderA:
      return QStringLiteral("/DSS_FLDA");
    case CDictationTreeView::ItemKind::FolderB:
      return QStringLiteral("/DSS_FLDB");
    case CDictationTreeView::ItemKind::Schedule:
      return QStringLiteral("/DSS_FLDC");
    default:
      return QString();
  }
}

bool IsUnderFolder(const QString& path, const QString& folder) {
  return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}
}  // namespace

QStringList CDictationTreeView::DroppedFiles(const QMimeData* mime) const {
  QStringList files;
  vx::ReadFileDropData(mime, files);
  QStringList accepted;
  for (const QString& file : files) {
    if (file.right(3).compare(QLatin1String("WAV"), Qt::CaseInsensitive) == 0) accepted << file;
  }
  return accepted;
}

Qt::DropAction CDictationTreeView::DropEffect(const QMimeData* mime, const QPoint& pos, Qt::KeyboardModifiers keys) {
  QTreeWidgetItem* item = tree_->itemAt(pos);
  const ItemKind kind = KindOf(item);
  if (item == nullptr || kind == ItemKind::Top || kind == ItemKind::Tray || mime == nullptr) {
    return Qt::IgnoreAction;
  }
  const bool ctrl = (keys & Qt::ControlModifier) != 0;
  const QString recorderSource = dropHooks_.recorderSourceOf ? dropHooks_.recorderSourceOf(mime) : QString();
  if (!recorderSource.isEmpty()) {
    const QString folder = RecorderFolderFor(kind);
    if (folder.isEmpty() || !recorderSource.endsWith(folder)) {
      return Qt::IgnoreAction;
    }
    return ctrl ? Qt::MoveAction : Qt::CopyAction;
  }
  const QStringList files = DroppedFiles(mime);
  if (files.isEmpty()) {
    return Qt::IgnoreAction;
  }
  if (doc_.dragSourceList.isEmpty()) {
    doc_.dragSourceList = vx::PathListFromList(files);  // a drag from outside the program
  }
  return ctrl ? Qt::CopyAction : Qt::MoveAction;
}

Qt::DropAction CDictationTreeView::Drop(const QMimeData* mime, const QPoint& pos, Qt::KeyboardModifiers keys) {
  const Qt::DropAction effect = DropEffect(mime, pos, keys);
  if (effect == Qt::IgnoreAction) {
    doc_.dragSourceList.clear();
    return Qt::IgnoreAction;
  }
  QTreeWidgetItem* item = tree_->itemAt(pos);
  const ItemKind kind = KindOf(item);
  const QString target = ItemPath(item);
  const QString recorderSource = dropHooks_.recorderSourceOf ? dropHooks_.recorderSourceOf(mime) : QString();
  if (target.isEmpty()) {
    vx::ShowMessage(this, vx::LoadString(vx::ids::IDS_SPECIFY_FOLDER), vx::MessageIcon::Warning,
                    vx::MessageButtons::Ok, vx::LoadString(vx::ids::IDS_APP_CAPTION));
    doc_.dragSourceList.clear();
    return Qt::IgnoreAction;
  }
  if (!recorderSource.isEmpty()) {
    doc_.dragSourceList.clear();
    if (dropHooks_.startRecorderTransfer) {
      dropHooks_.startRecorderTransfer(recorderSource, kind, effect == Qt::MoveAction);
    }
    return effect;
  }

  // The files are those the drag carries now: a list left behind by an
  // earlier drag that never dropped must not be moved instead.
  const QStringList sources = DroppedFiles(mime);
  const bool storeDrag = !sources.isEmpty() && (IsUnderFolder(sources.first(), app_.messageRoot) ||
                                                IsUnderFolder(sources.first(), app_.directRecordingFolder));
  if (dropHooks_.holdMonitoring) dropHooks_.holdMonitoring();
  if (effect == Qt::MoveAction) {
    if (storeDrag && hooks_ != nullptr) {
      // A file being played is let go before it moves.
      if (hooks_->stop) hooks_->stop();
      if (hooks_->closeDevice) hooks_->closeDevice();
    }
    vx::ShellMove(doc_.Store(), sources, target, this);
  } else {
    vx::ShellCopy(doc_.Store(), sources, target, this);
  }
  if (dropHooks_.releaseMonitoring) dropHooks_.releaseMonitoring();
  if (CDictationListView* list = list_.data()) {
    vx::WaitCursor wait;
    list->Refresh();
  }
  doc_.dragSourceList.clear();
  return Qt::CopyAction;
}
