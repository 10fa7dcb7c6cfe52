// What the user has selected right now: the folder and file the list shows,
// the recorder item, and which tree made the selection. The application owns
// one and hands it to the views and commands that read or change it.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

// What the file list shows (folderKind).
enum class FolderKind : int16_t {
  None = 0,       // the top item or the tray: no folder of its own
  FolderA = 1,
  FolderB = 2,
  Schedule = 3,
  Other = 10,     // any other folder of the store
  Recorder = 16,  // a recorder folder or the recorder (bit 0x10)
  NoPath = 255,   // a folder whose path is empty
};
// Whether `kind` stands for the recorder's side (bit 0x10).
constexpr bool IsRecorderFolder(FolderKind kind) { return (static_cast<int>(kind) & 0x10) != 0; }

// Which tree made the current selection (activeTree).
enum class ActiveTree : int32_t { None = 0, Folders = 1, Recorder = 2 };

// The selected recorder folder (recorderFolderCode).
enum class RecorderFolder : uint8_t { None = 0, A = 10, B = 11, S = 12 };

// Values change only through the setters; each setter emits changed() once
// when the value really changes and nothing when it is set to what it holds.
// Used on the user-interface thread.
class CurrentSelection : public QObject {
  Q_OBJECT
 public:
  explicit CurrentSelection(QObject* parent = nullptr);

  // The folder the file list shows (a store folder; empty for none).
  const QString& folderPath() const { return folderPath_; }
  // The selected file's name inside folderPath (empty for none).
  const QString& fileName() const { return fileName_; }
  // The selected recorder file's number.
  uint8_t fileNumber() const { return fileNumber_; }
  FolderKind folderKind() const { return folderKind_; }
  // The selected item of the recorder tree (255: none).
  int16_t recorderItem() const { return recorderItem_; }
  ActiveTree activeTree() const { return activeTree_; }
  RecorderFolder recorderFolderCode() const { return recorderFolderCode_; }
  // The connected recorder's name as the recorder tree shows it.
  const QString& recorderName() const { return recorderName_; }

  void SetFolderPath(const QString& path);
  void SetFileName(const QString& name);
  void SetFileNumber(uint8_t number);
  void SetFolderKind(FolderKind kind);
  void SetRecorderItem(int16_t item);
  void SetActiveTree(ActiveTree tree);
  void SetRecorderFolderCode(RecorderFolder folder);
  void SetRecorderName(const QString& name);

 signals:
  // Is emitted after any of the values above has changed.
  void changed();

 private:
  template <typename T>
  void Assign(T& field, const T& value);

  QString folderPath_;
  QString fileName_;
  uint8_t fileNumber_ = 0;
  FolderKind folderKind_ = FolderKind::None;
  int16_t recorderItem_ = 255;
  ActiveTree activeTree_ = ActiveTree::None;
  RecorderFolder recorderFolderCode_ = RecorderFolder::None;
  QString recorderName_;
};
