#include "filedownloader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "diskspace.h"
#include "fileio.h"
#include "fileops.h"
#include "mountedrecorder.h"
#include "vx90usbwrapper.h"
#include "waveprobe.h"
#include "qualitymode.h"
#include "messagebox.h"
#include "stringids.h"
#include "stringtable.h"

namespace {

QString Join(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool IsRegularFile(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A folder itself, not a link to one.
bool IsRealFolder(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names in `folder` (no "." and ".."), read in one pass.
QStringList NamesIn(const QString& folder) {
  QStringList names;
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names << QFile::decodeName(entry->d_name);
    }
  }
  ::closedir(dir);
  return names;
}

// The names a recording's voice file may have: "VX_A0013.wav" and its
// numbered forms "VX_A0013_1.wav", "VX_A0013_2.wav" … given when a name was
// taken.
QStringList NamesOfRecording(const QString& folder, const QString& name) {
  const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
  const QString base = dot < 0 ? name : name.left(dot);
  const QString extension = dot < 0 ? QString() : name.mid(dot);
  const QRegularExpression numbered(QStringLiteral("^%1(_[1-9][0-9]{0,8})?%2$")
                                        .arg(QRegularExpression::escape(base), QRegularExpression::escape(extension)));
  QStringList names;
  for (const QString& entry : NamesIn(folder)) {
    if (numbered.match(entry).hasMatch()) names << entry;
  }
  names.sort();
  return names;
}

}  // namespace

CFileDownloader::CFileDownloader(Services services) : services_(std::move(services)) {}

CFileDownloader::~CFileDownloader() {
  AbandonFile();
  ReleaseBuffers();
}

void CFileDownloader::FailRecorder(Operation operation, int32_t result) {
  errorKind = ErrorKind::Recorder;
  errorCode = result;
  failedOperation = operation;
}

void CFileDownloader::FailFile(const QString& path, int error) {
  errorKind = ErrorKind::File;
  errorCode = error != 0 ? error : EIO;
  failedOperation = Operation::WriteFile;
  failedPath = path;
}

QString CFileDownloader::SavedName() const {
  return destinationPath.mid(destinationPath.lastIndexOf(QLatin1Char('/')) + 1);
}

bool CFileDownloader::OpenRecorder() {
  if (sourceMode == 0 || services_.usb == nullptr) {
    return false;
  }
  mounted_ = services_.usb->Mounted();
  const int32_t result = services_.usb->InitUSBPortEx(services_.window, 0);
  if (result != VX_OK) {
    FailRecorder(Operation::Open, result);
    return false;
  }
  return true;
}

QStringList CFileDownloader::UnreadableFiles() const {
  return mounted_ ? mounted_->UnreadableFiles(LibraryFolderCode(recorderFolder)) : QStringList();
}

void CFileDownloader::SkipRecording(const QString& name, vx::dss::DssError error) {
  skipped_ = true;
  skippedText_ = name + QStringLiteral(": ") + vx::DssErrorText(error);
}

void CFileDownloader::SetFolder(RecorderFolder which) {
  if (which != RecorderFolder::None) {
    recorderFolder = which;
  }
}

uint32_t CFileDownloader::GetFileCount() {
  uint32_t count = 0;
  const int32_t result = services_.usb->GetDSSFileNum(LibraryFolderCode(recorderFolder), &count);
  if (result != VX_OK) {
    FailRecorder(Operation::List, result);
    return 0;
  }
  return count;
}

bool CFileDownloader::GetFirstFile(RecorderFileItem& item) {
  vx::RecorderFileInfo info{};
  const int32_t result = services_.usb->GetDSSFileInfoFirst(LibraryFolderCode(recorderFolder), &info);
  if (result != VX_OK) {
    FailRecorder(Operation::List, result);
    return false;
  }
  item.info = info;
  item.name = FileNameOf(info, recorderFolder);
  item.drive = mounted_ ? mounted_->LastListed() : vx::DriveFile{};
  return true;
}

bool CFileDownloader::GetNextFile(RecorderFileItem& item) {
  vx::RecorderFileInfo info{};
  const int32_t result = services_.usb->GetDSSFileInfoNext(LibraryFolderCode(recorderFolder), &info);
  if (result == VX_END_OF_LIST) {
    return false;
  }
  if (result != VX_OK) {
    // Not the end: the rest of the folder is unknown.
    FailRecorder(Operation::List, result);
    return false;
  }
  item.info = info;
  item.name = FileNameOf(info, recorderFolder);
  item.drive = mounted_ ? mounted_->LastListed() : vx::DriveFile{};
  return true;
}

QString CFileDownloader::FileNameOf(const vx::RecorderFileInfo& info, RecorderFolder folder) {
  static const char* const kPrefix[] = {"VX_A", "VX_B", "VX_S"};
  char number[16];
  std::snprintf(number, sizeof number, "%04d.wav", static_cast<int>(info.fileNumber));
  return QLatin1String(kPrefix[FolderIndex(folder)]) + QLatin1String(number);
}

QString CFileDownloader::ScheduleFolderName(const vx::RecorderFileInfo& info) {
  int year = 2000 + info.year;
  // A schedule date earlier in the year than the recording lies in the next year.
  if (info.scheduleMonth < info.month || (info.scheduleMonth == info.month && info.scheduleDay < info.day)) {
    ++year;
  }
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d", year, static_cast<int>(info.scheduleMonth),
                static_cast<int>(info.scheduleDay));
  return QLatin1String(name);
}

