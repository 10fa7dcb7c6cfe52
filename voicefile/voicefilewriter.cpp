#include "voicefilewriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fcntl.h>

#include "fileio.h"
#include "waveprobe.h"

namespace vx {

// PCM samples and the packed records are handed to the disk as they lie in memory.
static_assert(std::endian::native == std::endian::little, "voice files are written on little-endian hosts");

namespace {

void StoreFormatRecord(std::uint8_t* p, const WaveFormat& f) {
  StoreLe16(p, f.formatTag);
  StoreLe16(p + 2, f.channels);
  StoreLe32(p + 4, f.samplesPerSecond);
  StoreLe32(p + 8, f.avgBytesPerSecond);
  StoreLe16(p + 12, f.blockAlign);
  StoreLe16(p + 14, f.bitsPerSample);
  StoreLe16(p + 16, f.extensionSize);
  StoreLe16(p + 18, f.samplesPerBlock);
}

bool WriteSmallChunk(RiffFile& file, std::uint32_t id, const void* payload, std::size_t size) {
  RiffChunk chunk;
  return CreateChunk(file, chunk, id) && file.Write(payload, size) && AscendChunk(file, chunk);
}

bool HasChunkHeader(const std::uint8_t* header, const char (&id)[5], std::uint32_t size) {
  return LoadLe32(header) == FourCc(id) && LoadLe32(header + 4) == size;
}

}  // namespace

std::tm SystemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

VoiceFileWriter::VoiceFileWriter(LocalTimeSource clock) : clock_(std::move(clock)) {
  if (!clock_) clock_ = SystemLocalTime;
}

bool VoiceFileWriter::ApplyMode(std::uint8_t code) {
  const QualityParams* params = FindQualityParams(code);
  if (!params) return false;
  params_ = params;
  return true;
}

bool VoiceFileWriter::SetSourceFormat(const RecorderFileInfo* info, QualityMode mode) {
  if (!ApplyMode(info ? info->quality : static_cast<std::uint8_t>(mode))) return false;
  pcmFormat_ = WaveFormat{};
  pcmFormat_.formatTag = voicefile::kPcmFormatTag;
  pcmFormat_.channels = 1;
  pcmFormat_.samplesPerSecond = params_->sampleRate;
  pcmFormat_.avgBytesPerSecond = params_->pcmBytesPerSecond;
  pcmFormat_.blockAlign = 2;
  pcmFormat_.bitsPerSample = 16;
  return true;
}

bool VoiceFileWriter::CreateVoiceFile(const std::filesystem::path& path, RiffFile& file,
                                      RiffChunk& riffChunk, RiffChunk& dataChunk,
                                      const RecorderFileInfo* info, QualityMode mode, bool replace) {
  const std::uint8_t code = info ? info->quality : static_cast<std::uint8_t>(mode);
  if (!ApplyMode(code)) return false;
  imaFormat_ = WaveFormat{};
  imaFormat_.formatTag = voicefile::kImaAdpcmFormatTag;
  imaFormat_.channels = 1;
  imaFormat_.samplesPerSecond = params_->sampleRate;
  imaFormat_.avgBytesPerSecond = params_->imaAvgBytesPerSecond;
  imaFormat_.blockAlign = params_->blockAlign;
  imaFormat_.bitsPerSample = 4;
  imaFormat_.extensionSize = 2;
  imaFormat_.samplesPerBlock = params_->samplesPerBlock;
  stagingBytes_ = params_->stagingBytes;

  if (!file.Create(path, replace)) return false;
  if (!CreateChunk(file, riffChunk, FourCc("RIFF"), FourCc("WAVE"))) return false;

  std::uint8_t record[voicefile::kFormatRecordBytes];
  StoreFormatRecord(record, imaFormat_);
  if (!WriteSmallChunk(file, FourCc("fmt "), record, sizeof record)) return false;

  const std::uint8_t zeroCount[4] = {0, 0, 0, 0};
  if (!WriteSmallChunk(file, FourCc("fact"), zeroCount, sizeof zeroCount)) return false;

  std::uint8_t recording[sizeof(RecordingInfo)] = {};
  recording[6] = code;
  if (info) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(info);
    std::memcpy(recording, bytes, 6);
    std::memcpy(recording + 8, bytes + offsetof(RecorderFileInfo, recorderValue), 4);
  } else {
    const std::tm now = clock_();
    // Years before 2000 wrap modulo 256, as stored files have always done.
    recording[0] = static_cast<std::uint8_t>(now.tm_year + 1900 - 2000);
    recording[1] = static_cast<std::uint8_t>(now.tm_mon + 1);
    recording[2] = static_cast<std::uint8_t>(now.tm_mday);
    recording[3] = static_cast<std::uint8_t>(now.tm_hour);
    recording[4] = static_cast<std::uint8_t>(now.tm_min);
    recording[5] = static_cast<std::uint8_t>(now.tm_sec);
  }
  if (!WriteSmallChunk(file, FourCc("cd  "), recording, sizeof recording)) return false;

