// The file list's header: columns are moved by dragging a header item to a
// boundary between items (a small triangle marks the drop place), and the sort
// column shows an arrow image on the right of its title.
#pragma once

#include <QHeaderView>
#include <vector>

class CHeaderCtrlEx : public QHeaderView {
  Q_OBJECT

 public:
  explicit CHeaderCtrlEx(QWidget* parent = nullptr);

  // Shows the ascending (174) or descending (175) arrow on `section`; -1 hides it.
  void SetSortArrow(int section, bool descending);
  int SortArrowSection() const { return arrowSection_; }
  bool SortArrowDescending() const { return arrowDescending_; }

  // The drop position for pointer x: the first item whose span holds x
  // (x <= 0 gives 0), the item count beyond the last item.
  int DropPositionAt(int x) const;
  // The marker's place while a drag is on (-1 otherwise).
  int MarkerPosition() const { return dragging_ ? marker_ : -1; }

 signals:
  // A header item was dragged from position `source` to the boundary `target`
  // (the column goes before item `target`); never emitted for target == source
  // or source + 1.
  void columnMoveRequested(int source, int target);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  // Measures a title in the header's own font. The base measures every title
  // in bold, so that a highlighted section would fit; ours are never
  // highlighted, and for Japanese titles the bold face is a CJK font file of
  // several megabytes that would be loaded and kept only for that.
  QSize sectionSizeFromContents(int logicalIndex) const override;

 private:
  bool IsOnDivider(int x) const;

  int arrowSection_ = -1;
  bool arrowDescending_ = false;
  int source_ = -1;
  int marker_ = -1;
  bool dragging_ = false;
  QPoint pressPos_;
  std::vector<int> widths_;  // snapshot taken when a drag starts
};
