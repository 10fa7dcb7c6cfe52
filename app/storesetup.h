// The message store folders the program makes at start (window or command line).
#pragma once

class AppState;

namespace vx::app {

// Makes the store's folders under the program's folder, whatever folder the
// settings name as the message root; false when one cannot be made.
bool CreateProgramMessageStore(const AppState& app);

}  // namespace vx::app
