#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vx {

bool InstallQtTranslations(const QLocale& language) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    return false;
  }
  const QString name = QStringLiteral("vx_qt_translations_") + language.name();
  if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly) != nullptr) {
    return true;
  }
  auto* translator = new QTranslator(app);
  translator->setObjectName(name);
  // "qtbase" holds the widgets' texts; Debian ships it with the translations package.
  if (!translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace vx
