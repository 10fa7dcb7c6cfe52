#include "treectrlex.h"

#include <QHeaderView>

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "commandids.h"
#include "resources.h"

namespace {

// The label editor: a line edit limited to the tree's character limit, whose
// text becomes the label only when the tree accepts it.
class LabelDelegate : public QStyledItemDelegate {
 public:
  explicit LabelDelegate(CTreeCtrlEx* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      line->setMaxLength(tree_->LabelLimit());
    }
    return editor;
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line == nullptr) {
      return;
    }
    // The text is taken before deciding: the decider may change the item's
    // data, which refreshes the open editor from the model.
    const QString text = line->text();
    QTreeWidgetItem* item = tree_->itemFromIndex(index);
    if (item != nullptr && tree_->DecideLabelEdit(item, text)) {
      model->setData(index, text, Qt::EditRole);
    }
  }

 private:
  CTreeCtrlEx* tree_;
};

// A tree item that sorts by its sort key where it and the other item have one.
class SortedItem final : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;

  bool operator<(const QTreeWidgetItem& other) const override {
    // The tree has one column.
    const QVariant mine = data(0, CTreeCtrlEx::kSortKeyRole);
    const QVariant theirs = other.data(0, CTreeCtrlEx::kSortKeyRole);
    if (mine.isValid() && theirs.isValid()) return mine.toLongLong() < theirs.toLongLong();
    return QTreeWidgetItem::operator<(other);
  }
};

}  // namespace

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  // Labels are shown whole, as a folder tree does: a narrow pane scrolls
  // sideways instead of cutting names short.
  setTextElideMode(Qt::ElideNone);
  setIndentation(16);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  // The hidden header's title takes no room. Without a size of its own the
  // header would measure it in bold for every resize, loading the bold face
  // of the interface font (a CJK font file of megabytes) for nothing.
  headerItem()->setSizeHint(0, QSize(0, 0));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new LabelDelegate(this));
}

int CTreeCtrlEx::ImageOf(int iconId) {
  for (std::size_t i = 0; i < kIconTable.size(); ++i) {
    if (kIconTable[i] == iconId) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int CTreeCtrlEx::SelectedIconOf(int iconId) {
  switch (iconId) {
    case vx::res::IDI_FOLDER_A:
      return vx::res::IDI_FOLDER_A_OPEN;
    case vx::res::IDI_FOLDER_B:
      return vx::res::IDI_FOLDER_B_OPEN;
    case vx::res::IDI_USER_FOLDER:
      return vx::res::IDI_USER_FOLDER_OPEN;
    default:
      return iconId;
  }
}

QTreeWidgetItem* CTreeCtrlEx::InsertItemWithIcon(const QString& text, int iconId, QTreeWidgetItem* parent) {
  auto* item = parent != nullptr ? new SortedItem(parent) : new SortedItem(this);
  item->setText(0, text);
  item->setData(0, kIconRole, iconId);
  QIcon icon = vx::Icon(iconId);
  const int selectedId = SelectedIconOf(iconId);
  if (selectedId != iconId) {
    const QIcon selected = vx::Icon(selectedId);
    for (const QSize& size : selected.availableSizes()) {
      icon.addPixmap(selected.pixmap(size), QIcon::Selected);
    }
  }
  item->setIcon(0, icon);
  return item;
}

int CTreeCtrlEx::IconIdOf(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, kIconRole).toInt() : 0;
}

bool CTreeCtrlEx::DecideLabelEdit(QTreeWidgetItem* item, const QString& text) {
  // A message box shown by the decider takes the focus from the editor, which
  // commits again; that second commit is not a new edit.
  if (deciding_) {
    return false;
  }
  deciding_ = true;
  const bool accepted = !decider_ || decider_(item, text);
  deciding_ = false;
  return accepted;
}

bool CTreeCtrlEx::EditLabel(QTreeWidgetItem* item) {
  if (item == nullptr) {
    return false;
  }
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  scrollToItem(item);
  editItem(item, 0);  // opens the editor at once, or not at all
  editing_ = state() == QAbstractItemView::EditingState;
  return editing_;
}

void CTreeCtrlEx::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTreeWidget::closeEditor(editor, hint);
  if (editing_) {
    editing_ = false;
    emit labelEditEnded();
  }
}

