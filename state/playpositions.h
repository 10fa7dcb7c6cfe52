// Where each voice file was left: the position playback stopped at, kept per
// file path in the user settings (Download/PlaybackSetting, LastPositions) so
// that reopening the file, in this session or after a restart, goes on from
// there. Only the newest kMaxLastPositions files are kept. Nothing is ever
// written into the voice file itself. User-interface thread only.
#pragma once

#include <QString>
#include <cstdint>

namespace vx::positions {

// The position `path` was left at; 0 when none is kept.
std::uint32_t Recall(const QString& path);
// Keeps `ms` for `path` as the newest entry; 0 forgets the file (played to
// its end, or never moved from the start).
void Remember(const QString& path, std::uint32_t ms);
// Forgets `path` and, for a folder, every file under it. A path that names
// no file or folder (empty, relative, not clean, the root) forgets nothing,
// and no list that could not be read is ever written over.
void Forget(const QString& path);

}  // namespace vx::positions
