// Audio helpers of the virtual recorder: reading WAVE files, making
// speech-like test audio, and cutting audio into codec blocks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vxcard {

// Reads any file libsndfile can read, mixed down to mono floats in [-1, 1].
// False with a reason when it cannot be read.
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

// Converts float samples to 16-bit with rounding and clamping.
int16_t ToPcm16(float v);

}  // namespace vxcard