bool CTreeCtrlEx::event(QEvent* event) {
  // The Delete key belongs to the tree: claiming it here keeps the main
  // window's delete shortcut from firing while the tree has the focus.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete) {
      event->accept();
      return true;
    }
  }
  return QTreeWidget::event(event);
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    event->accept();  // swallowed: the tree never deletes anything by this key
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void CTreeCtrlEx::keyReleaseEvent(QKeyEvent* event) {
  const int command = TransportCommandOfKeyRelease(event);
  if (command != 0) {
    emit transportKeyReleased(command);
    event->accept();
    return;
  }
  QTreeWidget::keyReleaseEvent(event);
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event) {
  // A right click only names the item the context menu acts on; the
  // selection (and with it the folder listed) stays where it is.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void CTreeCtrlEx::contextMenuEvent(QContextMenuEvent* event) {
  emit contextMenuRequestedAt(itemAt(event->pos()), event->globalPos());
  event->accept();
}

int TransportCommandOfKeyRelease(const QKeyEvent* event) {
  if (event == nullptr || event->isAutoRepeat() || (event->modifiers() & Qt::AltModifier) == 0) {
    return 0;
  }
  switch (event->key()) {
    case Qt::Key_F9:
      return vx::cmd::ID_REWIND;
    case Qt::Key_F11:
      return vx::cmd::ID_STOP;
    case Qt::Key_F12:
      return vx::cmd::ID_PLAY;
    default:
      return 0;
  }
}

// --- drops ---

void CTreeCtrlEx::SetDropHandler(DropHandler handler) {
  dropHandler_ = std::move(handler);
  setAcceptDrops(dropHandler_ != nullptr);
  viewport()->setAcceptDrops(dropHandler_ != nullptr);
  setDropIndicatorShown(false);
}

void CTreeCtrlEx::SetDropHighlight(QTreeWidgetItem* item) {
  if (item == dropHighlight_) return;
  const QBrush none;
  if (dropHighlight_ != nullptr) {
    dropHighlight_->setBackground(0, none);
    dropHighlight_->setForeground(0, none);
  }
  dropHighlight_ = item;
  if (item != nullptr) {
    item->setBackground(0, palette().highlight());
    item->setForeground(0, palette().highlightedText());
  }
}

void CTreeCtrlEx::dragEnterEvent(QDragEnterEvent* event) {
  // Entering is always taken: whether the point takes the drop is decided
  // at each move.
  if (!dropHandler_) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  dragMoveEvent(event);
}

void CTreeCtrlEx::dragMoveEvent(QDragMoveEvent* event) {
  if (!dropHandler_) {
    event->ignore();
    return;
  }
  const QPoint pos = event->position().toPoint();
  const Qt::DropAction action = dropHandler_(event->mimeData(), pos, event->modifiers(), false);
  if (action == Qt::IgnoreAction) {
    SetDropHighlight(nullptr);
    event->ignore();
    return;
  }
  SetDropHighlight(itemAt(pos));
  event->setDropAction(action);
  event->accept();
}

void CTreeCtrlEx::dragLeaveEvent(QDragLeaveEvent* event) {
  SetDropHighlight(nullptr);
  event->accept();
}

void CTreeCtrlEx::dropEvent(QDropEvent* event) {
  SetDropHighlight(nullptr);
  if (!dropHandler_) {
    event->ignore();
    return;
  }
  const Qt::DropAction action =
      dropHandler_(event->mimeData(), event->position().toPoint(), event->modifiers(), true);
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
}
