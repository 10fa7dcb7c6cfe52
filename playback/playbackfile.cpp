#include "playbackfile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#if VX_PLAYBACK_DSS
#include "dssfile.h"
#endif

namespace vx {
namespace {

// libsndfile is opened the first time a file is played, not when the program
// starts: it brings the FLAC, Vorbis, Opus and MPEG libraries with it, which
// a window that has played nothing yet does not need. The types come from
// the header the program was built against (the library's ABI version has
// been 1 throughout).
struct SndFile {
  decltype(&::sf_open_fd) open_fd = nullptr;
  decltype(&::sf_close) close = nullptr;
  decltype(&::sf_readf_short) readf_short = nullptr;
  decltype(&::sf_seek) seek = nullptr;
};

// Loaded once (thread-safe); null when the library or a function is missing.
const SndFile* LoadSndFile() {
  static std::once_flag once;
  static SndFile functions;
  static const SndFile* loaded = nullptr;
  std::call_once(once, [] {
    void* library = ::dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    functions.open_fd = reinterpret_cast<decltype(functions.open_fd)>(::dlsym(library, "sf_open_fd"));
    functions.close = reinterpret_cast<decltype(functions.close)>(::dlsym(library, "sf_close"));
    functions.readf_short = reinterpret_cast<decltype(functions.readf_short)>(::dlsym(library, "sf_readf_short"));
    functions.seek = reinterpret_cast<decltype(functions.seek)>(::dlsym(library, "sf_seek"));
    if (functions.open_fd && functions.close && functions.readf_short && functions.seek) loaded = &functions;
  });
  return loaded;
}

// Opens libsndfile on `fd` from its start; the descriptor stays ours.
SNDFILE* OpenAtStart(int fd, SF_INFO& info) {
  info = SF_INFO{};
  const SndFile* sndfile = LoadSndFile();
  if (sndfile == nullptr || ::lseek(fd, 0, SEEK_SET) != 0) {
    return nullptr;
  }
  return sndfile->open_fd(fd, SFM_READ, &info, SF_FALSE);
}

}  // namespace

std::unique_ptr<PlaybackFile> PlaybackFile::Open(const std::filesystem::path& path) {
  // Without waiting: a FIFO or a device in place of a file must not hang the player.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return nullptr;
  }
  struct stat st {};
  SF_INFO info{};
  SNDFILE* file = nullptr;
#if VX_PLAYBACK_DSS
  if (dss::HasDssSuffix(QString::fromStdString(path.filename().string()))) {
    std::unique_ptr<dss::DssFile> dss;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(dss = dss::DssFile::OpenDescriptor(fd, nullptr))) {
      ::close(fd);
      return nullptr;
    }
    const int rate = dss->info().sampleRate;
    const std::int64_t expected = dss->expectedSamples();
    const std::int64_t frames = expected >= 0 ? expected : std::max<std::int64_t>(dss->info().lengthMs, 0) * rate / 1000;
    std::unique_ptr<PlaybackFile> result(new PlaybackFile(fd, nullptr, rate, 1, frames, false));
    result->dss_ = {dss.release(), [](dss::DssFile* f) { delete f; }};
    return result;
  }
#endif
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (file = OpenAtStart(fd, info)) == nullptr) {
    ::close(fd);
    return nullptr;
  }
  if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < kMinRate ||
      info.samplerate > kMaxRate || info.frames < 0) {
    LoadSndFile()->close(file);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<PlaybackFile>(
      new PlaybackFile(fd, file, info.samplerate, info.channels, info.frames, info.seekable != 0));
}

PlaybackFile::PlaybackFile(int fd, SNDFILE* file, int rate, int channels, std::int64_t frames, bool seekable)
    : fd_(fd), file_(file), rate_(rate), channels_(channels), frames_(frames), seekable_(seekable) {}

PlaybackFile::~PlaybackFile() {
  if (file_ != nullptr) {
    LoadSndFile()->close(file_);
  }
  ::close(fd_);
}

bool PlaybackFile::HasDecoder() const { return file_ != nullptr || dss_ != nullptr; }

std::int64_t PlaybackFile::Decode(short* out, std::int64_t frames) {
#if VX_PLAYBACK_DSS
  if (dss_ != nullptr) {
    // A damaged or cut-off end stops the playback where the speech stops.
    return std::max<std::int64_t>(dss_->Read(out, frames), 0);
  }
#endif
  if (file_ == nullptr) return 0;
  return std::max<std::int64_t>(LoadSndFile()->readf_short(file_, out, frames), 0);
}

bool PlaybackFile::Rewind() {
#if VX_PLAYBACK_DSS
  if (dss_ != nullptr) {
    // The same open file read again from its start.
    std::unique_ptr<dss::DssFile> again = dss::DssFile::OpenDescriptor(fd_, nullptr);
    if (!again || again->info().sampleRate != rate_) return false;
    dss_ = {again.release(), [](dss::DssFile* f) { delete f; }};
    position_ = 0;
    return true;
  }
#endif
  if (file_ != nullptr) {
    LoadSndFile()->close(file_);
  }
  SF_INFO info{};
  file_ = OpenAtStart(fd_, info);
  // The same file read the same way gives the same format; anything else is
  // not the file that was opened.
  if (file_ == nullptr || info.samplerate != rate_ || info.channels != channels_ || info.frames != frames_) {
    return false;
  }
  position_ = 0;
  return true;
}

bool PlaybackFile::Seek(std::int64_t frame) {
  const std::int64_t from = position_;
  position_ = -1;
  if (frame < 0 || frame > frames_ || !HasDecoder()) {
    return false;
  }
  if (seekable_) {
    if (LoadSndFile()->seek(file_, frame, SEEK_SET) != frame) {
      return false;
    }
    position_ = frame;
    return true;
  }
  // No seeking in this format: read forward to the frame, from the start when
  // it lies behind.
  position_ = from;
  if ((position_ < 0 || frame < position_) && !Rewind()) {
    position_ = -1;
    return false;
  }
  std::vector<short> skipped(static_cast<std::size_t>(4096) * static_cast<std::size_t>(channels_));
  while (position_ < frame) {
    const std::int64_t got = Decode(skipped.data(), std::min<std::int64_t>(4096, frame - position_));
    if (got <= 0) {
      position_ = -1;
      return false;
    }
    position_ += got;
  }
  return true;
}

std::int64_t PlaybackFile::Read(short* out, std::int64_t frames, std::uint16_t level) {
  if (position_ < 0 || frames <= 0 || !HasDecoder()) {
    return 0;
  }
  const std::int64_t want = std::min(frames, frames_ - position_);
  const std::int64_t got = want > 0 ? Decode(out, want) : 0;
  const std::int64_t read = std::clamp<std::int64_t>(got, 0, want);
  position_ += read;
  if (level != 65535) {
    const std::size_t samples = static_cast<std::size_t>(read) * static_cast<std::size_t>(channels_);
    for (std::size_t i = 0; i < samples; ++i) {
      out[i] = static_cast<short>(static_cast<std::int32_t>(out[i]) * level / 65535);
    }
  }
  return read;
}

}  // namespace vx
