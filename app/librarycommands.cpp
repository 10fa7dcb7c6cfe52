#include "librarycommands.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <cerrno>
#include <cstring>

#include "activeview.h"
#include "appstate.h"
#include "commandids.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "filedrop.h"
#include "fileops.h"
#include "mainframe.h"
#include "messagebox.h"
#include "movetofolderdlg.h"
#include "newfolderdialog.h"
#include "playpositions.h"
#include "playbacktransport.h"
#include "shellfileop.h"
#include "stringids.h"
#include "stringtable.h"
#include "treectrlex.h"
#include "views.h"
#include "waitcursor.h"

namespace vx::app {
namespace {

constexpr char kSortMenuName[] = "sortSubmenu";
constexpr int kSortMenuPosition = 4;  // between the separators of the view menu

CDictationListView* ListOf(CMainFrame& frame) { return qobject_cast<CDictationListView*>(frame.FileList()); }
CDictationTreeView* TreeOf(CMainFrame& frame) { return qobject_cast<CDictationTreeView*>(frame.FolderTree()); }

bool ListIsActive(CMainFrame& frame) {
  QWidget* active = ActiveView(frame);
  return active != nullptr && active == frame.FileList();
}

// The files a file command works on: the list's selection when the list is
// the active view, else the current file (none when there is none).
QStringList CommandPaths(CMainFrame& frame) {
  QStringList paths;
  if (ListIsActive(frame)) {
    if (CDictationListView* list = ListOf(frame)) list->SelectedPaths(paths);
  } else {
    QString path;
    if (frame.GetCurrentFilePath(path)) paths << path;
  }
  return paths;
}

// The list has a selection while active, or a current file is available.
bool HasCommandFiles(CMainFrame& frame) {
  if (ListIsActive(frame)) {
    CDictationListView* list = ListOf(frame);
    return list != nullptr && list->HasSelection();
  }
  QString path;
  return frame.GetCurrentFilePath(path);
}

void StopPlayback(CMainFrame& frame) {
  if (CPlaybackTransport* transport = frame.Transport()) {
    const LibraryPlaybackHooks& hooks = transport->ListHooks();
    if (hooks.stop) hooks.stop();
    if (hooks.closeDevice) hooks.closeDevice();
  }
}

void SelectAll(CMainFrame& frame) {
  CDictationListView* list = ListOf(frame);
  if (list == nullptr) return;
  if (auto* tracker = frame.findChild<ActiveViewTracker*>(QStringLiteral("activeViewTracker"))) {
    tracker->SetActive(list);
  }
  list->setFocus();
  list->SelectAll();
}

// Why a rename failed, in words, with what to do about it where there is
// something to do.
QString RenameFailureReason(int error) {
  switch (error) {
    case EEXIST:
    case ENOTEMPTY:
      return LoadString(ids::IDS_FILE_NAME_EXISTS);
    case ENOENT:
      return LoadString(ids::IDS_RENAME_FILE_GONE);
    case EPERM:
    case EACCES:
    case EROFS:
      return LoadString(ids::IDS_RENAME_FILE_DENIED);
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}

void RenameFile(CMainFrame& frame, AppState& app) {
  CDictationListView* list = ListOf(frame);
  if (list == nullptr || !ListIsActive(frame)) return;
  CNewFolderDialog dialog(&frame);
  const QString fileName = app.selection.fileName();
  dialog.fileMode = true;
  dialog.parentPath = app.selection.folderPath();
  dialog.name = NameWithoutExtension(fileName);
  // A file keeps its own kind: a .dss stays a .dss, a .wav a .wav.
  dialog.extension = fileName.mid(dialog.name.size());
  if (dialog.exec() == QDialog::Accepted) {
    const QString oldPath = app.selection.folderPath() + QLatin1Char('/') + fileName;
    const QString newPath = app.selection.folderPath() + QLatin1Char('/') + dialog.name + dialog.extension;
    CDictationDoc* doc = frame.Document();
    if (oldPath != newPath) {
      // The rename never replaces a file that has the new name.
      const bool inside = doc != nullptr && doc->Store().Contains(app.selection.folderPath());
      const int error = inside ? doc->Store().Files().RenameNoReplace(oldPath, newPath) : EPERM;
      if (error != 0) {
        ShowMessage(&frame, LoadString(ids::IDS_RENAME_FILE_FAILED) + QLatin1Char('\n') + RenameFailureReason(error),
                    MessageIcon::Error);
      } else {
        positions::Forget(oldPath);  // the old name resumes nowhere any more
      }
    }
    WaitCursor wait;
    list->Refresh();
  } else {
    WaitCursor wait;
    list->Refresh();
  }
  emit frame.statusUpdate(Status::FileCount);
}

void MoveToFolder(CMainFrame& frame, AppState& app) {
  CDictationDoc* doc = frame.Document();
  if (doc == nullptr) return;
  const QStringList paths = CommandPaths(frame);
  frame.SuspendDeviceChecks();
  CMoveToFolderDlg dialog(app.folders, doc->Store(), &frame);
  if (dialog.exec() != QDialog::Accepted) {
    frame.ResumeDeviceChecks();
    return;
  }
  StopPlayback(frame);
  dialog.MoveFiles(paths, &frame);
  QStringList moved;
  for (const QString& path : paths) {
    if (!vx::EntryExists(path)) moved << path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  }
  frame.ResumeDeviceChecks();
  if (CDictationListView* list = ListOf(frame)) {
    WaitCursor wait;
    list->RemoveMovedRows(moved);
  }
}

void Delete(CMainFrame& frame) {
  CDictationDoc* doc = frame.Document();
  CDictationListView* list = ListOf(frame);
  if (doc == nullptr || list == nullptr) return;
  emit frame.statusUpdate(Status::Deleting);
  StopPlayback(frame);
  CDictationTreeView* tree = TreeOf(frame);
  if (tree != nullptr && ActiveView(frame) == frame.FolderTree()) {
    // The tree's own folder delete: only user and date folders, with its
    // question, its items kept in step with the disk.
    const QList<QTreeWidgetItem*> selected = tree->tree()->selectedItems();
    if (!selected.isEmpty()) {
      tree->SetContextItem(selected.first());
      tree->DeleteFolder();
    }
  } else {
    QStringList paths;
    list->SelectedPaths(paths);
    ShellDelete(doc->Store(), paths, list);
  }
  {
    WaitCursor wait;
    list->Refresh();
  }
  emit frame.statusUpdate(Status::FileCount);
}

void FillSortMenu(CMainFrame& frame, AppState& app) {
  QMenu* view = frame.Commands().Popup(MenuPopup::View);
  if (view == nullptr) return;
  auto* sort = view->findChild<QMenu*>(QLatin1String(kSortMenuName));
  if (sort == nullptr) {
    sort = new QMenu(LoadString(ids::IDS_SORT_MENU), view);
    sort->setObjectName(QLatin1String(kSortMenuName));
    const QList<QAction*> actions = view->actions();
    QAction* before = actions.size() > kSortMenuPosition ? actions.at(kSortMenuPosition) : nullptr;
    view->insertMenu(before, sort);
  } else {
    sort->clear();
  }
  for (int i = 0; i < app.list.visibleCount && i < cmd::ID_SORT_COUNT; ++i) {
    QAction* action = frame.Commands().Action(cmd::ID_SORT_FIRST + i);
    if (action == nullptr) continue;
    action->setText(app.list.columnNames[static_cast<std::size_t>(i)]);
    frame.Commands().Update(cmd::ID_SORT_FIRST + i);
    sort->addAction(action);
  }
}

}  // namespace

QString NameWithoutExtension(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? fileName.left(dot) : fileName;
}

QMenu* SortSubmenu(CMainFrame& frame) {
  QMenu* view = frame.Commands().Popup(MenuPopup::View);
  return view != nullptr ? view->findChild<QMenu*>(QLatin1String(kSortMenuName)) : nullptr;
}

void RegisterLibraryCommands(CMainFrame& frame, AppState& app) {
  using namespace vx::cmd;
  CMainFrame* f = &frame;
  AppState* a = &app;
  const auto documentFileCount = [f] { return f->Document() != nullptr ? f->Document()->fileCount : 0; };

  frame.OnCommand(ID_EDIT_SELECT_ALL, [f] { SelectAll(*f); });
  frame.OnUpdate(ID_EDIT_SELECT_ALL, [a, documentFileCount](CommandUpdate& update) {
    update.Enable(documentFileCount() > 0 && a->selection.activeTree() == ActiveTree::Folders);
  });

  frame.OnCommand(ID_EDIT_COPY, [f] { PutFilesOnClipboard(CommandPaths(*f), kDropEffectCopy); });
  frame.OnUpdate(ID_EDIT_COPY, [f, a](CommandUpdate& update) {
    update.Enable(a->selection.activeTree() == ActiveTree::Folders && HasCommandFiles(*f));
  });

  // Paste runs in the file list (the trees forward it); the frame only says
  // when it can.
  frame.OnUpdate(ID_EDIT_PASTE, [a](CommandUpdate& update) {
    update.Enable(a->selection.activeTree() == ActiveTree::Folders && ClipboardHasFiles());
  });

  frame.OnCommand(ID_RENAME_FILE, [f, a] { RenameFile(*f, *a); });
  frame.OnUpdate(ID_RENAME_FILE, [f, a](CommandUpdate& update) {
    CDictationListView* list = ListOf(*f);
    update.Enable(a->selection.activeTree() == ActiveTree::Folders && ListIsActive(*f) && list != nullptr &&
                  list->HasSingleSelection());
  }, WhileClosing::Run);

  frame.OnCommand(ID_MOVE_TO_FOLDER, [f, a] { MoveToFolder(*f, *a); });
  frame.OnUpdate(ID_MOVE_TO_FOLDER, [f, a](CommandUpdate& update) {
    update.Enable(a->selection.activeTree() != ActiveTree::Recorder && HasCommandFiles(*f));
  });

  // New Folder makes a folder in the folder tree's current folder wherever
  // the focus is (the tree takes the command itself while it is active);
  // greyed when the tree has no current folder that takes one.
  frame.OnCommand(ID_NEW_FOLDER, [f] {
    if (auto* tree = qobject_cast<CDictationTreeView*>(f->FolderTree())) tree->HandleCommand(ID_NEW_FOLDER);
  });
  frame.OnUpdate(ID_NEW_FOLDER, [f](CommandUpdate& update) {
    auto* tree = qobject_cast<CDictationTreeView*>(f->FolderTree());
    if (tree == nullptr || !tree->HandleUpdate(update)) update.Enable(false);
  }, WhileClosing::Run);

  frame.OnCommand(ID_EDIT_CLEAR, [f] { Delete(*f); });
  frame.OnUpdate(ID_EDIT_CLEAR, [f, a](CommandUpdate& update) {
    // Only while the list shows a folder of the PC.
    const bool pcFolder = f->Document() != nullptr && !f->Document()->recorderMode &&
                          !IsRecorderFolder(a->selection.folderKind()) && !a->selection.folderPath().isEmpty() &&
                          a->selection.activeTree() != ActiveTree::Recorder;
    update.Enable(pcFolder);
  }, WhileClosing::Run);

  // The sort commands: a check at the sort column, greyed while a recorder
  // folder is selected.
  frame.OnUpdateRange(ID_SORT_FIRST, ID_SORT_FIRST + ID_SORT_COUNT - 1, [f, a](CommandUpdate& update) {
    const int position = update.id() - ID_SORT_FIRST;
    CDictationListView* list = ListOf(*f);
    update.Enable(!(IsRecorderFolder(a->selection.folderKind()) && a->selection.activeTree() == ActiveTree::Recorder) &&
                  position < a->list.visibleCount);
    update.SetCheck(list != nullptr && list->SortState().column == position);
  }, WhileClosing::Run);
  // The sort submenu's commands sort the file list by a display position;
  // the frame takes them before any view does.
  frame.OnCommandRange(ID_SORT_FIRST, ID_SORT_FIRST + ID_SORT_COUNT - 1, [f, a](int id) {
    const int position = id - ID_SORT_FIRST;
    if (position < a->list.visibleCount) {
      SortFileList(*f, position);
    }
  });
}

void ConnectSortSubmenu(CMainFrame& frame, AppState& app) {
  QMenu* view = frame.Commands().Popup(MenuPopup::View);
  if (view == nullptr) return;
  CMainFrame* f = &frame;
  AppState* a = &app;
  QObject::connect(view, &QMenu::aboutToShow, &frame, [f, a] { FillSortMenu(*f, *a); });
}

}  // namespace vx::app