QString CFileDownloader::ScheduleDestination(const QString& scheduleFolder, const vx::RecorderFileInfo& info,
                                             bool* added) const {
  if (added != nullptr) *added = false;
  const QString name = ScheduleFolderName(info);
  const QString folder = Join(scheduleFolder, name);
  // A link in the date folder's place is never written through: it may lead
  // out of the store. The recording then goes into the schedule folder itself.
  if (IsRealFolder(folder)) {
    return folder;
  }
  // Date folders are made only in the store's schedule folder.
  const QString parent = services_.dateFolderParent;
  if (parent.isEmpty() || QDir::cleanPath(parent) != QDir::cleanPath(scheduleFolder)) {
    return scheduleFolder;
  }
  if (MakeFolderIn(scheduleFolder, name) != 0 || !IsRealFolder(folder)) {
    return scheduleFolder;
  }
  if (added != nullptr) *added = true;
  return folder;
}

int CFileDownloader::MakeFolderIn(const QString& parent, const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
      name == QLatin1String("..")) {
    return EINVAL;
  }
  // The parent is opened without following a link in its place, and the new
  // folder is made relative to it: mkdir never follows a link at the name.
  const int fd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? ENOTDIR : errno;
  struct stat st {};
  const mode_t mode = ::fstat(fd, &st) == 0 ? (st.st_mode & 07777) : 0755;
  int error = 0;
  while (::mkdirat(fd, QFile::encodeName(name).constData(), mode) != 0) {
    if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  ::close(fd);
  return error;
}

bool CFileDownloader::IsValidEntry(const vx::RecorderFileInfo& info) {
  return QDate(2000 + info.year, info.month, info.day).isValid() && info.hour < 24 && info.minute < 60 &&
         info.second < 60 && vx::FindQualityParams(info.quality) != nullptr;
}

uint64_t CFileDownloader::ExpectedSamples(uint8_t quality, uint32_t size) {
  // The converter's interpolation and decimation factors of each mode: 1349
  // decoded samples a block become 1349 * L / M samples of the voice file.
  static constexpr uint64_t kUp[] = {83, 43, 103};
  static constexpr uint64_t kDown[] = {78, 21, 73};
  if (quality >= std::size(kUp)) return 0;
  return static_cast<uint64_t>(size / VX_BLOCK_BYTES) * 1349 * kUp[quality] / kDown[quality];
}

