/*
 * Opens a DSS recording by path or by descriptor, checks its header and block frame counts, and
 * decodes its speech to mono 16-bit samples through FFmpeg, which reads the file with pread
 * through a custom avio context. Open and OpenDescriptor get a regular-file descriptor plus a
 * FileState snapshot, then OpenOwned parses the header, counts frames and opens the decoder, in
 * that order. Read hands out samples from the pending buffer and calls Step to demux and decode
 * one more packet whenever it runs dry. Finish runs at the end of the stream and fails the read if
 * the file changed since it was opened, is cut short or decoded too little speech. Separate probe
 * and fingerprint helpers check a header or hash a file without decoding.
 */
#include "dssfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDate>
#include <QTime>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

extern "C" {
}

#include "dssformat.h"
#include "libav.h"

namespace vx::dss {

namespace {

namespace L = layout;

// The avio buffer; the demuxer reads a few bytes at a time through it.
constexpr int kAvioBufferBytes = 16 * 1024;
// The header may round the length to the second either way.
constexpr std::int64_t kLengthToleranceMs = 1000;
// Frames of nothing but zero bytes in a row: a hole or a wiped stretch of the
// file, never coded speech (a block holds 12 or 13 SP frames, about 21 LP
// frames of the largest size).
constexpr int kMaxZeroFrames = 12;

// Size and nanosecond change times; equality between the snapshot taken at open and a later fstat
// is how every check here detects a file that changed under the reader.
struct FileState {
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const struct stat& st) {
  FileState s;
  s.size = st.st_size;
  // Whole seconds and nanoseconds merge into one count: 2 s and 5 ns give 2000000005.
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

// Reads up to `size` bytes at `offset`, retrying short reads and EINTR.
std::ptrdiff_t ReadAt(int fd, std::int64_t offset, void* data, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    // pread takes its own offset and leaves the descriptor's file offset alone, so the avio reader
    // and the frame counter never disturb each other's position.
    const ssize_t n = ::pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // End of file: the loop stops and the return value is shorter than `size`, which callers must
    // check.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(done);
}

// Opens `path` read-only without following a link, without blocking on a
// FIFO, and keeps it only when it is a regular file.
int OpenRegular(const QString& path, FileState* state, DssError* error) {
  const QByteArray native = path.toLocal8Bit();
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; O_NOFOLLOW makes a link fail
  // with ELOOP, reported as NotRegular.
  const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = (errno == ENOENT || errno == ENOTDIR) ? DssError::NotFound
             : errno == ELOOP                     ? DssError::NotRegular
                                                  : DssError::ReadError;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    *error = DssError::ReadError;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    *error = DssError::NotRegular;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Once the file is known to be regular, blocking mode is restored; if F_GETFL fails the flag is
  // left as it was.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  *state = StateOf(st);
  *error = DssError::None;
  return fd;
}

bool CurrentState(int fd, FileState* state) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  *state = StateOf(st);
  return true;
}

// Every byte must be an ASCII digit; pairs then become two-digit values, so "240510" gives 24, 5,
// 10. An odd count checks its last digit but stores no value for it.
bool ParseDigits(const std::uint8_t* p, std::size_t count, int* values) {
  for (std::size_t i = 0; i < count; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  for (std::size_t i = 0; i < count / 2; ++i) values[i] = (p[2 * i] - '0') * 10 + (p[2 * i + 1] - '0');
  return true;
}

// The six pairs read as year after 2000, month, day, hour, minute and second; a non-digit or an
// impossible date or time gives a null QDateTime.
QDateTime ParseTime(const std::uint8_t* p) {
  int v[6];
  if (!ParseDigits(p, L::kTimeBytes, v)) return {};
  const QDate date(2000 + v[0], v[1], v[2]);
  const QTime time(v[3], v[4], v[5]);
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

QString ParseText(const std::uint8_t* p, std::size_t count) {
  std::size_t n = 0;
  while (n < count && p[n] != 0 && p[n] != 0xff) ++n;
  return QString::fromLatin1(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n)).trimmed();
}

// lengthFromHeader records whether lengthMs was read from the header or estimated from the size;
// only a read length is enforced by Finish.
struct HeaderFacts {
  DssInfo info;
  std::int64_t headerBytes = 0;
  bool lengthFromHeader = false;
};

// Reads the header's fields from its first bytes. `fileSize` bounds the
// header and gives the length when the header has none.
DssError ParseHeader(const std::uint8_t* h, std::size_t available, std::int64_t fileSize,
                     HeaderFacts* facts) {
  // The first byte doubles as the header's size in blocks, so only 2 or 3 are accepted alongside
  // the magic.
  if (available < 4 || (h[0] != 2 && h[0] != 3) || std::memcmp(h + L::kMagicOffset, "dss", 3) != 0)
    return DssError::NotDss;
  facts->headerBytes = static_cast<std::int64_t>(h[0]) * static_cast<std::int64_t>(L::kBlockBytes);
  // Truncated when fewer than kMinHeaderBytes could be read or the file is shorter than its own
  // header.
  if (available < L::kMinHeaderBytes || fileSize < facts->headerBytes) return DssError::Truncated;
  DssInfo& info = facts->info;
  const std::uint8_t codec = h[L::kCodecOffset];
  if (codec == L::kCodecSp) {
    info.mode = DssMode::SP;
    info.sampleRate = L::kSpRate;
  } else if (codec == L::kCodecLp) {
    info.mode = DssMode::LP;
    info.sampleRate = L::kLpRate;
  } else {
    return DssError::Damaged;
  }
  info.recorded = ParseTime(h + L::kStartTimeOffset);
  info.recordedEnd = ParseTime(h + L::kEndTimeOffset);
  // The demultiplexer needs the end time; a header without it is not usable.
  if (!info.recordedEnd.isValid()) return DssError::Damaged;
  // A missing start time falls back to the end time.
  if (!info.recorded.isValid()) info.recorded = info.recordedEnd;
  info.author = ParseText(h + L::kAuthorOffset, L::kAuthorBytes);
  info.comment = ParseText(h + L::kCommentOffset, L::kCommentBytes);

  int hms[3];
  // Hours, minutes, seconds as digit pairs; minutes and seconds must be under 60, hours are not
  // bounded.
  if (ParseDigits(h + L::kLengthOffset, L::kLengthBytes, hms) && hms[1] < 60 && hms[2] < 60) {
    info.lengthMs = (hms[0] * 3600LL + hms[1] * 60LL + hms[2]) * 1000;
    facts->lengthFromHeader = true;
  } else {
    // Estimated from whole blocks only; a partial last block is dropped by the integer division.
    // SP counts two frames per kSpPairBytes, LP assumes every frame has the kLpFrameBytes[0] size.
    const std::int64_t payload = (fileSize - facts->headerBytes) / static_cast<std::int64_t>(L::kBlockBytes) *
                                 static_cast<std::int64_t>(L::kBlockPayloadBytes);
    info.lengthMs = info.mode == DssMode::SP
                        ? payload * 2 / static_cast<std::int64_t>(L::kSpPairBytes) * L::kSpSamplesPerFrame * 1000 /
                              L::kSpRate
                        : payload / static_cast<std::int64_t>(L::kLpFrameBytes[0]) * L::kLpSamplesPerFrame * 1000 /
                              L::kLpRate;
  }
  return DssError::None;
}

}  // namespace

// Owns the descriptor and every FFmpeg object for one open file, and carries the decoding state
// that Read, Step and Finish share.
struct DssFile::Impl {
  int fd = -1;
  FileState opened;
  HeaderFacts facts;
  std::int64_t expectedFrames = -1;  // from the block headers; -1 when they do not say
  std::int64_t framesSent = 0;
  std::int64_t zeroFramesInRow = 0;
  std::int64_t sampleBound = 0;  // the most samples the speech frames can hold
  std::int64_t samplesOut = 0;
  // Position of the custom avio reader, kept here because reads go through pread rather than the
  // descriptor's offset.
  std::int64_t avioPos = 0;
  // Set by ReadPacket so that a failing FFmpeg call can be reported as ReadError rather than as
  // damage.
  bool ioError = false;

