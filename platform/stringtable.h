// The program's string table: every user-interface text by its resource id,
// exactly as the program shows it. An optional resource pack replaces it.
#pragma once

#include <QString>

namespace vx {

// The text of string `id`, or an empty string when the table has none.
QString LoadString(int id);

// True when the table holds string `id` (some ids are missing on purpose).
bool HasString(int id);

// Replaces the built-in table with the strings of a resource pack file
// (lines "id<TAB>text", UTF-8, "\n" and "\t" escaped). Returns false and keeps
// the built-in table when the file cannot be read.
bool LoadResourcePack(const QString& path);

}  // namespace vx
