// What the recorder tree needs of the window around it: the document and the
// file list (through a few operations, not the views themselves), the main
// window's notion of the active view and its direct recording window. The
// main window implements it; tests hand in their own.
#pragma once

#include <QString>

class QWidget;

class DeviceTreeHost {
 public:
  virtual ~DeviceTreeHost() = default;

  // The document's path of the new selection: the list's title and caption.
  virtual void SetDocumentPath(const QString& displayPath) = 0;
  // The selection is about to change: the document's recorder file count
  // becomes unknown (-1) until the list has counted again.
  virtual void ForgetRecorderFileCount() = 0;
  // Rescans the file list for the application's current folder. With
  // `recorderFolder` the list first takes the recorder folder layout (the
  // one-row summary).
  virtual void RescanFileList(bool recorderFolder) = 0;
  // Passes the paste command on to the file list.
  virtual void PasteIntoFileList() = 0;
  // The recorder tree took the selection: `view` becomes the active view, so
  // that commands route to it and the list counts it as the active tree.
  virtual void BecomeActiveView(QWidget* view) = 0;
  // The open direct recording window, or null.
  virtual QWidget* RecordingWindow() = 0;
};
