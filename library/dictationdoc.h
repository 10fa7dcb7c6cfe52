// The one document of the main window: the records of the folder being listed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "appstate.h"
#include "messagestore.h"
#include "sortdata.h"

class DateTimeFormatter;
class QWidget;

// What the document needs from the recorder session to build the one-record
// summary of a recorder folder. The application hands in its implementation
// over the recorder session.
class RecorderSummarySource {
 public:
  virtual ~RecorderSummarySource() = default;
  // False when the recorder status says that no recorder is connected.
  virtual bool RecorderConnected() = 0;
  // Opens the session when it is not open; reports a failure through the
  // program's recorder error report and returns false.
  virtual bool EnsureSessionOpen() = 0;
  // Number of recordings in folder 10 (A), 11 (B) or 12 (S); reports a failure
  // and returns false.
  virtual bool FileCount(RecorderFolder folder, int32_t& count) = 0;
};

// The document. Never saved or loaded: a cache of file information that the
// file list rebuilds whenever the folder changes or the user refreshes. Lives
// on the user-interface thread.
class CDictationDoc : public QObject {
  Q_OBJECT

 public:
  explicit CDictationDoc(LibraryState state, QObject* parent = nullptr);
  ~CDictationDoc() override;

  CSortDataTable records;
  int fileCount = 0;           // valid records, set by the file list after each scan
  int recorderFileCount = -1;  // file count of the selected recorder folder
  bool recorderMode = false;   // a recorder folder is selected in the recorder tree
  QString displayPath;         // "音声ﾌｫﾙﾀﾞｰ/..." of the selected folder
  QString dragSourceList;      // paths each followed by a NUL, ended by one more NUL
  QString fileExtension = QStringLiteral(".wav");
  QPointer<QWidget> listView;  // the file list, registered when first shown

  // Rebuilds the records from `pattern` (folder + "/*" + extension). Returns
  // the number of records, 0 for nothing (an empty pattern or current folder
  // changes nothing), 1 for the recorder summary, -1 when the recorder cannot
  // be used. Yields the processor once per file. Files are listed in the
  // order the directory returns them; the pattern's name part matches without
  // regard to case.
  int ScanFolder(const QString& pattern);

  // Fills record `index` with the dates and the quality of the file at
  // `fullPath` (see FillFileInfo). Used by the scan for each file.
  void BuildFileInfo(int index, const QString& fullPath);

  // 1 + the index of the first valid record whose name equals `name` exactly, or 0.
  int FindRecord(const QString& name) const;

  CSortData& GetRecord(int index) { return records.GetRecord(index); }

  // The file list's sort comparison with the application's column fields.
  int CompareRecords(const CSortData& a, const CSortData& b, CSortInfo& sort) const;

  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool flag = true) { modified_ = flag; }

  // The document title shown in the main window's caption.
  const QString& GetTitle() const { return title_; }
  void SetTitle(const QString& title);

  // The source of the summary record (the document does not own it); without
  // one every recorder folder scans as -1.
  void SetRecorderSummarySource(RecorderSummarySource* source) { recorderSource_ = source; }

  // The message store whose folders the views show; its root is the
  // application's messageRoot (set when the folder tree builds).
  vx::MessageStore& Store() { return store_; }

 signals:
  // Emitted when the title changes (the frame shows it in its caption).
  void titleChanged(const QString& title);

 private:
  int BuildRecorderSummary();

  LibraryState state_;
  QStringList strings_;  // created with the document; cleared by each scan
  QString title_;
  bool modified_ = false;
  vx::MessageStore store_;
  RecorderSummarySource* recorderSource_ = nullptr;
};
