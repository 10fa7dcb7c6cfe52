#include "dictationtreeview.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>
#include <thread>

#include "activeview.h"
#include "appstate.h"
#include "commandids.h"
#include "datetimetext.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "foldername.h"
#include "messagebox.h"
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

// Characters a new folder's name may not hold (the name prompt's rule).
const QString kNewFolderForbidden = QStringLiteral("\\/:,;*?\"<>|");

QString VoiceFoldersText() { return vx::LoadString(vx::ids::IDS_VOICE_FOLDERS); }
QString TrayText() { return vx::LoadString(vx::ids::IDS_TRANSFER_TRAY); }

mode_t ModeOf(const QString& folder) {
  struct stat st {};
  if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
    return st.st_mode & 07777;
  }
  return 0755;
}

bool MakeFolderLike(const QString& path, const QString& model) {
  return ::mkdir(QFile::encodeName(path).constData(), ModeOf(model)) == 0;
}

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

  prompt_ = [](QWidget* owner, const QString& /*parentPath*/) -> std::optional<QString> {
    bool ok = false;
    const QString name = QInputDialog::getText(owner, vx::LoadString(vx::ids::IDS_APP_CAPTION),
                                               QString(), QLineEdit::Normal, QString(), &ok);
    return ok ? std::optional<QString>(name) : std::nullopt;
  };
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

  auto insert = [this](const QString& text, int icon, QTreeWidgetItem* parent, ItemKind kind) {
    QTreeWidgetItem* item = tree_->InsertItemWithIcon(text, icon, parent);
    item->setData(0, kKindRole, static_cast<int>(kind));
    return item;
  };
  top_ = insert(VoiceFoldersText(), kIconTop, nullptr, ItemKind::Top);
  tray_ = insert(TrayText(), kIconTray, top_, ItemKind::Tray);
  recording_ = insert(app_.recordingName, kIconRecording, top_, ItemKind::Recording);
  folderA_ = insert(app_.folderAName, kIconFolderA, tray_, ItemKind::FolderA);
  folderB_ = insert(app_.folderBName, kIconFolderB, tray_, ItemKind::FolderB);
  schedule_ = insert(app_.folderSName, kIconSchedule, tray_, ItemKind::Schedule);

  app_.folderAPath = app_.messageRoot + QStringLiteral("/FolderA");
  app_.folderBPath = app_.messageRoot + QStringLiteral("/FolderB");
  app_.folderSPath = app_.messageRoot + QStringLiteral("/Schedule");

  LoadSubfolders(recording_, app_.messageRoot + QStringLiteral("/Recording"));
  LoadSubfolders(folderA_, app_.folderAPath);
  LoadSubfolders(folderB_, app_.folderBPath);
  LoadSubfolders(schedule_, app_.folderSPath);
  LoadSubfolders(tray_, app_.messageRoot);
  top_->setExpanded(true);
  tray_->setExpanded(true);
  quiet_ = false;
  InitialSelection();
}