  const LibAv* av = nullptr;  // set once the decoder is being opened
  AVIOContext* avio = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;

  // Decoded samples not yet handed out; pendingPos is the index of the next one.
  std::vector<std::int16_t> pending;
  std::size_t pendingPos = 0;
  bool demuxEnded = false;
  bool finished = false;
  DssError error = DssError::None;

  // Early returns in OpenDecoder leave objects half built; the FFmpeg free functions take pointers
  // to pointers and accept null, so each is released here whatever was made.
  ~Impl() {
    if (fd >= 0) ::close(fd);
    if (av == nullptr) return;  // nothing of FFmpeg's was made
    av->av_frame_free(&frame);
    av->av_packet_free(&packet);
    av->avcodec_free_context(&codec);
    av->avformat_close_input(&format);
    if (avio != nullptr) {
      // The buffer is freed through avio->buffer because FFmpeg may have swapped the one passed to
      // avio_alloc_context.
      av->av_freep(&avio->buffer);
      av->avio_context_free(&avio);
    }
  }

  // avio read callback: reads from avioPos and returns AVERROR_EOF at the size seen at open, or
  // EIO on a failed read.
  static int ReadPacket(void* opaque, std::uint8_t* buf, int size) {
    auto* d = static_cast<Impl*>(opaque);
    // Never past the size the file had when it was opened: a file that keeps
    // growing cannot keep the reader busy.
    const std::int64_t left = d->opened.size - d->avioPos;
    if (left <= 0 || size <= 0) return AVERROR_EOF;
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, size));
    const std::ptrdiff_t n = vx::dss::ReadAt(d->fd, d->avioPos, buf, want);
    if (n < 0) {
      d->ioError = true;
      return AVERROR(EIO);
    }
    if (n == 0) return AVERROR_EOF;
    d->avioPos += n;
    return static_cast<int>(n);
  }

