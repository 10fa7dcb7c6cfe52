// CFileDownloader: moves recordings from one folder of the recorder into a
// folder of the message store, one file at a time. It lists the folder, names
// each recording, reads it 512 bytes at a time through the recorder library,
// converts each block to PCM at the quality mode's rate and writes it into a
// voice file. From a recorder mounted as a drive (CVX90USB::Mounted) each
// recording is instead decoded from its .dss file by DssFile, whose PCM comes
// at the quality mode's rate already, and goes through the same voice file
// steps (hidden partial name, check, sync, rename without replacing).
//
// Threads: every operation runs on the transfer job's worker thread. The voice
// file writer and the converter's process-wide context are shared with direct
// recording, which never runs at the same time.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dssfile.h"
#include "mountedrecorder.h"
#include "transferrequest.h"

#include "ratebridge.h"
#include "riffwriter.h"
#include "vx90usb.h"
#include "voicefile.h"
#include "voicefilewriter.h"

class CVX90USB;
class QObject;
namespace vx {
class MountedRecorder;
}

// One entry of a folder listing: the PC file name and the recorder's record
// (and, from a drive recorder, which file it is).
struct RecorderFileItem {
  QString name;
  vx::RecorderFileInfo info{};
  vx::DriveFile drive;
};

// What one step of a recording's transfer came to.
enum class StepResult {
  Failed,    // the partial file is removed; the error says why (or the recording was skipped)
  More,      // more blocks to come
  Finished,  // the voice file is complete under its name
};

class CFileDownloader {
 public:
  // What the last failure was.
  enum class ErrorKind : uint16_t {
    None = 0,
    // A result of the recorder library (its kind in the recorder's error
    // table): the code is the result.
    Recorder = 1,
    // Too little free space on the destination's file system: the code is ENOSPC.
    DiskFull = 0x1000,
    // A voice file that could not be written, made or put in place: the code
    // is the system's error number and `failedPath` names the file.
    File = 0x1001,
  };
  // Free space kept on the destination's file system beyond the recording.
  static constexpr uint64_t kSpaceMargin = 20 * 1024 * 1024;
  static constexpr int kSourceRecorder = 16;

  // Free bytes of the file system holding a path; empty when it cannot be asked.
  using FreeSpaceQuery = std::function<std::optional<uint64_t>(const QString& path)>;

  struct Services {
    CVX90USB* usb = nullptr;
    vx::VoiceFileWriter* writer = nullptr;
    ResamplingFunction resampling = nullptr;
    // The store's schedule folder: schedule recordings going there are filed
    // in date folders, made inside it as needed. Empty: no date folders.
    QString dateFolderParent;
    FreeSpaceQuery freeSpace;                    // empty: the platform's query
    QObject* window = nullptr;                   // handed to the library's port open
    // How long the library may answer reads without delivering anything
    // before the recorder counts as not answering.
    std::chrono::milliseconds stallLimit{10000};
  };

  // What the downloader was doing when it failed, for the message.
  enum class Operation { None, Open, List, OpenRecording, ReadRecording, WriteFile };

  explicit CFileDownloader(Services services);
  ~CFileDownloader();
  CFileDownloader(const CFileDownloader&) = delete;
  CFileDownloader& operator=(const CFileDownloader&) = delete;

  // The last failure, with its code (VX_OK while there is none).
  ErrorKind errorKind = ErrorKind::None;
  int32_t errorCode = VX_OK;
  bool Failed() const { return errorKind != ErrorKind::None; }
  Operation failedOperation = Operation::None;
  QString failedPath;           // the voice file an ErrorKind::File failure concerns
  // 0: no recorder source (OpenRecorder fails without an error); 16: the library.
  int32_t sourceMode = 0;
  RecorderFolder recorderFolder = RecorderFolder::None;
  // The voice file of the recording being transferred: the name it is meant
  // to get while it is written, the name it got once finished.
  QString destinationPath;