  return CreateChunk(file, dataChunk, FourCc("data"));
}

bool VoiceFileWriter::OpenStream(QualityMode /*mode*/) {
  // The formats must have been set for the same mode by SetSourceFormat and
  // CreateVoiceFile; anything else cannot be converted.
  streamOpen_ = params_ && imaFormat_.formatTag == voicefile::kImaAdpcmFormatTag &&
                pcmFormat_.formatTag == voicefile::kPcmFormatTag &&
                pcmFormat_.samplesPerSecond == imaFormat_.samplesPerSecond;
  return streamOpen_;
}

bool VoiceFileWriter::PrepareBuffers(const std::int16_t* /*pcm*/, std::uint32_t /*pcmBytes*/,
                                     std::unique_ptr<std::uint8_t[]>& outputBuffer,
                                     std::uint32_t& outputBytes) {
  if (!streamOpen_ || !params_) return false;
  // One conversion turns at most one staging buffer into blocks, the last of
  // them possibly short.
  const std::size_t samples = stagingBytes_ / 2;
  const std::size_t spb = params_->samplesPerBlock;
  const std::size_t bytes =
      samples / spb * params_->blockAlign + ima::MonoBlockBytes(samples % spb);
  outputBuffer = std::make_unique<std::uint8_t[]>(bytes);
  outputBytes = static_cast<std::uint32_t>(bytes);
  output_ = outputBuffer.get();
  outputBytes_ = bytes;
  staging_.assign(samples, 0);
  heldSamples_ = 0;
  encoder_ = ima::EncoderState{};
  encodedSamples_ = 0;
  lastConversions_ = 0;
  lastBlocks_ = 0;
  return true;
}

std::ptrdiff_t VoiceFileWriter::Convert(RiffFile& file, std::size_t count, bool endMode) {
  const std::size_t spb = params_->samplesPerBlock;
  std::size_t used = 0;
  std::size_t produced = 0;
  while (count - used >= spb || (endMode && used < count)) {
    const std::size_t n = std::min(spb, count - used);
    produced += ima::EncodeMonoBlock(staging_.data() + used, n, encoder_, output_ + produced);
    used += n;
    ++lastBlocks_;
  }
  ++lastConversions_;
  if (produced > 0 && !file.Write(output_, produced)) return -1;
  encodedSamples_ += used;
  return static_cast<std::ptrdiff_t>(used);
}

bool VoiceFileWriter::WritePcmBlock(RiffFile& file, std::uint32_t /*byteCount*/,
                                    const std::int16_t* pcm, bool final) {
  lastConversions_ = 0;
  lastBlocks_ = 0;
  if (!streamOpen_ || staging_.empty() || !output_ || !pcm) return false;
  const std::size_t capacity = staging_.size();

  // Fill the staging buffer; the PCM that does not fit waits.
  const std::size_t free = capacity - heldSamples_;
  std::copy_n(pcm, free, staging_.data() + heldSamples_);
  const std::int16_t* waiting = pcm + free;
  std::size_t waitingCount = heldSamples_;
  std::size_t staged = capacity;

  for (;;) {
    // Whole blocks only, unless this is the last conversion of the stream: the
    // final call ends in one short block only once nothing else is waiting.
    const bool endMode = final && waitingCount == 0;
    const std::ptrdiff_t used = Convert(file, staged, endMode);
    if (used < 0) {
      heldSamples_ = 0;
      return false;
    }
    const std::size_t left = staged - static_cast<std::size_t>(used);
    std::copy(staging_.begin() + used, staging_.begin() + static_cast<std::ptrdiff_t>(staged),
              staging_.begin());
    if (endMode) {
      heldSamples_ = 0;
      return true;
    }
    if (!final && left + waitingCount <= capacity) {
      std::copy_n(waiting, waitingCount, staging_.data() + left);
      heldSamples_ = left + waitingCount;
      return true;
    }
    const std::size_t take = std::min(capacity - left, waitingCount);
    std::copy_n(waiting, take, staging_.data() + left);
    waiting += take;
    waitingCount -= take;
    staged = left + take;
  }
}

