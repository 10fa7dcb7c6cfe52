/*
 * Lists the files of the selected folder that match a pattern, with .dss recordings beside voice
 * files, and fills one sort record per entry. For each regular file it opens the file once, takes
 * its status and reads its header, then writes the transfer and recording date texts, the quality
 * text and the sort keys. When a recorder folder is selected in the recorder tree, a single
 * summary row with the recording count replaces the scan. BuildFileInfo refreshes one record the
 * same way, and FindRecord finds a record by its file name.
 */
#include "dictationdoc.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "appstate.h"
#include "datetimetext.h"
#include "stringids.h"
#include "stringtable.h"
#include "voicefilewriter.h"
#include "dssfile.h"
#include "wavefacts.h"

namespace {

// Quality label of a quality code, or of the channel count for any other code.
QString QualityLabel(int qualityCode, bool stereo) {
  // Codes 0 to 2 are the recording qualities; FillFileInfo passes 255 when no recording
  // information was read, which gives the mono or stereo label.
  switch (qualityCode) {
    case 0:
      return vx::LoadString(vx::ids::IDS_QUALITY_STANDARD);
    case 1:
      return vx::LoadString(vx::ids::IDS_QUALITY_LONGPLAY);
    case 2:
      return vx::LoadString(vx::ids::IDS_QUALITY_HIGH);
    default:
      return vx::LoadString(stereo ? vx::ids::IDS_QUALITY_STEREO : vx::ids::IDS_QUALITY_MONO);
  }
}

// The per-file facts of one scan step.
struct FileFacts {
  bool haveTime = false;
  int64_t createdSeconds = 0;  // creation time where recorded, else last status change
  WaveFacts wave;
};

// The facts of a .dss recording from its header, in the form of a voice
// file's: rate, length, and the recording date and quality of a `cd  ` chunk
// (SP shows as the standard quality, LP as long play).
WaveFacts DssFacts(int fd) {
  // `opened` is set even when the header probe fails, so the file still gets its transfer date.
  WaveFacts facts;
  facts.opened = true;
  vx::dss::DssInfo info;
  if (!vx::dss::ProbeDssHeaderDescriptor(fd, &info, nullptr)) return facts;
  facts.formatOk = true;
  facts.kHz = info.sampleRate / 1000;
  // A negative length becomes 0 and one too large for 32 bits becomes UINT32_MAX.
  facts.lengthMs = static_cast<uint32_t>(std::clamp<std::int64_t>(info.lengthMs, 0, UINT32_MAX));
  const QDate date = info.recorded.date();
  const QTime time = info.recorded.time();
  // Only years whose offset from 2000 fits a byte are kept: 2255 becomes 255.
  if (date.isValid() && date.year() >= 2000 && date.year() < 2256) {
    facts.infoOk = true;
    facts.info[0] = static_cast<uint8_t>(date.year() - 2000);
    facts.info[1] = static_cast<uint8_t>(date.month());
    facts.info[2] = static_cast<uint8_t>(date.day());
    facts.info[3] = static_cast<uint8_t>(time.hour());
    facts.info[4] = static_cast<uint8_t>(time.minute());
    facts.info[5] = static_cast<uint8_t>(time.second());
    // Any mode other than SP becomes code 1, shown as long play.
    facts.info[6] = info.mode == vx::dss::DssMode::SP ? 0 : 1;
  }
  return facts;
}

// `dirFd` + `name` name a file that the caller found to be a regular file.
// Four system calls: open (without waiting, should the name have become a
// FIFO since), one status call for the type, the size and the times, one read
// of the file's start, close. Only a regular file is read.
FileFacts GatherFileFacts(int dirFd, const char* name) {
  FileFacts facts;
  // O_NONBLOCK keeps an open of a FIFO from waiting for a writer.
  vx::UniqueFd fd(::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.IsValid()) {
    return facts;
  }
  struct statx st {};
  // With AT_EMPTY_PATH and an empty name the status is that of the file just opened, so a name
  // swapped for another type after opening is caught here.
  if (::statx(fd.Get(), "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE | STATX_BTIME | STATX_CTIME, &st) != 0 ||
      !S_ISREG(st.stx_mode)) {
    return facts;
  }
  facts.haveTime = true;
  // Creation time is used only where the file system reports it in the mask.
  facts.createdSeconds = (st.stx_mask & STATX_BTIME) != 0 ? st.stx_btime.tv_sec : st.stx_ctime.tv_sec;
  if (vx::dss::HasDssSuffix(QFile::decodeName(name))) {
    facts.wave = DssFacts(fd.Get());
  } else {
    // The voice file reader takes ownership of the descriptor.
    facts.wave = ReadWaveFacts(std::move(fd), st.stx_size);
  }
  return facts;
}

// Fills the dates and the quality of `record` from `facts`.
void FillFileInfo(CSortData& record, const FileFacts& facts, const DateTimeFormatter& formatter) {
  std::string transfer;
  // Keys are reset first so that a failed time lookup leaves 0.
  record.transferKey = 0;
  if (facts.wave.opened && facts.haveTime) {
    const time_t seconds = static_cast<time_t>(facts.createdSeconds);
    struct tm local {};
    if (::localtime_r(&seconds, &local) != nullptr) {
      // struct tm counts years from 1900 and months from 0.
      const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
      transfer = formatter.FormatDateTime(date, local.tm_hour, local.tm_min, local.tm_sec);
      record.transferKey = DateTimeKey(date, local.tm_hour, local.tm_min, local.tm_sec);
    }
  }
  record.transferDateText.Set(transfer);

  std::string recording;
  record.recordingKey = 0;
  int qualityCode = 255;
  if (facts.wave.infoOk) {
    const uint8_t* info = facts.wave.info;
    // The record stores the year as an offset from 2000.
    const QDate date(info[0] + 2000, info[1], info[2]);
    recording = formatter.FormatDateTime(date, info[3], info[4], info[5]);
    if (!recording.empty()) {
      record.recordingKey = DateTimeKey(date, info[3], info[4], info[5]);
    }
    qualityCode = info[6];
  }
  // Without a valid recording date the row shows and sorts by the transfer date.
  if (recording.empty()) {
    record.recordingDateText = record.transferDateText;
    record.recordingKey = record.transferKey;
  } else {
    record.recordingDateText.Set(recording);
  }

  const int kHz = facts.wave.formatOk ? facts.wave.kHz : 0;
  const bool stereo = facts.wave.formatOk && facts.wave.stereo;
  record.qualityText.Set(QStringLiteral("%1kHz, %2").arg(kHz).arg(QualityLabel(qualityCode, stereo)));
  // Rate and quality make one key: 22 kHz in code 2 gives 22002, an unknown quality 22255; without
  // a rate the key is 0.
  record.qualityKey = kHz > 0 ? int64_t{kHz} * 1000 + qualityCode : 0;
  // Whole seconds plus one: 2500 ms gives 3, so even a 0 ms file (key 1) sorts apart from a file
  // without a format (key 0).
  record.lengthKey = facts.wave.formatOk ? int64_t{facts.wave.lengthMs / 1000} + 1 : 0;
}

}  // namespace

CDictationDoc::CDictationDoc(LibraryState state, QObject* parent) : QObject(parent), state_(state) {
  store_.SetRoot(state_.install.messageRoot);
}

CDictationDoc::~CDictationDoc() = default;

void CDictationDoc::SetTitle(const QString& title) {
  // The signal fires only on a real change.
  if (title_ != title) {
    title_ = title;
    emit titleChanged(title_);
  }
}

int CDictationDoc::ScanFolder(const QString& pattern) {
  // Returns the number of rows filled; 0 when there is nothing to scan.
  if (pattern.isEmpty() || state_.selection.folderPath().isEmpty()) {
    return 0;
  }
  strings_.clear();
  // The recorder summary returns -1, 0 or 1 rows instead of a count of files.
  if (IsRecorderFolder(state_.selection.folderKind()) && state_.selection.activeTree() == ActiveTree::Recorder) {
    return BuildRecorderSummary();
  }

  const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
  const QByteArray folder = QFile::encodeName(slash < 0 ? QStringLiteral(".") : pattern.left(slash));
  const QByteArray glob = QFile::encodeName(slash < 0 ? pattern : pattern.mid(slash + 1));

  const int dirFd = ::open(folder.isEmpty() ? "/" : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    return 0;
  }
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return 0;
  }

