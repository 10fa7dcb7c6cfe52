// What the status bar of the main window is to say: the parts of the program
// report one of these with their statusUpdate signals and the main window
// turns it into its text.
#pragma once

namespace vx {

enum class Status {
  FileCount,  // "n items in all" for the listed folder
  Playing,
  Rewinding,
  FastForwarding,
  Transferring,
  Deleting,
  // A paste that pasted nothing, by its reason.
  PasteNoVoiceFiles,  // the clipboard's files are no voice files
  PasteNoFiles,       // no file of this computer could be read from the clipboard
  PasteNoFolder,      // no folder is selected to paste into
  Empty,              // no text
};

}  // namespace vx
