/*
 * Imports recordings into a folder of the message store in one of two ways: a .dss file is decoded
 * through DssFile and written by VoiceFile and VoiceFileWriter, and a finished voice file is
 * copied byte for byte. Both ways write under a random partial name, check the result by reading
 * it back, and then move it with PlaceFile to the first free name without replacing anything.
 * Duplicates are found through a per-folder cache of the `cd  ` information of finished voice
 * files. KnownIn fills that cache on first use by scanning the folder, and Remember adds to it
 * after each successful import. Once the partial file exists, the abandon helpers unlink it on
 * failure.
 */
#include "dssimport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fileio.h"
#include "qualitymode.h"
#include "voicefile.h"
#include "voicefilewriter.h"
#include "waveprobe.h"

namespace vx::dss {

namespace {

namespace fs = std::filesystem;

// Goes through QFile::encodeName so the std::filesystem path carries the same bytes the POSIX
// calls in this file use.
fs::path FsPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString Join(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Uses lstat, so a dangling symbolic link still counts as a name that is taken.
bool Exists(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Uses lstat, so a symbolic link to a folder is refused, and the imports then report ENOTDIR.
bool IsRealFolder(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// rename(2) that never replaces: 0, or the errno (EEXIST when the name is taken).
int RenameNoReplace(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS means the flag or the call is not supported; any other errno, EEXIST
  // included, is the answer.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace flag: look first.
  struct stat st {};
  if (::lstat(target.constData(), &st) == 0) return EEXIST;
  return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

// Puts the finished partial file under `name` in `folder`, or the first free
// numbered form of it. Returns 0 with the path, or the errno.
int PlaceFile(const QString& partial, const QString& folder, const QString& name, QString* placed) {
  // Splits at the last dot so the number goes before the extension: "a.b.wav" becomes "a.b_1.wav",
  // and a name without a dot gets "_1" at its end.
  const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
  const QString base = dot < 0 ? name : name.left(dot);
  const QString extension = dot < 0 ? QString() : name.mid(dot);
  for (int n = 0; n < 100000; ++n) {
    const QString target = Join(folder, n == 0 ? name : base + QLatin1Char('_') + QString::number(n) + extension);
    // The plain name is tried without a lookup; numbered names already taken are skipped, and
    // RenameNoReplace still decides when a file appears in between.
    if (n > 0 && Exists(target)) continue;
    const int error = RenameNoReplace(partial, target);
    if (error == 0) {
      *placed = target;
      // The rename has happened, so `placed` is set even when the folder sync fails; callers use a
      // non-empty `placed` to tell that the file is in place.
      return SyncParentFolder(FsPath(target)) ? 0 : (errno != 0 ? errno : EIO);
    }
    if (error != EEXIST) return error;
  }
  // All 100000 names were taken.
  return EEXIST;
}

QString PartialName(const QString& folder, const QString& name) {
  // A random base-36 suffix keeps partial files apart, and the prefix makes KnownIn skip them.
  return Join(folder, QLatin1String(voicefile::kPartialFilePrefix) + name + QLatin1Char('-') +
                          QString::number(QRandomGenerator::global()->generate(), 36));
}

bool EnoughSpace(const QString& folder, std::uint64_t bytes) {
  struct statvfs vfs {};
  if (::statvfs(QFile::encodeName(folder).constData(), &vfs) != 0) return true;  // cannot tell: the writes will
  // The space free to unprivileged users is the available blocks times the fragment size. The
  // margin is checked first so the subtraction cannot wrap.
  const std::uint64_t free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return free >= DssImporter::kSpaceMargin && free - DssImporter::kSpaceMargin >= bytes;
}

// A finished voice file: its sizes agree with its length and its `cd  ` chunk is whole.
bool IsFinishedVoiceFile(const WaveSummary& s) {
  // The sizes must agree exactly: the RIFF size plus its 8-byte header must equal the file length,
  // and the data chunk's declared size must equal what is present. This way a file cut short or
  // still being written is not taken as finished. The quality must also be a known one whose
  // sample rate matches the format.
  return s.formatStatus == kProbeOk && s.format.formatTag == voicefile::kImaAdpcmFormatTag &&
         s.format.channels == 1 && s.hasRecordingInfo && s.recordingInfoDeclaredSize == sizeof(RecordingInfo) &&
         static_cast<std::uint64_t>(s.riffDeclaredSize) + 8 == s.fileLength && s.hasData &&
         s.dataOffset + s.dataDeclaredSize <= s.fileLength && s.dataDeclaredSize == s.dataSize &&
         FindQualityParams(s.recordingInfo.quality) != nullptr &&
         FindQualityParams(s.recordingInfo.quality)->sampleRate == s.format.samplesPerSecond;
}

// The playing time of a finished voice file from its audio bytes and the
// samples of its IMA ADPCM blocks (the average byte rate is rounded down and
// would make an hour half a second longer).
std::int64_t VoiceFileLengthMs(const WaveSummary& s) {
  const std::uint64_t align = s.format.blockAlign;
  // A block too small to hold samples, or a rate of 0, gives 0.
  if (align <= 4 || s.format.samplesPerSecond == 0) return 0;
  // A mono IMA ADPCM block has a 4-byte header holding one sample, then two samples a byte. With
  // blockAlign 256 that is 505 samples a block. A dataSize of 1000 gives 3 whole blocks plus 232
  // bytes: 3*505 + 457 = 1972 samples, which is 246 ms at 8000 Hz.
  const std::uint64_t samplesPerBlock = (align - 4) * 2 + 1;
  const std::uint64_t whole = s.dataSize / align;
  const std::uint64_t rest = s.dataSize % align;
  const std::uint64_t samples = whole * samplesPerBlock + (rest > 4 ? (rest - 4) * 2 + 1 : 0);
  return static_cast<std::int64_t>(samples * 1000 / s.format.samplesPerSecond);
}

// Flattens the date and time into the 6-byte key that FindKnown compares with memcmp.
void WhenOf(const RecordingInfo& r, std::uint8_t when[6]) {
  const std::uint8_t fields[6] = {r.year, r.month, r.day, r.hour, r.minute, r.second};
  std::memcpy(when, fields, 6);
}

}  // namespace

QString DssImporter::VoiceFileNameFor(const QString& sourcePath) {
  const QString name = sourcePath.mid(sourcePath.lastIndexOf(QLatin1Char('/')) + 1);
  const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
  // With dot <= 0 a name starting with a dot stays whole: ".dss" gives ".dss.wav", while "A.DSS"
  // gives "A.wav".
  return (dot <= 0 ? name : name.left(dot)) + QStringLiteral(".wav");
}

std::vector<DssImporter::Known>& DssImporter::KnownIn(const QString& folder) {
  // The folder is scanned only on its first use; after that the cached list is returned and only
  // Remember adds to it. Files that others write later are not seen. A folder that cannot be
  // opened caches an empty list.
  auto it = known_.find(folder);
  if (it != known_.end()) return it->second;
  std::vector<Known> list;
  if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
    while (const dirent* entry = ::readdir(dir)) {
      const QString name = QFile::decodeName(entry->d_name);
      // Partial files, and names not ending in .wav in any case, are skipped.
      if (name.startsWith(QLatin1String(voicefile::kPartialFilePrefix)) ||
          !name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        continue;
      Known k;
      k.path = Join(folder, name);
      // ReadWaveSummary opens without following links and only regular files.
      const WaveSummary s = ReadWaveSummary(FsPath(k.path));
      if (!IsFinishedVoiceFile(s)) continue;
      WhenOf(s.recordingInfo, k.when);
      k.quality = s.recordingInfo.quality;
      k.value = s.recordingInfo.recorderValue;
      k.lengthMs = VoiceFileLengthMs(s);
      list.push_back(k);
    }
    ::closedir(dir);
  }
  return known_.emplace(folder, std::move(list)).first->second;
}

bool DssImporter::FindKnown(const QString& folder, const std::uint8_t when[6], std::uint8_t quality,
                            std::uint32_t value, std::int64_t lengthMs, QString* path) {
  for (const Known& k : KnownIn(folder)) {
    // A negative lengthMs matches any length.
    if (std::memcmp(k.when, when, 6) == 0 && k.quality == quality && k.value == value &&
        (lengthMs < 0 || k.lengthMs == lengthMs)) {
      // Still there and still the same kind of file.
      struct stat st {};
      // A cached file that has since been removed, or replaced by something that is not a regular
      // file, is passed over and the search goes on.
      if (::lstat(QFile::encodeName(k.path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      *path = k.path;
      return true;
    }
  }
  return false;
}

void DssImporter::Remember(const QString& folder, const QString& path) {
  // KnownIn runs first, so a folder not yet scanned is scanned before anything is appended. The
  // new file is read back and added only when it checks as finished.
  std::vector<Known>& list = KnownIn(folder);
  const WaveSummary s = ReadWaveSummary(FsPath(path));
  if (!IsFinishedVoiceFile(s)) return;
  Known k;
  k.path = path;
  WhenOf(s.recordingInfo, k.when);
  k.quality = s.recordingInfo.quality;
  k.value = s.recordingInfo.recorderValue;
  k.lengthMs = VoiceFileLengthMs(s);
  list.push_back(k);
}

RecorderFileInfo DssRecord(const DssInfo& info, std::uint32_t fingerprint) {
  RecorderFileInfo record{};
  const QDate date = info.recorded.date();
  const QTime time = info.recorded.time();
  // The year is kept as years since 2000, clamped to one byte: 2024 becomes 24, and 1999 becomes
  // 0.
  record.year = static_cast<std::uint8_t>(std::clamp(date.year() - 2000, 0, 255));
  record.month = static_cast<std::uint8_t>(date.month());
  record.day = static_cast<std::uint8_t>(date.day());
  record.hour = static_cast<std::uint8_t>(time.hour());
  record.minute = static_cast<std::uint8_t>(time.minute());
  record.second = static_cast<std::uint8_t>(time.second());
  // The schedule date repeats the recording date.
  record.scheduleMonth = record.month;
  record.scheduleDay = record.day;
  record.quality = static_cast<std::uint8_t>(info.mode == DssMode::LP ? QualityMode::LongPlay : QualityMode::Standard);
  record.recorderValue = fingerprint;
  return record;
}

ImportOutcome DssImporter::ImportDss(const QString& dssPath, const QString& folder, const ImportProgress& progress) {
  ImportOutcome out;
  if (!IsRealFolder(folder)) {
    out.fileError = ENOTDIR;
    return out;
  }
  // The file is read twice through one descriptor: once whole for its
  // fingerprint, once decoded; it must not change in between or meanwhile.
  UniqueFd source = OpenRegularFile(FsPath(dssPath), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. ELOOP is what O_NOFOLLOW gives
  // for a symbolic link, so it maps to NotRegular.
  if (!source.IsValid()) {
    const int why = errno;
    out.dssError = why == ENOENT || why == ENOTDIR               ? DssError::NotFound
                   : why == ELOOP || why == EINVAL || why == EISDIR ? DssError::NotRegular
                                                                  : DssError::ReadError;
    return out;
  }
  std::uint32_t fingerprint = 0;
  if (!ContentFingerprint(source.Get(), &fingerprint)) {
    out.dssError = DssError::ReadError;
    return out;
  }
  struct stat fingerprinted {};
  if (::fstat(source.Get(), &fingerprinted) != 0) {
    out.dssError = DssError::ReadError;
    return out;
  }
  DssError error = DssError::None;
  std::unique_ptr<DssFile> dss = DssFile::OpenDescriptor(source.Get(), &error);
  if (!dss) {
    out.dssError = error;
    return out;
  }
  // The stat taken after fingerprinting must equal what OpenDescriptor recorded when it opened, so
  // any change between the two reads is caught.
  if (dss->openedSize() != fingerprinted.st_size ||
      dss->openedMtimeNs() != fingerprinted.st_mtim.tv_sec * 1000000000LL + fingerprinted.st_mtim.tv_nsec ||
      dss->openedCtimeNs() != fingerprinted.st_ctim.tv_sec * 1000000000LL + fingerprinted.st_ctim.tv_nsec) {
    out.dssError = DssError::Changed;
    return out;
  }
  const DssInfo& info = dss->info();
  const QualityMode mode = info.mode == DssMode::SP ? QualityMode::Standard : QualityMode::LongPlay;
  const QualityParams& params = QualityParamsOf(mode);
  // A decoded rate that differs from the quality's rate, or a header without a valid start time,
  // cannot be written and counts as Damaged.
  if (static_cast<int>(params.sampleRate) != info.sampleRate || !info.recorded.isValid()) {
    out.dssError = DssError::Damaged;
    return out;
  }

  const RecorderFileInfo record = DssRecord(info, fingerprint);
  const std::uint8_t when[6] = {record.year, record.month, record.day, record.hour, record.minute, record.second};

  const std::int64_t expected = dss->expectedSamples();
  // The length is not compared here: the recording is known by its date, time, quality and
  // fingerprint alone.
  if (FindKnown(folder, when, record.quality, record.recorderValue, -1, &out.path)) {
    out.status = ImportStatus::AlreadyThere;
    return out;
  }
  // Never more than the file's frames can hold.
  const std::int64_t lengthMs =
      expected >= 0 ? expected * 1000 / info.sampleRate
                    : std::min(info.lengthMs, dss->sampleBound() * 1000 / info.sampleRate);
  // Example: 110250 expected SP samples give 10000 ms. Without a count, the header length is
  // capped by sampleBound. The estimate adds 4096 bytes to the audio at the quality's average IMA
  // byte rate.
  const std::uint64_t estimate =
      static_cast<std::uint64_t>(std::max<std::int64_t>(lengthMs, 0)) * params.imaAvgBytesPerSecond / 1000 + 4096;
  if (!EnoughSpace(folder, estimate)) {
    out.fileError = ENOSPC;
    return out;
  }

  const QString name = VoiceFileNameFor(dssPath);
  VoiceFileWriter writer;
  VoiceFile voice(writer);
  QString partial;
  // Discards the writer, unlinks any partial file and returns a copy of `out` marked Failed.
  // Callers set dssError or cancelled first and pass 0 when the failure is not a file error.
  const auto abandon = [&](int fileError) {
    voice.Discard();
    if (!partial.isEmpty()) ::unlink(QFile::encodeName(partial).constData());
    out.fileError = fileError;
    out.status = ImportStatus::Failed;
    return out;
  };
  if (!voice.SetSourceFormat(&record, mode)) return abandon(EINVAL);
  // Up to 100 random names are tried; only EEXIST leads to another try.
  for (int attempt = 0; attempt < 100 && partial.isEmpty(); ++attempt) {
    const QString candidate = PartialName(folder, name);
    if (voice.CreateVoiceFile(FsPath(candidate), &record, mode, false)) {
      partial = candidate;
    } else if (voice.IsOpen()) {
      partial = candidate;
      return abandon(voice.ErrorNumber() != 0 ? voice.ErrorNumber() : EIO);
    } else if (voice.ErrorNumber() != EEXIST) {
      return abandon(voice.ErrorNumber() != 0 ? voice.ErrorNumber() : EIO);
    }
  }
  if (partial.isEmpty()) return abandon(EEXIST);
  // Either failure is reported as ENOMEM.
  if (!voice.OpenStream(mode) || !voice.PrepareBuffers()) return abandon(ENOMEM);

  // The writer takes one staging block a call; the last block (padded with
  // silence) goes in the final call, so a block is only handed on once the
  // next one has begun.
  const std::size_t block = writer.StagingSize() / 2;
  // StagingSize counts bytes, two per sample. `current` holds the pending block, and `next`
  // receives each Read.
  std::vector<std::int16_t> current(block, 0), next(block, 0);
  std::size_t filled = 0;
  std::int64_t done = 0;
  const std::int64_t total = std::max<std::int64_t>(expected, 0);
  for (;;) {
    // Example with blocks of 4096 samples and reads of 4096: the first read fills `current` and
    // writes nothing, and the second writes it and refills it. When Read returns 0, the full block
    // that is left goes out as the final one.
    const std::int64_t n = dss->Read(next.data(), static_cast<std::int64_t>(block));
    if (n < 0) {
      out.dssError = dss->error();
      return abandon(0);
    }
    if (n == 0) break;
    // A block left full by the previous read is written now that more samples have arrived.
    if (filled == block) {
      if (!voice.WritePcmBlock(static_cast<std::uint32_t>(block * 2), current.data(), false))
        return abandon(voice.ErrorNumber() != 0 ? voice.ErrorNumber() : EIO);
      filled = 0;
    }
    // `next` holds n samples: fill `current` from it.
    std::size_t taken = 0;
    while (taken < static_cast<std::size_t>(n)) {
      const std::size_t take = std::min(block - filled, static_cast<std::size_t>(n) - taken);
      std::copy_n(next.data() + taken, take, current.data() + filled);
      filled += take;
      taken += take;
      // A block is written here only while samples remain to copy. A block filled by the last of
      // the `n` samples waits, because it may be the final one.
      if (filled == block && taken < static_cast<std::size_t>(n)) {
        if (!voice.WritePcmBlock(static_cast<std::uint32_t>(block * 2), current.data(), false))
          return abandon(voice.ErrorNumber() != 0 ? voice.ErrorNumber() : EIO);
        filled = 0;
      }
    }
    done += n;
    // total is 0 when the sample count is unknown.
    if (progress && !progress(done, total)) {
      out.cancelled = true;
      return abandon(0);
    }
  }
  // The final block is padded with silence but passed with its real byte count. That count is 0
  // only when nothing at all was decoded.
  std::fill(current.begin() + static_cast<std::ptrdiff_t>(filled), current.end(), std::int16_t{0});
  if (!voice.WritePcmBlock(static_cast<std::uint32_t>(filled * 2), current.data(), true))
    return abandon(voice.ErrorNumber() != 0 ? voice.ErrorNumber() : EIO);
  if (!voice.CloseVoiceFile()) return abandon(voice.ErrorNumber() != 0 ? voice.ErrorNumber() : EIO);
  voice.ReleaseBuffers();
  // Finalising syncs the file and its folder entry; the check reads back
  // what a later import relies on to know the recording is here.
  errno = 0;
  // errno was cleared just before, so only an errno set by finalising is reported; EIO is used
  // when it sets none.
  if (!voice.FinalizeVoiceFile(false)) return abandon(errno != 0 ? errno : EIO);
  if (!VoiceFileWriter::MatchesRecorderFile(FsPath(partial), record)) return abandon(EIO);
  // The source as it was fingerprinted, to the end of the decoding.
  if (!dss->SourceUnchanged()) {
    out.dssError = DssError::Changed;
    return abandon(0);
  }
  QString placed;
  const int placeError = PlaceFile(partial, folder, name, &placed);
  if (placeError != 0) {
    // Nothing was renamed, so the partial file is still there and is removed.
    if (placed.isEmpty()) return abandon(placeError);
    // In place, only the folder sync failed: the file is there, say so.
    out.fileError = placeError;
    out.path = placed;
    out.status = ImportStatus::Failed;
    return out;
  }
  Remember(folder, placed);
  out.status = ImportStatus::Imported;
  out.path = placed;
  return out;
}

ImportOutcome DssImporter::ImportVoiceFile(const QString& wavPath, const QString& folder) {
  ImportOutcome out;
  if (!IsRealFolder(folder)) {
    out.fileError = ENOTDIR;
    return out;
  }
  UniqueFd source = OpenRegularFile(FsPath(wavPath), O_RDONLY | O_NOFOLLOW);
  if (!source.IsValid()) {
    out.fileError = errno != 0 ? errno : EIO;
    return out;
  }
  struct stat before {};
  if (::fstat(source.Get(), &before) != 0) {
    out.fileError = errno;
    return out;
  }
  // ReadWaveSummary takes ownership of a close-on-exec duplicate, so `source` stays open for the
  // copy.
  const int dupFd = ::fcntl(source.Get(), F_DUPFD_CLOEXEC, 0);
  if (dupFd < 0) {
    out.fileError = errno;
    return out;
  }
  // The summary is read against the size seen at the start.
  const WaveSummary s = ReadWaveSummary(UniqueFd(dupFd), static_cast<std::uint64_t>(before.st_size));
  if (!IsFinishedVoiceFile(s)) {
    out.notVoiceFile = true;
    return out;
  }
  std::uint8_t when[6];
  WhenOf(s.recordingInfo, when);
  // Voice files are compared by length too, so the same `cd  ` information with audio of another
  // length is copied.
  if (FindKnown(folder, when, s.recordingInfo.quality, s.recordingInfo.recorderValue, VoiceFileLengthMs(s),
                &out.path)) {
    out.status = ImportStatus::AlreadyThere;
    return out;
  }
  if (!EnoughSpace(folder, static_cast<std::uint64_t>(before.st_size))) {
    out.fileError = ENOSPC;
    return out;
  }
  const QString name = wavPath.mid(wavPath.lastIndexOf(QLatin1Char('/')) + 1);
  QString partial;
  UniqueFd target;
  // O_EXCL with up to 100 random names: an existing name leads to another try, and any other error
  // stops.
  for (int attempt = 0; attempt < 100 && !target.IsValid(); ++attempt) {
    partial = PartialName(folder, name);
    target = OpenFile(FsPath(partial), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (!target.IsValid() && errno != EEXIST) {
      out.fileError = errno;
      return out;
    }
  }
  if (!target.IsValid()) {
    out.fileError = EEXIST;
    return out;
  }
  // Leaves the status at its default of Failed, and reports EIO when no errno is given.
  const auto abandon = [&](int error) {
    target.Reset();
    ::unlink(QFile::encodeName(partial).constData());
    out.fileError = error != 0 ? error : EIO;
    return out;
  };
  std::vector<std::uint8_t> buffer(256 * 1024);
  std::uint64_t offset = 0;
  const auto size = static_cast<std::uint64_t>(before.st_size);
  while (offset < size) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - offset));
    // Reads at explicit offsets. A read of 0 before the starting size means the file shrank, and
    // it counts as EIO.
    const std::ptrdiff_t n = ReadAt(source.Get(), offset, buffer.data(), want);
    if (n <= 0) return abandon(n < 0 ? errno : EIO);
    if (!WriteAllAt(target.Get(), offset, buffer.data(), static_cast<std::size_t>(n))) return abandon(errno);
    offset += static_cast<std::uint64_t>(n);
  }
  struct stat after {};
  // A size or modification time that differs from the start means the copy may mix two versions;
  // EAGAIN reports that.
  if (::fstat(source.Get(), &after) != 0 || after.st_size != before.st_size ||
      after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
    return abandon(EAGAIN);
  if (!SyncData(target.Get())) return abandon(errno);
  // Reset closes the copy, and a close that fails counts as a failed write.
  if (!target.Reset()) return abandon(errno);
  // Read back: the copy must be the same finished voice file.
  const WaveSummary copy = ReadWaveSummary(FsPath(partial));
  // The copy must be finished, have the same length, and carry a `cd  ` record byte-identical to
  // the source's.
  if (!IsFinishedVoiceFile(copy) || copy.fileLength != s.fileLength ||
      std::memcmp(&copy.recordingInfo, &s.recordingInfo, sizeof(RecordingInfo)) != 0)
    return abandon(EIO);
  QString placed;
  const int error = PlaceFile(partial, folder, name, &placed);
  // When the rename worked but the folder sync failed, the path is reported with that errno and
  // the status Failed.
  if (error != 0 && placed.isEmpty()) return abandon(error);
  out.path = placed;
  out.fileError = error;
  out.status = error == 0 ? ImportStatus::Imported : ImportStatus::Failed;
  if (error == 0) Remember(folder, placed);
  return out;
}

ImportOutcome DssImporter::Import(const QString& path, const QString& folder, const ImportProgress& progress) {
  // Chooses by the name's suffix only, not by the content.
  return HasDssSuffix(path) ? ImportDss(path, folder, progress) : ImportVoiceFile(path, folder);
}

}  // namespace vx::dss