bool CFileDownloader::HoldsWholeRecording(const QString& path, uint8_t quality, uint32_t size) {
  const vx::QualityParams* params = vx::FindQualityParams(quality);
  if (params == nullptr) return false;
  const uint64_t samples = vx::ImaSampleCountOf(vx::ReadWaveSummary(vx::FsPath(path)));
  const uint64_t expected = ExpectedSamples(quality, size);
  // One recorder block's samples, and the last voice file block the writer
  // pads, either way.
  const uint64_t tolerance = ExpectedSamples(quality, VX_BLOCK_BYTES) + params->samplesPerBlock + 1;
  return samples + tolerance >= expected && samples <= expected + tolerance;
}

bool CFileDownloader::IsAlreadyTransferred(const QString& folder, const RecorderFileItem& item, QString* path,
                                           uint32_t size) {
  for (const QString& name : NamesOfRecording(folder, item.name)) {
    const QString candidate = Join(folder, name);
    if (IsRegularFile(candidate) && vx::VoiceFileWriter::MatchesRecorderFile(vx::FsPath(candidate), item.info) &&
        (size == 0 || HoldsWholeRecording(candidate, item.info.quality, size))) {
      if (path != nullptr) *path = candidate;
      return true;
    }
  }
  return false;
}

bool CFileDownloader::IsFiled(const QString& folder, const RecorderFileItem& item, QString* path) const {
  if (!mounted_) return IsAlreadyTransferred(folder, item, path);
  QStringList names = NamesIn(folder);
  names.sort();
  for (const QString& name : names) {
    if (name.startsWith(QLatin1String(vx::voicefile::kPartialFilePrefix)) ||
        !name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
      continue;
    }
    const QString candidate = Join(folder, name);
    if (IsRegularFile(candidate) && vx::VoiceFileWriter::MatchesRecorderFile(vx::FsPath(candidate), item.info)) {
      if (path != nullptr) *path = candidate;
      return true;
    }
  }
  return false;
}

int CFileDownloader::RemovePartialFiles(const QString& folder) {
  int removed = 0;
  const QLatin1String prefix(vx::voicefile::kPartialFilePrefix);
  for (const QString& name : NamesIn(folder)) {
    if (!name.startsWith(prefix)) continue;
    const QString path = Join(folder, name);
    // Only regular files: a link or folder of that name is not ours.
    if (IsRegularFile(path) && ::unlink(QFile::encodeName(path).constData()) == 0) ++removed;
  }
  if (removed > 0) vx::SyncParentFolder(vx::FsPath(Join(folder, QStringLiteral("."))));
  return removed;
}

bool CFileDownloader::MakeUniqueName(const QString& path, QString& name, QString& newPath) {
  if (!vx::EntryExists(path)) {
    return false;
  }
  const int slash = static_cast<int>(path.lastIndexOf(QLatin1Char('/')));
  const QString folder = path.left(slash + 1);
  const QString fileName = path.mid(slash + 1);
  const int dot = static_cast<int>(fileName.lastIndexOf(QLatin1Char('.')));
  const QString base = dot < 0 ? fileName : fileName.left(dot);
  const QString extension = dot < 0 ? QString() : fileName.mid(dot);
  for (int n = 1;; ++n) {
    const QString candidate = base + QLatin1Char('_') + QString::number(n) + extension;
    if (!vx::EntryExists(folder + candidate)) {
      name = candidate;
      newPath = folder + candidate;
      return true;
    }
  }
}

std::optional<uint64_t> CFileDownloader::FreeBytes(const QString& path) const {
  if (services_.freeSpace) {
    return services_.freeSpace(path);
  }
  const std::optional<vx::DiskSpace> space = vx::QueryDiskSpace(path);
  if (!space) return std::nullopt;
  return space->availableBytes;
}