  // Also takes the drive recorder the library binding has set, for this transfer.
  bool OpenRecorder();
  void SetFolder(RecorderFolder folder);
  // The recordings in the folder; 0 with the error set when the library fails.
  uint32_t GetFileCount();
  // The first and the following entries of the folder's listing, named for
  // it. False at the end of the listing and on a failure; a failure (any
  // result but "end of list" from the library) also sets the error.
  bool GetFirstFile(RecorderFileItem& item);
  bool GetNextFile(RecorderFileItem& item);

  // "VX_A", "VX_B" or "VX_S" for the folder and the file number as "%04d.wav".
  static QString FileNameOf(const vx::RecorderFileInfo& info, RecorderFolder folder);
  // The date folder of a schedule recording: "%04d%02d%02d" from the schedule
  // month and day, in the recording's year, or the next year when the schedule
  // date comes before the recording's month and day.
  static QString ScheduleFolderName(const vx::RecorderFileInfo& info);
  // The folder a schedule recording goes to inside `scheduleFolder`: its date
  // folder when it is a real folder (not a link), or when `scheduleFolder` is
  // the store's schedule folder (Services::dateFolderParent) and the date
  // folder can be made there (`added` is then set); else the schedule folder
  // itself. Runs on the calling thread and waits for no other.
  QString ScheduleDestination(const QString& scheduleFolder, const vx::RecorderFileInfo& info,
                              bool* added = nullptr) const;
  // Makes the folder `name` inside `parent` with the parent's permissions,
  // without following a link at either: 0 or the system's error number
  // (EEXIST when anything is there already).
  static int MakeFolderIn(const QString& parent, const QString& name);
  // True when a regular file in `folder` under the item's name or one of its
  // numbered forms ("VX_A0013_1.wav" …) was made from this recording and is
  // complete; its path goes to `path`. With `size` (the recording's size in
  // bytes as the library opens it, 0: not known) the file must also hold as
  // much audio as the recording, within one block: a copy read while the
  // recording was still short is no copy of it.
  static bool IsAlreadyTransferred(const QString& folder, const RecorderFileItem& item, QString* path = nullptr,
                                   uint32_t size = 0);
  // Whether the voice file at `path` holds the audio of a recording of `size`
  // bytes of recorder blocks in its quality, within one block.
  static bool HoldsWholeRecording(const QString& path, uint8_t quality, uint32_t size);
  // The PCM samples a recording of `size` bytes of recorder blocks becomes in
  // the voice file of its quality (each block is 1349 decoded samples, which
  // the converter resamples to the voice file's rate).
  static uint64_t ExpectedSamples(uint8_t quality, uint32_t size);
  // Whether a listing entry is a recording the library described: a real
  // date and time, and a quality this program writes. Anything else (a
  // record left unfilled) is reported and never written.
  static bool IsValidEntry(const vx::RecorderFileInfo& info);

  // The library's listing of the current folder as the job read it. A
  // recording is opened by its position in it only while the listing, read
  // again up to that position, still is the same (before it is opened, and
  // again after it was read, before its voice file gets its name).
  void SetListing(std::vector<vx::RecorderFileInfo> listing) { listing_ = std::move(listing); }
  // Whether the last BeginFile, TransferStep or RecordingSize found the
  // listing changed at or before the recording's position: nothing was
  // written; the job reads the listing again. Cleared by those calls.
  bool ListingChanged() const { return listingChanged_; }
  // Whether the library still lists the same recordings at positions 1 to
  // `position` as the listing the job read.
  bool PositionHolds(int position);
  // The size in bytes the library gives for the recording at `position`,
  // opened and closed again; 0 when it cannot be opened (the error is set) or
  // the listing changed.
  uint32_t RecordingSize(int position);
  // IsAlreadyTransferred for this transfer's recorder: a drive recording is
  // found in any finished voice file of `folder` made from it, under any name
  // (an import of the same .dss gives it the .dss file's name).
  bool IsFiled(const QString& folder, const RecorderFileItem& item, QString* path = nullptr) const;
  // When something exists at `path` (any entry, a link too), the first free
  // "base_n.ext" in the same folder: true with the new name and path.
  static bool MakeUniqueName(const QString& path, QString& name, QString& newPath);
  // Removes the unfinished voice files a killed transfer left in `folder`
  // (regular files whose names begin with the partial prefix); returns how
  // many went.
  static int RemovePartialFiles(const QString& folder);

