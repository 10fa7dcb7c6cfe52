// CFileDownloader: moves recordings from one folder of the recorder into a
// folder of the message store, one file at a time. It lists the folder, names
// each recording, reads it 512 bytes at a time through the recorder library,
// converts each block to PCM at the quality mode's rate and writes it into a
// voice file.
//
// Threads: every operation runs on the transfer job's worker thread. The voice
// file writer and the converter's process-wide context are shared with direct
// recording, which never runs at the same time.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "ratebridge.h"
#include "riffwriter.h"
#include "vx90usb.h"
#include "voicefilewriter.h"

class CVX90USB;
class QObject;
class ScheduleDateFolders;

// One entry of a folder listing: the PC file name and the recorder's record.
struct RecorderFileItem {
  QString name;
  vx::RecorderFileInfo info{};
};

class CFileDownloader {
 public:
  // Error kind of a lack of disk space (code 1); library results use kind 1.
  static constexpr uint16_t kDiskSpaceErrorKind = 0x1000;
  // Free space kept on the destination's file system beyond the recording.
  static constexpr uint64_t kSpaceMargin = 20 * 1024 * 1024;
  static constexpr int kSourceRecorder = 16;

  // Free bytes of the file system holding a path; empty when it cannot be asked.
  using FreeSpaceQuery = std::function<std::optional<uint64_t>(const QString& path)>;

  struct Services {
    CVX90USB* usb = nullptr;
    vx::VoiceFileWriter* writer = nullptr;
    ResamplingFunction resampling = nullptr;
    ScheduleDateFolders* dateFolders = nullptr;  // null: no date folders are made
    FreeSpaceQuery freeSpace;                    // empty: the platform's query
    QObject* window = nullptr;                   // handed to the library's port open
  };

  explicit CFileDownloader(Services services);
  ~CFileDownloader();
  CFileDownloader(const CFileDownloader&) = delete;
  CFileDownloader& operator=(const CFileDownloader&) = delete;

  // The last failure: kind 1 with a library result, or kDiskSpaceErrorKind
  // with code 1. The code is 2 while there is none.
  uint16_t errorKind = 0;
  int32_t errorCode = VX_OK;
  // 0: no recorder source (OpenRecorder fails without an error); 16: the library.
  int32_t sourceMode = 0;
  uint8_t folderCode = 0;       // 1 A, 2 B, 3 S
  QString destinationPath;      // the voice file being written

  bool OpenRecorder();
  // Kinds 1, 2, 3 select folder A, B, S.
  void SetFolder(int kind);
  // The recordings in the folder; 0 with the error set when the library fails.
  uint32_t GetFileCount();
  // The first and the following entries of the listing, named for folder kind
  // 0, 1 or 2. False at the end (the first sets the error when it fails).
  bool GetFirstFile(RecorderFileItem& item, int kind);
  bool GetNextFile(RecorderFileItem& item, int kind);

  // "VX_A", "VX_B" or "VX_S" for kind 0, 1, 2 and the file number as "%04d.wav".
  static QString FileNameOf(const vx::RecorderFileInfo& info, int kind);
  // The date folder of a schedule recording: "%04d%02d%02d" from the schedule
  // month and day, in the recording's year, or the next year when the schedule
  // date comes before the recording's month and day.
  static QString ScheduleFolderName(const vx::RecorderFileInfo& info);
  // The folder a schedule recording goes to inside `scheduleFolder`: its date
  // folder when it is a real folder (not a link) or can be made through the
  // date folder service, else the schedule folder itself.
  QString ScheduleDestination(const QString& scheduleFolder, const vx::RecorderFileInfo& info) const;
  // True when `folder`/item name exists and was made from this recording.
  static bool IsAlreadyTransferred(const QString& folder, const RecorderFileItem& item);
  // When something exists at `path` (any entry, a link too), the first free
  // "base_n.ext" in the same folder: true with the new name and path.
  static bool MakeUniqueName(const QString& path, QString& name, QString& newPath);

  // Starts the recording at 1-based listing `position` (one byte for the
  // library: 1 to 255) into `folder`. Returns its size in bytes, 0 when it
  // cannot be started; `newName` receives the name when it differs from the
  // item's. A cut-off copy of the same recording left by an earlier transfer
  // is replaced; any other file of that name is kept and a new name chosen.
  uint32_t BeginFile(int position, const RecorderFileItem& item, const QString& folder, QString& newName);
  // Moves one block: 1 more to come, 2 finished and closed, 0 failed (closed).
  int TransferStep();
  // Closes and finalises the voice file (synced to the disk); false when it
  // did not reach the disk whole.
  bool EndFile();
  void ReleaseBuffers();
  // Ends the library's open listing or file (only when busy).
  void StopRecorder(bool fileWasOpen);

  bool IsFileOpen() const { return file_.IsOpen(); }
  uint32_t FileSize() const { return record_.fileSize; }
  // Whether the last finished file was closed, finalised and synced.
  bool LastFileComplete() const { return lastFileComplete_; }

 private:
  bool ConvertBlock(const unsigned char* block, bool final);
  std::optional<uint64_t> FreeBytes(const QString& path) const;

  Services services_;
  unsigned char block_[VX_BLOCK_BYTES] = {};
  short pcm_[5548 / 2] = {};
  ResamplerState state_{};
  VxTransferRecord record_{};
  vx::RiffFile file_;
  vx::RiffChunk riff_, data_;
  std::unique_ptr<std::uint8_t[]> output_;
  std::uint32_t outputBytes_ = 0;
  bool lastFileComplete_ = false;
};