bool CFileDownloader::PositionHolds(int position) {
  if (position < 1 || static_cast<std::size_t>(position) > listing_.size()) return false;
  const uint8_t code = LibraryFolderCode(recorderFolder);
  vx::RecorderFileInfo info{};
  int32_t result = services_.usb->GetDSSFileInfoFirst(code, &info);
  int seen = 0;
  while (result == VX_OK) {
    if (std::memcmp(&info, &listing_[static_cast<std::size_t>(seen)], sizeof info) != 0) break;
    if (++seen == position) break;
    // An answer that fills nothing must not pass for the entry before.
    info = vx::RecorderFileInfo{};
    result = services_.usb->GetDSSFileInfoNext(code, &info);
  }
  if (result == VX_OK) services_.usb->StopKT1();  // the listing left open ends here
  return seen == position;
}

bool CFileDownloader::OpenListed(int position, VxTransferRecord& record) {
  if (position < 1 || position > 255) {
    // The library takes the position as one byte: such a recording cannot be
    // opened. The job reports it; nothing is started.
    FailRecorder(Operation::OpenRecording, VX_BAD_REQUEST);
    return false;
  }
  // The recording opened is the one listed at this position: the listing is
  // read again up to it first.
  if (!PositionHolds(position)) {
    listingChanged_ = true;
    return false;
  }
  record = VxTransferRecord{};
  const int32_t result = services_.usb->OpenKT1File(LibraryFolderCode(recorderFolder), static_cast<uint8_t>(position),
                                                    VX_BLOCK_BYTES, &record);
  if (result != VX_OK) {
    FailRecorder(Operation::OpenRecording, result);
    return false;
  }
  return true;
}

uint32_t CFileDownloader::RecordingSize(int position) {
  listingChanged_ = false;
  VxTransferRecord record{};
  if (!OpenListed(position, record)) return 0;
  services_.usb->StopKT1();
  return record.endFlag != 0 ? 0 : record.fileSize;
}

void CFileDownloader::SkipRecordingAs(const QString& name, const QString& reason) {
  skipped_ = true;
  skippedText_ = name + QStringLiteral(": ") + reason;
}

uint32_t CFileDownloader::BeginFile(int position, const RecorderFileItem& item, const QString& folder) {
  AbandonFile();
  skipped_ = false;
  skippedText_.clear();
  listingChanged_ = false;
  position_ = position;
  destinationPath = Join(folder, item.name);
  itemInfo_ = item.info;
  itemName_ = item.name;
  // What interrupted transfers of this very recording left under its names
  // in older versions (cut off, or closed but never finalised): nothing in
  // such a file is not on the recorder, and it must not pass for the copy.
  for (const QString& name : NamesOfRecording(folder, item.name)) {
    const QString path = Join(folder, name);
    if (IsRegularFile(path) && vx::VoiceFileWriter::IsUnfinishedCopyOf(vx::FsPath(path), item.info)) {
      ::unlink(QFile::encodeName(path).constData());
    }
  }
  if (mounted_) {
    if (!OpenDssRecording(item)) return 0;
  } else {
    if (!OpenListed(position, record_)) return 0;
    if (record_.endFlag != 0 || record_.fileSize == 0) {
      return 0;
    }
    openedSize_ = record_.fileSize;
    bytesSeen_ = record_.bytesRead;
    stalled_ = false;
  }
  if (const std::optional<uint64_t> free = FreeBytes(folder)) {
    if (*free < kSpaceMargin || *free - kSpaceMargin < openedSize_) {
      errorKind = ErrorKind::DiskFull;
      errorCode = ENOSPC;
      failedOperation = Operation::WriteFile;
      return 0;
    }
  }
  std::memset(&state_, 0, sizeof state_);
  state_.reset = 1;
  state_.wantLevel = 0;
  state_.mode = item.info.quality;
  vx::VoiceFileWriter& writer = *services_.writer;
  vx::VoiceFile& voice = voice_.emplace(writer);
  const auto mode = static_cast<vx::QualityMode>(item.info.quality);
  if (!voice.SetSourceFormat(&item.info, mode)) {
    FailFile(destinationPath, EINVAL);
    return 0;
  }
  // A new hidden file beside the final name; never an existing one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString partial = Join(folder, QLatin1String(vx::voicefile::kPartialFilePrefix) + item.name +
                                             QLatin1Char('-') +
                                             QString::number(QRandomGenerator::global()->generate(), 36));
    if (voice.CreateVoiceFile(vx::FsPath(partial), &item.info, mode, false)) {
      partialPath_ = partial;
      break;
    }
    const int error = voice.ErrorNumber();
    if (voice.IsOpen()) {
      // Made, but its header could not be written.
      partialPath_ = partial;
      FailFile(destinationPath, error);
      AbandonFile();
      return 0;
    }
    if (error != EEXIST) {
      FailFile(destinationPath, error);
      return 0;
    }
  }
  if (partialPath_.isEmpty()) {
    FailFile(destinationPath, EEXIST);
    return 0;
  }
  if (!voice.OpenStream(mode) || !voice.PrepareBuffers()) {
    FailFile(destinationPath, voice.ErrorNumber() != 0 ? voice.ErrorNumber() : ENOMEM);
    AbandonFile();
    return 0;
  }
  if (mounted_) {
    // The writer takes one converter block of the mode at a time.
    dssPcm_.assign(writer.StagingSize() / 2, 0);
    dssHeld_ = 0;
  }
  return openedSize_;
}

