// The record of a schedule date folder shown in a tree.
#pragma once

#include <QString>

class QTreeWidgetItem;

// A schedule date folder: its tree item and its name on disk (eight digits),
// which the item's text (a formatted date) does not show.
struct _FOLDERSINFO {
  QTreeWidgetItem* item = nullptr;
  QString folderName;
};
