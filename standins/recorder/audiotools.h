// Audio helpers of the virtual recorder: reading WAVE files, making
// speech-like test audio, and cutting audio into codec blocks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vxcard {

// Sample rates taken in: anything outside is not plausible audio (a rate of a
// few hertz would make the resampler ask for gigabytes).
constexpr double kMinInputRate = 1000.0;
constexpr double kMaxInputRate = 384000.0;

// Reads any file libsndfile can read, mixed down to mono floats in [-1, 1].
// False with a reason when it cannot be read, when its sample rate lies outside
// kMinInputRate ... kMaxInputRate, or when a sample is not a finite number
// (a float file with NaN or infinite samples); louder float samples are clipped.
bool LoadMono(const std::filesystem::path& path, std::vector<float>& samples, double& rate,
              std::string* error = nullptr);

// Writes 16-bit PCM mono WAVE.
bool SaveMonoWave(const std::filesystem::path& path, const std::vector<float>& samples, int rate,
                  std::string* error = nullptr);

// Speech-like audio: voiced vowels (a glottal pulse train with a falling pitch
// through three formant resonators), fricative noise and pauses between words.
// Deterministic for a given seed.
std::vector<float> SynthesizeSpeech(double seconds, double rate, uint32_t seed);

// Encodes samples at the codec's decoded rate into 512-byte blocks of 1349
// samples each (the last block padded with silence).
std::vector<uint8_t> EncodeBlocks(const std::vector<float>& samples);

// Converts float samples to 16-bit with rounding and clamping; NaN gives 0.
int16_t ToPcm16(float v);

}  // namespace vxcard
