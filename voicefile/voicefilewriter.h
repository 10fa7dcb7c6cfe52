// Writing voice files: mono IMA ADPCM RIFF WAVE files with a fixed 80-byte
// header (fmt, fact, cd and data chunks) and the PCM-to-IMA-ADPCM conversion
// that fills their data chunk, one converter block at a time.
//
// Calling order for one file:
//   SetSourceFormat, CreateVoiceFile, OpenStream, PrepareBuffers,
//   WritePcmBlock (final = false) for every converter block,
//   WritePcmBlock (final = true) once with the converter's flush block,
//   CloseVoiceFile, FinalizeVoiceFile, ReleaseBuffers (and the caller frees
//   the output buffer it received from PrepareBuffers).
//
// Threads: no lock. One job (a transfer or a recording) uses the writer at a
// time and makes every call of one file from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "imaadpcm.h"
#include "qualitymode.h"
#include "vx90usb.h"
#include "recordinginfo.h"
#include "riffwriter.h"
#include "waveprobe.h"

namespace vx {

// Byte offsets of the fixed voice file header.
namespace voicefile {
inline constexpr std::uint64_t kFmtChunkOffset = 12;
inline constexpr std::uint64_t kFormatRecordOffset = 20;
inline constexpr std::uint64_t kFactChunkOffset = 40;
inline constexpr std::uint64_t kSampleCountOffset = 48;
inline constexpr std::uint64_t kCdChunkOffset = 52;
inline constexpr std::uint64_t kRecordingInfoOffset = 60;
inline constexpr std::uint64_t kDataChunkOffset = 72;
inline constexpr std::uint64_t kHeaderBytes = 80;
inline constexpr std::uint32_t kFormatRecordBytes = 20;
inline constexpr std::uint16_t kImaAdpcmFormatTag = 0x0011;
inline constexpr std::uint16_t kPcmFormatTag = 0x0001;
// A transferred voice file is written under a hidden name that begins with
// this prefix, in its destination folder, and takes its real name only once
// it is complete and on the disk. A file of such a name is always unfinished.
inline constexpr char kPartialFilePrefix[] = ".vxpart-";
}  // namespace voicefile

// A WAVE format record: the 16 bytes every `fmt ` chunk has, and the 2-byte
// extension the IMA ADPCM form carries (extension size 2, samples per block).
struct WaveFormat : WaveFormatFields {
  std::uint16_t extensionSize = 0;
  std::uint16_t samplesPerBlock = 0;
};

// Source of the local date and time for files made without recorder information.
using LocalTimeSource = std::function<std::tm()>;
std::tm SystemLocalTime();

class VoiceFileWriter {
 public:
  explicit VoiceFileWriter(LocalTimeSource clock = SystemLocalTime);

  // Our own encoder is always there.
  static bool IsImaAdpcmAvailable() { return true; }

  // Sets the PCM input format (16-bit mono at the mode's rate). The mode comes
  // from info->quality when info is given, else from `mode`. False only for a
  // quality code that is not defined (nothing changes then).
  bool SetSourceFormat(const RecorderFileInfo* info, QualityMode mode);

  // Creates (or truncates) `path` and writes the 80-byte header, leaving the
  // data chunk open for appending. `file` holds the open file as soon as it is
  // created, also when a later step fails; the caller closes it then. The
  // RecordingInfo takes date, time and recorder value from `info`, or the local
  // time from the clock when info is null. False on the first failed step.
  // With `replace` false an existing file is never touched: it fails instead.
  bool CreateVoiceFile(const std::filesystem::path& path, RiffFile& file, RiffChunk& riffChunk,
                       RiffChunk& dataChunk, const RecorderFileInfo* info, QualityMode mode,
                       bool replace = true);

  // Opens the conversion from the PCM input format to the IMA ADPCM format set by
  // SetSourceFormat and CreateVoiceFile. `mode` is not consulted.
  bool OpenStream(QualityMode mode);

  // Allocates the staging buffer (the mode's staging size) and an output buffer
  // big enough for one conversion, which the caller receives and owns; it must
  // outlive the writing of this file. The PCM arguments are not consulted.
  bool PrepareBuffers(const std::int16_t* pcm, std::uint32_t pcmBytes,
                      std::unique_ptr<std::uint8_t[]>& outputBuffer, std::uint32_t& outputBytes);

