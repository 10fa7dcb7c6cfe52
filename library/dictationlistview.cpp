/*
 * Shows the document's records as a table: a CListViewEx over a FileListModel, placed in this pane
 * with the column titles, fields and widths kept in state_.list. Refresh stops playback, has the
 * document scan the selected folder, loads the rows through FillRows, then reselects the
 * remembered row and runs RowSelected, which updates the selection state, the length shown by the
 * playback hooks and the document title. A recorder folder switches the table to a two-width
 * summary layout through SetLayout and back. A QFileSystemWatcher and a single-shot timer follow
 * outside changes to the shown folder, keeping the current and selected rows by file name. While
 * programmatic_ is set, OnRowStateChanged ignores the selection signals, so internal selection
 * changes never reach RowSelected.
 */
#include "dictationlistview.h"

#include <QAction>
#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "activeview.h"
#include "appstate.h"
#include "commandids.h"
#include "dictationdoc.h"
#include "filedrop.h"
#include "filelistmodel.h"
#include "headerctrlex.h"
#include "listviewex.h"
#include "resources.h"
#include "shellfileop.h"
#include "stringids.h"
#include "stringtable.h"
#include "waitcursor.h"

namespace {

// Width of each column position, used when the saved width is 0.
constexpr std::array<int, 5> kDefaultWidths = {130, 110, 110, 85, 85};
// Title string of each field, in field order; DeriveColumnFields matches the titles of the
// positions against these to find which field each position shows.
constexpr std::array<int, 5> kDefaultTitleIds = {
    vx::ids::IDS_COLUMN_FILE_NAME, vx::ids::IDS_COLUMN_REC_START, vx::ids::IDS_COLUMN_TRANSFER_DATE,
    vx::ids::IDS_COLUMN_REC_LENGTH, vx::ids::IDS_COLUMN_QUALITY};

// Row icon of the recorder summary: folders A and B have their own, and any other folder code
// takes the schedule icon.
int SummaryIconOf(RecorderFolder folder) {
  switch (folder) {
    case RecorderFolder::A:
      return vx::res::IDI_FOLDER_A;
    case RecorderFolder::B:
      return vx::res::IDI_FOLDER_B;
    default:
      return vx::res::IDI_SCHEDULE;
  }
}

}  // namespace