  // Starts the recording at 1-based listing `position` (one byte for the
  // library: 1 to 255) into `folder`. Returns its size in bytes, 0 when it
  // cannot be started. The voice file is written under a hidden partial name
  // and gets its real name only when complete (TransferStep). Cut-off copies
  // of the same recording that older transfers left under its names go.
  uint32_t BeginFile(int position, const RecorderFileItem& item, const QString& folder);
  // Moves one block. Finished: the voice file was closed, finalised,
  // checked, synced and put under its name (the item's, or the first free
  // numbered form of it, given by SavedName()), the folder synced.
  StepResult TransferStep();
  // Ends the file being written without finishing it and removes it.
  void AbandonFile();
  void ReleaseBuffers();
  // Ends the library's open listing or file (only when busy).
  void StopRecorder(bool fileWasOpen);

  // A recording that cannot be read (a drive recorder's damaged, truncated
  // or changed .dss file): BeginFile returned 0 or TransferStep Failed without a
  // failure of the transfer; the recording is skipped, named by
  // SkippedText() ("DSS_FLDA/X.dss: reason"). Cleared by BeginFile.
  bool RecordingSkipped() const { return skipped_; }
  const QString& SkippedText() const { return skippedText_; }
  // The current folder's .dss entries a drive recorder left out of its
  // listing (not recordings), as lines for the user; empty for the library.
  QStringList UnreadableFiles() const;
  // Whether recordings are opened by a one-byte position (the library): a
  // drive recorder's are not, and have no limit of 255.
  bool HasPositionLimit() const { return !mounted_; }

  bool IsFileOpen() const { return voice_ && voice_->IsOpen(); }
  // Whether a voice file was begun and is neither finished nor abandoned.
  bool HasPartialFile() const { return !partialPath_.isEmpty(); }
  uint32_t FileSize() const { return openedSize_; }
  // The name the last finished voice file got.
  QString SavedName() const;

 private:
  bool ConvertBlock(const unsigned char* block, bool final);
  // Opens the library's recording at `position` once the listing still shows
  // it there; false with the error set, or with ListingChanged().
  bool OpenListed(int position, VxTransferRecord& record);
  // The drive recorder's counterparts of opening a recording and of one step.
  bool OpenDssRecording(const RecorderFileItem& item);
  StepResult DssTransferStep();
  void SkipRecording(const QString& name, vx::dss::DssError error);
  void SkipRecordingAs(const QString& name, const QString& reason);
  std::optional<uint64_t> FreeBytes(const QString& path) const;
  void FailRecorder(Operation operation, int32_t result);
  void FailFile(const QString& path, int error);
  // Closes, finalises, checks and names the finished file; false with the
  // error set (the partial file is removed then).
  bool CommitFile();

  Services services_;
  unsigned char block_[VX_BLOCK_BYTES] = {};
  short pcm_[5548 / 2] = {};
  ResamplerState state_{};
  VxTransferRecord record_{};
  vx::RecorderFileInfo itemInfo_{};
  QString itemName_;          // the recording's voice file name, for messages
  std::vector<vx::RecorderFileInfo> listing_;  // the current folder's listing (library)
  int position_ = 0;          // the position of the recording being read
  bool listingChanged_ = false;
  uint32_t openedSize_ = 0;   // the size the library gave when the file was opened
  uint32_t bytesSeen_ = 0;    // bytes read so far as the library counted them
  std::chrono::steady_clock::time_point stalledSince_{};
  bool stalled_ = false;
  QString partialPath_;       // the partial file being written, empty when none
  std::optional<vx::VoiceFile> voice_;  // the voice file being written, from OpenFile on

  // Drive recorder: set by OpenRecorder for the whole transfer.
  std::shared_ptr<vx::MountedRecorder> mounted_;
  std::unique_ptr<vx::dss::DssFile> dssFile_;
  QString dssSource_;                 // the .dss file's name as the user knows it
  std::vector<std::int16_t> dssPcm_;  // one converter block of decoded speech
  std::size_t dssHeld_ = 0;
  bool skipped_ = false;
  QString skippedText_;
};