  // avio seek callback; AVSEEK_SIZE reports the size at open, and a position past the end is
  // accepted so the next read simply returns end of file.
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* d = static_cast<Impl*>(opaque);
    whence &= ~AVSEEK_FORCE;
    std::int64_t to = 0;
    switch (whence) {
      case AVSEEK_SIZE: return d->opened.size;
      case SEEK_SET: to = offset; break;
      case SEEK_CUR: to = d->avioPos + offset; break;
      case SEEK_END: to = d->opened.size + offset; break;
      default: return AVERROR(EINVAL);
    }
    if (to < 0) return AVERROR(EINVAL);
    d->avioPos = to;
    return to;
  }

  // Sums the frame counts of the block headers. They are trusted only when
  // every full block but the last holds a plausible number of frames.
  DssError CountFrames() {
    const std::int64_t start = facts.headerBytes;
    // Ceiling division: a payload of two and a half blocks gives 3 blocks, so a cut last block is
    // still examined.
    const std::int64_t blocks = (opened.size - start + static_cast<std::int64_t>(L::kBlockBytes) - 1) /
                                static_cast<std::int64_t>(L::kBlockBytes);
    std::vector<std::uint8_t> chunk(64 * L::kBlockBytes);
    std::int64_t total = 0;
    bool plausible = blocks > 0;
    // Reads 64 blocks per pread; the inner loop advances `b` with `at`, one block per step.
    for (std::int64_t b = 0; b < blocks && plausible;) {
      const std::int64_t offset = start + b * static_cast<std::int64_t>(L::kBlockBytes);
      const std::ptrdiff_t n = vx::dss::ReadAt(fd, offset, chunk.data(), chunk.size());
      if (n < 0) return DssError::ReadError;
      if (n == 0) break;
      for (std::ptrdiff_t at = 0; at < n && plausible; at += static_cast<std::ptrdiff_t>(L::kBlockBytes), ++b) {
        // A tail too short to hold a block header means the counts cannot be trusted.
        if (n - at < static_cast<std::ptrdiff_t>(L::kBlockHeaderBytes)) {
          plausible = false;  // a block cut inside its header
          break;
        }
        const int count = chunk[static_cast<std::size_t>(at) + L::kBlockFrameCountOffset];
        const bool last = b == blocks - 1;
        if (facts.info.mode == DssMode::SP) {
          // 506 bytes hold 12 or 13 of the 41-byte frames.
          plausible = last ? count <= 13 : (count == 12 || count == 13);
        } else {
          // LP frames vary in size, so only a non-zero count is required of full blocks.
          plausible = last ? true : count > 0;
        }
        total += count;
      }
    }
    // -1 tells Step to rely on end of stream and Finish to skip the frame-count check.
    expectedFrames = plausible ? total : -1;
    // Every frame of the smallest size the mode has: SP frames take 41 bytes,
    // LP frames at least one.
    const std::int64_t speech = std::max<std::int64_t>(blocks, 0) * static_cast<std::int64_t>(L::kBlockPayloadBytes);
    // SP: as many frames as the speech bytes can hold, plus one; LP: one frame per byte. Step
    // rejects decoding more samples than this.
    sampleBound = facts.info.mode == DssMode::SP
                      ? (speech * 2 / static_cast<std::int64_t>(L::kSpPairBytes) + 1) * L::kSpSamplesPerFrame
                      : speech * L::kLpSamplesPerFrame;
    return DssError::None;
  }

  DssError OpenDecoder() {
    // Once `av` is set the destructor frees whatever the following steps allocate, so each failure
    // can return without cleanup.
    av = LoadLibAv();
    if (av == nullptr) return DssError::DecoderMissing;
    auto* buffer = static_cast<std::uint8_t*>(av->av_malloc(kAvioBufferBytes));
    if (buffer == nullptr) return DssError::ReadError;
    // Read-only context (write flag 0) whose opaque pointer is this Impl, feeding ReadPacket and
    // Seek.
    avio = av->avio_alloc_context(buffer, kAvioBufferBytes, 0, this, &Impl::ReadPacket, nullptr, &Impl::Seek);
    if (avio == nullptr) {
      av->av_free(buffer);
      return DssError::ReadError;
    }
    format = av->avformat_alloc_context();
    if (format == nullptr) return DssError::ReadError;
    format->pb = avio;
    // Marks the I/O as the caller's so avformat_close_input leaves the avio context for the
    // destructor.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The demuxer is chosen by name instead of by probing the content.
    const AVInputFormat* input = av->av_find_input_format("dss");
    if (input == nullptr) return DssError::Damaged;
    if (av->avformat_open_input(&format, nullptr, input, nullptr) < 0) {
      // avformat_open_input frees the context on failure.
      format = nullptr;
      return ioError ? DssError::ReadError : DssError::Damaged;
    }
    // Exactly one stream is expected.
    if (format->nb_streams != 1) return DssError::Damaged;
    const AVCodecParameters* par = format->streams[0]->codecpar;
    const AVCodec* decoder = av->avcodec_find_decoder(par->codec_id);
    if (decoder == nullptr) return DssError::Damaged;
    codec = av->avcodec_alloc_context3(decoder);
    if (codec == nullptr || av->avcodec_parameters_to_context(codec, par) < 0) return DssError::Damaged;
    if (av->avcodec_open2(codec, decoder, nullptr) < 0) return DssError::Damaged;
    // The decoder's rate must match the rate implied by the header's codec byte, or header and
    // stream disagree.
    if (codec->sample_rate != facts.info.sampleRate) return DssError::Damaged;
    packet = av->av_packet_alloc();
    frame = av->av_frame_alloc();
    if (packet == nullptr || frame == nullptr) return DssError::ReadError;
    return DssError::None;
  }

  // Moves every decoded frame into `pending`. False on a decoding error.
  bool Drain() {
    for (;;) {
      const int ret = av->avcodec_receive_frame(codec, frame);
      if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
      if (ret < 0) return false;
      const auto fmt = static_cast<AVSampleFormat>(frame->format);
      if ((fmt != AV_SAMPLE_FMT_S16 && fmt != AV_SAMPLE_FMT_S16P) || frame->ch_layout.nb_channels != 1 ||
          frame->nb_samples < 0) {
        av->av_frame_unref(frame);
        return false;
      }
      const auto* s = reinterpret_cast<const std::int16_t*>(frame->data[0]);
      pending.insert(pending.end(), s, s + frame->nb_samples);
      // Unref lets the same AVFrame take the next frame.
      av->av_frame_unref(frame);
    }
  }

  // Ends the reading: flushes the decoder and checks that the file is whole
  // and unchanged.
  void Finish() {
    demuxEnded = true;
    if (av->avcodec_send_packet(codec, nullptr) >= 0) {
      if (!Drain()) Fail(DssError::Damaged);
    }
    if (error != DssError::None) return;
    FileState now;
    if (ioError || !CurrentState(fd, &now)) {
      Fail(DssError::ReadError);
      return;
    }
    if (!(now == opened)) {
      Fail(DssError::Changed);
      return;
    }
    const std::int64_t payload = opened.size - facts.headerBytes;
    if (payload % static_cast<std::int64_t>(L::kBlockBytes) != 0 ||
        (expectedFrames >= 0 && framesSent < expectedFrames)) {
      Fail(DssError::Truncated);
      return;
    }
    const std::int64_t samples = samplesOut + static_cast<std::int64_t>(pending.size() - pendingPos);
    const std::int64_t decodedMs = samples * 1000 / facts.info.sampleRate;
    if (facts.lengthFromHeader && decodedMs + kLengthToleranceMs < facts.info.lengthMs) {
      Fail(DssError::Truncated);
      return;
    }
  }

  // Only the first error is kept, and no more packets are demuxed after it.
  void Fail(DssError e) {
    if (error == DssError::None) error = e;
    demuxEnded = true;
  }

  // Demultiplexes and decodes one more frame into `pending`.
  void Step() {
    // Once every counted frame is sent, the rest of the last block is filler and is not read.
    if (expectedFrames >= 0 && framesSent >= expectedFrames) {
      Finish();
      return;
    }
    const int ret = av->av_read_frame(format, packet);
    if (ret == AVERROR_EOF) {
      Finish();
      return;
    }
    if (ret < 0) {
      if (ioError) {
        Fail(DssError::ReadError);
      } else if (ret == AVERROR_INVALIDDATA && expectedFrames < 0 && facts.info.mode == DssMode::LP &&
                 avioPos >= opened.size - static_cast<std::int64_t>(L::kBlockBytes)) {
        // Without frame counts, the filler of the last block ends the speech.
        Finish();
      } else {
        Fail(DssError::Damaged);
      }
      return;
    }
    ++framesSent;
    // An empty packet is not counted as zero and resets the run; 12 all-zero packets in a row fail
    // the file.
    const bool zero = packet->size > 0 && std::all_of(packet->data, packet->data + packet->size,
                                                      [](std::uint8_t b) { return b == 0; });
    zeroFramesInRow = zero ? zeroFramesInRow + 1 : 0;
    if (zeroFramesInRow >= kMaxZeroFrames) {
      av->av_packet_unref(packet);
      Fail(DssError::Damaged);
      return;
    }
    const int sent = av->avcodec_send_packet(codec, packet);
    av->av_packet_unref(packet);
    if (sent < 0 || !Drain()) {
      Fail(DssError::Damaged);
      return;
    }
    // More speech than the file's frames can hold: not a recording.
    if (samplesOut + static_cast<std::int64_t>(pending.size() - pendingPos) > sampleBound) Fail(DssError::Damaged);
  }
};