void CDictationTreeView::LoadSubfolders(QTreeWidgetItem* item, const QString& folder) {
  const QStringList names =
      QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QString& name : names) {
    std::this_thread::yield();
    if (IsReservedName(name)) {
      continue;
    }
    const QString path = folder + kSep + name;
    if (item == tray_) {
      if (path.compare(app_.messageRoot + QStringLiteral("/Recording"), Qt::CaseInsensitive) == 0) {
        continue;
      }
      QTreeWidgetItem* owner = ItemForPath(path);
      if (owner == folderA_ || owner == folderB_ || owner == schedule_) {
        continue;
      }
    } else if (item == schedule_) {
      const QDate date = DateOfDateFolderName(name);
      if (!date.isValid()) {
        continue;
      }
      QTreeWidgetItem* dateItem = tree_->InsertItemWithIcon(DateTimeFormatter().FormatDate(date), kIconDateFolder, item);
      dateItem->setData(0, kKindRole, static_cast<int>(ItemKind::DateFolder));
      dateFolders_.append({dateItem, name});
      continue;
    }
    QTreeWidgetItem* child = tree_->InsertItemWithIcon(name, kIconUserFolder, item);
    child->setData(0, kKindRole, static_cast<int>(ItemKind::UserFolder));
    LoadSubfolders(child, path);
  }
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
  const QString voiceFolders = VoiceFoldersText();
  const QString tray = TrayText();
  QString built;
  for (const QTreeWidgetItem* it = item; it != nullptr; it = it->parent()) {
    const QString text = it->text(0);
    if (text == voiceFolders || text == tray) {
      break;
    }
    // Fixed folders are recognised by their display names, which is why no
    // user folder may carry one of them.
    if (text == app_.folderAName) {
      built.prepend(QStringLiteral("/FolderA"));
    } else if (text == app_.folderBName) {
      built.prepend(QStringLiteral("/FolderB"));
    } else if (text == app_.folderSName) {
      built.prepend(QStringLiteral("/Schedule"));
    } else if (text == app_.recordingName) {
      built.prepend(QStringLiteral("/Recording"));
    } else if (it->parent() != nullptr && it->parent() == schedule_) {
      for (const _FOLDERSINFO& info : dateFolders_) {
        if (info.item == it) {
          built = kSep + info.folderName;
          break;
        }
      }
    } else {
      built.prepend(kSep + text);
    }
  }
  return app_.messageRoot + built;
}

QTreeWidgetItem* CDictationTreeView::ItemForPath(const QString& path) const {
  if (top_ == nullptr) {
    return nullptr;
  }
  // The fixed folder names are looked for below the store root only, so that a
  // store kept under a folder named like one of them still resolves.
  QString inside = path;
  if (!app_.messageRoot.isEmpty() && path.startsWith(app_.messageRoot, Qt::CaseInsensitive)) {
    inside = path.mid(app_.messageRoot.size());
  }
  inside = inside.toUpper();

  auto searchUnder = [this, &path](QTreeWidgetItem* root) -> QTreeWidgetItem* {
    std::vector<QTreeWidgetItem*> stack{root};
    while (!stack.empty()) {
      QTreeWidgetItem* item = stack.back();
      stack.pop_back();
      if (ItemPath(item).compare(path, Qt::CaseInsensitive) == 0) {
        return item;
      }
      for (int i = item->childCount() - 1; i >= 0; --i) {
        stack.push_back(item->child(i));
      }
    }
    return nullptr;
  };

  QTreeWidgetItem* found = nullptr;
  if (inside.contains(QStringLiteral("SCHEDULE"))) {
    // Schedule itself or one of its date folders, compared by full path.
    found = searchUnder(schedule_);
  } else if (inside.contains(QStringLiteral("FOLDERA"))) {
    found = searchUnder(folderA_);
  } else if (inside.contains(QStringLiteral("FOLDERB"))) {
    found = searchUnder(folderB_);
  } else if (inside.contains(QStringLiteral("RECORDING"))) {
    found = searchUnder(recording_);
  }
  return found != nullptr ? found : top_;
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
      app_.currentFolderKind = 0;
      break;
    case ItemKind::FolderA:
      app_.currentFolderPath = app_.folderAPath;
      app_.currentFolderKind = 1;
      break;
    case ItemKind::FolderB:
      app_.currentFolderPath = app_.folderBPath;
      app_.currentFolderKind = 2;
      break;
    case ItemKind::Schedule:
      app_.currentFolderPath = app_.folderSPath;
      app_.currentFolderKind = 3;
      break;
    default:
      app_.currentFolderPath = ItemPath(item);
      app_.currentFolderKind = app_.currentFolderPath.isEmpty() ? 255 : 10;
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
  app_.currentFolderKind = 10;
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
    const char* fallback;
    bool enabled;
  } entries[] = {
      {vx::cmd::ID_TREE_CREATE_FOLDER, "ﾌｫﾙﾀﾞｰ作成", CanCreateFolderIn(kind)},
      {vx::cmd::ID_TREE_RENAME_FOLDER, "ﾌｫﾙﾀﾞｰ名変更", CanRenameFolder(kind)},
      {vx::cmd::ID_TREE_DELETE_FOLDER, "ﾌｫﾙﾀﾞｰ削除", CanDeleteFolder(kind)},
  };
  for (const auto& entry : entries) {
    const vx::CommandInfo* info = vx::FindCommand(entry.id);
    QString text = info != nullptr ? vx::MenuTextOf(*info) : QString();
    if (text.isEmpty()) {
      text = QString::fromUtf8(entry.fallback);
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
    } else if (QFileInfo::exists(parentPath + kSep + name)) {
      refusal = vx::ids::IDS_FOLDER_NAME_EXISTS;
    } else {
      for (const QChar c : kNewFolderForbidden) {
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
  const QString path = parentPath + kSep + name;
  if (!MakeFolderLike(path, parentPath)) {
    // An item for a folder that does not exist would list nothing and mislead:
    // say what failed instead of adding it.
    vx::ShowMessage(this, path + QStringLiteral("\n") + QString::fromLocal8Bit(std::strerror(errno)),
                    vx::MessageIcon::Error);
    return;
  }
  QTreeWidgetItem* item = tree_->InsertItemWithIcon(name, kIconUserFolder, parent);
  item->setData(0, kKindRole, static_cast<int>(ItemKind::UserFolder));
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
      const QString newPath = oldPath.left(oldPath.lastIndexOf(kSep) + 1) + text;
      if (::rename(QFile::encodeName(oldPath).constData(), QFile::encodeName(newPath).constData()) != 0) {
        // Showing the new name over the old folder would hide the folder's
        // files: keep the old label and say why.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        vx::ShowMessage(this, newPath + QStringLiteral("\n") + reason, vx::MessageIcon::Error);
        return false;
      }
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
  bool removed = false;
  {
    vx::WaitCursor wait;
    removed = DeleteFolderTree(ItemPath(item));
  }
  if (removed) {
    ForgetItem(item);
  } else {
    vx::ShowMessage(this, vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_FOLDER_FAILED), text),
                    vx::MessageIcon::Error);
  }
}

