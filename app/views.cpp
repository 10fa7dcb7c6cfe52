/*
 * Builds the frame's three panes through factories and, once they exist, wires them to each other.
 * ConnectPanes does this with an ActiveViewTracker owned by the frame, the folder tree's drop
 * hooks, signal links between the trees and the frame, and a FrameDeviceTreeHost for the recorder
 * tree. ConnectPlayback then ties the file list to the playback transport. The other functions are
 * the frame's questions to its panes, each reached by casting the frame's pane widget, so a
 * placeholder pane makes them do nothing or return a neutral value. ActiveView finds the tracker
 * by object name, so it only reports the focused pane after ConnectPanes has run.
 */
#include "views.h"

#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>

#include "activeview.h"
#include "dictationapp.h"
#include "commandids.h"
#include "devicetreehost.h"
#include "dictationdevicetreeview.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "filelistmodel.h"
#include "listviewex.h"
#include "recorderfolderdrag.h"
#include "playbacktransport.h"
#include "sessionlink.h"
#include "sortdata.h"
#include "waitcursor.h"

namespace vx::app {

namespace {
// qobject_cast gives null when the pane is a placeholder of another class, and every caller checks
// for that null.
CDictationTreeView* FolderTreeOf(CMainFrame& frame) {
  return qobject_cast<CDictationTreeView*>(frame.FolderTree());
}
CDictationListView* FileListOf(CMainFrame& frame) {
  return qobject_cast<CDictationListView*>(frame.FileList());
}
CDictationDeviceTreeView* RecorderTreeOf(CMainFrame& frame) {
  return qobject_cast<CDictationDeviceTreeView*>(frame.RecorderTree());
}

// What the recorder tree reaches of the frame: the document, the file list,
// the active-view tracking and the direct recording window. Owned by the
// recorder tree (a child of it), so it never outlives the view it serves.
class FrameDeviceTreeHost : public QObject, public DeviceTreeHost {
 public:
  // The frame and the tracker are held through QPointer, so once either is destroyed the host's
  // calls do nothing or return null.
  FrameDeviceTreeHost(CMainFrame& frame, ActiveViewTracker* tracker, QObject* parent)
      : QObject(parent), frame_(&frame), tracker_(tracker) {}

  void SetDocumentPath(const QString& displayPath) override {
    if (CDictationDoc* doc = Document()) {
      doc->displayPath = displayPath;
      doc->SetTitle(displayPath);
    }
  }
  void ForgetRecorderFileCount() override {
    if (CDictationDoc* doc = Document()) {
      doc->recorderFileCount = -1;
    }
  }
  void RescanFileList(bool recorderFolder) override {
    CDictationListView* list = FileList();
    if (list == nullptr) {
      return;
    }
    // Only a recorder folder sets recorder mode and re-lays the columns before the refresh. An
    // ordinary folder keeps the current layout and leaves recorderMode as it was.
    if (recorderFolder) {
      if (CDictationDoc* doc = Document()) {
        doc->recorderMode = true;
      }
      list->SetLayout();
    }
    list->Refresh();
  }
  void PasteIntoFileList() override {
    if (CDictationListView* list = FileList()) {
      list->HandleCommand(vx::cmd::ID_EDIT_PASTE);
    }
  }
  void BecomeActiveView(QWidget* view) override {
    if (tracker_ != nullptr) {
      tracker_->SetActive(view);
    }
  }
  QWidget* RecordingWindow() override {
    CMainFrame* frame = frame_.data();
    return frame != nullptr ? frame->recordingWindow.data() : nullptr;
  }

 private:
  // The frame is read once per question: it may go at any event.
  CDictationDoc* Document() const {
    CMainFrame* frame = frame_.data();
    return frame != nullptr ? frame->Document() : nullptr;
  }
  CDictationListView* FileList() const {
    CMainFrame* frame = frame_.data();
    return frame != nullptr ? FileListOf(*frame) : nullptr;
  }

