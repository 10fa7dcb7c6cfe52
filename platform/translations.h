// Qt's own texts (standard buttons, the context menu of a text field, file
// dialogs) in the interface's language.
#pragma once

#include <QLocale>

namespace vx {

// Loads Qt's translations for `language` from the folder Qt was installed
// with and installs them on the application; a second call for the same
// language does nothing. False when no translation for the language is there
// (Qt then keeps its English texts).
bool InstallQtTranslations(const QLocale& language);

}  // namespace vx
