// The label of a store folder wherever the store is shown as a tree (the
// folder tree and the move-to-folder dialog): its text and its icon.
#pragma once

#include <QString>

#include "messagestore.h"

struct FolderSettings;

namespace vx {

struct FolderLabel {
  QString text;
  int icon = 0;  // a vx::res::IDI_* icon
};

// The fixed folders show their names from `names`, a date folder its date in
// the interface's format, any other folder its own name.
FolderLabel LabelOfFolder(const StoreFolder& folder, const FolderSettings& names);

}  // namespace vx