bool CFileDownloader::OpenDssRecording(const RecorderFileItem& item) {
  vx::dss::DssError error = vx::dss::DssError::None;
  dssSource_.clear();
  dssFile_ = services_.usb->OpenDssRecording(item.drive, item.info, &error, &dssSource_);
  if (dssSource_.isEmpty()) dssSource_ = item.name;
  if (!dssFile_) {
    SkipRecording(dssSource_, error);
    return false;
  }
  // The decoded speech must come at the rate of the quality the voice file
  // is written in (SP 11025 Hz Standard, LP 8000 Hz LongPlay).
  const vx::QualityParams* params = vx::FindQualityParams(item.info.quality);
  const vx::dss::DssInfo& info = dssFile_->info();
  if (params == nullptr || info.sampleRate <= 0 || static_cast<uint32_t>(info.sampleRate) != params->sampleRate) {
    dssFile_.reset();
    SkipRecording(dssSource_, vx::dss::DssError::Damaged);
    return false;
  }
  // The size is that of the decoded 16-bit speech; each step decodes one
  // block's worth (VX_BLOCK_BYTES) of it. Never more than the file's frames
  // can hold, whatever its header says.
  const std::int64_t expected = dssFile_->expectedSamples();
  const std::int64_t bytes =
      (expected >= 0 ? expected
                     : std::min(std::max<std::int64_t>(info.lengthMs, 1) * info.sampleRate / 1000,
                                dssFile_->sampleBound())) *
      2;
  openedSize_ = static_cast<uint32_t>(std::clamp<std::int64_t>(bytes, 2, UINT32_MAX - VX_BLOCK_BYTES));
  bytesSeen_ = 0;
  stalled_ = false;
  return true;
}