bool VoiceFileWriter::CloseVoiceFile(RiffFile& file, RiffChunk& dataChunk, RiffChunk& riffChunk) {
  bool ok = true;
  if (file.IsOpen()) {
    // Both chunks end at the end of the file. The data chunk goes first so that
    // a pad byte it might need is counted in the RIFF size.
    ok = AscendChunk(file, dataChunk) && AscendChunk(file, riffChunk);
    ok = file.Close() && ok;
  }
  streamOpen_ = false;
  output_ = nullptr;
  outputBytes_ = 0;
  return ok;
}

bool VoiceFileWriter::CommitSizes(RiffFile& file, const RiffChunk& riffChunk, const RiffChunk& dataChunk,
                                  bool toDisk) {
  if (!file.IsOpen() || !params_) return false;
  const std::uint64_t end = file.Position();
  const std::uint64_t dataStart = dataChunk.headerOffset + 8;
  if (end < dataStart || end - riffChunk.headerOffset - 8 > 0xFFFFFFFFu) return false;
  const std::uint64_t dataBytes = end - dataStart;
  // The data reaches the file before the sizes that count it, so that the
  // header never claims bytes the file does not hold.
  if (!file.Flush()) return false;
  std::uint8_t field[4];
  StoreLe32(field, static_cast<std::uint32_t>(dataBytes));
  if (!file.WriteAt(dataChunk.headerOffset + 4, field, 4)) return false;
  StoreLe32(field, static_cast<std::uint32_t>(end - riffChunk.headerOffset - 8));
  if (!file.WriteAt(riffChunk.headerOffset + 4, field, 4)) return false;
  StoreLe32(field, static_cast<std::uint32_t>(dataBytes / params_->blockAlign * params_->samplesPerBlock));
  if (!file.WriteAt(voicefile::kSampleCountOffset, field, 4)) return false;
  return !toDisk || file.SyncToDisk();
}

void VoiceFileWriter::ReleaseBuffers() {
  staging_.clear();
  staging_.shrink_to_fit();
  heldSamples_ = 0;
}

bool VoiceFileWriter::FinalizeVoiceFile(const std::filesystem::path& path, bool setRecorderValue) {
  UniqueFd fd = OpenRegularFile(path, O_RDWR);
  if (!fd.IsValid()) return false;
  std::uint8_t header[voicefile::kHeaderBytes];
  if (ReadAt(fd.Get(), 0, header, sizeof header) != static_cast<std::ptrdiff_t>(sizeof header)) {
    return false;
  }
  if (!HasChunkHeader(header + voicefile::kFmtChunkOffset, "fmt ", voicefile::kFormatRecordBytes) ||
      !HasChunkHeader(header + voicefile::kFactChunkOffset, "fact", 4) ||
      !HasChunkHeader(header + voicefile::kCdChunkOffset, "cd  ", sizeof(RecordingInfo)) ||
      LoadLe32(header + voicefile::kDataChunkOffset) != FourCc("data")) {
    return false;
  }
  const std::uint8_t* record = header + voicefile::kFormatRecordOffset;
  const std::uint16_t blockAlign = LoadLe16(record + 12);
  const std::uint16_t samplesPerBlock = LoadLe16(record + 18);
  const std::uint32_t dataSize = LoadLe32(header + voicefile::kDataChunkOffset + 4);

  bool ok = true;
  if (dataSize > 0 && blockAlign > 0) {
    // Counts one block more than the whole blocks in the data, also when the
    // data ends on a block boundary: that is the count stored files carry.
    const std::uint32_t count = static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(samplesPerBlock) * (dataSize / blockAlign + 1));
    std::uint8_t field[4];
    StoreLe32(field, count);
    ok = WriteAllAt(fd.Get(), voicefile::kSampleCountOffset, field, 4);
  }
  if (ok && setRecorderValue) {
    std::uint8_t info[sizeof(RecordingInfo)];
    std::memcpy(info, header + voicefile::kRecordingInfoOffset, sizeof info);
    StoreLe32(info + 8, dataSize);
    ok = WriteAllAt(fd.Get(), voicefile::kRecordingInfoOffset, info, sizeof info);
  }
  // The finished header and the file's folder entry are on the disk before
  // anyone may rely on the file (a transfer deletes the recorder's copy next).
  ok = ok && SyncData(fd.Get());
  ok = fd.Reset() && ok;
  return ok && SyncParentFolder(path);
}

