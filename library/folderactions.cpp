// The folder tree's folder actions: its context menu, and creating,
// renaming and deleting folders with the name rules of vx::folders.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "appstate.h"
#include "commandids.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "folderrules.h"
#include "foldertreeparts.h"
#include "messagebox.h"
#include "messagestore.h"
#include "playpositions.h"
#include "stringids.h"
#include "stringtable.h"
#include "treectrlex.h"
#include "waitcursor.h"

using namespace vx::foldertree;

namespace {

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The files a folder delete takes with it: the regular files under
// `folder`, to any depth. A link is removed as a link and what it leads to
// stays: a folder that is a link takes none, and no link is counted or
// followed on the way.
int FilesUnder(const QString& folder) {
  if (folder.isEmpty() || QFileInfo(folder).isSymLink()) return 0;
  int count = 0;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    if (!info.isSymLink() && info.isFile()) ++count;
  }
  return count;
}

}  // namespace

bool CDictationTreeView::CanCreateFolderIn(ItemKind kind) { return vx::folders::CanCreateFolderIn(kind); }

bool CDictationTreeView::CanRenameFolder(ItemKind kind) { return vx::folders::CanRenameFolder(kind); }

bool CDictationTreeView::CanDeleteFolder(ItemKind kind) { return vx::folders::CanDeleteFolder(kind); }

vx::folders::ReservedNames CDictationTreeView::Reserved() const {
  return {state_.folders.folderAName, state_.folders.folderBName, state_.folders.folderSName, state_.folders.recordingName};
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
  const std::optional<QString> answer = AskNewFolderName(parentPath);
  if (!answer) {
    return;
  }
  const QString name = *answer;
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

std::optional<QString> CDictationTreeView::AskNewFolderName(const QString& parentPath) {
  for (;;) {
    const std::optional<QString> answer = prompt_ ? prompt_(this, parentPath) : std::nullopt;
    if (!answer) {
      return std::nullopt;
    }
    const QString& name = *answer;
    const bool exists =
        !name.isEmpty() && doc_.Store().Files().TypeOf(parentPath + kSep + name) != vx::EntryType::Missing;
    const vx::folders::NameRefusal refusal = vx::folders::NewFolderNameRefusal(name, Reserved(), exists);
    if (!refusal) {
      return answer;
    }
    vx::ShowMessage(this, vx::LoadString(refusal.stringId) + refusal.argument, vx::MessageIcon::Error);
  }
}

bool CDictationTreeView::RenameFolder() {
  if (contextItem_ == nullptr || !CanRenameFolder(KindOf(contextItem_))) {
    return false;
  }
  return tree_->EditLabel(contextItem_);
}

bool CDictationTreeView::EndLabelEdit(QTreeWidgetItem* item, const QString& text) {
  if (const vx::folders::NameRefusal refusal = vx::folders::RenameRefusal(text, Reserved())) {
    vx::ShowMessage(this, vx::LoadString(refusal.stringId) + refusal.argument, vx::MessageIcon::Error);
    return false;
  }
  switch (KindOf(item)) {
    case ItemKind::FolderA:
      state_.folders.folderAName = text;
      break;
    case ItemKind::FolderB:
      state_.folders.folderBName = text;
      break;
    case ItemKind::Schedule:
      state_.folders.folderSName = text;
      break;
    case ItemKind::Recording:
      state_.folders.recordingName = text;
      break;
    default:
      if (!RenameUserFolder(item, text)) {
        return false;
      }
      break;
  }
  state_.folders.Save();
  contextItem_ = item->parent();
  emit folderLabelChanged();
  return true;
}

bool CDictationTreeView::RenameUserFolder(QTreeWidgetItem* item, const QString& text) {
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
  if (state_.selection.folderPath() == oldPath || state_.selection.folderPath().startsWith(oldPath + kSep)) {
    state_.selection.SetFolderPath(newPath + state_.selection.folderPath().mid(oldPath.size()));
  }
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
  // The question says how many files go with the folder, when any do.
  const int files = FilesUnder(ItemPath(item));
  const QString question =
      files > 0 ? vx::FormatMessage(vx::LoadCountedString(vx::ids::IDS_DELETE_FOLDER_FILES, files), item->text(0))
                : vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_FOLDER_QUESTION), item->text(0));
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
  ForgetRemovedFolders(item, removed);
  if (error != 0) {
    vx::ShowMessage(this, vx::FormatMessage(vx::LoadString(vx::ids::IDS_DELETE_FOLDER_FAILED), text),
                    vx::MessageIcon::Error);
  }
}

void CDictationTreeView::ForgetRemovedFolders(QTreeWidgetItem* item, const QStringList& removed) {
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
}

bool CDictationTreeView::AddDateFolder(const QString& name) {
  if (schedule_ == nullptr) {
    return false;
  }
  QString path;
  if (doc_.Store().AddDateFolder(name, &path) != 0) {
    return false;
  }
  InsertDateFolder(name, path);
  return true;
}

bool CDictationTreeView::ShowDateFolder(const QString& path) {
  if (schedule_ == nullptr) {
    return false;
  }
  const QString clean = QDir::cleanPath(path);
  const int slash = static_cast<int>(clean.lastIndexOf(QLatin1Char('/')));
  const QString name = clean.mid(slash + 1);
  if (slash < 0 || clean.left(slash) != QDir::cleanPath(ItemPath(schedule_)) || !vx::MessageStore::IsDateFolderName(name) ||
      ItemForPath(clean) != top_) {
    return false;
  }
  InsertDateFolder(name, clean);
  return true;
}

void CDictationTreeView::InsertDateFolder(const QString& name, const QString& path) {
  vx::StoreFolder folder;
  folder.kind = ItemKind::DateFolder;
  folder.name = name;
  folder.path = path;
  InsertFolder(folder, schedule_);
  schedule_->sortChildren(0, Qt::AscendingOrder);
  schedule_->setExpanded(true);
}
