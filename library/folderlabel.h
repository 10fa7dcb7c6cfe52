// The label of a store folder wherever the store is shown as a tree (the
// folder tree and the move-to-folder dialog): its text and its icon.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include "messagestore.h"

struct FolderSettings;

namespace vx {

struct FolderLabel {
  QString text;
  int icon = 0;  // a vx::res::IDI_* icon
  // Where the folder goes among its siblings when not by its text (the
  // tree's CTreeCtrlEx::kSortKeyRole): a date folder by its date, then its
  // name. Invalid: by the text.
  QVariant sortKey;
};

// The fixed folders show their names from `names`, a date folder its date
// (DateFolderText), any other folder its own name.
FolderLabel LabelOfFolder(const StoreFolder& folder, const FolderSettings& names);

// The text of a date folder's date: the interface's date folder format
// (year first in Japanese, the month's name in English), so that no day can
// be read as a month. Month names are the English ones whatever the locale:
// only the English format writes them. Empty for an invalid date.
QString DateFolderText(const QDate& date);

}  // namespace vx
