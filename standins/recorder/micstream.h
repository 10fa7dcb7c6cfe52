// The virtual recorder's microphone while it streams: a background thread that
// produces encoded 512-byte blocks at the real-time pace of the quality mode,
// from a looped WAVE file or an ALSA capture device.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cardformat.h"

typedef struct _snd_pcm snd_pcm_t;

namespace vxcard {

class MicStream {
 public:
  using Block = std::array<uint8_t, kBlockBytes>;

  // Opens the source and starts the thread; null with a reason on failure.
  static std::unique_ptr<MicStream> Start(const MicSource& source, int mode, std::string* error);
  ~MicStream();  // stops and joins the thread
  MicStream(const MicStream&) = delete;
  MicStream& operator=(const MicStream&) = delete;

  // Takes the oldest ready block; false when none is ready. Any thread.
  bool Pop(Block& out);
  // True once the capture device failed; no further blocks come then.
  bool Failed() const { return failed_.load(); }
  // Blocks dropped because the reader fell more than kMaxQueued blocks behind.
  uint64_t Dropped() const;

  static constexpr size_t kMaxQueued = 1024;

 private:
  MicStream() = default;
  void Push(const std::vector<float>& samples);
  void RunWave();
  void RunAlsa();

  // Set once before the thread starts, then only read by it.
  int mode_ = 0;
  double speed_ = 1.0;
  std::vector<float> wave_;  // the looped source at the decoded rate
  snd_pcm_t* pcm_ = nullptr;

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Block> queue_;  // guarded by mu_
  uint64_t dropped_ = 0;     // guarded by mu_
  bool stop_ = false;        // guarded by mu_
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

}  // namespace vxcard
