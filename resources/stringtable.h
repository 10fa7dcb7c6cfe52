// The program's string table: every user-interface text by its resource id,
// exactly as the program shows it. An optional resource pack replaces it.
//
// Translation: the built-in texts are the program's own (Japanese). Each one
// is looked up through QCoreApplication::translate in context kStringContext
// with the id (in decimal) as its disambiguation, so that an installed
// QTranslator (a Qt Linguist .qm, see platform/translations.h) replaces it; a
// text without a translation is shown as written. The texts of a resource pack
// are shown as they are: a pack is its own language.
//
// Resource pack format (UTF-8 text file named kResourcePackName): one string
// per line, "id<TAB>text"; in the text "\n" stands for a line break, "\t" for
// a tab and "\\" for a backslash. Empty lines and lines starting with "#" are
// skipped, as are lines without a tab or with an id that is not a number. A
// pack replaces the whole table: ids it does not hold have no text.
#pragma once

#include <QString>
#include <vector>

namespace vx {

inline constexpr char kResourcePackName[] = "voxtide-resources.txt";

// Translation contexts: the string table (disambiguation: the string id) and
// the menu texts of the command table (resources/commands.cpp; disambiguation:
// the command id, or "popup" for a menu bar title).
inline constexpr char kStringContext[] = "vx";
inline constexpr char kMenuContext[] = "vx.menu";

// The text of string `id` in the interface's language, or an empty string
// when the table has none. Any thread.
QString LoadString(int id);

// The text of string `id`, which counts things, for `count` of them, with
// "%d" replaced by the count. A translation gives such a text in plural
// forms (see IsCountedString) and the form for `count` is taken; the table's
// own texts and a resource pack's have one form. Any thread.
QString LoadCountedString(int id, int count);
// True for the strings that count something: their translations are
// written with plural forms, each keeping the "%d".
bool IsCountedString(int id);

// The table's own text of `id` (the built-in Japanese text, or the pack's),
// never translated; empty when the table has none. Stored settings keep
// default names in this form so that they read right in every language.
QString SourceString(int id);

// QCoreApplication::translate(context, utf8, comment): `utf8` in the
// interface's language (itself when no translation is installed).
// With `count` of 0 or more the plural form for it is taken where the
// translation has plural forms.
QString TranslateText(const char* context, const char* utf8, const char* comment, int count = -1);

// The ids of the built-in table in table order, and a built-in text (UTF-8,
// null for an id the table does not hold): what the translations translate.
std::vector<int> BuiltinStringIds();
const char* BuiltinText(int id);

// True when the table holds string `id` (some ids are missing on purpose).
bool HasString(int id);

// Replaces the built-in table with the strings of a resource pack file.
// Returns false and keeps the current table when the file cannot be read.
bool LoadResourcePack(const QString& path);

// The resource pack the program would load at start-up: kResourcePackName
// beside the executable, else in <prefix>/share/voxtide; empty when neither exists.
QString FindResourcePack();
// LoadResourcePack(FindResourcePack()); false when there is none or it cannot be read.
bool LoadDefaultResourcePack();

// Goes back to the built-in table (tests).
void UseBuiltinStrings();

}  // namespace vx
