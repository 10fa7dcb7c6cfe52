/*
 * Checks a typed folder name with TypedNameRefusal and, when asked, shows the refusal's loaded
 * message with the offending character appended.
 */
#include "foldername.h"

#include "folderrules.h"
#include "messagebox.h"
#include "stringtable.h"

bool CheckFolderName(const QString& name, bool show, QWidget* owner) {
  const vx::folders::NameRefusal refusal = vx::folders::TypedNameRefusal(name);
  if (refusal && show) {
    vx::ShowMessage(owner, vx::LoadString(refusal.stringId) + refusal.argument, vx::MessageIcon::Error);
  }
  return !refusal;
}