// Fills in missing titles and widths, then connects the selection, header, drag and watcher
// signals; the pane's own tracker serves whenever no other is set.
CDictationListView::CDictationListView(LibraryState state, CDictationDoc& doc, QWidget* parent)
    : QWidget(parent),
      state_(state),
      doc_(doc),
      view_(new CListViewEx(this)),
      model_(new FileListModel(state.list, doc, this)),
      watcher_(new QFileSystemWatcher(this)),
      followTimer_(new QTimer(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFocusProxy(view_);

  // Titles and widths as loaded from the settings; anything missing takes its default.
  for (std::size_t i = 0; i < 5; ++i) {
    // An empty title takes field i's default, so by default position i shows field i.
    if (state_.list.columnNames[i].isEmpty()) {
      state_.list.columnNames[i] = vx::LoadString(kDefaultTitleIds[i]);
    }
    // A saved width of 0 counts as missing.
    widths_[i] = state_.list.columnWidths[i] != 0 ? state_.list.columnWidths[i] : kDefaultWidths[i];
  }
  // Must follow the title fill, because the fields are found from the titles.
  DeriveColumnFields();

  view_->setModel(model_);
  // The view asks the pane, through this callback, whether it is the active one.
  view_->isActiveView = [this] { return IsActiveView(); };
  model_->SetRowIcon(vx::Icon(vx::res::IDI_VOICE_FILE));
  ApplyWidths();

  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &CDictationListView::OnRowStateChanged);
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CDictationListView::OnRowStateChanged);
  // The pressed row becomes the row that Refresh and StartDrag start from.
  connect(view_, &CListViewEx::rowPressed, this, [this](int row) { rememberedRow_ = row; });
  // A double click plays only a file row, and only when playback is stopped or there are no hooks;
  // the summary row never plays.
  connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!summary_ && index.isValid() && (hooks_ == nullptr || hooks_->IsStopped())) {
      RunCommand(vx::cmd::ID_PLAY);
    }
  });
  // A released transport key runs its command, except Play while something is already playing.
  connect(view_, &CListViewEx::transportKeyReleased, this, [this](int id) {
    if (id == vx::cmd::ID_PLAY && hooks_ != nullptr && !hooks_->IsStopped()) return;
    RunCommand(id);
  });
  connect(view_, &CListViewEx::contextMenuRequestedAt, this, [this](const QPoint& pos) {
    if (std::unique_ptr<QMenu> menu = CreateContextMenu()) {
      menu->exec(pos);
    }
  });
  // redrawPending_ is set when the pane becomes active; the first scroll after that repaints the
  // whole viewport, once.
  connect(view_, &CListViewEx::scrolled, this, [this] {
    if (redrawPending_) {
      redrawPending_ = false;
      view_->viewport()->update();
    }
  });
  CHeaderCtrlEx* header = view_->HeaderEx();
  // A header click sorts by that position; the summary layout has no sorting.
  connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
    if (!summary_) SortByColumn(section);
  });
  connect(header, &CHeaderCtrlEx::columnMoveRequested, this, &CDictationListView::MoveColumn);
  connect(header, &QHeaderView::sectionResized, this, &CDictationListView::OnSectionResized);

  // The pane's own tracker knows the view and the two trees; SetActiveViewTracker falls back to it
  // for null.
  ownTracker_ = new ActiveViewTracker(this);
  ownTracker_->Register(view_);
  SetActiveViewTracker(ownTracker_);

  connect(view_, &CListViewEx::dragRequested, this, &CDictationListView::StartDrag);

  // Changes to the shown folder made outside the program come in bursts (a
  // file manager's copy of many files): they are gathered for a moment and
  // followed once.
  followTimer_->setSingleShot(true);
  followTimer_->setInterval(kFollowDelayMs);
  connect(followTimer_, &QTimer::timeout, this, &CDictationListView::FollowFolderChange);
  // A change starts the timer only when it is idle, so a burst of changes gives one
  // FollowFolderChange, kFollowDelayMs after the first change.
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    if (!followTimer_->isActive()) followTimer_->start();
  });

  OnCommand(vx::cmd::ID_REFRESH, [this] { Refresh(); });
  OnCommand(vx::cmd::ID_EDIT_PASTE, [this] { Paste(); });
}

// Widths are written back to the settings when the pane goes.
CDictationListView::~CDictationListView() { SaveSettings(); }

void CDictationListView::SetFolderTree(QWidget* tree) {
  folderTree_ = tree;
  ownTracker_->Register(tree);
  // The first tree registered becomes the active pane when nothing is active yet.
  if (ownTracker_->Active() == nullptr) {
    ownTracker_->SetActive(tree);  // the folder tree starts as the active pane
  }
}

void CDictationListView::SetRecorderTree(QWidget* tree) {
  recorderTree_ = tree;
  ownTracker_->Register(tree);
}

// Disconnecting the old tracker first leaves one tracker driving active_; null selects the pane's
// own tracker.
void CDictationListView::SetActiveViewTracker(ActiveViewTracker* tracker) {
  if (tracker_ != nullptr) {
    disconnect(tracker_, nullptr, this, nullptr);
  }
  tracker_ = tracker != nullptr ? tracker : ownTracker_;
  connect(tracker_, &ActiveViewTracker::activeViewChanged, this, [this](QWidget*, QWidget*) {
    const bool nowActive = IsActiveView();
    // Only the change from inactive to active asks for the full repaint on the next scroll.
    if (nowActive && !active_) {
      redrawPending_ = true;  // the next scroll repaints the whole list
    }
    active_ = nowActive;
    view_->viewport()->update();
  });
  // active_ takes the new tracker's state at once instead of waiting for its next signal.
  active_ = IsActiveView();
}

