// Importing recordings into a folder of the message store: a .dss recording
// becomes a voice file (mono IMA ADPCM with its `cd  ` chunk holding the
// recording's date, time and quality: SP as the standard quality, LP as long
// play), a voice file from elsewhere is copied. Both are written the way a
// transfer writes: under a hidden partial name in the destination folder,
// synced, read back and checked, then given their name without ever
// replacing anything (NAME.wav, else the first free NAME_1.wav, NAME_2.wav …).
//
// A .dss recording carries the same information record as when it is
// transferred from a recorder that mounts as a drive (DssRecord): date and
// time, quality, and the 32-bit fingerprint of the whole .dss file as the
// recorder value. A recording that the folder already holds as a finished
// voice file under any name (the same date, time, quality and fingerprint in
// its `cd  ` chunk) is not imported again, whether an import or a drive
// transfer wrote it; a voice file is not copied again when the folder holds
// one with the same `cd  ` information and length.
//
// Threads: an importer is used from one thread at a time. It has its own
// voice file writer and no converter stream; the command line import holds
// the store's transfer lock while it writes, so an import and a transfer into
// the same store take turns.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "dssfile.h"
#include "vx90usb.h"

namespace vx::dss {

enum class ImportStatus : std::uint8_t {
  Imported,      // a new voice file was written (path)
  AlreadyThere,  // the folder holds it already (path)
  Failed,        // see dssError / fileError
};

struct ImportOutcome {
  ImportStatus status = ImportStatus::Failed;
  QString path;                       // the voice file written or found
  DssError dssError = DssError::None;  // the .dss could not be read
  int fileError = 0;                  // errno of a failed file operation
  bool notVoiceFile = false;          // a .wav that is no voice file
  bool cancelled = false;             // the progress callback asked to stop
};

// Called while a file is converted with the samples done and the samples
// expected (0 when unknown); returning false stops and removes the partial file.
using ImportProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// The information record of a .dss recording whose header says `info` and
// whose whole file has the content fingerprint `fingerprint`: recording date
// and time (also as the schedule date), quality (SP Standard, LP LongPlay),
// the fingerprint as recorder value; file number 0.
RecorderFileInfo DssRecord(const DssInfo& info, std::uint32_t fingerprint);

class DssImporter {
 public:
  // Free bytes kept on the destination's file system beyond the new file.
  static constexpr std::uint64_t kSpaceMargin = 20 * 1024 * 1024;

  // Converts the .dss at `dssPath` into a voice file in `folder`.
  ImportOutcome ImportDss(const QString& dssPath, const QString& folder, const ImportProgress& progress = {});
  // Copies the voice file at `wavPath` (a mono IMA ADPCM WAVE file with a
  // `cd  ` chunk, complete) into `folder` under its own name.
  ImportOutcome ImportVoiceFile(const QString& wavPath, const QString& folder);
  // ImportDss for a name ending in ".dss", ImportVoiceFile otherwise.
  ImportOutcome Import(const QString& path, const QString& folder, const ImportProgress& progress = {});

  // The voice file name an imported file gets first: its base name + ".wav".
  static QString VoiceFileNameFor(const QString& sourcePath);

 private:
  struct Known {
    QString path;
    std::uint8_t when[6];
    std::uint8_t quality;
    std::uint32_t value;
    std::int64_t lengthMs;
  };
  std::vector<Known>& KnownIn(const QString& folder);
  // A finished voice file in `folder` with this `cd  ` information; with a
  // length >= 0 also of that length.
  bool FindKnown(const QString& folder, const std::uint8_t when[6], std::uint8_t quality, std::uint32_t value,
                 std::int64_t lengthMs, QString* path);
  void Remember(const QString& folder, const QString& path);

  std::map<QString, std::vector<Known>> known_;
};

}  // namespace vx::dss
