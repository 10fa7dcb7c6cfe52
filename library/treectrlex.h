// A tree control with the message store's icon table, label editing limited
// to a number of characters, a Delete key that never leaves the tree, and the
// Alt+F9/F11/F12 transport keys.
#pragma once

#include <QTreeWidget>
#include <array>
#include <functional>

class QMimeData;

class CTreeCtrlEx : public QTreeWidget {
  Q_OBJECT

 public:
  // The icon table, in image-list order.
  static constexpr std::array<int, 13> kIconTable = {164, 166, 167, 163, 162, 168, 169,
                                                     1192, 1193, 1060, 1201, 1187, 1189};
  static constexpr int kIconRole = Qt::UserRole + 1;  // icon id of an item
  // An item's place among its siblings when sorted: two items that both
  // carry one are ordered by it (numbers), any other pair by their text.
  static constexpr int kSortKeyRole = Qt::UserRole + 6;

  explicit CTreeCtrlEx(QWidget* parent = nullptr);

  // Position of `iconId` in the icon table, -1 when it is not there.
  static int ImageOf(int iconId);
  // The icon shown for a selected item: 162 for 163, 169 for 168, 1189 for
  // 1187, the same icon otherwise.
  static int SelectedIconOf(int iconId);

  // Appends an item with `text` and the icon `iconId` (and its selected
  // icon) to the children of `parent` (top level when null).
  QTreeWidgetItem* InsertItemWithIcon(const QString& text, int iconId, QTreeWidgetItem* parent);
  static int IconIdOf(const QTreeWidgetItem* item);

  // Maximum characters of the label edit box.
  void SetLabelLimit(int characters) { labelLimit_ = characters; }
  int LabelLimit() const { return labelLimit_; }

  // Decides whether a finished label edit is accepted (the new text then
  // becomes the label). Without a decider every edit is accepted.
  using LabelEditDecider = std::function<bool(QTreeWidgetItem* item, const QString& text)>;
  void SetLabelEditDecider(LabelEditDecider decider) { decider_ = std::move(decider); }
  bool DecideLabelEdit(QTreeWidgetItem* item, const QString& text);

  // Drops: while dragging over the viewport the handler is asked for the
  // effect at a point (Qt::IgnoreAction refuses), and on the drop it does the
  // work and returns the effect to report to the drag's source. Without a
  // handler no drop is taken.
  using DropHandler =
      std::function<Qt::DropAction(const QMimeData* data, const QPoint& pos, Qt::KeyboardModifiers keys, bool drop)>;
  void SetDropHandler(DropHandler handler);
  // The item shown with the drop highlight while dragging (null: none).
  QTreeWidgetItem* DropHighlight() const { return dropHighlight_; }

  // Opens the label editor of `item`; false when the item cannot be edited.
  bool EditLabel(QTreeWidgetItem* item);
  bool IsEditingLabel() const { return editing_; }

 signals:
  // Alt+F9, Alt+F11 or Alt+F12 was released: the command to run (rewind,
  // stop or play).
  void transportKeyReleased(int commandId);
  // A context menu was asked for at `globalPos` over `item` (may be null).
  void contextMenuRequestedAt(QTreeWidgetItem* item, const QPoint& globalPos);
  // The label editor closed (accepted or not).
  void labelEditEnded();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  int labelLimit_ = 20;
  bool editing_ = false;
  bool deciding_ = false;
  LabelEditDecider decider_;
  DropHandler dropHandler_;
  QTreeWidgetItem* dropHighlight_ = nullptr;
  void SetDropHighlight(QTreeWidgetItem* item);
};

// Maps the released key of an Alt+F9/F11/F12 press to its command (rewind
// 32802, stop 32800, play 32799); 0 for any other key.
int TransportCommandOfKeyRelease(const QKeyEvent* event);
