// The rule for folder names typed by the user.
#pragma once

#include <QString>

class QWidget;

// Checks a new folder name: not empty and free of the characters
// \ / : , * ? " < > | (tested in that order). When `show` is set, a refusal
// shows its message (string 61571 for an empty name, 61570 followed by the
// first offending character). The length and existing folders are not looked at.
bool CheckFolderName(const QString& name, bool show, QWidget* owner = nullptr);