DssFile::DssFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DssFile::~DssFile() = default;

namespace {

// Takes a duplicate of `fd` when it is a regular file.
int DuplicateRegular(int fd, FileState* state, DssError* error) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *error = DssError::ReadError;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = DssError::NotRegular;
    return -1;
  }
  // The copy is close-on-exec, like descriptors from OpenRegular.
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    *error = DssError::ReadError;
    return -1;
  }
  *state = StateOf(st);
  *error = DssError::None;
  return copy;
}

}  // namespace

// Order matters: ParseHeader supplies headerBytes and the mode that CountFrames needs, and
// CountFrames sets expectedFrames and sampleBound before decoding. On any failure `impl` is
// destroyed, closing the descriptor.
std::unique_ptr<DssFile> DssFile::OpenOwned(std::unique_ptr<Impl> impl, DssError* error) {
  std::array<std::uint8_t, L::kMinHeaderBytes> header{};
  const std::ptrdiff_t n = ReadAt(impl->fd, 0, header.data(), header.size());
  if (n < 0) {
    *error = DssError::ReadError;
    return nullptr;
  }
  *error = ParseHeader(header.data(), static_cast<std::size_t>(n), impl->opened.size, &impl->facts);
  if (*error != DssError::None) return nullptr;
  *error = impl->CountFrames();
  if (*error == DssError::None) *error = impl->OpenDecoder();
  if (*error != DssError::None) return nullptr;
  return std::unique_ptr<DssFile>(new DssFile(std::move(impl)));
}

