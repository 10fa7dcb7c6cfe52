// The file list's control: a report view that draws its rows itself (full-row
// highlight, active and inactive colours, icon, ellipsis, alignment, focus
// rectangle) and reports clicks, context menus and the transport keys.
#pragma once

#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>

class CHeaderCtrlEx;

class CListViewEx : public QTreeView {
  Q_OBJECT

 public:
  explicit CListViewEx(QWidget* parent = nullptr);

  CHeaderCtrlEx* HeaderEx() const { return header_; }

  // True while the list is the active view of the main window: selected rows
  // then use the highlight colours, otherwise black on the menu colour.
  std::function<bool()> isActiveView;
  bool IsActiveView() const { return isActiveView && isActiveView(); }

 signals:
  // A mouse press on `row` (-1 on empty space).
  void rowPressed(int row);
  void contextMenuRequestedAt(const QPoint& globalPos);
  void transportKeyReleased(int commandId);
  void scrolled();
  // The user started dragging the selected rows.
  void dragRequested();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  CHeaderCtrlEx* header_;
};

// Paints one cell of a row as the list wants it.
class ListRowDelegate : public QStyledItemDelegate {
 public:
  explicit ListRowDelegate(CListViewEx* view);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  CListViewEx* view_;
};
