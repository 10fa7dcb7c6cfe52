/*
 * Finds what the views start transfers through: the main window itself when it implements
 * TransferStarter, otherwise one RecordingTransferStarter child of it.
 */
#include "transferhandover.h"

#include "mainframe.h"

namespace vx::app {

TransferStarter* TransferStarterOf(CMainFrame& frame) {
  if (auto* starter = dynamic_cast<TransferStarter*>(&frame)) {
    return starter;
  }
  // Only direct children are searched, and the one made here has the frame as parent, so later
  // calls reuse it and the frame owns it.
  auto* standIn = frame.findChild<RecordingTransferStarter*>(QString(), Qt::FindDirectChildrenOnly);
  if (standIn == nullptr) {
    standIn = new RecordingTransferStarter(&frame);
  }
  return standIn;
}

}  // namespace vx::app