// `error` may be null; the result is then only the returned pointer.
std::unique_ptr<DssFile> DssFile::Open(const QString& path, DssError* error) {
  DssError dummy = DssError::None;
  if (error == nullptr) error = &dummy;
  auto impl = std::make_unique<Impl>();
  impl->fd = OpenRegular(path, &impl->opened, error);
  if (impl->fd < 0) return nullptr;
  return OpenOwned(std::move(impl), error);
}

// Works on a duplicate, so the caller keeps and closes its own descriptor and the DssFile closes
// its copy.
std::unique_ptr<DssFile> DssFile::OpenDescriptor(int fd, DssError* error) {
  DssError dummy = DssError::None;
  if (error == nullptr) error = &dummy;
  auto impl = std::make_unique<Impl>();
  impl->fd = DuplicateRegular(fd, &impl->opened, error);
  if (impl->fd < 0) return nullptr;
  return OpenOwned(std::move(impl), error);
}

const DssInfo& DssFile::info() const { return impl_->facts.info; }

// Frames from the block headers times samples per frame, or -1 when the counts were not trusted.
std::int64_t DssFile::expectedSamples() const {
  if (impl_->expectedFrames < 0) return -1;
  return impl_->expectedFrames *
         (impl_->facts.info.mode == DssMode::SP ? L::kSpSamplesPerFrame : L::kLpSamplesPerFrame);
}

