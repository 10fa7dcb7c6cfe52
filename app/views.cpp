#include "views.h"

#include <QFileInfo>

#include "activeview.h"
#include "appstate.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "filelistmodel.h"
#include "listviewex.h"
#include "playbacktransport.h"
#include "sessionlink.h"
#include "sortdata.h"
#include "windowmessages.h"

namespace vx::app {

RecorderPane::RecorderPane(AppState& app, QWidget* parent) : QFrame(parent), app_(app) {
  setObjectName(QLatin1String(kRecorderTreeName));
  // Framed like the other panes until the recorder tree takes its place.
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Base));
  setPalette(palette);
}

bool RecorderPane::event(QEvent* event) {
  if (vx::IsMessage(event, vx::WM_DEVICECHANGE_MSG)) {
    ++deviceChanges_;
    const auto* message = static_cast<vx::WindowMessageEvent*>(event);
    vx::session::OnDeviceChange(app_, static_cast<int>(message->wParam()));
    return true;
  }
  if (vx::IsMessage(event, WM_USER_RESUME_DEVICE_CHECK)) {
    if (vx::session::Suspended(app_)) {
      vx::session::SetSuspended(app_, false);
      const auto* message = static_cast<vx::WindowMessageEvent*>(event);
      if (message->wParam() != 2) {
        vx::session::OnDeviceChange(app_, vx::DBT_DEVNODES_CHANGED);
      }
    }
    return true;
  }
  return QFrame::event(event);
}

namespace {
CDictationTreeView* FolderTreeOf(CMainFrame& frame) {
  return qobject_cast<CDictationTreeView*>(frame.FolderTree());
}
CDictationListView* FileListOf(CMainFrame& frame) {
  return qobject_cast<CDictationListView*>(frame.FileList());
}
}  // namespace

CMainFrame::PaneFactories DefaultPaneFactories(AppState& app) {
  CMainFrame::PaneFactories factories;
  factories.recorderTree = [&app](CMainFrame&, QWidget* parent) -> QWidget* {
    return new RecorderPane(app, parent);
  };
  factories.fileList = [&app](CMainFrame& frame, QWidget* parent) -> QWidget* {
    if (frame.Document() == nullptr) {
      return nullptr;
    }
    auto* list = new CDictationListView(app, *frame.Document(), parent);
    list->setObjectName(QLatin1String(kFileListName));
    list->SetCommandRegistry(&frame.Commands());
    return list;
  };
  factories.folderTree = [&app](CMainFrame& frame, QWidget* parent) -> QWidget* {
    if (frame.Document() == nullptr) {
      return nullptr;
    }
    auto* tree = new CDictationTreeView(app, *frame.Document(), parent);
    tree->setObjectName(QLatin1String(kFolderTreeName));
    tree->SetCommandRegistry(&frame.Commands());
    return tree;
  };
  return factories;
}

void ConnectPanes(CMainFrame& frame) {
  CDictationTreeView* tree = FolderTreeOf(frame);
  CDictationListView* list = FileListOf(frame);
  auto* tracker = new ActiveViewTracker(&frame);
  tracker->setObjectName(QStringLiteral("activeViewTracker"));
  for (QWidget* pane : {frame.FolderTree(), frame.RecorderTree(), frame.FileList()}) {
    if (pane != nullptr) {
      tracker->Register(pane);
    }
  }
  if (tree != nullptr) {
    tree->SetListView(list);
    tree->SetRecorderTree(frame.RecorderTree());
    tree->SetActiveViewTracker(tracker);
    tracker->SetActive(tree);
  }
  if (list != nullptr) {
    list->SetFolderTree(frame.FolderTree());
    list->SetRecorderTree(frame.RecorderTree());
    list->SetActiveViewTracker(tracker);
  }
}

void ConnectPlayback(CMainFrame& frame, CPlaybackTransport& transport) {
  CDictationListView* list = FileListOf(frame);
  if (list == nullptr) {
    return;
  }
  list->SetPlaybackHooks(&transport.ListHooks());
  CDictationDoc* doc = frame.Document();
  transport.SetList({
      [list] { return list->listControl()->currentIndex().row(); },
      [doc] { return doc != nullptr ? doc->fileCount : 0; },
      [list](int row) { list->SelectRow(row); },
      [list] { list->setFocus(); },
  });
}

QWidget* ActiveView(CMainFrame& frame) {
  if (auto* tracker = frame.findChild<ActiveViewTracker*>(QStringLiteral("activeViewTracker"))) {
    if (tracker->Active() != nullptr) {
      return tracker->Active();
    }
  }
  return frame.FolderTree();
}

int CurrentListRow(CMainFrame& frame) {
  if (CDictationListView* list = FileListOf(frame)) {
    return list->RememberedRow();
  }
  return -1;
}

void CheckListedFiles(CMainFrame& frame) {
  CDictationListView* list = FileListOf(frame);
  if (list == nullptr || list->model() == nullptr) {
    return;
  }
  const AppState& app = vx::App();
  // The row count is read again for every row: the list may change meanwhile.
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const int column = list->model()->PositionOf(COL_NAME);
    if (column < 0) {
      return;
    }
    const QString name = list->model()->CellText(row, column);
    if (!QFileInfo::exists(app.currentFolderPath + QLatin1Char('/') + name)) {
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

void RebuildFolderTree(CMainFrame& frame) {
  if (CDictationTreeView* tree = FolderTreeOf(frame)) {
    tree->Build();
  }
}

bool AddScheduleDateFolder(CMainFrame& frame, const QString& name) {
  if (CDictationTreeView* tree = FolderTreeOf(frame)) {
    return tree->AddDateFolder(name);
  }
  return false;
}

}  // namespace vx::app