  QPointer<CMainFrame> frame_;
  QPointer<ActiveViewTracker> tracker_;
};
}  // namespace

CMainFrame::PaneFactories DefaultPaneFactories(CDictationApp& app) {
  CMainFrame::PaneFactories factories;
  // Each factory captures app by reference, so app must outlive every call the frame makes to
  // them.
  factories.recorderTree = [&app](CMainFrame&, QWidget* parent) -> QWidget* {
    auto* tree = new CDictationDeviceTreeView(app.selection, &app.Session().DeviceCtrl(), parent);
    tree->setObjectName(QLatin1String(kRecorderTreeName));
    return tree;
  };
  factories.fileList = [&app](CMainFrame& frame, QWidget* parent) -> QWidget* {
    // Without a document there is nothing to show, so the factory returns null instead of building
    // a view.
    if (frame.Document() == nullptr) {
      return nullptr;
    }
    auto* list = new CDictationListView(app.Library(), *frame.Document(), parent);
    list->setObjectName(QLatin1String(kFileListName));
    list->SetCommandRegistry(&frame.Commands());
    return list;
  };
  factories.folderTree = [&app](CMainFrame& frame, QWidget* parent) -> QWidget* {
    if (frame.Document() == nullptr) {
      return nullptr;
    }
    auto* tree = new CDictationTreeView(app.Library(), *frame.Document(), parent);
    tree->setObjectName(QLatin1String(kFolderTreeName));
    tree->SetCommandRegistry(&frame.Commands());
    return tree;
  };
  return factories;
}

void ConnectPanes(CMainFrame& frame) {
  CDictationTreeView* tree = FolderTreeOf(frame);
  CDictationListView* list = FileListOf(frame);
  // The tracker's parent is the frame, so it lives as long as the frame does. ActiveView looks it
  // up by this object name.
  auto* tracker = new ActiveViewTracker(&frame);
  tracker->setObjectName(QStringLiteral("activeViewTracker"));
  for (QWidget* pane : {frame.FolderTree(), frame.RecorderTree(), frame.FileList()}) {
    if (pane != nullptr) {
      tracker->Register(pane);
    }
  }
  if (tree != nullptr) {
    tree->SetListView(list);
    tree->SetActiveViewTracker(tracker);
    // The folder tree starts as the active view, which is the same pane ActiveView falls back to.
    tracker->SetActive(tree);
    CMainFrame* f = &frame;
    CDictationTreeView::DropHooks hooks;
    hooks.recorderSourceOf = [](const QMimeData* mime) { return vx::RecorderFolderSourceOf(mime); };
    hooks.startRecorderTransfer = [f](const QString& sourcePath, CDictationTreeView::ItemKind target, bool move) {
      // A recorder folder dropped on its fixed folder: that folder's
      // transfer, deleting the recorder's files afterwards when moved.
      TransferRequest request;
      // Only the three fixed folders accept a recorder drop; any other target returns without a
      // transfer. For example, a move onto FolderB gives folders B, destination FolderB and
      // deleteAfter true.
      switch (target) {
        case CDictationTreeView::ItemKind::FolderA:
          request.folders = TransferFolders::A;
          request.destination = TransferDestination::FolderA;
          break;
        case CDictationTreeView::ItemKind::FolderB:
          request.folders = TransferFolders::B;
          request.destination = TransferDestination::FolderB;
          break;
        case CDictationTreeView::ItemKind::Schedule:
          request.folders = TransferFolders::S;
          request.destination = TransferDestination::Schedule;
          break;
        default:
          return;
      }
      // A trailing slash is appended, so "rec/A" is passed on as "rec/A/".
      request.sourcePath = sourcePath + QLatin1Char('/');
      request.deleteAfter = move;
      request.byDrop = true;
      f->StartTransfer(request);
    };
    hooks.holdMonitoring = [f] { f->SuspendDeviceChecks(); };
    hooks.releaseMonitoring = [f] { f->ResumeDeviceChecks(); };
    tree->SetDropHooks(std::move(hooks));
  }
  if (list != nullptr) {
    // The list's reports reach the status bar through the frame.
    QObject::connect(list, &CDictationListView::statusUpdate, &frame, &CMainFrame::statusUpdate);
    list->SetFolderTree(frame.FolderTree());
    list->SetRecorderTree(frame.RecorderTree());
    list->SetActiveViewTracker(tracker);
  }
  if (CDictationDeviceTreeView* recorderTree = RecorderTreeOf(frame)) {
    // The host's parent is the recorder tree, so it is destroyed together with the tree.
    recorderTree->SetHost(new FrameDeviceTreeHost(frame, tracker, recorderTree));
    recorderTree->SetFolderTree(frame.FolderTree());
    recorderTree->SetTransferStarter(&frame);
    // The trees hand the selection to each other; the frame passes on the
    // end of a device-check suspension and tells the recording window of a
    // recorder the tree shows.
    CMainFrame* f = &frame;
    // Both directions are connected only when the folder tree is a real view.
    if (CDictationTreeView* folderTree = FolderTreeOf(frame)) {
      QObject::connect(folderTree, &CDictationTreeView::treeSelectionMoved, recorderTree,
                       &CDictationDeviceTreeView::OnSelectionMovedToFolderTree);
      QObject::connect(recorderTree, &CDictationDeviceTreeView::treeSelectionMoved, folderTree,
                       &CDictationTreeView::OnSelectionMovedToRecorder);
    }
    QObject::connect(f, &CMainFrame::resumeDeviceCheck, recorderTree, &CDictationDeviceTreeView::OnResumeDeviceCheck);
    QObject::connect(f, &CMainFrame::deviceChange, recorderTree, &CDictationDeviceTreeView::OnDeviceChange);
    // The tree's signal carries no value; the frame re-emits its own recorderChanged with 1.
    QObject::connect(recorderTree, &CDictationDeviceTreeView::recorderChanged, f, [f] { emit f->recorderChanged(1); });
    // What these say may change which commands apply (the selection moved to
    // the other tree, a recorder came or went, device checks resumed).
    const auto refresh = [f] { f->Commands().RequestUpdateAll(); };
    // Each of these signals re-evaluates every command's state: a selection move in either tree, a
    // recorder change, or resumed device checks.
    QObject::connect(recorderTree, &CDictationDeviceTreeView::treeSelectionMoved, f, refresh);
    QObject::connect(recorderTree, &CDictationDeviceTreeView::recorderChanged, f, refresh);
    QObject::connect(f, &CMainFrame::resumeDeviceCheck, f, refresh);
    if (CDictationTreeView* folderTree = FolderTreeOf(frame)) {
      QObject::connect(folderTree, &CDictationTreeView::treeSelectionMoved, f, refresh);
    }
  }
}

void ConnectPlayback(CMainFrame& frame, CPlaybackTransport& transport) {
  CDictationListView* list = FileListOf(frame);
  if (list == nullptr) {
    return;
  }
  list->SetPlaybackHooks(&transport.ListHooks());
  if (CDictationTreeView* tree = FolderTreeOf(frame)) {
    tree->SetPlaybackHooks(&transport.ListHooks());
  }
  // The document pointer is taken once here. If it was null at wiring time, the count callback
  // keeps returning 0.
  CDictationDoc* doc = frame.Document();
  // The transport gets four callbacks on the list: the current row, the file count, selecting a
  // row and focusing the list.
  transport.SetList({
      [list] { return list->listControl()->currentIndex().row(); },
      [doc] { return doc != nullptr ? doc->fileCount : 0; },
      [list](int row) { list->SelectRow(row); },
      [list] { list->setFocus(); },
  });
}

QWidget* ActiveView(CMainFrame& frame) {
  // The lookup is by name, not by a stored pointer. With no tracker, or nothing active yet, it
  // returns the folder tree, which may itself be null.
  if (auto* tracker = frame.findChild<ActiveViewTracker*>(QStringLiteral("activeViewTracker"))) {
    if (tracker->Active() != nullptr) {
      return tracker->Active();
    }
  }
  return frame.FolderTree();
}

int CurrentListRow(CMainFrame& frame) {
  if (CDictationListView* list = FileListOf(frame)) {
    // This is the row the list remembers, not the view's current index.
    return list->RememberedRow();
  }
  return -1;
}

void CheckListedFiles(CMainFrame& frame, const QString& folderPath) {
  CDictationListView* list = FileListOf(frame);
  if (list == nullptr || list->model() == nullptr) {
    return;
  }
  // The row count is read again for every row: the list may change meanwhile.
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    // The name column's position is looked up on every row. A negative position means the column
    // is not shown, and the check stops without refreshing.
    const int column = list->model()->PositionOf(COL_NAME);
    if (column < 0) {
      return;
    }
    const QString name = list->model()->CellText(row, column);
    // The first missing file triggers one refresh and ends the check. For example, if the list
    // shows a.wav and b.wav and b.wav was deleted, the refresh happens at row 1.
    if (!QFileInfo::exists(folderPath + QLatin1Char('/') + name)) {
      list->Refresh();
      return;
    }
  }
}

