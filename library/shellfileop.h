// The copy, move and delete of voice files as the user sees them: one
// progress window (a title and a bar, no file names), the question before a
// file is replaced, the confirmation before a permanent delete and a message
// for each file that fails. The work itself is FileOperation's, with all its
// rules (store only, no links followed, no silent overwrite, no half file).
//
// Each function takes the full paths of the files and returns true when every
// file was handled; false at once for an empty list or destination, after a
// cancel or a failure (already reported to the user). Called on the user-
// interface thread, they return when the operation is finished: the work
// runs on a worker thread of its own while this thread runs the progress
// window's modal loop, and the questions are asked here, on this thread.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "fileoperation.h"

class QWidget;

namespace vx {

bool ShellCopy(const MessageStore& store, const QStringList& paths, const QString& destination, QWidget* owner);
bool ShellMove(const MessageStore& store, const QStringList& paths, const QString& destination, QWidget* owner);
bool ShellDelete(const MessageStore& store, const QStringList& paths, QWidget* owner);

// While a responder is installed the replace question is not shown: the
// responder answers it (tests), on the user-interface thread. Pass an empty function to remove it.
using ReplaceResponder = std::function<ReplaceAnswer(const QString& source, const QString& target)>;
void SetReplaceResponder(ReplaceResponder responder);

// The replace question as a dialog: the file name, Replace, Skip, Keep both,
// Cancel and "for all". Shown by the progress window when no responder is set.
ReplaceAnswer AskReplaceQuestion(QWidget* owner, const QString& source, const QString& target);

// Told about a copy that may convert recordings (.dss from outside the store)
// into voice files: `started` before it runs, `ended` after it with how many
// were converted into which folder (only when there was at least one). The
// program shows its desktop notice from there. Pass empty functions to remove.
struct ImportObserver {
  std::function<void()> started;
  std::function<void(int imported, const QString& folder)> ended;
};
void SetImportObserver(ImportObserver observer);

// The title of the progress window of each operation (strings 61649-61651).
QString ProgressTitle(FileOperationKind kind);

// The progress window of the last operation while it runs (tests look at it).
// It is modal from the start but comes on the screen only after the work has
// run ProgressWindowDelayMs (question time not counted) and never while a
// question is open.
QWidget* RunningProgressWindow();

// How long an operation works off the screen before its progress window
// shows: 400 ms unless set (tests that need a wider margin set it).
// User-interface thread.
int ProgressWindowDelayMs();
void SetProgressWindowDelayMs(int ms);

}  // namespace vx
