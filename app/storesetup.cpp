/*
 * Creates the message store's folders under the program folder joined with the fixed message
 * folder name, and reports whether that worked.
 */
#include "storesetup.h"

#include "appstate.h"
#include "messagestore.h"
#include "settingskeys.h"

namespace vx::app {

bool CreateProgramMessageStore(const AppState& app) {
  return vx::MessageStore(app.install.programPath + QLatin1Char('/') + QLatin1String(vx::settings::kMessageFolder))
      .CreateOnDisk();
}

}  // namespace vx::app
