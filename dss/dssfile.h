// Reading recordings in DSS format (.dss): the header's facts and the decoded
// speech. SP recordings (DSS-SP speech coding, 11025 Hz) and LP recordings
// (G.723.1, 8000 Hz) are demultiplexed and decoded by libavformat/libavcodec;
// this module only opens the file safely, reads the header fields the
// container carries, and hands out mono 16-bit PCM.
//
// A file is opened without following a symbolic link and only when it is a
// regular file; a file that is not DSS, is damaged or truncated, or changes
// while it is read is reported with a DssError and never half-read silently.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>

namespace vx::dss {

enum class DssMode : std::uint8_t {
  SP,  // standard play: DSS-SP, 11025 Hz
  LP,  // long play: G.723.1, 8000 Hz
};

// What the header of a .dss file says about its recording.
struct DssInfo {
  QDateTime recorded;     // when the recording started (local time, as the recorder kept it)
  QDateTime recordedEnd;  // when it ended; invalid when the header does not say
  std::int64_t lengthMs = 0;  // length of the speech
  QString author;         // empty when absent
  QString comment;        // empty when absent
  DssMode mode = DssMode::SP;
  int sampleRate = 0;     // Hz of the decoded PCM (11025 for SP, 8000 for LP)
};

enum class DssError : std::uint8_t {
  None,
  NotFound,     // no such file
  NotRegular,   // a link, folder, FIFO, device ...
  NotDss,       // no DSS header
  Damaged,      // header or speech frames that do not decode
  Truncated,    // ends before the length its header gives
  ReadError,    // the operating system failed to read
  Changed,      // the file changed (size or time) while it was read
  DecoderMissing,  // FFmpeg's libraries could not be loaded (a broken installation)
};

class DssFile {
 public:
  // Opens `path` and reads its header. Null with `*error` set when it cannot.
  static std::unique_ptr<DssFile> Open(const QString& path, DssError* error);
  // The same for a file the caller opened: reads through a duplicate of `fd`
  // (the caller keeps and closes its own), only when it is a regular file.
  static std::unique_ptr<DssFile> OpenDescriptor(int fd, DssError* error);
  ~DssFile();
  DssFile(const DssFile&) = delete;
  DssFile& operator=(const DssFile&) = delete;

  const DssInfo& info() const;

  // How many samples Read delivers in all, from the frame counts the block
  // headers carry; -1 when they do not say (Read then decodes to the end of
  // the speech data).
  std::int64_t expectedSamples() const;

  // Decodes up to `maxSamples` samples of mono 16-bit PCM at info().sampleRate
  // into `out`. Returns how many were written, 0 at the end of the recording,
  // -1 on an error (see error()).
  std::int64_t Read(std::int16_t* out, std::int64_t maxSamples);
  DssError error() const;

  // The most samples the file's speech frames can hold (every frame of the
  // smallest size the mode allows). Read never delivers more: a file whose
  // decoding would go on past it is Damaged.
  std::int64_t sampleBound() const;
  // The file's size, modification and change times (nanoseconds) as they were
  // when it was opened.
  std::int64_t openedSize() const;
  std::int64_t openedMtimeNs() const;
  std::int64_t openedCtimeNs() const;
  // Whether the opened file still has the size and times it had when it was
  // opened (false also when it cannot be asked).
  bool SourceUnchanged() const;

 private:
  struct Impl;
  explicit DssFile(std::unique_ptr<Impl> impl);
  static std::unique_ptr<DssFile> OpenOwned(std::unique_ptr<Impl> impl, DssError* error);
  std::unique_ptr<Impl> impl_;
};

// Reads only the header of `path` (fast: for listing a folder). False with
// `*error` set when the file is not a readable DSS recording.
bool ProbeDssHeader(const QString& path, DssInfo* info, DssError* error);
// The same for a regular file the caller opened (read with pread; the
// descriptor's offset is not moved).
bool ProbeDssHeaderDescriptor(int fd, DssInfo* info, DssError* error);

// A 32-bit fingerprint of the whole content of the regular file `fd` (the
// first four bytes of its SHA-256, read with pread). False when it cannot be
// read to the size it had at the start or changed while it was read.
bool ContentFingerprint(int fd, std::uint32_t* fingerprint);

// The file name ends in ".dss" (any case).
bool HasDssSuffix(const QString& fileName);

}  // namespace vx::dss
