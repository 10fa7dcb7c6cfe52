// The folder tree's items: one per folder of the store, carrying its kind
// and its folder on disk; the fixed folders' items are remembered, and the
// display path of an item is made from the labels above it.
#include <QDir>
#include <utility>
#include <vector>

#include "appstate.h"
#include "datetimetext.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "folderlabel.h"
#include "foldertreeparts.h"
#include "stringids.h"
#include "stringtable.h"
#include "treectrlex.h"

using namespace vx::foldertree;

namespace vx::foldertree {

// Both texts are loaded from the string table on each call; DisplayPathOf compares parent labels
// against VoiceFoldersText.
QString VoiceFoldersText() { return vx::LoadString(vx::ids::IDS_VOICE_FOLDERS); }
QString TrayText() { return vx::LoadString(vx::ids::IDS_TRANSFER_TRAY); }

}  // namespace vx::foldertree

// Creates the item for `folder` under `parent`, stores its sort key, kind and disk path in the
// item's data roles, then inserts the whole subtree depth-first and returns the item made for
// `folder`.
QTreeWidgetItem* CDictationTreeView::InsertFolder(const vx::StoreFolder& folder, QTreeWidgetItem* parent) {
  const vx::FolderLabel label = vx::LabelOfFolder(folder, state_.folders);
  QTreeWidgetItem* item = tree_->InsertItemWithIcon(label.text, label.icon, parent);
  item->setData(0, CTreeCtrlEx::kSortKeyRole, label.sortKey);
  item->setData(0, kKindRole, static_cast<int>(folder.kind));
  item->setData(0, kPathRole, folder.path);
  // Runs before the children are inserted, so date folders are appended to dateFolders_ in the
  // order the scan lists them.
  RememberItem(folder, item);
  for (const vx::StoreFolder& child : folder.children) {
    InsertFolder(child, item);
  }
  return item;
}

// Each fixed kind keeps the last item of that kind seen; date folders are kept as a list with
// their disk name, and other kinds are not remembered.
void CDictationTreeView::RememberItem(const vx::StoreFolder& folder, QTreeWidgetItem* item) {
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
}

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

// A null item stands for the top item, so a missing selection is treated as the top.
CDictationTreeView::ItemKind CDictationTreeView::KindOf(const QTreeWidgetItem* item) const {
  if (item == nullptr) {
    return ItemKind::Top;
  }
  return static_cast<ItemKind>(item->data(0, kKindRole).toInt());
}

QString CDictationTreeView::ItemPath(const QTreeWidgetItem* item) const {
  return item != nullptr ? item->data(0, kPathRole).toString() : QString();
}

// Searches depth-first from top_ in pre-order (children pushed in reverse so the first child is
// visited first) and returns the first item whose stored path equals the cleaned path.
QTreeWidgetItem* CDictationTreeView::ItemForPath(const QString& path) const {
  if (top_ == nullptr) {
    return nullptr;
  }
  // Cleaning lets "/store/a/" match an item storing "/store/a"; an empty path is compared as it
  // is.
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
  // An unknown path answers with the top item rather than null.
  return top_;
}

// An item counts as under itself; a null item is under nothing.
bool CDictationTreeView::IsUnder(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) const {
  for (const QTreeWidgetItem* it = item; it != nullptr; it = it->parent()) {
    if (it == ancestor) {
      return true;
    }
  }
  return false;
}

// Traced for a user folder "Leaf" in "Sub" in FolderA labelled "A": "Sub/" is prepended, then "A/"
// ends the walk and marks it in the tray, giving TrayText + "/A/Sub/Leaf".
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
    // The first fixed ancestor ends the walk and puts the path under the tray's text.
    if (parent == folderA_ || parent == folderB_ || parent == schedule_) {
      display.prepend(parent->text(0) + kDisplaySep);
      inTray = true;
      break;
    }
    if (parent == top_) {
      break;
    }
    // A parent labelled like the top item is skipped, since that text is prepended once at the
    // end.
    if (parent->text(0) != voiceFolders) {
      display.prepend(parent->text(0) + kDisplaySep);
    }
  }
  return (inTray ? TrayText() : voiceFolders) + kDisplaySep + display;
}

// Rewrites the stored disk path of `item` and every descendant that equals `oldPath` or starts
// with oldPath + '/': with "/s/a" to "/s/b", "/s/a/x" becomes "/s/b/x" while "/s/ab" is left
// alone; labels are not touched.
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

// Drops the remembered pointers that lie inside `item` and then deletes it with its subtree; a
// null or top item is left alone.
void CDictationTreeView::ForgetItem(QTreeWidgetItem* item) {
  if (item == nullptr || KindOf(item) == ItemKind::Top) {
    return;
  }
  // Date folders stand only right under the schedule folder: a user folder
  // never holds one, so its removal needs no look through them.
  if (KindOf(item) != ItemKind::UserFolder) {
    // Goes backwards so that remove(i) does not shift entries still to be visited.
    for (int i = dateFolders_.size() - 1; i >= 0; --i) {
      if (IsUnder(dateFolders_[i].item, item)) {
        dateFolders_.remove(i);
      }
    }
  }
  // Cleared before the delete, while the items still exist for IsUnder to walk their parents.
  if (IsUnder(contextItem_, item)) {
    contextItem_ = nullptr;
  }
  if (IsUnder(currentItem_, item)) {
    // Deleting the item moves the selection, which lists the new folder.
    currentItem_ = nullptr;
  }
  delete item;
}