namespace {

bool SameRecording(const RecordingInfo& rec, const RecorderFileInfo& info) {
  return rec.year == info.year && rec.month == info.month && rec.day == info.day && rec.hour == info.hour &&
         rec.minute == info.minute && rec.second == info.second && rec.quality == info.quality &&
         rec.recorderValue == info.recorderValue;
}

// The sizes a properly closed voice file carries: RIFF size + 8 is the file's
// length and the data chunk reaches exactly to where it says.
bool IsClosedProperly(const WaveSummary& summary) {
  if (static_cast<std::uint64_t>(summary.riffDeclaredSize) + 8 != summary.fileLength) return false;
  if (!summary.hasData) return false;
  if (summary.dataOffset + summary.dataDeclaredSize > summary.fileLength) return false;
  if (summary.dataDeclaredSize == 0 && summary.dataOffset < summary.fileLength) return false;
  return true;
}

// Whether the fact chunk at its fixed place, when it is there, carries the
// count FinalizeVoiceFile writes. A file closed but never finalised (its
// writer died in between) still has 0 there and is not finished.
bool HasFinalSampleCount(const std::filesystem::path& path) {
  UniqueFd fd = OpenRegularFile(path, O_RDONLY);
  if (!fd.IsValid()) return false;
  std::uint8_t header[voicefile::kHeaderBytes];
  if (ReadAt(fd.Get(), 0, header, sizeof header) != static_cast<std::ptrdiff_t>(sizeof header)) return false;
  if (!HasChunkHeader(header + voicefile::kFmtChunkOffset, "fmt ", voicefile::kFormatRecordBytes) ||
      !HasChunkHeader(header + voicefile::kFactChunkOffset, "fact", 4) ||
      LoadLe32(header + voicefile::kDataChunkOffset) != FourCc("data")) {
    return true;  // not this writer's layout: nothing to check here
  }
  const std::uint8_t* record = header + voicefile::kFormatRecordOffset;
  const std::uint16_t blockAlign = LoadLe16(record + 12);
  const std::uint16_t samplesPerBlock = LoadLe16(record + 18);
  const std::uint32_t dataSize = LoadLe32(header + voicefile::kDataChunkOffset + 4);
  if (dataSize == 0 || blockAlign == 0) return true;
  const std::uint64_t expected = static_cast<std::uint64_t>(samplesPerBlock) * (dataSize / blockAlign + 1);
  return LoadLe32(header + voicefile::kSampleCountOffset) == static_cast<std::uint32_t>(expected);
}

}  // namespace

bool VoiceFileWriter::IsUnfinishedCopyOf(const std::filesystem::path& path, RecorderFileInfo info) {
  // A file whose writing stopped early may never have had its RIFF size set,
  // so its chunks cannot be walked: the fixed header this writer makes is
  // read where it must be.
  UniqueFd fd = OpenRegularFile(path, O_RDONLY);
  if (!fd.IsValid()) return false;
  std::uint8_t header[voicefile::kHeaderBytes];
  if (ReadAt(fd.Get(), 0, header, sizeof header) != static_cast<std::ptrdiff_t>(sizeof header)) return false;
  if (LoadLe32(header) != FourCc("RIFF") || LoadLe32(header + 8) != FourCc("WAVE") ||
      !HasChunkHeader(header + voicefile::kFmtChunkOffset, "fmt ", voicefile::kFormatRecordBytes) ||
      !HasChunkHeader(header + voicefile::kCdChunkOffset, "cd  ", sizeof(RecordingInfo)) ||
      LoadLe32(header + voicefile::kDataChunkOffset) != FourCc("data")) {
    return false;
  }
  RecordingInfo recording{};
  std::memcpy(&recording, header + voicefile::kRecordingInfoOffset, sizeof recording);
  if (!SameRecording(recording, info)) return false;
  return !IsClosedProperly(ReadWaveSummary(path)) || !HasFinalSampleCount(path);
}

bool VoiceFileWriter::MatchesRecorderFile(const std::filesystem::path& path, RecorderFileInfo info) {
  // A file that cannot be opened or is not RIFF WAVE has no recording information.
  const WaveSummary summary = ReadWaveSummary(path);
  if (!summary.hasRecordingInfo || summary.recordingInfoDeclaredSize != sizeof(RecordingInfo)) {
    return false;
  }
  // A file that was never closed still has RIFF and data sizes 0; one cut short
  // has sizes that do not reach its end. Either way its audio is incomplete.
  return IsClosedProperly(summary) && SameRecording(summary.recordingInfo, info) && HasFinalSampleCount(path);
}

}  // namespace vx
