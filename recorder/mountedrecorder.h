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
//   recorder value  the content fingerprint of the whole .dss file (the
//                   first four bytes of its SHA-256)
// The voice files keep date, time, quality and value: a voice file counts as
// the copy of a recording only when it was made from that very content. The
// fingerprints are kept per file identity (device, inode, size, modification
// and change time), so a listing reads only new or changed files whole.
//
// Each listed recording also carries its identity (DriveFile): the transfer
// opens that very file and no other, and the delete is handed the verified
// identities, never positions. A delete moves the file to a hidden name in
// its folder (".vxdel-…", without replacing anything), checks that what it
// moved is the verified file (device, inode, size, modification time and a
// fingerprint read from the moved file), and only then unlinks it and syncs
// the folder; anything else is moved back and kept. A hidden file a killed
// delete left is moved back to its name by the next listing.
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
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/types.h>
#include <tuple>
#include <vector>

#include "dssfile.h"
#include "vx90usb.h"

namespace vx {

// The reason of a DssError in words, for the user (empty for None).
QString DssErrorText(dss::DssError error);

// Which file a listed drive recording is: its place, its identity when it was
// listed, and the fingerprint of its content.
struct DriveFile {
  QString path;  // the file on the drive
  QString name;  // as shown to the user ("DSS_FLDA/X.dss")
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
  std::uint32_t fingerprint = 0;
  bool IsSet() const { return !path.isEmpty(); }
};

// A drive recording as listed: the file and its information record.
struct DriveRecording {
  DriveFile file;
  RecorderFileInfo info{};
};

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
  // Deletes the recording at 1-based `index` of the folder's listing as it
  // reads now, the way DeleteVerified does. A position can name another file
  // than the caller saw: the delete after a transfer goes by identity
  // (DeleteVerified) instead. 0xFFFF (the whole folder) is not offered: 8.
  int32_t DeleteKT1File(uint8_t folder, uint16_t index);

  // The file the last successful GetDSSFileInfoFirst/Next returned.
  DriveFile LastListed() const;
  // The folder's recordings as they read now; false when the drive is gone.
  bool List(uint8_t folder, std::vector<DriveRecording>* recordings);

  // Opens the listed recording `file` for decoding when it still is that
  // very file (same device, inode, size and times) and its header still
  // gives `expected`. Null with `*error` set otherwise (NotFound when it is
  // gone, Changed when it is another file or was changed). `sourceName`
  // receives its name as the user knows it ("DSS_FLDA/X.dss").
  std::unique_ptr<dss::DssFile> OpenRecording(const DriveFile& file, const RecorderFileInfo& expected,
                                              dss::DssError* error, QString* sourceName);

  enum class DeleteResult {
    Deleted,  // the verified file is gone, the folder synced
    Kept,     // its name holds another file, or it changed, or it is gone: nothing was removed
    Failed,   // the drive refused (`*error` holds the system's error number)
  };
  // Removes the verified recording `file` from the drive (see above).
  DeleteResult DeleteVerified(const DriveFile& file, int* error);

  // Test hooks, called at the named moments of a delete: `beginDelete` when
  // the delete of one recording begins (returning a system error number
  // makes the drive refuse it), `afterHide` once the file was moved to its
  // hidden name. Empty: nothing.
  struct DeleteHooks {
    std::function<int(const QString& name)> beginDelete;
    std::function<void(const QString& name)> afterHide;
  };
  static void SetDeleteHooks(DeleteHooks hooks);
  // The ".dss" entries of the folder that are not readable recordings, each
  // as "name: reason" for the user, from the last listing or count.
  QStringList UnreadableFiles(uint8_t folder) const;

 private:
  using Entry = DriveRecording;
  // Reads the folder now: its recordings in name order, and the lines naming
  // what is left out. False when the drive is gone. Hidden files a killed
  // delete left are moved back to their names first.
  bool Scan(uint8_t folder, std::vector<Entry>& entries, QStringList& unreadable);
  // The fingerprint of the open regular file `fd` of identity `st`, from the
  // cache when that identity was read before.
  bool FingerprintOf(int fd, const struct stat& st, std::uint32_t* fingerprint);

  using FileKey = std::tuple<dev_t, ino_t, std::int64_t, std::int64_t, std::int64_t>;

  mutable std::mutex lock_;
  QString root_;
  std::array<char, 9> identifier_{};
  std::map<FileKey, std::uint32_t> fingerprints_;
  std::vector<Entry> listing_;
  DriveFile lastListed_;
  std::size_t next_ = 0;
  uint8_t listedFolder_ = 0;
  std::array<QStringList, 3> unreadable_;
};

}  // namespace vx
