// The drag data of a recorder folder dragged out of the recorder tree: a
// private MIME type whose payload is the folder's source path (recorder
// identifier + "/DSS_FLDA", "/DSS_FLDB" or "/DSS_FLDC") in UTF-8. The folder
// tree reads it back when a recorder folder is dropped on a PC folder.
#pragma once

#include <QString>

class QMimeData;

namespace vx {

inline constexpr char kRecorderFolderMimeType[] = "application/x-voxtide-recorder-folder";

// New drag data carrying `sourcePath` (the caller owns it); null for an empty path.
QMimeData* MakeRecorderFolderMimeData(const QString& sourcePath);
// The source path carried by `data`; empty when it carries no recorder folder.
QString RecorderFolderSourceOf(const QMimeData* data);

}  // namespace vx