// Fills up to maxSamples; returns the count, 0 once the stream is finished, or -1 once any error
// is recorded.
std::int64_t DssFile::Read(std::int16_t* out, std::int64_t maxSamples) {
  Impl& d = *impl_;
  if (d.error != DssError::None) return -1;
  std::int64_t written = 0;
  while (written < maxSamples) {
    if (d.pendingPos < d.pending.size()) {
      const std::int64_t take =
          std::min<std::int64_t>(maxSamples - written, static_cast<std::int64_t>(d.pending.size() - d.pendingPos));
      std::memcpy(out + written, d.pending.data() + d.pendingPos, static_cast<std::size_t>(take) * 2);
      d.pendingPos += static_cast<std::size_t>(take);
      written += take;
      d.samplesOut += take;
      continue;
    }
    // Clearing keeps the vector's capacity for the next packet's samples.
    d.pending.clear();
    d.pendingPos = 0;
    // A finished stream returns what this call gathered, possibly fewer than maxSamples.
    if (d.demuxEnded) break;
    d.Step();
    // A damaged or truncated file reports at once, even with samples in hand:
    // the caller must not take a part for the whole.
    if (d.error != DssError::None) return -1;
  }
  return written;
}

DssError DssFile::error() const { return impl_->error; }

std::int64_t DssFile::sampleBound() const { return impl_->sampleBound; }
std::int64_t DssFile::openedSize() const { return impl_->opened.size; }
std::int64_t DssFile::openedMtimeNs() const { return impl_->opened.mtimeNs; }
std::int64_t DssFile::openedCtimeNs() const { return impl_->opened.ctimeNs; }

