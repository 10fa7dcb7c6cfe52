// The program's main window, once it exists: the owner of messages that have
// no window of their own and the receiver of what the platform's services
// post (restore requests, device changes). Set by the application when the
// window is made; forgotten by itself when the window goes.
#pragma once

class QWidget;

namespace vx {

void SetMainWindow(QWidget* window);
// Null before the window exists and after it is gone. User-interface thread.
QWidget* MainWindow();

}  // namespace vx
