#include "foldername.h"

#include "messagebox.h"
#include "stringids.h"
#include "stringtable.h"

bool CheckFolderName(const QString& name, bool show, QWidget* owner) {
  if (name.isEmpty()) {
    if (show) {
      vx::ShowMessage(owner, vx::LoadString(vx::ids::IDS_FOLDER_NAME_EMPTY), vx::MessageIcon::Error);
    }
    return false;
  }
  static const QString kForbidden = QStringLiteral("\\/:,*?\"<>|");
  for (const QChar c : kForbidden) {
    if (name.contains(c)) {
      if (show) {
        vx::ShowMessage(owner, vx::LoadString(vx::ids::IDS_FOLDER_NAME_BAD_CHAR) + c, vx::MessageIcon::Error);
      }
      return false;
    }
  }
  return true;
}
