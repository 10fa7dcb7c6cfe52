// Drops on the folder tree: a recorder folder dropped on its fixed folder
// starts that folder's transfer; voice files are moved or copied into the
// folder dropped on (vx::folders::DropEffectOn says which).
#include <QMimeData>

#include "appstate.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "filedrop.h"
#include "folderrules.h"
#include "messagebox.h"
#include "shellfileop.h"
#include "stringids.h"
#include "stringtable.h"
#include "treectrlex.h"
#include "waitcursor.h"

QStringList CDictationTreeView::DroppedFiles(const QMimeData* mime) const {
  QStringList files;
  vx::ReadFileDropData(mime, files);
  return vx::folders::AcceptedDropFiles(files);
}

Qt::DropAction CDictationTreeView::DropEffect(const QMimeData* mime, const QPoint& pos, Qt::KeyboardModifiers keys) {
  QTreeWidgetItem* item = tree_->itemAt(pos);
  if (item == nullptr || mime == nullptr) {
    return Qt::IgnoreAction;
  }
  const QString recorderSource = dropHooks_.recorderSourceOf ? dropHooks_.recorderSourceOf(mime) : QString();
  const QStringList files = recorderSource.isEmpty() ? DroppedFiles(mime) : QStringList();
  const Qt::DropAction effect = vx::folders::DropEffectOn(KindOf(item), recorderSource, !files.isEmpty(), keys);
  if (effect != Qt::IgnoreAction && recorderSource.isEmpty() && doc_.dragSourceList.isEmpty()) {
    doc_.dragSourceList = vx::PathListFromList(files);  // a drag from outside the program
  }
  return effect;
}

Qt::DropAction CDictationTreeView::Drop(const QMimeData* mime, const QPoint& pos, Qt::KeyboardModifiers keys) {
  const Qt::DropAction effect = DropEffect(mime, pos, keys);
  if (effect == Qt::IgnoreAction) {
    doc_.dragSourceList.clear();
    return Qt::IgnoreAction;
  }
  QTreeWidgetItem* item = tree_->itemAt(pos);
  const ItemKind kind = KindOf(item);
  const QString target = ItemPath(item);
  const QString recorderSource = dropHooks_.recorderSourceOf ? dropHooks_.recorderSourceOf(mime) : QString();
  if (target.isEmpty()) {
    vx::ShowMessage(this, vx::LoadString(vx::ids::IDS_SPECIFY_FOLDER), vx::MessageIcon::Warning,
                    vx::MessageButtons::Ok, vx::LoadString(vx::ids::IDS_APP_CAPTION));
    doc_.dragSourceList.clear();
    return Qt::IgnoreAction;
  }
  if (!recorderSource.isEmpty()) {
    doc_.dragSourceList.clear();
    if (dropHooks_.startRecorderTransfer) {
      dropHooks_.startRecorderTransfer(recorderSource, kind, effect == Qt::MoveAction);
    }
    return effect;
  }

  DropFiles(mime, target, effect);
  doc_.dragSourceList.clear();
  return Qt::CopyAction;
}

void CDictationTreeView::DropFiles(const QMimeData* mime, const QString& target, Qt::DropAction effect) {
  // The files are those the drag carries now: a list left behind by an
  // earlier drag that never dropped must not be moved instead.
  const QStringList sources = DroppedFiles(mime);
  const bool storeDrag =
      !sources.isEmpty() && (vx::folders::IsUnderFolder(sources.first(), state_.install.messageRoot) ||
                             vx::folders::IsUnderFolder(sources.first(), state_.directRecordingFolder));
  if (dropHooks_.holdMonitoring) dropHooks_.holdMonitoring();
  if (effect == Qt::MoveAction) {
    if (storeDrag && hooks_ != nullptr) {
      // A file being played is let go before it moves.
      if (hooks_->stop) hooks_->stop();
      if (hooks_->closeDevice) hooks_->closeDevice();
    }
    vx::ShellMove(doc_.Store(), sources, target, this);
  } else {
    vx::ShellCopy(doc_.Store(), sources, target, this);
  }
  if (dropHooks_.releaseMonitoring) dropHooks_.releaseMonitoring();
  if (CDictationListView* list = list_.data()) {
    vx::WaitCursor wait;
    list->Refresh();
  }
}