void SortFileList(CMainFrame& frame, int position) {
  if (CDictationListView* list = FileListOf(frame)) {
    list->SortByColumn(position);
  }
}

void RefreshFileList(CMainFrame& frame) {
  if (CDictationListView* list = FileListOf(frame)) {
    // The wait object lives only for the duration of the refresh call.
    vx::WaitCursor wait;
    list->Refresh();
  }
}

void RebuildFolderTree(CMainFrame& frame) {
  if (CDictationTreeView* tree = FolderTreeOf(frame)) {
    tree->Build();
  }
}

void PrepareViews(CMainFrame& frame) {
  // Initialize runs only on the first call; later calls skip it.
  if (CDictationListView* list = FileListOf(frame); list != nullptr && !list->IsInitialized()) {
    list->Initialize();
  }
  // The folder tree is rebuilt on every call, whether or not the list was initialized.
  RebuildFolderTree(frame);
}

QSize FolderTreeContentSize(CMainFrame& frame) {
  CDictationTreeView* tree = FolderTreeOf(frame);
  return tree != nullptr ? tree->ContentSize() : QSize();
}

int FileListColumnsWidth(CMainFrame& frame) {
  CDictationListView* list = FileListOf(frame);
  if (list == nullptr) return 0;
  CListViewEx* view = list->listControl();
  int width = 0;
  // Sums the widths of the visible positions, then adds room for the vertical scrollbar and the
  // frame on both sides. For example, columns of 100, 80 and 120 with a 17-pixel scrollbar and a
  // 1-pixel frame give 300 + 17 + 2 = 319.
  for (int position = 0; position < list->model()->columnCount(); ++position) width += list->ColumnWidth(position);
  return width + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();
}

bool ShowStoreFolder(CMainFrame& frame, const QString& path) {
  CDictationTreeView* tree = FolderTreeOf(frame);
  // Returns false both when there is no folder tree and when the tree does not have the folder.
  return tree != nullptr && tree->ShowFolder(path);
}

void ShowDateFolder(CMainFrame& frame, const QString& path) {
  if (CDictationTreeView* tree = FolderTreeOf(frame)) {
    tree->ShowDateFolder(path);
  }
}

}  // namespace vx::app
