/*
 * Picks the interface language from the stored choice or the locale environment variables and
 * installs it as QTranslator children of the application. Each translator made here gets an object
 * name: either the program's fixed one, or a prefix plus the Qt locale name. A later install finds
 * the earlier translators by these names among the application's direct children and removes them.
 * gInstalled is reset to Japanese whenever an install begins, so it reports what the last install
 * actually achieved.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <atomic>

#include "settings.h"
#include "settingskeys.h"

namespace vx {
namespace {

constexpr char kQtTranslatorPrefix[] = "vx_qt_translations_";
constexpr char kProgramTranslatorName[] = "vx_program_translation";
constexpr char kTranslationsEnv[] = "VOXTIDE_TRANSLATIONS";

// Atomic so that InstalledLanguage may be read from any thread; only InstallInterfaceLanguage
// writes it.
std::atomic<InterfaceLanguage> gInstalled{InterfaceLanguage::Japanese};

// The language of one locale name ("ja_JP.UTF-8", "en", "C"); false when the
// name says nothing about the language (empty).
bool LanguageOfName(QString name, InterfaceLanguage& language) {
  name = name.trimmed();
  if (name.isEmpty()) {
    return false;
  }
  // "C", "C.UTF-8", "POSIX": no translation, the program's own texts.
  const QString base = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
  if (base == QLatin1String("C") || base == QLatin1String("POSIX") || base.startsWith(QLatin1String("ja"))) {
    language = InterfaceLanguage::Japanese;
  } else {
    language = InterfaceLanguage::English;
  }
  return true;
}

void RemoveInstalledTranslators(QCoreApplication& app) {
  // Only direct children are searched, matching how the translators here are parented; other
  // translators are left alone by their names.
  const QList<QTranslator*> translators = app.findChildren<QTranslator*>(Qt::FindDirectChildrenOnly);
  for (QTranslator* translator : translators) {
    const QString name = translator->objectName();
    if (name == QLatin1String(kProgramTranslatorName) || name.startsWith(QLatin1String(kQtTranslatorPrefix))) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
  }
}

}  // namespace

InterfaceLanguage LanguageOfEnvironment(const QString& language, const QString& lcAll, const QString& lcMessages,
                                        const QString& lang) {
  if (!language.trimmed().isEmpty()) {
    // A priority list: the first language that has texts wins.
    for (const QString& entry : language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
      // Empty entries from "::" are skipped; "de:en:ja" passes over "de" and returns English at
      // "en".
      const QString code = entry.trimmed();
      if (code.startsWith(QLatin1String("ja"))) return InterfaceLanguage::Japanese;
      if (code.startsWith(QLatin1String("en"))) return InterfaceLanguage::English;
    }
    // No entry named Japanese or English: a first entry of "C" or "POSIX" still means the
    // program's own texts, and anything else means English.
    InterfaceLanguage first = InterfaceLanguage::English;
    const QString head = language.section(QLatin1Char(':'), 0, 0);
    if (LanguageOfName(head, first)) return first;  // "C" or "POSIX" alone
    return InterfaceLanguage::English;
  }
  InterfaceLanguage result = InterfaceLanguage::Japanese;
  // The first of LC_ALL, LC_MESSAGES and LANG that is not blank decides; a blank one is passed
  // over.
  for (const QString& name : {lcAll, lcMessages, lang}) {
    if (LanguageOfName(name, result)) {
      return result;
    }
  }
  return InterfaceLanguage::Japanese;  // nothing set: the program's own texts
}

InterfaceLanguage DesktopLanguage() {
  return LanguageOfEnvironment(qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"),
                               qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"));
}

LanguageChoice StoredLanguageChoice() {
  const int stored = ReadUserInt(settings::kAnotherSection, settings::kInterfaceLanguage,
                                 static_cast<int>(LanguageChoice::Automatic));
  // Only the two known numbers map to a fixed language; any other stored value counts as
  // Automatic.
  switch (stored) {
    case static_cast<int>(LanguageChoice::Japanese):
      return LanguageChoice::Japanese;
    case static_cast<int>(LanguageChoice::English):
      return LanguageChoice::English;
    default:
      return LanguageChoice::Automatic;
  }
}

void StoreLanguageChoice(LanguageChoice choice) {
  WriteUserInt(settings::kAnotherSection, settings::kInterfaceLanguage, static_cast<int>(choice));
}

InterfaceLanguage ChosenLanguage() {
  switch (StoredLanguageChoice()) {
    case LanguageChoice::Japanese:
      return InterfaceLanguage::Japanese;
    case LanguageChoice::English:
      return InterfaceLanguage::English;
    case LanguageChoice::Automatic:
      break;
  }
  return DesktopLanguage();
}

QString LanguageCode(InterfaceLanguage language) {
  return language == InterfaceLanguage::Japanese ? QStringLiteral("ja") : QStringLiteral("en");
}

QString TranslationsFolder() {
  const QString fromEnv = qEnvironmentVariable(kTranslationsEnv);
  if (!fromEnv.isEmpty()) {
    return fromEnv;
  }
  return SharedDataFolder() + QLatin1String("/translations");
}

bool InstallInterfaceLanguage(InterfaceLanguage language) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    return false;
  }
  RemoveInstalledTranslators(*app);
  // Reset before loading, so a failure below leaves the recorded language Japanese, matching the
  // texts then shown.
  gInstalled = InterfaceLanguage::Japanese;
  if (language == InterfaceLanguage::Japanese) {
    // Japanese needs no program translation, only Qt's own texts for Japan.
    InstallQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan));
    return true;
  }
  auto* translator = new QTranslator(app);
  translator->setObjectName(QLatin1String(kProgramTranslatorName));
  const QString file = QStringLiteral("voxtide_") + LanguageCode(language);
  // A file that loads but holds no messages counts as missing; the translator is deleted before it
  // is ever installed.
  if (!translator->load(file, TranslationsFolder()) || translator->isEmpty()) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  gInstalled = language;
  // Qt's own texts are English already; other languages would load theirs.
  return true;
}

InterfaceLanguage InstalledLanguage() { return gInstalled.load(); }

bool InstallQtTranslations(const QLocale& language) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    return false;
  }
  const QString name = QLatin1String(kQtTranslatorPrefix) + language.name();
  // A translator already installed for this locale name is kept, so repeated calls add nothing;
  // RemoveInstalledTranslators finds these by the same prefix.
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
