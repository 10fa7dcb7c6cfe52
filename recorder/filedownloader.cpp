#include "filedownloader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>

#include "diskspace.h"
#include "scheduledatefolders.h"
#include "vx90usbwrapper.h"

namespace {

QString Join(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Whether anything is at `path`, a dangling link included: such a name is taken.
bool Exists(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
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

std::filesystem::path FsPath(const QString& path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

}  // namespace

CFileDownloader::CFileDownloader(Services services) : services_(std::move(services)) {}

CFileDownloader::~CFileDownloader() {
  if (file_.IsOpen()) {
    EndFile();
  }
  ReleaseBuffers();
}

bool CFileDownloader::OpenRecorder() {
  if (sourceMode == 0 || services_.usb == nullptr) {
    return false;
  }
  const int32_t result = services_.usb->InitUSBPortEx(services_.window, 0);
  if (result != VX_OK) {
    errorKind = 1;
    errorCode = result;
    return false;
  }
  return true;
}

void CFileDownloader::SetFolder(int kind) {
  if (kind >= 1 && kind <= 3) {
    folderCode = static_cast<uint8_t>(kind);
  }
}

uint32_t CFileDownloader::GetFileCount() {
  uint32_t count = 0;
  const int32_t result = services_.usb->GetDSSFileNum(folderCode, &count);
  if (result != VX_OK) {
    errorKind = 1;
    errorCode = result;
    return 0;
  }
  return count;
}

bool CFileDownloader::GetFirstFile(RecorderFileItem& item, int kind) {
  vx::RecorderFileInfo info{};
  const int32_t result = services_.usb->GetDSSFileInfoFirst(folderCode, &info);
  if (result != VX_OK) {
    errorKind = 1;
    errorCode = result;
    return false;
  }
  item.info = info;
  item.name = FileNameOf(info, kind);
  return true;
}

bool CFileDownloader::GetNextFile(RecorderFileItem& item, int kind) {
  vx::RecorderFileInfo info{};
  if (services_.usb->GetDSSFileInfoNext(folderCode, &info) != VX_OK) {
    return false;  // the end of the listing
  }
  item.info = info;
  item.name = FileNameOf(info, kind);
  return true;
}

QString CFileDownloader::FileNameOf(const vx::RecorderFileInfo& info, int kind) {
  static const char* const kPrefix[] = {"VX_A", "VX_B", "VX_S"};
  char number[16];
  std::snprintf(number, sizeof number, "%04d.wav", static_cast<int>(info.fileNumber));
  return QLatin1String(kPrefix[kind >= 0 && kind <= 2 ? kind : 0]) + QLatin1String(number);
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

QString CFileDownloader::ScheduleDestination(const QString& scheduleFolder, const vx::RecorderFileInfo& info) const {
  const QString name = ScheduleFolderName(info);
  const QString folder = Join(scheduleFolder, name);
  // A link in the date folder's place is never written through: it may lead
  // out of the store. The recording then goes into the schedule folder itself.
  if (IsRealFolder(folder)) {
    return folder;
  }
  const bool made = services_.dateFolders != nullptr && services_.dateFolders->AddScheduleDateFolder(name);
  return made && IsRealFolder(folder) ? folder : scheduleFolder;
}

bool CFileDownloader::IsAlreadyTransferred(const QString& folder, const RecorderFileItem& item) {
  const QString path = Join(folder, item.name);
  return IsRegularFile(path) && vx::VoiceFileWriter::MatchesRecorderFile(FsPath(path), item.info);
}

bool CFileDownloader::MakeUniqueName(const QString& path, QString& name, QString& newPath) {
  if (!Exists(path)) {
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
    if (!Exists(folder + candidate)) {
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

uint32_t CFileDownloader::BeginFile(int position, const RecorderFileItem& item, const QString& folder,
                                    QString& newName) {
  newName.clear();
  lastFileComplete_ = false;
  destinationPath = Join(folder, item.name);
  if (vx::VoiceFileWriter::IsUnfinishedCopyOf(FsPath(destinationPath), item.info) && IsRegularFile(destinationPath)) {
    // What an interrupted transfer of this very recording left: nothing in it
    // is not on the recorder, so the new copy takes its place and name.
    ::unlink(QFile::encodeName(destinationPath).constData());
  }
  QString uniqueName, uniquePath;
  if (MakeUniqueName(destinationPath, uniqueName, uniquePath)) {
    destinationPath = uniquePath;
    newName = uniqueName;
  }
  if (position < 1 || position > 255) {
    // The library takes the position as one byte: such a recording cannot be
    // opened. The job reports it; nothing is started.
    errorKind = 1;
    errorCode = VX_BAD_REQUEST;
    return 0;
  }
  std::memset(&record_, 0, sizeof record_);
  const int32_t result = services_.usb->OpenKT1File(folderCode, static_cast<uint8_t>(position), VX_BLOCK_BYTES, &record_);
  if (result != VX_OK) {
    errorKind = 1;
    errorCode = result;
    return 0;
  }
  if (record_.endFlag != 0 || record_.fileSize == 0) {
    return 0;
  }
  if (const std::optional<uint64_t> free = FreeBytes(folder)) {
    if (*free < kSpaceMargin || *free - kSpaceMargin < record_.fileSize) {
      errorKind = kDiskSpaceErrorKind;
      errorCode = 1;
      return 0;
    }
  }
  std::memset(&state_, 0, sizeof state_);
  state_.reset = 1;
  state_.wantLevel = 0;
  state_.mode = item.info.quality;
  output_.reset();
  outputBytes_ = 0;
  vx::VoiceFileWriter& writer = *services_.writer;
  const auto mode = static_cast<vx::QualityMode>(item.info.quality);
  // The name was free a moment ago; a file that has taken it since is not
  // this transfer's to replace, so only a new file is made.
  if (!writer.SetSourceFormat(&item.info, mode) ||
      !writer.CreateVoiceFile(FsPath(destinationPath), file_, riff_, data_, &item.info, mode, false) ||
      !writer.OpenStream(mode) || !writer.PrepareBuffers(pcm_, sizeof pcm_, output_, outputBytes_)) {
    return 0;
  }
  return record_.fileSize;
}

bool CFileDownloader::ConvertBlock(const unsigned char* block, bool final) {
  vx::VoiceFileWriter& writer = *services_.writer;
  std::memset(pcm_, 0, sizeof pcm_);
  if (services_.resampling(block, pcm_, &state_) != 0) {
    return false;
  }
  if (!writer.WritePcmBlock(file_, static_cast<uint32_t>(state_.outputCount) * 2, pcm_, final)) {
    return false;
  }
  while (!final && state_.holdInput != 0) {
    std::memset(pcm_, 0, sizeof pcm_);
    if (services_.resampling(block, pcm_, &state_) != 0 ||
        !writer.WritePcmBlock(file_, static_cast<uint32_t>(state_.outputCount) * 2, pcm_, false)) {
      return false;
    }
  }
  return true;
}

int CFileDownloader::TransferStep() {
  std::memset(block_, 0, sizeof block_);
  const int32_t result = services_.usb->ReadKT1File(block_, &record_, nullptr);
  if (result != VX_OK) {
    EndFile();
    errorKind = 1;
    errorCode = result;
    return 0;
  }
  const bool atEnd = record_.endFlag != 0;
  if (!atEnd && !ConvertBlock(block_, false)) {
    EndFile();
    return 0;
  }
  if (!atEnd && record_.fileSize > record_.bytesRead) {
    return 1;
  }
  if (!ConvertBlock(nullptr, true)) {
    EndFile();
    return 0;
  }
  lastFileComplete_ = EndFile();
  return lastFileComplete_ ? 2 : 0;
}

bool CFileDownloader::EndFile() {
  if (!file_.IsOpen()) {
    return false;
  }
  bool ok = services_.writer->CloseVoiceFile(file_, data_, riff_);
  ok = vx::VoiceFileWriter::FinalizeVoiceFile(FsPath(destinationPath), false) && ok;
  return ok;
}

void CFileDownloader::ReleaseBuffers() {
  output_.reset();
  outputBytes_ = 0;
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
