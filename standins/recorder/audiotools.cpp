/*
 * Reads audio files into mono floats and writes 16-bit mono WAVE through libsndfile, which is
 * opened with dlopen on first use rather than linked. It also converts float samples to 16-bit,
 * packs them block by block with encpcm, and synthesises seeded speech-like test audio. LoadMono
 * and SaveMonoWave share the function table that LoadSndFile fills once per process; if the
 * library or any of its five entry points is missing, both fail with a message.
 */
#include "audiotools.h"

#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <cmath>
#include <numbers>
#include <random>

#include "cardformat.h"
#include "sndcore.h"


namespace {

// libsndfile (and the FLAC, Vorbis, Opus and MPEG libraries it brings) is
// opened the first time a wave file is read or written, not when the recorder
// library is loaded: the recorder needs it only for its microphone stand-in.
struct SndFile {
  decltype(&::sf_open) open = nullptr;
  decltype(&::sf_close) close = nullptr;
  decltype(&::sf_strerror) strerror = nullptr;
  decltype(&::sf_readf_float) readf_float = nullptr;
  decltype(&::sf_writef_float) writef_float = nullptr;
};

// call_once runs the open and symbol lookup only once, even when threads race. The result, null or
// the table, is then returned for the life of the process, so a missing library is not retried.
// The handle is never closed, which keeps the function pointers valid.
const SndFile* LoadSndFile() {
  static std::once_flag once;
  static SndFile functions;
  static const SndFile* loaded = nullptr;
  std::call_once(once, [] {
    // RTLD_NOW resolves the library's own symbols here, so a broken dependency fails at this point
    // rather than at a later call. RTLD_LOCAL keeps its symbols out of resolution for libraries
    // loaded later.
    void* library = ::dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    functions.open = reinterpret_cast<decltype(functions.open)>(::dlsym(library, "sf_open"));
    functions.close = reinterpret_cast<decltype(functions.close)>(::dlsym(library, "sf_close"));
    functions.strerror = reinterpret_cast<decltype(functions.strerror)>(::dlsym(library, "sf_strerror"));
    functions.readf_float = reinterpret_cast<decltype(functions.readf_float)>(::dlsym(library, "sf_readf_float"));
    functions.writef_float = reinterpret_cast<decltype(functions.writef_float)>(::dlsym(library, "sf_writef_float"));
    if (functions.open && functions.close && functions.strerror && functions.readf_float && functions.writef_float) {
      loaded = &functions;
    }
  });
  return loaded;
}

}  // namespace

namespace vxcard {

// `samples` and `rate` stay untouched on the early failures. `rate` is written only on success,
// and a non-finite sample empties `samples`.
bool LoadMono(const std::filesystem::path& path, std::vector<float>& samples, double& rate, std::string* error) {
  const SndFile* sf = LoadSndFile();
  if (sf == nullptr) {
    if (error) *error = "cannot read " + path.string() + ": libsndfile.so.1 could not be loaded";
    return false;
  }
  SF_INFO info{};
  SNDFILE* f = sf->open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) {
    if (error) *error = "cannot read " + path.string() + ": " + sf->strerror(nullptr);
    return false;
  }
  if (info.channels < 1 || info.frames < 0) {
    sf->close(f);
    if (error) *error = "not an audio file: " + path.string();
    return false;
  }
  // The header's integer rate is compared with the double bounds, so 999 Hz or 400000 Hz is
  // refused before any sample is read.
  if (!(info.samplerate >= kMinInputRate && info.samplerate <= kMaxInputRate)) {
    sf->close(f);
    if (error) {
      *error = "unsupported sample rate " + std::to_string(info.samplerate) + " Hz (" +
               std::to_string(static_cast<int>(kMinInputRate)) + " to " +
               std::to_string(static_cast<int>(kMaxInputRate)) + " Hz): " + path.string();
    }
    return false;
  }
  const auto channels = static_cast<size_t>(info.channels);
  samples.clear();
  // The frame count is the header's word; memory grows only with what is read.
  samples.reserve(static_cast<size_t>(std::min<sf_count_t>(info.frames, sf_count_t{1} << 20)));
  // Reads in pieces of at most 16384 samples, however many channels a frame has.
  const sf_count_t pieceFrames = std::max<sf_count_t>(1, 16384 / static_cast<sf_count_t>(channels));
  std::vector<float> buf(static_cast<size_t>(pieceFrames) * channels);
  sf_count_t got;
  bool finite = true;
  while (finite && (got = sf->readf_float(f, buf.data(), pieceFrames)) > 0) {
    for (sf_count_t i = 0; i < got; ++i) {
      float sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += buf[static_cast<size_t>(i) * channels + c];
      // The mix is the plain channel mean: channels of 0.6 and 0.2 give 0.4. An infinite or NaN
      // channel makes the mean non-finite, which fails the whole file.
      const float mono = sum / static_cast<float>(channels);
      if (!std::isfinite(mono)) {
        finite = false;
        break;
      }
      samples.push_back(std::clamp(mono, -1.0f, 1.0f));
    }
  }
  sf->close(f);
  if (!finite) {
    samples.clear();
    if (error) *error = "samples that are not numbers (NaN or infinite): " + path.string();
    return false;
  }
  rate = info.samplerate;
  return true;
}