StepResult CFileDownloader::DssTransferStep() {
  if (partialPath_.isEmpty() || !dssFile_ || dssPcm_.empty() || !voice_) return StepResult::Failed;
  vx::VoiceFile& voice = *voice_;
  const std::size_t capacity = dssPcm_.size();
  const auto want = static_cast<std::int64_t>(std::min<std::size_t>(VX_BLOCK_BYTES / 2, capacity - dssHeld_));
  const std::int64_t got = dssFile_->Read(dssPcm_.data() + dssHeld_, want);
  if (got < 0) {
    // A recording that does not decode to its end is not transferred: the
    // partial file goes, the transfer goes on with the next one.
    const vx::dss::DssError error = dssFile_->error();
    AbandonFile();
    SkipRecording(dssSource_, error);
    return StepResult::Failed;
  }
  if (got > 0) {
    dssHeld_ += static_cast<std::size_t>(std::min(got, want));
    if (dssHeld_ == capacity) {
      if (!voice.WritePcmBlock(static_cast<uint32_t>(capacity * 2), dssPcm_.data(), false)) {
        FailFile(destinationPath, voice.ErrorNumber());
        AbandonFile();
        return StepResult::Failed;
      }
      dssHeld_ = 0;
    }
    return StepResult::More;
  }
  // The end: the last, partly filled block is the final one.
  std::fill(dssPcm_.begin() + static_cast<std::ptrdiff_t>(dssHeld_), dssPcm_.end(), std::int16_t{0});
  if (!voice.WritePcmBlock(static_cast<uint32_t>(dssHeld_ * 2), dssPcm_.data(), true)) {
    FailFile(destinationPath, voice.ErrorNumber());
    AbandonFile();
    return StepResult::Failed;
  }
  dssHeld_ = 0;
  const bool committed = CommitFile();
  dssFile_.reset();
  return committed ? StepResult::Finished : StepResult::Failed;
}

bool CFileDownloader::ConvertBlock(const unsigned char* block, bool final) {
  if (!voice_) return false;
  vx::VoiceFile& voice = *voice_;
  std::memset(pcm_, 0, sizeof pcm_);
  if (services_.resampling(block, pcm_, &state_) != 0) {
    return false;
  }
  if (!voice.WritePcmBlock(static_cast<uint32_t>(state_.outputCount) * 2, pcm_, final)) {
    return false;
  }
  while (!final && state_.holdInput != 0) {
    std::memset(pcm_, 0, sizeof pcm_);
    if (services_.resampling(block, pcm_, &state_) != 0 ||
        !voice.WritePcmBlock(static_cast<uint32_t>(state_.outputCount) * 2, pcm_, false)) {
      return false;
    }
  }
  return true;
}

StepResult CFileDownloader::TransferStep() {
  if (mounted_) return DssTransferStep();
  if (partialPath_.isEmpty()) return StepResult::Failed;
  std::memset(block_, 0, sizeof block_);
  const int32_t result = services_.usb->ReadKT1File(block_, &record_, nullptr);
  if (result != VX_OK) {
    AbandonFile();
    FailRecorder(Operation::ReadRecording, result);
    return StepResult::Failed;
  }
  const bool atEnd = record_.endFlag != 0;
  if (!atEnd && record_.bytesRead <= bytesSeen_) {
    // "Done" without a block: a recorder that keeps answering so never ends
    // the file, so it gets a time limit.
    const auto now = std::chrono::steady_clock::now();
    if (!stalled_) {
      stalled_ = true;
      stalledSince_ = now;
    } else if (now - stalledSince_ >= services_.stallLimit) {
      AbandonFile();
      FailRecorder(Operation::ReadRecording, VX_NO_RESPONSE);
      return StepResult::Failed;
    }
    return StepResult::More;
  }
  stalled_ = false;
  bytesSeen_ = record_.bytesRead;
  if (atEnd && bytesSeen_ < openedSize_) {
    // The library ended the recording before the size it opened it with: a
    // cut-off copy is no copy; the recording stays untransferred.
    AbandonFile();
    SkipRecordingAs(itemName_, vx::FormatMessage(vx::LoadString(vx::ids::IDS_RECORDING_ENDED_EARLY),
                                                 {QString::number(bytesSeen_ / 1024), QString::number(openedSize_ / 1024)}));
    return StepResult::Failed;
  }
  if (!atEnd && !ConvertBlock(block_, false)) {
    FailFile(destinationPath, voice_->ErrorNumber());
    AbandonFile();
    return StepResult::Failed;
  }
  // The file ends at the size it was opened with, whatever the library
  // claims later.
  if (!atEnd && openedSize_ > bytesSeen_) {
    return StepResult::More;
  }
  if (!ConvertBlock(nullptr, true)) {
    FailFile(destinationPath, voice_->ErrorNumber());
    AbandonFile();
    return StepResult::Failed;
  }
  // What was read came from the recording listed at this position only when
  // the listing still holds it there now that the file is closed again.
  services_.usb->StopKT1();
  if (!PositionHolds(position_)) {
    AbandonFile();
    listingChanged_ = true;
    return StepResult::Failed;
  }
  return CommitFile() ? StepResult::Finished : StepResult::Failed;
}

