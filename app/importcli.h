// `vxp --import FILE_OR_FOLDER... [--to FOLDER]`: imports .dss recordings
// (converted to voice files) and voice files (copied) into a folder of the
// message store without a window. Folders are searched for .dss and .wav
// files (links are not followed). Without --to the files go to folder A of
// the message store of the settings. One line per file, then a summary.
#pragma once

#include <QStringList>

namespace vx::app {

bool IsImportCommandLine(const QStringList& arguments);

// Runs it with a QCoreApplication in place, holding the store's transfer lock
// (TransferLock: it waits while a transfer or another import holds it) and
// first removing the partial files killed runs left in the destination. The
// exit status: 0 when every file was imported or was there already, 1 when
// any file failed (or on an interruption), 2 for wrong arguments.
int RunImportCommandLine(const QStringList& arguments);

}  // namespace vx::app