  // "*.WAV" also gives "*.dss"; the match ignores case, so either case matches.
  const QByteArray dssGlob =
      glob.toLower().endsWith(".wav") ? glob.left(glob.size() - 4) + QByteArrayLiteral(".dss") : QByteArray();
  const DateTimeFormatter formatter;
  int count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    // Directories reported by type are skipped without further calls; unknown types and links are
    // resolved below.
    if (entry->d_type == DT_DIR || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
      continue;
    }
    // .dss recordings are listed beside the voice files.
    if (::fnmatch(glob.constData(), name, FNM_CASEFOLD) != 0 &&
        (dssGlob.isEmpty() || ::fnmatch(dssGlob.constData(), name, FNM_CASEFOLD) != 0)) {
      continue;
    }
    // A transfer's unfinished file is no message, whatever the pattern.
    if (std::strncmp(name, vx::voicefile::kPartialFilePrefix, sizeof vx::voicefile::kPartialFilePrefix - 1) == 0) {
      continue;
    }
    // Only regular files are opened: a FIFO would block, a device file may
    // act on being opened. Other entries are listed with their name only.
    bool regular = entry->d_type == DT_REG;
    // The status call follows links, so a link to a directory is skipped and a link to a regular
    // file is read; if it fails the entry stays non-regular and gets its name only.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct statx st {};
      if (::statx(dirFd, name, AT_STATX_SYNC_AS_STAT, STATX_TYPE, &st) == 0) {
        if (S_ISDIR(st.stx_mode)) {
          continue;
        }
        regular = S_ISREG(st.stx_mode);
      }
    }
    // Rows are filled by position, so this scan's rows are 0 to count - 1.
    CSortData& record = records.GetRecord(count);
    record.fileName.assign(name);
    const FileFacts facts = regular ? GatherFileFacts(dirFd, name) : FileFacts{};
    // The integer division comes first, so 2999 ms shows as 2 seconds.
    record.lengthText.Set(FormatLength(static_cast<double>(facts.wave.lengthMs / 1000)));
    FillFileInfo(record, facts, formatter);
    ++count;
  }
  ::closedir(dir);
  // closedir also closes `dirFd`, which fdopendir took over.
  return count;
}

