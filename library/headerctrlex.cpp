/*
 * Header for the file list that does its own column moving. A press off a divider records the
 * source position; moving past the drag distance snapshots the section widths and tracks a drop
 * boundary; painting draws a triangle there; and the release emits columnMoveRequested only when
 * the column would really move. The sort arrow is separate state that paintSection draws as an
 * icon at the right of its section, and section sizes are measured in the header's own font with
 * room for a sort indicator.
 */
#include "headerctrlex.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionHeader>

#include "resources.h"

namespace {
constexpr int kDividerGrip = 4;  // pixels either side of a boundary that resize instead
}

CHeaderCtrlEx::CHeaderCtrlEx(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setSectionsMovable(false);  // moves are ours: see columnMoveRequested
  setHighlightSections(false);
  setStretchLastSection(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Only stores the state and repaints; a section of -1 matches no logical index, so paintSection
// draws no arrow.
void CHeaderCtrlEx::SetSortArrow(int section, bool descending) {
  arrowSection_ = section;
  arrowDescending_ = descending;
  viewport()->update();
}

// Positions are visual; while a drag is on it measures with the widths_ snapshot, otherwise with
// live sizes. With widths 100 and 80: x 50 gives 0, x 120 gives 1, x 200 gives 2.
int CHeaderCtrlEx::DropPositionAt(int x) const {
  if (x <= 0) {
    return 0;
  }
  int left = 0;
  const int n = count();
  for (int i = 0; i < n; ++i) {
    const int width = static_cast<std::size_t>(i) < widths_.size() ? widths_[static_cast<std::size_t>(i)]
                                                                    : sectionSize(logicalIndex(i));
    if (x >= left && x < left + width) {
      return i;
    }
    left += width;
  }
  return n;
}

// Edges are in viewport coordinates (offset subtracted); a press within kDividerGrip pixels of any
// section's right edge is left to resizing and starts no drag.
bool CHeaderCtrlEx::IsOnDivider(int x) const {
  int edge = -offset();
  for (int i = 0; i < count(); ++i) {
    edge += sectionSize(logicalIndex(i));
    if (std::abs(x - edge) <= kDividerGrip) {
      return true;
    }
  }
  return false;
}

void CHeaderCtrlEx::mousePressEvent(QMouseEvent* event) {
  // The base runs first so resizing and clicks keep working; every press then clears the previous
  // drag state.
  QHeaderView::mousePressEvent(event);
  source_ = -1;
  dragging_ = false;
  if (event->button() == Qt::LeftButton && !IsOnDivider(event->position().toPoint().x())) {
    // A visual index, or -1 when the press lies beyond the last section, which later disables the
    // drag.
    source_ = visualIndexAt(event->position().toPoint().x());
    pressPos_ = event->position().toPoint();
  }
}

void CHeaderCtrlEx::mouseMoveEvent(QMouseEvent* event) {
  // Without a drag source or with the left button up, the move is the base header's.
  if (source_ < 0 || (event->buttons() & Qt::LeftButton) == 0) {
    QHeaderView::mouseMoveEvent(event);
    return;
  }
  const QPoint pos = event->position().toPoint();
  if (!dragging_) {
    // Below the drag distance the press can still be a click, so nothing is tracked yet.
    if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) {
      return;
    }
    // No grab of our own: the press already holds the mouse for the viewport,
    // which is where the moves and the release must keep arriving.
    dragging_ = true;
    // DropPositionAt measures against this snapshot for as long as the drag lasts.
    widths_.clear();
    for (int i = 0; i < count(); ++i) {
      widths_.push_back(sectionSize(logicalIndex(i)));
    }
    // Reset so the first tracked position always differs and triggers a repaint below.
    marker_ = -1;
  }
  // The offset is added because DropPositionAt counts from the header's first section, not from
  // the scrolled viewport.
  const int drop = DropPositionAt(pos.x() + offset());
  if (drop != marker_) {
    marker_ = drop;
    viewport()->update();
  }
}

void CHeaderCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
  // No drag took place, so the release is a plain click for the base to handle.
  if (!dragging_) {
    source_ = -1;
    QHeaderView::mouseReleaseEvent(event);
    return;
  }
  dragging_ = false;
  {
    // Let the header end its own press without taking it for a click.
    QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1000, -1000), event->globalPosition(), event->button(),
                     event->buttons(), event->modifiers());
    QHeaderView::mouseReleaseEvent(&away);
  }
  // Copied before the reset so the emitted values survive the cleanup and the repaint that hides
  // the marker.
  const int source = source_;
  const int target = marker_;
  source_ = -1;
  marker_ = -1;
  widths_.clear();
  viewport()->update();
  // Boundaries `source` and source + 1 lie on either side of the dragged column, so they leave the
  // order unchanged: dragging position 2 to 2 or 3 emits nothing, to 0 emits (2, 0).
  if (source >= 0 && target >= 0 && target != source && target != source + 1) {
    emit columnMoveRequested(source, target);
  }
}

void CHeaderCtrlEx::paintEvent(QPaintEvent* event) {
  QHeaderView::paintEvent(event);
  if (!dragging_ || marker_ < 0) {
    return;
  }
  int edge = -offset();
  // The triangle stands at the left edge of visual position marker_; a marker equal to count()
  // places it after the last section.
  for (int i = 0; i < marker_ && i < count(); ++i) {
    edge += sectionSize(logicalIndex(i));
  }
  const int bottom = viewport()->height() - 1;
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(palette().color(QPalette::WindowText));
  painter.setPen(palette().color(QPalette::WindowText));
  // A filled triangle 6 pixels wide and 7 high, its tip on the viewport's bottom row.
  const QPolygon triangle({QPoint(edge - 3, bottom - 7), QPoint(edge + 3, bottom - 7), QPoint(edge, bottom)});
  painter.drawPolygon(triangle);
}

QSize CHeaderCtrlEx::sectionSizeFromContents(int logicalIndex) const {
  if (model() == nullptr) {
    return {};
  }
  const QVariant hint = model()->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
  // A size hint from the model wins over measuring the title.
  if (hint.isValid() && hint.canConvert<QSize>()) {
    return hint.toSize();
  }
  QStyleOptionHeader option;
  initStyleOptionForIndex(&option, logicalIndex);
  option.fontMetrics = QFontMetrics(font());
  // Room for the sort arrow that any section may get.
  option.sortIndicator = QStyleOptionHeader::SortDown;
  return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

void CHeaderCtrlEx::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  // The base painting leaves the painter clipped to nothing; keep our state.
  painter->save();
  QHeaderView::paintSection(painter, rect, logicalIndex);
  painter->restore();
  // The icon is drawn after the restore, so it is not clipped away by the base painting.
  if (logicalIndex != arrowSection_) {
    return;
  }
  const QIcon icon = vx::Icon(arrowDescending_ ? vx::res::IDI_SORT_DESCENDING : vx::res::IDI_SORT_ASCENDING);
  // The side is capped at 16 with 2 pixels above and below: a 24-pixel row gives 16, a 10-pixel
  // row gives 6, and a 4-pixel row gives 0 and draws nothing.
  const int side = std::min(16, rect.height() - 4);
  if (icon.isNull() || side <= 0) {
    return;
  }
  // Inset 4 pixels from the section's right edge and centred vertically.
  const QRect place(rect.right() - side - 4, rect.top() + (rect.height() - side) / 2, side, side);
  painter->drawPixmap(place, icon.pixmap(QSize(side, side), devicePixelRatio()));
}
