/*
 * Presents the document's records as a Qt table through rows_, which maps each view row to a
 * record index, so sorting and removal only reorder or drop indexes. Fill builds the identity
 * mapping, Sort permutes it with the document's comparison and carries persistent indexes along,
 * and RemoveRowSet deletes rows. Cell text, icon and titles come from the list settings' column
 * fields, or from the two-column summary layout. SetSummary empties the rows, so Fill has to
 * follow it.
 */
#include "filelistmodel.h"

#include <algorithm>

#include "appstate.h"
#include "dictationdoc.h"
#include "stringids.h"
#include "stringtable.h"

FileListModel::FileListModel(const ListSettings& list, CDictationDoc& doc, QObject* parent)
    : QAbstractTableModel(parent), list_(list), doc_(doc) {}

void FileListModel::Fill(int count) {
  beginResetModel();
  rows_.clear();
  if (count > 0) {
    rows_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      rows_[static_cast<std::size_t>(i)] = i;
    }
  }
  endResetModel();
}

void FileListModel::Sort(CSortInfo& sort) {
  // An out-of-range sort column, including any at or beyond five, falls back to 0.
  if (rows_.size() < 2) {
    // Still let the comparison settle the sort column as a sort would.
    if (sort.column < 0 || sort.column >= std::min<int>(list_.columnCount, 5)) sort.column = 0;
    return;
  }
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<int> order(rows_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Sorts positions rather than record indexes so each row's old position stays known; being
  // stable, equal records keep their current order.
  std::stable_sort(order.begin(), order.end(), [this, &sort](int x, int y) {
    return doc_.CompareRecords(doc_.GetRecord(rows_[static_cast<std::size_t>(x)]),
                               doc_.GetRecord(rows_[static_cast<std::size_t>(y)]), sort) < 0;
  });
  // Worked example: if the comparison orders records 3, 5, 7, then rows_ {7,3,5} gives order
  // {1,2,0}, sorted {3,5,7} and newRowOfOld {2,0,1}, so a persistent index on old row 0 (record 7)
  // moves to row 2.
  std::vector<int> newRowOfOld(order.size());
  std::vector<int> sorted(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted[i] = rows_[static_cast<std::size_t>(order[i])];
    newRowOfOld[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
  }
  rows_ = std::move(sorted);
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before) {
    after.append(this->index(newRowOfOld[static_cast<std::size_t>(index.row())], index.column()));
  }
  // Selections and the current item follow their records to the new rows.
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::RemoveRowSet(std::vector<int> rows) {
  // Highest rows first, so each removal leaves the lower rows still to remove at their positions;
  // duplicates are dropped and out-of-range rows skipped. For example {1,4,1} removes row 4, then
  // row 1.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int row : rows) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) continue;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
  }
}

void FileListModel::SetSummary(bool summary) {
  if (summary_ == summary) return;
  beginResetModel();
  summary_ = summary;
  // Rows are emptied in the same reset; nothing shows until Fill runs again.
  rows_.clear();
  endResetModel();
}

bool FileListModel::BeginMoveColumn(int source, int target) {
  // False when Qt refuses the move (a target inside the moved column or just after it);
  // EndMoveColumn must then not be called.
  return beginMoveColumns(QModelIndex(), source, source, QModelIndex(), target);
}

void FileListModel::EndMoveColumn() {
  endMoveColumns();
  // Every title is refreshed, since each position may now show another column's title.
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void FileListModel::ColumnsChanged() {
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  if (!rows_.empty()) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
}

int FileListModel::PositionOf(ColumnField field) const {
  // Returns the first of the five slots holding the field, including slots beyond visibleCount.
  for (int i = 0; i < 5; ++i) {
    if (list_.columnFields[static_cast<std::size_t>(i)] == field) return i;
  }
  return -1;
}

const CSortData* FileListModel::RecordAt(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return doc_.records.FindExisting(rows_[static_cast<std::size_t>(row)]);
}

QString FileListModel::CellText(int row, int column) const {
  const CSortData* record = RecordAt(row);
  if (record == nullptr || column < 0 || column >= columnCount()) return {};
  // In the summary layout the column number itself is taken as the field; otherwise the field
  // comes from that display position's entry in columnFields. Unknown fields give empty text.
  const int field = summary_ ? column : list_.columnFields[static_cast<std::size_t>(column)];
  switch (field) {
    case COL_NAME:
      return record->FileNameText();
    case COL_RECDATE:
      return record->recordingDateText.ToQString();
    case COL_XFERDATE:
      return record->transferDateText.ToQString();
    case COL_LENGTH:
      return record->lengthText.ToQString();
    case COL_QUALITY:
      return record->qualityText.ToQString();
    default:
      return {};
  }
}

int FileListModel::RowOfName(const QString& name, Qt::CaseSensitivity cs) const {
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const CSortData* record = RecordAt(row);
    if (record != nullptr && record->FileNameText().compare(name, cs) == 0) return row;
  }
  return -1;
}

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Clamped to 0..5, the slots PositionOf searches.
  return summary_ ? 2 : std::clamp(list_.visibleCount, 0, 5);
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return CellText(index.row(), index.column());
    case Qt::DecorationRole: {
      // Only the name column gets the icon: column 0 in summary, else wherever COL_NAME is shown;
      // when PositionOf returns -1 no cell gets it.
      const int nameColumn = summary_ ? 0 : PositionOf(COL_NAME);
      return index.column() == nameColumn ? QVariant(rowIcon_) : QVariant();
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) {
    if (summary_) {
      return vx::LoadString(section == 0 ? vx::ids::IDS_SUMMARY_FOLDER_COLUMN : vx::ids::IDS_SUMMARY_COUNT_COLUMN);
    }
    return list_.columnNames[static_cast<std::size_t>(section)];
  }
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  }
  return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled) : Qt::NoItemFlags;
}