  // Encodes one converter block: reads exactly StagingSize() bytes of `pcm`
  // (byteCount is not consulted) and appends whole IMA ADPCM blocks to the data
  // chunk; PCM that does not fill a whole block waits for the next call. With
  // `final` set, every waiting and given sample is encoded, the last block
  // being a short one holding only what remains. False when no stream is
  // prepared or an append fails; the samples of this call not yet encoded are
  // lost then.
  bool WritePcmBlock(RiffFile& file, std::uint32_t byteCount, const std::int16_t* pcm, bool final);

  // When `file` is open: writes the data size and the RIFF size, closes the file.
  // In every case it then ends the conversion stream. False when the file was
  // open and something failed to reach the disk.
  bool CloseVoiceFile(RiffFile& file, RiffChunk& dataChunk, RiffChunk& riffChunk);

  // For a file that grows for a long time (a direct recording): hands what
  // was written so far to the kernel and writes its sizes into the header as
  // if the file ended here (RIFF size, data size, fact count of the whole
  // blocks), so that a process killed later leaves a file that reads up to
  // this point. With `toDisk` the file's data is also synced to the disk.
  // The file stays open and the next append goes on after the data. False
  // when a write failed.
  bool CommitSizes(RiffFile& file, const RiffChunk& riffChunk, const RiffChunk& dataChunk, bool toDisk);

  // Frees the staging buffer (after CloseVoiceFile).
  void ReleaseBuffers();

  // Reopens a closed voice file and writes the fact sample count (samples per
  // block x (whole blocks in the data + 1)) and, with setRecorderValue, the data
  // size into RecordingInfo bytes 8-11, then syncs the file and its folder entry
  // to the disk. Links and anything but a regular file are refused. A file that cannot be opened or whose
  // header is not the fixed voice file layout is left unchanged (false). True
  // when the layout was recognised and every needed write succeeded.
  static bool FinalizeVoiceFile(const std::filesystem::path& path, bool setRecorderValue);

  // True when the voice file at `path` was made from the recorder file `info`
  // and was closed properly: its `cd  ` chunk (exactly 12 bytes) carries the
  // same date, time, quality and recorder value, and its RIFF and data sizes
  // agree with the file's length. A file cut off while it was written never
  // matches, so that its recording is transferred again.
  static bool MatchesRecorderFile(const std::filesystem::path& path, RecorderFileInfo info);

  // True when the file at `path` is a copy of the recorder file `info` whose
  // writing was cut off (its `cd  ` chunk matches, its sizes were never made
  // to agree with its length): such a file holds nothing the recording does
  // not, and may be replaced by a new transfer of it.
  static bool IsUnfinishedCopyOf(const std::filesystem::path& path, RecorderFileInfo info);

  // The IMA ADPCM average bytes per second of the current mode.
  std::uint32_t AverageBytesPerSecond() const { return imaFormat_.avgBytesPerSecond; }
  std::uint32_t StagingSize() const { return stagingBytes_; }
  const WaveFormat& SourceFormat() const { return pcmFormat_; }
  const WaveFormat& ImaFormat() const { return imaFormat_; }

  // What the conversion did so far, for callers that watch progress and tests.
  std::uint32_t HeldBytes() const { return static_cast<std::uint32_t>(heldSamples_ * 2); }
  std::uint32_t LastCallConversions() const { return lastConversions_; }
  std::uint32_t LastCallBlocks() const { return lastBlocks_; }
  std::uint64_t EncodedSamples() const { return encodedSamples_; }

 private:
  bool ApplyMode(std::uint8_t code);
  // Encodes staging_[0 .. count): whole blocks only, or with `endMode` also a
  // last short block. Appends the output; returns the samples consumed or -1.
  std::ptrdiff_t Convert(RiffFile& file, std::size_t count, bool endMode);

  LocalTimeSource clock_;
  const QualityParams* params_ = nullptr;
  WaveFormat pcmFormat_;
  WaveFormat imaFormat_;
  std::uint32_t stagingBytes_ = 0;

  bool streamOpen_ = false;
  std::vector<std::int16_t> staging_;
  std::size_t heldSamples_ = 0;
  std::uint8_t* output_ = nullptr;  // the caller's buffer from PrepareBuffers
  std::size_t outputBytes_ = 0;
  ima::EncoderState encoder_;

  std::uint32_t lastConversions_ = 0;
  std::uint32_t lastBlocks_ = 0;
  std::uint64_t encodedSamples_ = 0;
};

}  // namespace vx
