/*
 * Turns a microphone source into a stream of encoded 512-byte blocks made by one background
 * thread. Start either loads a WAVE file and resamples it to the quality mode's decoded rate, or
 * opens an ALSA capture device at that rate rounded, then launches RunWave or RunAlsa. Each
 * producer converts a block of samples to 16-bit PCM, encodes it with encpcm and pushes it into a
 * bounded queue under mu_. Pop takes blocks from any thread. The destructor sets stop_, wakes a
 * waiting producer, joins it and only then closes the device.
 */
#include "micstream.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <cmath>

#include "audiotools.h"
#include "resampler.h"
#include "sndcore.h"

namespace vxcard {

// mode indexes kDecodedRate, so only 0 to 2 are accepted.
std::unique_ptr<MicStream> MicStream::Start(const MicSource& source, int mode, std::string* error) {
  if (mode < 0 || mode > 2) {
    if (error) *error = "bad quality mode";
    return nullptr;
  }
  std::unique_ptr<MicStream> s(new MicStream);
  s->mode_ = mode;
  const double rate = kDecodedRate[static_cast<size_t>(mode)];
  if (source.kind == MicSource::Wave) {
    std::vector<float> samples;
    double inRate = 0;
    if (!LoadMono(source.wave, samples, inRate, error)) return nullptr;
    s->wave_ = Resample(samples, inRate, rate);
    // Empty output from non-empty input means Resample refused to produce it, which is reported
    // here as too long.
    if (s->wave_.empty() && !samples.empty()) {
      if (error) *error = "microphone file too long: " + source.wave.string();
      return nullptr;
    }
    // A one-block silent loop also keeps RunWave's modulo by wave_.size() away from zero.
    if (s->wave_.empty()) s->wave_.assign(kBlockSamples, 0.0f);  // an empty file is silence
    s->speed_ = source.speed;
    s->thread_ = std::thread([p = s.get()] { p->RunWave(); });
  } else {
    int rc = snd_pcm_open(&s->pcm_, source.device.c_str(), SND_PCM_STREAM_CAPTURE, 0);
    if (rc >= 0) {
      // Mono S16 little-endian at the rounded rate, with ALSA resampling allowed and a 200000
      // microsecond latency.
      rc = snd_pcm_set_params(s->pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                              static_cast<unsigned>(std::lround(rate)), 1, 200000);
    }
    if (rc < 0) {
      if (error) *error = "cannot open capture device " + source.device + ": " + snd_strerror(rc);
      // The device may already be open when set_params failed; resetting pcm_ stops the destructor
      // closing it again.
      if (s->pcm_ != nullptr) snd_pcm_close(s->pcm_);
      s->pcm_ = nullptr;
      return nullptr;
    }
    s->thread_ = std::thread([p = s.get()] { p->RunAlsa(); });
  }
  return s;
}

MicStream::~MicStream() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  // Joining comes before closing, because RunAlsa may still be reading pcm_.
  if (thread_.joinable()) thread_.join();
  if (pcm_ != nullptr) snd_pcm_close(pcm_);
}

bool MicStream::Pop(Block& out) {
  std::lock_guard lock(mu_);
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

uint64_t MicStream::Dropped() const {
  std::lock_guard lock(mu_);
  return dropped_;
}

void MicStream::Push(const std::vector<float>& samples) {
  Block b{};
  std::array<short, kBlockSamples> pcm{};
  // Input shorter than a block leaves the rest of the block as zeros.
  for (size_t i = 0; i < kBlockSamples && i < samples.size(); ++i) pcm[i] = ToPcm16(samples[i]);
  encpcm(pcm.data(), b.data());
  std::lock_guard lock(mu_);
  if (queue_.size() >= kMaxQueued) {
    // Like a real recorder's buffer overrun: the oldest audio is lost.
    queue_.pop_front();
    ++dropped_;
  }
  queue_.push_back(b);
}

void MicStream::RunWave() {
  using Clock = std::chrono::steady_clock;
  // For mode 0 at speed 1 the rate is about 10360.8 Hz, so one block lasts 1349 / 10360.8, about
  // 0.130 s; speed 2 halves that.
  const double blockSeconds = kBlockSamples / kDecodedRate[static_cast<size_t>(mode_)] / speed_;
  const auto start = Clock::now();
  std::vector<float> block(kBlockSamples);
  size_t pos = 0;
  for (uint64_t k = 1;; ++k) {
    // Block k is complete once k block durations have passed since the start.
    const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(blockSeconds * static_cast<double>(k)));
    {
      std::unique_lock lock(mu_);
      // True only when stop_ is set; otherwise the wait ends at the deadline and the block is
      // produced.
      if (cv_.wait_until(lock, due, [this] { return stop_; })) return;
    }
    for (size_t i = 0; i < kBlockSamples; ++i) {
      block[i] = wave_[pos];
      pos = (pos + 1) % wave_.size();
    }
    Push(block);
  }
}

void MicStream::RunAlsa() {
  std::vector<int16_t> frames(kBlockSamples);
  std::vector<float> block(kBlockSamples);
  for (;;) {
    {
      std::lock_guard lock(mu_);
      if (stop_) return;
    }
    size_t got = 0;
    while (got < kBlockSamples) {
      // readi may return fewer frames than asked, so reading continues until the block is full.
      snd_pcm_sframes_t n = snd_pcm_readi(pcm_, frames.data() + got, kBlockSamples - got);
      if (n < 0) {
        // A recovery that fails sets failed_ and ends the thread for good.
        n = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
        if (n < 0) {
          failed_ = true;
          return;
        }
        continue;
      }
      got += static_cast<size_t>(n);
    }
    for (size_t i = 0; i < kBlockSamples; ++i) block[i] = static_cast<float>(frames[i]) / 32767.0f;
    Push(block);
  }
}

}  // namespace vxcard