bool DssFile::SourceUnchanged() const {
  FileState now;
  return CurrentState(impl_->fd, &now) && now == impl_->opened;
}

// SHA-256 over the whole file at its current size; the first four digest bytes form the result
// big-endian, so 0x12 0x34 0x56 0x78 give 0x12345678. Fails on a short or failed read or if the
// file changed while being hashed.
bool ContentFingerprint(int fd, std::uint32_t* fingerprint) {
  struct stat before {};
  if (fd < 0 || ::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::vector<char> chunk(256 * 1024);
  std::int64_t offset = 0;
  while (offset < before.st_size) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(chunk.size()), before.st_size - offset));
    const std::ptrdiff_t n = ReadAt(fd, offset, chunk.data(), want);
    if (n <= 0) return false;
    hash.addData(QByteArrayView(chunk.data(), n));
    offset += n;
  }
  struct stat after {};
  if (::fstat(fd, &after) != 0 || !(StateOf(after) == StateOf(before))) return false;
  const QByteArray digest = hash.result();
  *fingerprint = (static_cast<std::uint32_t>(static_cast<std::uint8_t>(digest[0])) << 24) |
                 (static_cast<std::uint32_t>(static_cast<std::uint8_t>(digest[1])) << 16) |
                 (static_cast<std::uint32_t>(static_cast<std::uint8_t>(digest[2])) << 8) |
                 static_cast<std::uint32_t>(static_cast<std::uint8_t>(digest[3]));
  return true;
}

namespace {

// Reads and checks the header of the regular file `fd` of `before`.
bool ProbeOpen(int fd, const FileState& before, DssInfo* info, DssError* error) {
  std::array<std::uint8_t, L::kMinHeaderBytes> header{};
  const std::ptrdiff_t n = ReadAt(fd, 0, header.data(), header.size());
  FileState after;
  const bool stated = CurrentState(fd, &after);
  if (n < 0 || !stated) {
    *error = DssError::ReadError;
    return false;
  }
  if (!(after == before)) {
    *error = DssError::Changed;
    return false;
  }
  HeaderFacts facts;
  *error = ParseHeader(header.data(), static_cast<std::size_t>(n), before.size, &facts);
  if (*error == DssError::None &&
      (before.size - facts.headerBytes) % static_cast<std::int64_t>(L::kBlockBytes) != 0)
    *error = DssError::Truncated;
  if (*error != DssError::None) return false;
  if (info != nullptr) *info = facts.info;
  return true;
}

}  // namespace

// Opens and closes its own descriptor around the probe.
bool ProbeDssHeader(const QString& path, DssInfo* info, DssError* error) {
  DssError dummy = DssError::None;
  if (error == nullptr) error = &dummy;
  FileState before;
  const int fd = OpenRegular(path, &before, error);
  if (fd < 0) return false;
  const bool ok = ProbeOpen(fd, before, info, error);
  ::close(fd);
  return ok;
}

// Uses the caller's descriptor directly; reads are pread, so its file offset is left where it was.
bool ProbeDssHeaderDescriptor(int fd, DssInfo* info, DssError* error) {
  DssError dummy = DssError::None;
  if (error == nullptr) error = &dummy;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *error = DssError::ReadError;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = DssError::NotRegular;
    return false;
  }
  return ProbeOpen(fd, StateOf(st), info, error);
}

// Judges by name only, ignoring case; the content is not looked at.
bool HasDssSuffix(const QString& fileName) { return fileName.endsWith(QLatin1String(".dss"), Qt::CaseInsensitive); }

}  // namespace vx::dss
