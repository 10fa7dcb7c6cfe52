/*
 * A QTreeView set up as a flat, multi-select, row-wise list with a CHeaderCtrlEx header. Mouse
 * presses, drags, context menus, scrolling and transport key releases are passed to the owner as
 * signals instead of being acted on here. Painting is split: ListRowDelegate fills each cell with
 * its colours, icon, elided text and the column's header alignment, while drawRow adds one focus
 * rectangle across the focused row. Both depend on the owner-supplied isActiveView callback, and
 * focus changes repaint the viewport so the rectangle follows the focus.
 */
#include "listviewex.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

#include "headerctrlex.h"
#include "treectrlex.h"

CListViewEx::CListViewEx(QWidget* parent) : QTreeView(parent), header_(new CHeaderCtrlEx(this)) {
  // Replaces the default header, so column moves and the sort arrow come from CHeaderCtrlEx.
  setHeader(header_);
  header_->setSectionsClickable(true);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideRight);
  // Rows are dragged out as files; the list itself takes no drops.
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setItemDelegate(new ListRowDelegate(this));
}

void CListViewEx::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // rowPressed is emitted after the base has handled the press, so receivers already see the
  // selection the press made.
  QTreeView::mousePressEvent(event);
  emit rowPressed(index.isValid() ? index.row() : -1);
}

void CListViewEx::startDrag(Qt::DropActions /*supportedActions*/) {
  // The owner builds the file list and runs the drag; the view's own drag
  // would offer its model's rows, not the files.
  emit dragRequested();
}

void CListViewEx::keyReleaseEvent(QKeyEvent* event) {
  const int command = TransportCommandOfKeyRelease(event);
  // A nonzero command is consumed here and never reaches the base; zero leaves the key to the
  // base.
  if (command != 0) {
    emit transportKeyReleased(command);
    event->accept();
    return;
  }
  QTreeView::keyReleaseEvent(event);
}

void CListViewEx::contextMenuEvent(QContextMenuEvent* event) {
  // The base is not called, so no default menu appears; the owner gets only the global position.
  emit contextMenuRequestedAt(event->globalPos());
  event->accept();
}

void CListViewEx::focusInEvent(QFocusEvent* event) {
  QTreeView::focusInEvent(event);
  // Repaints the whole viewport because drawRow draws the focus rectangle only while the list has
  // focus.
  viewport()->update();
}

void CListViewEx::focusOutEvent(QFocusEvent* event) {
  QTreeView::focusOutEvent(event);
  viewport()->update();
}

void CListViewEx::scrollContentsBy(int dx, int dy) {
  QTreeView::scrollContentsBy(dx, dy);
  // Emitted after the base has scrolled, so receivers see the new positions.
  emit scrolled();
}

void CListViewEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QTreeView::drawRow(painter, option, index);
  // One focus rectangle around the whole focused row, only while the list
  // has the keyboard focus and is the active view.
  if (index.row() == currentIndex().row() && hasFocus() && IsActiveView()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // The rectangle reaches the right edge of the furthest column: columns spanning 0–100 and
    // 100–250 give 250.
    int right = 0;
    for (int c = 0; c < header()->count(); ++c) {
      right = std::max(right, columnViewportPosition(c) + columnWidth(c));
    }
    focus.rect = QRect(option.rect.left(), option.rect.top(), right - option.rect.left(), option.rect.height());
    focus.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
  }
}

ListRowDelegate::ListRowDelegate(CListViewEx* view) : QStyledItemDelegate(view), view_(view) {}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Selected cells use the highlight colours while the list is the active view, otherwise the
  // window colour with black text.
  const bool selectedLook = (option.state & QStyle::State_Selected) != 0;
  const QPalette& pal = option.palette;
  QColor background = pal.color(QPalette::Base);
  QColor text = pal.color(QPalette::Text);
  if (selectedLook) {
    if (view_->IsActiveView()) {
      background = pal.color(QPalette::Highlight);
      text = pal.color(QPalette::HighlightedText);
    } else {
      background = pal.color(QPalette::Window);  // the menu colour
      text = Qt::black;
    }
  }
  painter->save();
  painter->fillRect(option.rect, background);

  QRect textRect = option.rect;
  const QVariant decoration = index.data(Qt::DecorationRole);
  if (decoration.canConvert<QIcon>()) {
    const QIcon icon = decoration.value<QIcon>();
    // The icon is a square of row height minus 2 at a 1-pixel inset, and the text starts row
    // height plus 2 from the left: a 20-pixel row gives an 18-pixel icon and text at 22, before
    // the margin.
    const int side = std::max(0, option.rect.height() - 2);
    const QRect iconRect(option.rect.left() + 1, option.rect.top() + 1, side, side);
    icon.paint(painter, iconRect, Qt::AlignCenter, selectedLook ? QIcon::Selected : QIcon::Normal);
    textRect.setLeft(option.rect.left() + option.rect.height() + 2);
  }
  // One space's width is kept clear on each side of the text.
  const int margin = option.fontMetrics.horizontalAdvance(QLatin1Char(' '));
  textRect.adjust(margin, 0, -margin, 0);
  Qt::Alignment align = Qt::AlignLeft;
  // Alignment comes from the column's header, not the cell; only its horizontal part is kept, and
  // the text is always centred vertically.
  const QVariant alignment = index.model()->headerData(index.column(), Qt::Horizontal, Qt::TextAlignmentRole);
  if (alignment.isValid()) {
    align = alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
  }
  const QString label =
      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, std::max(0, textRect.width()));
  painter->setPen(text);
  painter->setFont(option.font);
  painter->drawText(textRect, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), label);
  painter->restore();
}