bool CDictationListView::IsActiveView() const {
  if (tracker_ == nullptr) return false;
  QWidget* active = tracker_->Active();
  // Either the pane or its inner view being the active widget counts as the pane being active.
  return active != nullptr && (active == this || active == view_);
}

CHeaderCtrlEx* CDictationListView::headerControl() const { return view_->HeaderEx(); }

void CDictationListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // On the first show only, the pane registers with the document and sorts.
  if (!initialized_) {
    Initialize();
  }
}

void CDictationListView::Initialize() {
  initialized_ = true;
  doc_.listView = this;
  // Sorts by the saved column; SortByColumn flips the direction when this column is already the
  // sort column.
  SortByColumn(state_.list.sortColumn);
}

// --- columns ---

void CDictationListView::DeriveColumnFields() {
  // Each position takes the field whose default title equals its title; a position with a title
  // matching none keeps its previous field. Example: position 0 titled like field 4 (quality) gets
  // field 4.
  for (std::size_t position = 0; position < 5; ++position) {
    for (std::size_t field = 0; field < 5; ++field) {
      if (state_.list.columnNames[position] == vx::LoadString(kDefaultTitleIds[field])) {
        state_.list.columnFields[position] = static_cast<int32_t>(field);
        break;
      }
    }
  }
}

void CDictationListView::ApplyWidths() {
  // setColumnWidth raises sectionResized; the flag keeps OnSectionResized from storing these
  // widths as if the user had set them.
  applyingWidths_ = true;
  if (summary_) {
    // The summary layout has two sized columns.
    for (int i = 0; i < 2; ++i) view_->setColumnWidth(i, summaryWidths_[static_cast<std::size_t>(i)]);
  } else {
    for (int i = 0; i < model_->columnCount(); ++i) view_->setColumnWidth(i, widths_[static_cast<std::size_t>(i)]);
  }
  applyingWidths_ = false;
}

void CDictationListView::OnSectionResized(int section, int /*oldSize*/, int newSize) {
  if (applyingWidths_ || section < 0) return;
  if (summary_) {
    // In the summary layout a resize goes to summaryWidths_, so widths_ keeps the file layout's
    // values until SetLayout copies them back.
    if (section < 2) summaryWidths_[static_cast<std::size_t>(section)] = newSize;
  } else if (section < 5) {
    widths_[static_cast<std::size_t>(section)] = newSize;
  }
}

int CDictationListView::ColumnWidth(int position) const {
  if (summary_) {
    return position >= 0 && position < 2 ? summaryWidths_[static_cast<std::size_t>(position)] : 0;
  }
  return position >= 0 && position < 5 ? widths_[static_cast<std::size_t>(position)] : 0;
}

void CDictationListView::ShowSortArrow() {
  // -1 hides the arrow in the summary layout.
  view_->HeaderEx()->SetSortArrow(summary_ ? -1 : sort_.column, sort_.descending);
}

// Entering the summary layout saves the field order, sets the default order and copies the first
// two widths; leaving restores the order and copies the summary widths back to positions 0 and 1.
void CDictationListView::SetLayout() {
  const bool want = doc_.recorderMode;
  // Returning here when the layout already matches keeps savedFields_ from being overwritten with
  // the summary order.
  if (want == summary_) return;
  if (want) {
    savedFields_ = state_.list.columnFields;
    state_.list.columnFields = {COL_NAME, COL_RECDATE, COL_XFERDATE, COL_LENGTH, COL_QUALITY};
    summaryWidths_ = {widths_[0], widths_[1]};
  } else {
    state_.list.columnFields = savedFields_;
    widths_[0] = summaryWidths_[0];
    widths_[1] = summaryWidths_[1];
  }
  summary_ = want;
  model_->SetSummary(want);
  ApplyWidths();
  ShowSortArrow();
}