void CDictationDoc::BuildFileInfo(int index, const QString& fullPath) {
  const DateTimeFormatter formatter;
  const QByteArray path = QFile::encodeName(fullPath);
  struct statx st {};
  // The status call follows links and resolves a relative path against the working directory, as
  // the open does.
  const bool regular =
      ::statx(AT_FDCWD, path.constData(), AT_STATX_SYNC_AS_STAT, STATX_TYPE, &st) == 0 && S_ISREG(st.stx_mode);
  const FileFacts facts = regular ? GatherFileFacts(AT_FDCWD, path.constData()) : FileFacts{};
  FillFileInfo(records.GetRecord(index), facts, formatter);
}

int CDictationDoc::FindRecord(const QString& name) const {
  const QByteArray wanted = QFile::encodeName(name);
  const std::string_view key(wanted.constData(), static_cast<std::size_t>(wanted.size()));
  for (int i = 0; i < fileCount; ++i) {
    const CSortData* record = records.FindExisting(i);
    if (record != nullptr && record->fileName == key) {
      // Positions are 1-based so that 0 can mean not found; names are compared as encoded bytes.
      return i + 1;
    }
  }
  return 0;
}

int CDictationDoc::CompareRecords(const CSortData& a, const CSortData& b, CSortInfo& sort) const {
  return ::CompareRecords(a, b, sort, state_.list.columnFields, state_.list.columnCount, state_.languageCode);
}

int CDictationDoc::BuildRecorderSummary() {
  // -1 when no recorder is connected or no session opens; 0 for an unknown folder or a failed
  // count; 1 when the summary row is filled.
  if (recorderSource_ == nullptr || !recorderSource_->RecorderConnected()) {
    return -1;
  }
  if (!recorderSource_->EnsureSessionOpen()) {
    return -1;
  }
  int folderName = 0;
  switch (state_.selection.recorderFolderCode()) {
    case RecorderFolder::A:
      folderName = vx::ids::IDS_FOLDER_A;
      break;
    case RecorderFolder::B:
      folderName = vx::ids::IDS_FOLDER_B;
      break;
    case RecorderFolder::S:
      folderName = vx::ids::IDS_FOLDER_S;
      break;
    default:
      return 0;
  }
  int32_t count = 0;
  if (!recorderSource_->FileCount(state_.selection.recorderFolderCode(), count)) {
    return 0;
  }
  CSortData& record = records.GetRecord(0);
  record.fileName = vx::LoadString(folderName).toStdString();
  char number[16];
  // "%3d" pads the count to three columns: 7 gives "  7".
  std::snprintf(number, sizeof number, "%3d", static_cast<int>(count));
  record.recordingDateText.Set(QString::fromLatin1(number) + vx::LoadString(vx::ids::IDS_ITEMS_SUFFIX));
  record.recordingKey = 0;
  record.transferKey = 0;
  // The count is kept for callers apart from the row text.
  recorderFileCount = count;
  return 1;
}
