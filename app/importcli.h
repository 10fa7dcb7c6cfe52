// `vxp --import FILE_OR_FOLDER... [--to FOLDER]`: imports .dss recordings
// (converted to voice files) and voice files (copied) into a folder of the
// message store without a window. Folders are searched for .dss and .wav
// files (links are not followed). Without --to the files go to folder A of
// the message store of the settings. One line per file, then a summary.
#pragma once

#include <QStringList>

namespace vx::app {

bool IsImportCommandLine(const QStringList& arguments);

// Runs it with a QCoreApplication in place; the exit status: 0 when a file was
// imported or every file was there already, 1 when nothing could be imported
// (or on an interruption), 2 for wrong arguments.
int RunImportCommandLine(const QStringList& arguments);

}  // namespace vx::app