// libsndfile converts the floats to 16-bit PCM as it writes. The rate is passed on unchecked, so a
// rate it refuses makes the open fail with its message. Success needs every sample written in the
// one call.
bool SaveMonoWave(const std::filesystem::path& path, const std::vector<float>& samples, int rate,
                  std::string* error) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const SndFile* sf = LoadSndFile();
  if (sf == nullptr) {
    if (error) *error = "cannot write " + path.string() + ": libsndfile.so.1 could not be loaded";
    return false;
  }
  SNDFILE* f = sf->open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) {
    if (error) *error = "cannot write " + path.string() + ": " + sf->strerror(nullptr);
    return false;
  }
  bool ok = sf->writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size())) ==
            static_cast<sf_count_t>(samples.size());
  sf->close(f);
  if (!ok && error) *error = "cannot write " + path.string();
  return ok;
}

// Scales by 32767 and rounds: 0.5 gives 16383.5, rounded away from zero to 16384. The clamp is
// symmetric, so -1.0 and anything lower give -32767, never -32768, and infinities land on the ends
// before the cast.
int16_t ToPcm16(float v) {
  // Converting NaN to an integer is undefined; silence is the only sound choice.
  if (std::isnan(v)) return 0;
  float s = std::round(v * 32767.0f);
  return static_cast<int16_t>(std::clamp(s, -32767.0f, 32767.0f));
}

std::vector<uint8_t> EncodeBlocks(const std::vector<float>& samples) {
  // The block count rounds up. For example, 2700 samples make 3 blocks (2 × 1349 = 2698, leaving
  // 2), which is 1536 bytes; an empty input gives no blocks.
  const size_t blocks = (samples.size() + kBlockSamples - 1) / kBlockSamples;
  std::vector<uint8_t> out(blocks * kBlockBytes);
  std::array<short, kBlockSamples> pcm{};
  for (size_t b = 0; b < blocks; ++b) {
    // The buffer is reused, so it must be cleared; otherwise the last block's tail would repeat
    // the previous block's samples instead of holding silence.
    pcm.fill(0);
    for (size_t i = 0; i < kBlockSamples && b * kBlockSamples + i < samples.size(); ++i) {
      pcm[i] = ToPcm16(samples[b * kBlockSamples + i]);
    }
    encpcm(pcm.data(), out.data() + b * kBlockBytes);
  }
  return out;
}