void CDictationListView::MoveColumn(int source, int target) {
  const int n = model_->columnCount();
  // target is an insertion point from 0 to n; target equal to source or source + 1 would leave the
  // column where it is.
  if (summary_ || source < 0 || source >= n || target < 0 || target > n || target == source || target == source + 1) {
    return;
  }
  // Example: n 5, source 1, target 4 gives destination 3, just after the old column 3.
  const int destination = target > source ? target - 1 : target;  // the moved column's new position
  // When the model refuses the move, nothing here changes.
  if (!model_->BeginMoveColumn(source, target)) return;
  // Shifts the entries between source and destination one step toward source and puts the moved
  // entry at destination.
  auto rotate = [source, destination](auto& array) {
    auto moved = array[static_cast<std::size_t>(source)];
    if (destination > source) {
      for (int i = source; i < destination; ++i) array[static_cast<std::size_t>(i)] = array[static_cast<std::size_t>(i + 1)];
    } else {
      for (int i = source; i > destination; --i) array[static_cast<std::size_t>(i)] = array[static_cast<std::size_t>(i - 1)];
    }
    array[static_cast<std::size_t>(destination)] = moved;
  };
  rotate(state_.list.columnNames);
  rotate(widths_);
  // Fields follow their titles, so deriving them again after the titles rotate moves each field
  // with its title.
  DeriveColumnFields();
  // The sort position follows the same rotation. Example: source 1, destination 3, sort column 2
  // becomes 1; sort column 1 becomes 3.
  if (sort_.column == source) {
    sort_.column = destination;
  } else if (source < destination && sort_.column > source && sort_.column <= destination) {
    --sort_.column;
  } else if (destination < source && sort_.column >= destination && sort_.column < source) {
    ++sort_.column;
  }
  state_.list.sortColumn = sort_.column;
  model_->EndMoveColumn();
  ApplyWidths();
  ShowSortArrow();
  view_->viewport()->update();
}

void CDictationListView::SortByColumn(int position) {
  // Clicking the current sort column flips the direction; any other column sorts ascending.
  sort_.descending = position == sort_.column && !sort_.descending;
  sort_.column = position;
  model_->Sort(sort_);
  state_.list.sortColumn = sort_.column;
  ShowSortArrow();
}

// --- rows ---

void CDictationListView::FillRows(int count) {
  // Resetting notifiedRow_ makes the next user selection notify even on the row it had before.
  programmatic_ = true;
  notifiedRow_ = -1;
  if (summary_) {
    model_->SetRowIcon(vx::Icon(SummaryIconOf(state_.selection.recorderFolderCode())));
  } else {
    model_->SetRowIcon(vx::Icon(vx::res::IDI_VOICE_FILE));
  }
  model_->Fill(count);
  // The single summary row is not sorted.
  if (!summary_) {
    model_->Sort(sort_);
  }
  ApplyWidths();
  programmatic_ = false;
}

void CDictationListView::Refresh() {
  // Without hooks, noHooks_ is used, so each call below checks only its own function.
  const LibraryPlaybackHooks& hooks = hooks_ != nullptr ? *hooks_ : noHooks_;
  if (!hooks.IsStopped() && hooks.stop) hooks.stop();
  if (hooks.IsCuePlay() && hooks.stopCuePlay) hooks.stopCuePlay();

  const QString pattern = state_.selection.folderPath() + QStringLiteral("/*") + doc_.fileExtension;
  // Recorder folders are not watched; the empty path drops the current watch.
  WatchFolder(doc_.recorderMode ? QString() : state_.selection.folderPath());
  // The pane active at refresh decides which tree the selection state follows; with neither tree
  // active it stays as it was.
  if (tracker_ != nullptr && tracker_->Active() != nullptr) {
    if (tracker_->Active() == folderTree_) {
      state_.selection.SetActiveTree(ActiveTree::Folders);
    } else if (tracker_->Active() == recorderTree_) {
      state_.selection.SetActiveTree(ActiveTree::Recorder);
    }
  }
  // fileCount takes the scan result as returned, -1 included.
  doc_.fileCount = doc_.ScanFolder(pattern);
  FillRows(doc_.fileCount);

  emit statusUpdate(state_.selection.folderKind() == FolderKind::None ? vx::Status::Empty : vx::Status::FileCount);
  doc_.SetTitle(doc_.displayPath);
  if (hooks.updatePlayBar) hooks.updatePlayBar();

  // When openOnStart or playOnStart is set, no row is reselected here.
  if (state_.start.openOnStart != 0 || state_.start.playOnStart != 0) {
    return;
  }
  const int rows = model_->rowCount();
  if (rows > 0) {
    // Clamps the remembered row: 7 with 3 rows gives row 2; 0 or less gives row 0.
    const int row = rememberedRow_ <= 0 ? 0 : std::min(rememberedRow_, rows - 1);
    rememberedRow_ = row;
    SelectRowQuietly(row);
    RowSelected(row, true);
  } else {
    // An empty list clears the current file and zeroes the length and play bar.
    RowSelected(-1, true);
    rememberedRow_ = 0;
    if (hooks.setLength) hooks.setLength(0);
    if (hooks.resetPlayBar) hooks.resetPlayBar();
  }
}

