// `vxp --transfer A|B|S|all [--to FOLDER] [--delete-after]`: the transfer of
// recorder folders without a window or a display, for machines without a
// desktop and for scripted imports. Progress goes to the terminal (a bar with
// the file name and the kilobytes left, plain lines when the output is not a
// terminal), messages as text to the error output.
#pragma once

#include <QStringList>

namespace vx::app {

// True when the arguments ask for a command-line transfer.
bool IsTransferCommandLine(const QStringList& arguments);

// Runs it with a QCoreApplication in place and vx::WatchForInterrupts called
// before it; the process's exit status: 0 on success, 1 when the transfer
// failed or was interrupted, 2 for wrong arguments, 3 when no recorder is
// connected.
int RunTransferCommandLine(const QStringList& arguments);

}  // namespace vx::app