namespace {

// Two-pole resonator (one formant).
struct Resonator {
  // Two-pole filter y = gain·x + a1·y1 + a2·y2 with poles at radius r and angle 2π·freq/rate; a
  // narrower bandwidth puts r closer to 1. For 100 Hz at 8000 Hz, r = exp(-π·100/8000) ≈ 0.961 and
  // gain ≈ 0.039. Set leaves y1 and y2 as they are.
  double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
  void Set(double freq, double bandwidth, double rate) {
    double r = std::exp(-std::numbers::pi * bandwidth / rate);
    a1 = 2 * r * std::cos(2 * std::numbers::pi * freq / rate);
    a2 = -r * r;
    gain = 1 - r;
  }
  double Run(double x) {
    double y = gain * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

struct Vowel {
  double f1, f2, f3;
};
constexpr std::array<Vowel, 5> kVowels = {{{730, 1090, 2440},   // a
                                           {270, 2290, 3010},   // i
                                           {300, 870, 2240},    // u
                                           {530, 1840, 2480},   // e
                                           {570, 840, 2410}}};  // o

}  // namespace

// Fills `seconds` × `rate` samples word by word. Every random choice comes from the one seeded
// generator, so equal arguments give equal output, and a negative length gives an empty vector.
// The glottal phase runs on across syllables and words.
std::vector<float> SynthesizeSpeech(double seconds, double rate, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  const auto total = static_cast<size_t>(std::max(0.0, seconds * rate));
  std::vector<float> out(total, 0.0f);
  // Keeps resonator centres below 0.45 of the rate. At 6000 Hz the limit is 2700 Hz, so the 3010
  // Hz third formant of i is lowered to 2700.
  const double nyquistLimit = 0.45 * rate;

  size_t pos = 0;
  double phase = 0;
  while (pos < total) {
    // One word: 1-4 syllables, then a pause.
    int syllables = 1 + static_cast<int>(uni(rng) * 4);
    double pitch = 110 + uni(rng) * 70;
    for (int s = 0; s < syllables && pos < total; ++s) {
      if (uni(rng) < 0.5) {  // fricative onset: shaped noise
        auto n = static_cast<size_t>((0.03 + uni(rng) * 0.05) * rate);
        Resonator hiss;
        hiss.Set(std::min(3500.0, nyquistLimit * 0.8), 1500, rate);
        for (size_t i = 0; i < n && pos < total; ++i, ++pos) {
          double env = std::sin(std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
          out[pos] = static_cast<float>(0.25 * env * hiss.Run(uni(rng) * 2 - 1) * 4);
        }
      }
      const Vowel& v = kVowels[static_cast<size_t>(uni(rng) * kVowels.size()) % kVowels.size()];
      std::array<Resonator, 3> formants;
      const std::array<double, 3> freqs = {v.f1, v.f2, v.f3};
      const std::array<double, 3> bws = {70, 100, 140};
      for (size_t k = 0; k < 3; ++k) formants[k].Set(std::min(freqs[k], nyquistLimit), bws[k], rate);
      auto n = static_cast<size_t>((0.12 + uni(rng) * 0.16) * rate);
      double glottal = 0;
      for (size_t i = 0; i < n && pos < total; ++i, ++pos) {
        double t = static_cast<double>(i) / static_cast<double>(n);
        // Across the syllable the pitch glides from 1.1 to 0.85 of the word's pitch, with a 1 %
        // wobble of five cycles per syllable.
        double f0 = pitch * (1.1 - 0.25 * t) * (1 + 0.01 * std::sin(2 * std::numbers::pi * 5 * t));
        phase += f0 / rate;
        double pulse = 0;
        // The accumulator gives one pulse each time it passes 1, so pulses come at the rate f0.
        if (phase >= 1.0) {
          phase -= 1.0;
          pulse = 1.0;
        }
        glottal = 0.97 * glottal + pulse;  // decaying excitation, a rough glottal shape
        double x = glottal - 0.5 * (uni(rng) * 0.02);
        double y = formants[0].Run(x) * 1.0 + formants[1].Run(x) * 0.6 + formants[2].Run(x) * 0.3;
        double env = std::min({1.0, t / 0.1, (1.0 - t) / 0.15});
        out[pos] = static_cast<float>(out[pos] + 0.9 * env * y);
      }
      pitch *= 0.95;
    }
    pos += static_cast<size_t>((0.08 + uni(rng) * 0.25) * rate);  // pause
  }
  // Normalise to a speech-like peak of about -3 dBFS.
  float peak = 0;
  // Scales the loudest sample to 0.7, about -3.1 dBFS. An all-zero output is left as it is.
  for (float x : out) peak = std::max(peak, std::fabs(x));
  if (peak > 0) {
    for (float& x : out) x *= 0.7f / peak;
  }
  return out;
}

}  // namespace vxcard