bool CDictationTreeView::DeleteFolderTree(const QString& path) {
  const QByteArray encoded = QFile::encodeName(path);
  const QStringList entries =
      QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
  bool all = true;
  for (const QString& name : entries) {
    const QString child = path + kSep + name;
    const QByteArray childBytes = QFile::encodeName(child);
    struct stat st {};
    if (::lstat(childBytes.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (DeleteFolderTree(child)) {
        QTreeWidgetItem* item = ItemForPath(child);
        if (item != nullptr && item != top_) {
          ForgetItem(item);
        }
      } else {
        all = false;
      }
    } else if (::unlink(childBytes.constData()) != 0) {  // files and links: the link, never its target
      all = false;
    }
  }
  return all && ::rmdir(encoded.constData()) == 0;
}

void CDictationTreeView::ForgetItem(QTreeWidgetItem* item) {
  if (item == nullptr || KindOf(item) == ItemKind::Top) {
    return;
  }
  for (int i = dateFolders_.size() - 1; i >= 0; --i) {
    if (IsUnder(dateFolders_[i].item, item)) {
      dateFolders_.remove(i);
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
  if (schedule_ == nullptr || !DateOfDateFolderName(name).isValid()) {
    return false;
  }
  if (!MakeFolderLike(app_.folderSPath + kSep + name, app_.folderSPath)) {
    return false;
  }
  QTreeWidgetItem* item =
      tree_->InsertItemWithIcon(DateTimeFormatter().FormatDate(DateOfDateFolderName(name)), kIconDateFolder, schedule_);
  item->setData(0, kKindRole, static_cast<int>(ItemKind::DateFolder));
  dateFolders_.append({item, name});
  schedule_->sortChildren(0, Qt::AscendingOrder);
  schedule_->setExpanded(true);
  return true;
}