void CDictationListView::WatchFolder(const QString& folder) {
  // The same folder keeps its watch and any pending timer.
  if (folder == watchedFolder_) return;
  if (!watchedFolder_.isEmpty()) watcher_->removePath(watchedFolder_);
  // A pending follow belongs to the old folder and is dropped.
  followTimer_->stop();
  watchedFolder_.clear();
  // A link is never followed, not even to watch what it points to.
  if (!folder.isEmpty() && QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink() && watcher_->addPath(folder)) {
    watchedFolder_ = folder;
  }
}

void CDictationListView::FollowFolderChange() {
  const QString folder = state_.selection.folderPath();
  // Ignores a timer that fires after the selection moved to another folder or into recorder mode.
  if (summary_ || doc_.recorderMode || folder.isEmpty() || folder != watchedFolder_) return;
  const QString loaded = state_.selection.fileName();
  if (!QFileInfo(folder).isDir() || (!loaded.isEmpty() && !QFileInfo::exists(folder + QLatin1Char('/') + loaded))) {
    // The loaded file (or the folder) has gone: nothing is to play it any
    // more, the list starts again from the remembered row.
    vx::WaitCursor wait;
    Refresh();
    return;
  }
  // The selection is saved by file name before the scan, since row numbers change with it.
  QStringList selectedNames;
  for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
    if (const CSortData* record = model_->RecordAt(index.row())) selectedNames << record->FileNameText();
  }
  const CSortData* currentRecord = model_->RecordAt(view_->selectionModel()->currentIndex().row());
  const QString currentName = currentRecord != nullptr ? currentRecord->FileNameText() : QString();
  // Sorted names make the before and after comparison blind to row order.
  const auto listedNames = [this] {
    QStringList names;
    for (int row = 0; row < model_->rowCount(); ++row) {
      if (const CSortData* record = model_->RecordAt(row)) names << record->FileNameText();
    }
    names.sort();
    return names;
  };
  const QStringList before = listedNames();

  doc_.fileCount = doc_.ScanFolder(folder + QStringLiteral("/*") + doc_.fileExtension);
  FillRows(doc_.fileCount);

  // Restoring the selection quietly keeps RowSelected from stopping or reloading the file that is
  // still loaded.
  programmatic_ = true;
  QItemSelectionModel* selection = view_->selectionModel();
  // Names match case for case here, while SelectCurrentFile ignores case.
  const int currentRow = model_->RowOfName(currentName, Qt::CaseSensitive);
  if (currentRow >= 0) {
    selection->setCurrentIndex(model_->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    rememberedRow_ = currentRow;
  }
  QItemSelection rows;
  for (const QString& name : selectedNames) {
    const int row = model_->RowOfName(name, Qt::CaseSensitive);
    if (row >= 0) rows.select(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
  }
  selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // -1 when the current file has gone, so the next selection by the user notifies.
  notifiedRow_ = currentRow;
  programmatic_ = false;
  // The loaded file's record index may have moved; FindRecord gives it 1-based, or 0, kept in 8
  // bits.
  if (!loaded.isEmpty()) state_.selection.SetFileNumber(static_cast<uint8_t>(doc_.FindRecord(loaded)));
  RebuildSelectedPaths();
  // The count is said again only when it may have changed: what the status
  // bar says meanwhile (the end of a transfer) stays otherwise.
  if (listedNames() != before) emit statusUpdate(vx::Status::FileCount);
}

// Selects without RowSelected; a negative row clears the selection.
void CDictationListView::SelectRowQuietly(int row) {
  programmatic_ = true;
  QItemSelectionModel* selection = view_->selectionModel();
  if (row < 0) {
    selection->clearSelection();
  } else {
    const QModelIndex index = model_->index(row, 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(index);
  }
  notifiedRow_ = row;
  programmatic_ = false;
}

void CDictationListView::SelectRow(int row) {
  SelectRowQuietly(row);
  RowSelected(row, true);
}

// Each change by the user rebuilds the paths; RowSelected runs only when the current row is
// selected and differs from the last notified row, or during cue play, where the same row loads
// again.
void CDictationListView::OnRowStateChanged() {
  if (programmatic_) return;
  RebuildSelectedPaths();
  const QModelIndex current = view_->selectionModel()->currentIndex();
  if (!current.isValid() || !view_->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
    return;
  }
  if (current.row() != notifiedRow_ || (hooks_ != nullptr && hooks_->IsCuePlay())) {
    notifiedRow_ = current.row();
    RowSelected(current.row(), true);
    rememberedRow_ = current.row();
  }
}

QString CDictationListView::PathOfRow(int row) const {
  const CSortData* record = model_->RecordAt(row);
  return record != nullptr ? state_.selection.folderPath() + QLatin1Char('/') + record->FileNameText() : QString();
}

// Runs the steps that make `row` the current file. `full` adds what a
// selection by the user does around them: resetting the play bar, stopping
// and later restarting playback.
void CDictationListView::RowSelected(int row, bool full) {
  const LibraryPlaybackHooks& hooks = hooks_ != nullptr ? *hooks_ : noHooks_;
  bool wasPlaying = false;
  if (full) {
    if (hooks.resetPlayBar) hooks.resetPlayBar();
    // Only a full selection can stop playback, so a quiet one never restarts it.
    wasPlaying = !hooks.IsStopped();
    if (wasPlaying && hooks.stop) hooks.stop();
  }
  // The device is closed in both cases before another file is loaded.
  if (hooks.closeDevice) hooks.closeDevice();

  QString title;
  const CSortData* record = model_->RecordAt(row);
  if (row >= 0 && record != nullptr) {
    const QString name = record->FileNameText();
    state_.selection.SetFileName(name);
    state_.selection.SetFileNumber(static_cast<uint8_t>(doc_.FindRecord(name)));
    title = state_.selection.folderPath() + QLatin1Char('/') + name;
    RebuildSelectedPaths();
    // Length in milliseconds; 0 without the hook.
    const uint32_t ms = hooks.loadLength ? hooks.loadLength(title) : 0;
    QString length;
    const int lengthPosition = model_->PositionOf(COL_LENGTH);
    // The length cell is used when that column is among the visible positions; otherwise, or when
    // the cell is empty, the length is formatted from ms.
    if (!summary_ && lengthPosition >= 0 && lengthPosition < state_.list.visibleCount) {
      length = model_->CellText(row, lengthPosition);
    } else {
      // Integer division comes first: 61500 ms gives 61 seconds here, but 61.5 below.
      length = QString::fromStdString(FormatLength(static_cast<double>(ms / 1000)));
    }
    if (length.isEmpty()) length = QString::fromStdString(FormatLength(ms / 1000.0));
    if (hooks.showLength) hooks.showLength(length, ms);
    // Playback restarts with the new file only if it was playing before.
    if (wasPlaying && hooks.play) hooks.play();
  } else {
    selectedPaths_.clear();
    state_.selection.SetFileName(QString());
    state_.selection.SetFileNumber(0);
    // Without a file the title falls back to the folder's display path.
    title = doc_.displayPath;
  }
  doc_.SetTitle(title);
}

void CDictationListView::SelectCurrentFile() {
  // Without a match the selection clears and RowSelected(-1) clears the current file.
  const int row = model_->RowOfName(state_.selection.fileName(), Qt::CaseInsensitive);
  SelectRowQuietly(row);
  if (row >= 0) {
    view_->setFocus();
    rememberedRow_ = row;
  }
  RowSelected(row, false);
}

void CDictationListView::RebuildSelectedPaths() {
  selectedPaths_.clear();
  SelectedPaths(selectedPaths_);
}

// Paths are appended in row order, not selection order; a negative limit takes every row. The
// result tells whether any row is selected, even when the limit stopped early.
bool CDictationListView::SelectedPaths(QStringList& paths, int limit) const {
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  std::vector<int> sorted;
  for (const QModelIndex& index : rows) sorted.push_back(index.row());
  std::sort(sorted.begin(), sorted.end());
  for (int row : sorted) {
    if (limit >= 0 && paths.size() >= limit) break;
    paths.append(PathOfRow(row));
  }
  return !sorted.empty();
}

QString CDictationListView::DeleteList() const {
  QStringList paths;
  SelectedPaths(paths);
  return vx::PathListFromList(paths);
}

// Kept in the document while the drag runs; StartDrag clears it when the drag ends.
QString CDictationListView::DragList() {
  doc_.dragSourceList = DeleteList();
  return doc_.dragSourceList;
}

QMimeData* CDictationListView::CreateDragData() {
  QStringList paths;
  // No drag data in the summary layout or without a selection.
  if (summary_ || !SelectedPaths(paths)) {
    return nullptr;
  }
  DragList();
  return vx::MakeFileDropData(paths, vx::kDropEffectNone);
}

void CDictationListView::StartDrag() {
  const QModelIndex current = view_->currentIndex();
  if (current.isValid()) {
    rememberedRow_ = current.row();
  }
  QMimeData* mime = CreateDragData();
  if (mime == nullptr) {
    return;
  }
  auto* drag = new QDrag(view_);
  drag->setMimeData(mime);
  drag->setPixmap(vx::Icon(vx::res::IDI_VOICE_FILE).pixmap(16, 16));
  // Out of the store the files are copied unless the user asks for a move
  // (Shift): a file manager on the same disk would otherwise take them away.
  // The folder tree decides for itself (move, copy with Ctrl).
  const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  // Cleared however the drag ended.
  doc_.dragSourceList.clear();
  // Only a move changes the folder, so only then is the list read again.
  if (result == Qt::MoveAction) {
    vx::WaitCursor wait;
    Refresh();
  }
}

void CDictationListView::Paste() {
  const vx::FileDropContents clipboard = vx::ReadClipboardFileDrop();
  std::optional<vx::Status> nothingPasted;  // why, when nothing was pasted
  if (state_.selection.folderPath().isEmpty()) {
    nothingPasted = vx::Status::PasteNoFolder;
  } else if (clipboard.files.isEmpty()) {
    // others set apart a clipboard holding files that are not voice files from one holding none.
    nothingPasted = clipboard.others.isEmpty() ? vx::Status::PasteNoFiles : vx::Status::PasteNoVoiceFiles;
  } else {
    if ((clipboard.effect & vx::kDropEffectMove) != 0) {
      // Cut files are moved once; the clipboard no longer offers what has
      // gone. Only the clipboard's owner can clear it: while the file manager
      // owns it, taking it over with nothing is what empties it.
      if (vx::ShellMove(doc_.Store(), clipboard.files, state_.selection.folderPath(), this)) {
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
      }
    } else {
      vx::ShellCopy(doc_.Store(), clipboard.files, state_.selection.folderPath(), this);
    }
  }
  // Refresh runs in every case, even when nothing was pasted.
  vx::WaitCursor wait;
  Refresh();
  // After the refresh, whose file count would cover it.
  if (nothingPasted) emit statusUpdate(*nothingPasted);
}

void CDictationListView::SelectAll() {
  if (!view_->currentIndex().isValid() && model_->rowCount() > 0) {
    view_->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
  }
  view_->selectAll();
  RebuildSelectedPaths();
}

bool CDictationListView::HasSelection() const { return view_->selectionModel()->hasSelection(); }

bool CDictationListView::HasSingleSelection() const { return view_->selectionModel()->selectedRows().size() == 1; }

void CDictationListView::RemoveMovedRows(const QStringList& movedNames) {
  const QModelIndexList selected = view_->selectionModel()->selectedRows();
  // When the counts differ, the whole list is read again instead of removing rows.
  if (movedNames.size() != selected.size()) {
    Refresh();
    return;
  }
  std::vector<int> rows;
  for (const QModelIndex& index : selected) rows.push_back(index.row());
  programmatic_ = true;
  // Removing rows quietly keeps OnRowStateChanged from loading rows in passing.
  model_->RemoveRowSet(rows);
  programmatic_ = false;
  doc_.fileCount = model_->rowCount();
  // The loaded file may have gone with the rows: the first row left is
  // loaded in its place (or nothing), so that the title, the play bar and
  // the count never show a file that is no longer here.
  const LibraryPlaybackHooks& hooks = hooks_ != nullptr ? *hooks_ : noHooks_;
  if (doc_.fileCount > 0) {
    rememberedRow_ = 0;
    SelectRow(0);
    view_->setFocus();
  } else {
    RowSelected(-1, true);
    rememberedRow_ = 0;
    if (hooks.setLength) hooks.setLength(0);
    if (hooks.resetPlayBar) hooks.resetPlayBar();
  }
  RebuildSelectedPaths();
  emit statusUpdate(vx::Status::FileCount);
}

// --- commands and menus ---

void CDictationListView::RunCommand(int id) {
  if (registry_ != nullptr) {
    registry_->Execute(id);
  } else if (id == vx::cmd::ID_PLAY && hooks_ != nullptr && hooks_->play) {
    hooks_->play();
  }
}

std::unique_ptr<QMenu> CDictationListView::CreateContextMenu() {
  // No menu in the summary layout, without a registry, or when none of the commands exists.
  if (summary_ || registry_ == nullptr) return nullptr;
  auto menu = std::make_unique<QMenu>(this);
  // Menu 1034 has texts of its own (no keys shown); its items run the main
  // window's commands under their enabling rules.
  const struct {
    int id;
    int textId;
  } items[] = {{vx::cmd::ID_RENAME_FILE, vx::ids::IDS_LIST_MENU_RENAME},
               {vx::cmd::ID_MOVE_TO_FOLDER, vx::ids::IDS_LIST_MENU_MOVE},
               {vx::cmd::ID_EDIT_CLEAR, vx::ids::IDS_LIST_MENU_DELETE}};
  for (const auto& item : items) {
    QAction* command = registry_->Action(item.id);
    if (command == nullptr) continue;
    // Update refreshes the command's enabled state before it is copied to the menu item.
    registry_->Update(item.id);
    QAction* action = menu->addAction(vx::LoadString(item.textId));
    action->setData(item.id);
    action->setEnabled(command->isEnabled());
    // The lambda captures the registry and id as they are when the menu is built.
    vx::CommandRegistry* registry = registry_;
    const int id = item.id;
    connect(action, &QAction::triggered, this, [registry, id] { registry->Execute(id); });
  }
  if (menu->isEmpty()) return nullptr;
  return menu;
}

void CDictationListView::SaveSettings() {
  for (std::size_t i = 0; i < 5; ++i) {
    // In the summary layout positions 0 and 1 are saved from summaryWidths_, the rest from
    // widths_.
    state_.list.columnWidths[i] = (summary_ && i < 2) ? summaryWidths_[i] : widths_[i];
  }
  state_.list.Save();
}