bool CFileDownloader::CommitFile() {
  if (!voice_) return false;
  const bool closed = voice_->CloseVoiceFile();
  if (!closed) {
    FailFile(destinationPath, voice_->ErrorNumber());
    AbandonFile();
    return false;
  }
  const std::filesystem::path partial = vx::FsPath(partialPath_);
  // Finalising syncs the file and its folder entry; the check reads back what
  // a later transfer will rely on before the recorder's copy may go.
  errno = 0;
  if (!vx::VoiceFileWriter::FinalizeVoiceFile(partial, false)) {
    FailFile(destinationPath, errno);
    AbandonFile();
    return false;
  }
  if (!vx::VoiceFileWriter::MatchesRecorderFile(partial, itemInfo_) ||
      (!mounted_ && !HoldsWholeRecording(partialPath_, itemInfo_.quality, openedSize_))) {
    FailFile(destinationPath, EIO);
    AbandonFile();
    return false;
  }
  // A drive recording changed since it was listed and opened: its voice
  // file may hold other speech than the listed recording, so it goes.
  if (dssFile_ && !dssFile_->SourceUnchanged()) {
    AbandonFile();
    SkipRecording(dssSource_, vx::dss::DssError::Changed);
    return false;
  }
  // The real name, never replacing anything: a file that holds it (someone
  // else's, or one that appeared since) stays, and the recording takes the
  // first free numbered name.
  QString target = destinationPath;
  for (int n = 0; n < 100000; ++n) {
    if (n > 0) {
      QString name, path;
      target = MakeUniqueName(destinationPath, name, path) ? path : destinationPath;
    }
    const int error = vx::SystemFileOperations().RenameNoReplace(partialPath_, target);
    if (error == 0) {
      partialPath_.clear();
      destinationPath = target;
      if (!vx::SyncParentFolder(vx::FsPath(target))) {
        FailFile(target, errno);
        return false;
      }
      return true;
    }
    if (error != EEXIST) {
      FailFile(destinationPath, error);
      AbandonFile();
      return false;
    }
  }
  FailFile(destinationPath, EEXIST);
  AbandonFile();
  return false;
}

void CFileDownloader::AbandonFile() {
  // The partial file is never made to look complete: it is closed as it is
  // and removed; its name alone marks it unfinished if removing fails.
  if (voice_) voice_->Discard();
  dssFile_.reset();
  dssHeld_ = 0;
  if (!partialPath_.isEmpty()) {
    ::unlink(QFile::encodeName(partialPath_).constData());
    partialPath_.clear();
  }
}

void CFileDownloader::ReleaseBuffers() {
  if (voice_) voice_->ReleaseBuffers();
  if (services_.writer != nullptr) {
    services_.writer->ReleaseBuffers();
  }
}

void CFileDownloader::StopRecorder(bool fileWasOpen) {
  if (services_.usb == nullptr) {
    return;
  }
  if (fileWasOpen) {
    services_.usb->StopKT1();
  } else {
    services_.usb->ClearBusy();
  }
}
