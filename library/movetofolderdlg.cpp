/*
 * CTreeFolderDlg lays out a folder tree above OK and Cancel buttons. CMoveToFolderDlg fills that
 * tree from a store scan and tracks the current item. On OK it accepts only a folder that is
 * neither the top item nor the tray, and stores that folder's disk path in destinationPath.
 * MoveFiles then moves paths there with vx::ShellMove, reading the destinationPath that accept
 * last set.
 */
#include "movetofolderdlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "appstate.h"
#include "datetimetext.h"
#include "folderlabel.h"
#include "messagebox.h"
#include "shellfileop.h"
#include "stringids.h"
#include "stringtable.h"
#include "treectrlex.h"

namespace {

// The same role value as the folder tree's kPathRole; items store their folder's disk path under
// it.
constexpr int kPathRole = Qt::UserRole + 3;

}  // namespace

CTreeFolderDlg::CTreeFolderDlg(QWidget* parent)
    : QDialog(parent),
      tree_(new CTreeCtrlEx(this)),
      ok_(new QPushButton(vx::LoadString(vx::ids::IDS_OK_BUTTON), this)),
      cancel_(new QPushButton(vx::LoadString(vx::ids::IDS_CANCEL_BUTTON), this)) {
  setWindowTitle(vx::LoadString(vx::ids::IDS_MOVE_DIALOG_CAPTION));
  tree_->setObjectName(QStringLiteral("folderTree"));
  tree_->setProperty("vxControlId", IDC_TREE);
  tree_->setRootIsDecorated(true);
  tree_->setMinimumSize(190, 190);  // the (10,10)-(200,200) rectangle
  ok_->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(tree_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

CMoveToFolderDlg::CMoveToFolderDlg(const FolderSettings& folders, const vx::MessageStore& store, QWidget* parent)
    : CTreeFolderDlg(parent), folders_(folders), store_(store) {
  setObjectName(QStringLiteral("moveToFolderDialog"));
  Build();
  // Set after the base constructor, so this caption replaces the one CTreeFolderDlg set.
  setWindowTitle(vx::LoadString(vx::ids::IDS_MOVE_TO_FOLDER_CAPTION));
  // Connected after Build, so the null selection that Build leaves stands until the user picks an
  // item by mouse or keyboard.
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { selected_ = current; });
}

// Rebuilds from scratch: clears the items, the date-folder list and the selection, inserts the
// scanned tree with the top item and tray expanded, and leaves no current item, so OK without a
// choice is refused.
void CMoveToFolderDlg::Build() {
  tree_->clear();
  dateFolders_.clear();
  selected_ = nullptr;
  const vx::StoreFolder top = store_.Scan();
  root_ = Insert(top, nullptr);
  root_->setExpanded(true);
  if (tray_ != nullptr) tray_->setExpanded(true);
  tree_->setCurrentItem(nullptr);
  tree_->clearSelection();
}

QTreeWidgetItem* CMoveToFolderDlg::Insert(const vx::StoreFolder& folder, QTreeWidgetItem* parent) {
  using Kind = vx::StoreFolderKind;
  const vx::FolderLabel label = vx::LabelOfFolder(folder, folders_);
  QTreeWidgetItem* item = tree_->InsertItemWithIcon(label.text, label.icon, parent);
  item->setData(0, CTreeCtrlEx::kSortKeyRole, label.sortKey);
  item->setData(0, kPathRole, folder.path);
  if (folder.kind == Kind::Tray) tray_ = item;
  if (folder.kind == Kind::DateFolder) dateFolders_.append({item, folder.name});
  for (const vx::StoreFolder& child : folder.children) Insert(child, item);
  // Only the schedule's children are sorted, once all of them have been inserted.
  if (folder.kind == Kind::Schedule) item->sortChildren(0, Qt::AscendingOrder);  // by date
  return item;
}

QString CMoveToFolderDlg::ItemPath(const QTreeWidgetItem* item) const {
  return item != nullptr ? item->data(0, kPathRole).toString() : QString();
}

// Searches depth-first in pre-order from `start`, comparing paths case-insensitively, so "/S/a"
// matches an item storing "/s/A"; returns null when nothing matches.
QTreeWidgetItem* CMoveToFolderDlg::ItemForPath(QTreeWidgetItem* start, const QString& path) const {
  if (start == nullptr) return nullptr;
  if (ItemPath(start).compare(path, Qt::CaseInsensitive) == 0) return start;
  for (int i = 0; i < start->childCount(); ++i) {
    if (QTreeWidgetItem* found = ItemForPath(start->child(i), path)) return found;
  }
  return nullptr;
}

void CMoveToFolderDlg::accept() {
  // The refusal shows its message and keeps the dialog open, leaving destinationPath unchanged.
  if (selected_ == nullptr || selected_ == root_ || selected_ == tray_) {
    vx::ShowMessage(this, vx::LoadString(vx::ids::IDS_SELECT_DESTINATION), vx::MessageIcon::Error);
    return;
  }
  destinationPath = ItemPath(selected_);
  QDialog::accept();
}

bool CMoveToFolderDlg::MoveFiles(const QStringList& paths, QWidget* owner) {
  return vx::ShellMove(store_, paths, destinationPath, owner);
}
