// The interface's language: Japanese (the program's own texts) or English (a
// Qt Linguist translation), chosen by the user's option or the desktop's
// language, and Qt's own texts (standard buttons, the context menu of a text
// field, file dialogs) in the same language.
#pragma once

#include <QLocale>
#include <QString>

namespace vx {

// The languages the interface can speak. Japanese is the program's own: its
// texts are shown as they are written; every other language is a translation.
enum class InterfaceLanguage { Japanese, English };

// The user's choice in the options (setting Download/AnotherSetting/Language).
enum class LanguageChoice { Automatic = 0, Japanese = 1, English = 2 };

// The language a desktop asks for through its environment: the first
// non-empty of LANGUAGE, LC_ALL, LC_MESSAGES and LANG decides. "ja..." is
// Japanese; "C", "POSIX" and nothing at all ask for no translation and get
// the program's own Japanese; any other language gets English (the only
// translation so far). LANGUAGE is a priority list ("de:en:ja"): its first
// entry that is Japanese or English wins, English when it names neither.
InterfaceLanguage LanguageOfEnvironment(const QString& language, const QString& lcAll,
                                        const QString& lcMessages, const QString& lang);
// LanguageOfEnvironment over this process's environment.
InterfaceLanguage DesktopLanguage();

// The stored choice (Automatic when unset or unknown) and its writer.
LanguageChoice StoredLanguageChoice();
void StoreLanguageChoice(LanguageChoice choice);

// The language of this run: the stored choice, or the desktop's when automatic.
InterfaceLanguage ChosenLanguage();

// The short name of a language as used in file names: "ja", "en".
QString LanguageCode(InterfaceLanguage language);

// Where the translations (voxtide_<code>.qm) are: <prefix>/share/voxtide/translations,
// the prefix being the program's (the build tree mirrors this layout), or the
// folder named by VOXTIDE_TRANSLATIONS when set.
QString TranslationsFolder();

// Makes the interface speak `language` from now on: removes a translation
// installed by an earlier call, installs the program's translation
// (voxtide_<code>.qm) unless the language is Japanese, and Qt's own texts for
// the language. False when a needed translation file is missing or unreadable
// (the texts then stay Japanese). Needs the application object; UI thread.
bool InstallInterfaceLanguage(InterfaceLanguage language);
// The language the last InstallInterfaceLanguage made the interface speak
// (Japanese before any call and after a failed one).
InterfaceLanguage InstalledLanguage();

// Loads Qt's translations for `language` from the folder Qt was installed
// with and installs them on the application; a second call for the same
// language does nothing. False when no translation for the language is there
// (Qt then keeps its English texts).
bool InstallQtTranslations(const QLocale& language);

}  // namespace vx
