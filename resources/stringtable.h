// The program's string table: every user-interface text by its resource id,
// exactly as the program shows it. An optional resource pack replaces it.
//
// Resource pack format (UTF-8 text file named kResourcePackName): one string
// per line, "id<TAB>text"; in the text "\n" stands for a line break, "\t" for
// a tab and "\\" for a backslash. Empty lines and lines starting with "#" are
// skipped, as are lines without a tab or with an id that is not a number. A
// pack replaces the whole table: ids it does not hold have no text.
#pragma once

#include <QString>

namespace vx {

inline constexpr char kResourcePackName[] = "voxtide-resources.txt";

// The text of string `id`, or an empty string when the table has none.
// Any thread.
QString LoadString(int id);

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
