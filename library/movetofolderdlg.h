// The folder-tree dialog (template 1030) and the move-to-folder dialog built
// on it: the message store as a tree of its own, from which the user picks
// the folder that the selected files move to.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>

#include "foldersinfo.h"
#include "messagestore.h"

struct FolderSettings;
class CTreeCtrlEx;
class QPushButton;
class QTreeWidgetItem;

// A dialog with a folder tree (control 1021 at (10,10)-(200,200)), OK and
// Cancel.
class CTreeFolderDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 1030;
  static constexpr int IDC_TREE = 1021;

  explicit CTreeFolderDlg(QWidget* parent = nullptr);

  CTreeCtrlEx* tree() const { return tree_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  CTreeCtrlEx* tree_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

class CMoveToFolderDlg : public CTreeFolderDlg {
  Q_OBJECT

 public:
  // The tree is built from `store` (whose root is the message root) with the
  // display names of `app`.
  CMoveToFolderDlg(const FolderSettings& folders, const vx::MessageStore& store, QWidget* parent = nullptr);

  // The folder chosen, set by OK.
  QString destinationPath;

  // Moves `paths` into destinationPath with the progress window (owner
  // `owner`); false when nothing was chosen, on a cancel or a failure.
  bool MoveFiles(const QStringList& paths, QWidget* owner);

  // The folder on disk of `item`; the root for the top item and the tray.
  QString ItemPath(const QTreeWidgetItem* item) const;
  // `start` or the first item below it (depth first) whose path equals
  // `path` without regard to case; null when none does.
  QTreeWidgetItem* ItemForPath(QTreeWidgetItem* start, const QString& path) const;

  QTreeWidgetItem* RootItem() const { return root_; }
  QTreeWidgetItem* TrayItem() const { return tray_; }
  QTreeWidgetItem* SelectedItem() const { return selected_; }
  const QVector<_FOLDERSINFO>& DateFolders() const { return dateFolders_; }

  void accept() override;

 private:
  void Build();
  QTreeWidgetItem* Insert(const vx::StoreFolder& folder, QTreeWidgetItem* parent);

  const FolderSettings& folders_;  // the fixed folders' names
  const vx::MessageStore& store_;
  QTreeWidgetItem* root_ = nullptr;
  QTreeWidgetItem* tray_ = nullptr;
  QTreeWidgetItem* selected_ = nullptr;
  QVector<_FOLDERSINFO> dateFolders_;
};
