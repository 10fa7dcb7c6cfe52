// The rows of the file list: one per valid record of the document, in sorted
// order, with the columns of the normal or the summary layout.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <vector>

#include "sortdata.h"

struct ListSettings;
class CDictationDoc;

class FileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  FileListModel(const ListSettings& list, CDictationDoc& doc, QObject* parent = nullptr);

  // Rows for records 0 .. count - 1 (none for count <= 0), in record order.
  void Fill(int count);
  // Sorts the rows with the document's comparison; selections survive.
  void Sort(CSortInfo& sort);
  // Removes `rows` (any order).
  void RemoveRowSet(std::vector<int> rows);

  // Two columns (recorder folder, file count) instead of the five.
  void SetSummary(bool summary);
  bool IsSummary() const { return summary_; }
  // Tells views that column `source` moved before `target` (the caller has
  // already changed the titles and fields the columns are built from).
  bool BeginMoveColumn(int source, int target);
  void EndMoveColumn();
  // Titles or fields changed.
  void ColumnsChanged();

  void SetRowIcon(const QIcon& icon) { rowIcon_ = icon; }

  // The display position of `field`, or -1.
  int PositionOf(ColumnField field) const;
  // The record shown in `row`, or null.
  const CSortData* RecordAt(int row) const;
  QString CellText(int row, int column) const;
  // The row whose file name equals `name` (case as given), or -1.
  int RowOfName(const QString& name, Qt::CaseSensitivity cs) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const ListSettings& list_;
  CDictationDoc& doc_;
  std::vector<int> rows_;  // record index per row
  bool summary_ = false;
  QIcon rowIcon_;
};
