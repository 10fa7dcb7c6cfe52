// MountedRecorder: a recorder that the system mounts as a drive (a USB mass
// storage volume) holding its recordings as .dss files. It answers the same
// calls as the recorder library (device information, port, listing, count,
// delete) so that the session, the recorder tree, the transfer and delete jobs
// and the command line work on it unchanged; the speech itself is not read as
// the library's coded blocks but decoded to PCM by DssFile (OpenRecording).
//
// Layout of the drive's root folder:
//   DSS_FLDA/   folder A   (and .dss files lying in the root: folder A too)
//   DSS_FLDB/   folder B
//   DSS_FLDC/   schedule folder S
// Folder names are matched without regard to case (FAT volumes). Other
// folders (DSS_FLDD, DSS_FLDE …) are not read: their recordings stay on the
// drive, untouched.
//
// A file is a recording only when it is a regular file (never a link, folder,
// FIFO or device) whose name ends in ".dss" and whose DSS header reads; any
// other ".dss" entry is left out of the listing and reported by name
// (UnreadableFiles), so it is never transferred and never deleted.
//
// What a recording's file information record holds:
//   date and time   the header's recording start (the file's change time when
//                   the header has none)
//   schedule date   the recording's own month and day
//   quality         SP: Standard (11025 Hz), LP: LongPlay (8000 Hz)
//   file number     the last four digits the file name ends in: recorders
//                   name files with a prefix and a four-digit number
//                   ("VT010013.dss": 13, "REC7.dss": 7); 0 when it ends in none
//   recorder value  the length in milliseconds
// The voice files keep date, time, quality and value: a recording with the
// same date, time, length and quality is recognised as already transferred.
//
// A drive is a recorder when it does not hold the virtual recorder's identity
// file (VXCARD.ID, or VXCARD.ID.unplugged of a card pulled out), and either holds all three folders DSS_FLDA, DSS_FLDB and DSS_FLDC
// (an empty recorder) or at least one file of the layout reads as DSS.
//
// Threads: every call takes the object's lock; one listing at a time.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <vector>

#include "dssfile.h"
#include "vx90usb.h"

namespace vx {

// The reason of a DssError in words, for the user (empty for None).
QString DssErrorText(dss::DssError error);

class MountedRecorder {
 public:
  // The environment variable naming a folder that stands for a mounted
  // recorder (tests, or a drive mounted somewhere unusual).
  static constexpr char kDriveVariable[] = "VOXTIDE_DRIVE";

  explicit MountedRecorder(QString root);

  // The drive to use: VOXTIDE_DRIVE when set (and a recorder), else the first
  // recorder among the folders mounted under /media/$USER, /run/media/$USER and
  // /mnt. Empty when none.
  static QString Locate();
  static bool IsRecorderDrive(const QString& root);
  // The folder of folder code 1 (A), 2 (B) or 3 (S) on `root`, as it is
  // spelled there; empty when it has none (or only a link of that name).
  static QString FolderPath(const QString& root, uint8_t code);
  // The file number a recording's file name gives (see above).
  static uint16_t FileNumberOf(const QString& fileName);

  const QString& root() const { return root_; }
  // The name shown for the recorder: the drive folder's own name.
  QString DriveName() const;

  // The library's calls (same results).
  int32_t GetDeviceInfo(uint32_t* deviceNumber, const char** identifier);
  int32_t InitUSBPortEx();
  int32_t CloseUSBPort();
  int32_t GetDSSFileInfoFirst(uint8_t folder, RecorderFileInfo* info);
  int32_t GetDSSFileInfoNext(uint8_t folder, RecorderFileInfo* info);
  int32_t GetDSSFileNum(uint8_t folder, uint32_t* count);
  int32_t StopKT1();
  // Unlinks the recording at 1-based `index` of the folder's listing (as it
  // reads now) from the drive, then syncs the folder. Only that very file (same
  // device and inode as listed, still a regular file) goes. 0xFFFF (the whole
  // folder) is not offered: 8.
  int32_t DeleteKT1File(uint8_t folder, uint16_t index);

  // Opens the recording at 1-based `position` of the folder's listing for
  // decoding, when it still is the recording `expected` describes. Null with
  // `*error` set otherwise (DssError::Changed when the listing moved on).
  // `sourceName` receives its name as the user knows it ("DSS_FLDA/X.dss").
  std::unique_ptr<dss::DssFile> OpenRecording(uint8_t folder, int position, const RecorderFileInfo& expected,
                                              dss::DssError* error, QString* sourceName);
  // The ".dss" entries of the folder that are not readable recordings, each
  // as "name: reason" for the user, from the last listing or count.
  QStringList UnreadableFiles(uint8_t folder) const;

 private:
  struct Entry {
    QString path;
    QString name;  // as shown to the user
    dev_t device = 0;
    ino_t inode = 0;
    RecorderFileInfo info{};
  };
  // Reads the folder now: its recordings in name order, and the lines naming
  // what is left out. False when the drive is gone.
  bool Scan(uint8_t folder, std::vector<Entry>& entries, QStringList& unreadable) const;

  mutable std::mutex lock_;
  QString root_;
  std::array<char, 9> identifier_{};
  std::vector<Entry> listing_;
  std::size_t next_ = 0;
  uint8_t listedFolder_ = 0;
  std::array<QStringList, 3> unreadable_;
};

}  // namespace vx
