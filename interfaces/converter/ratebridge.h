// Sample-rate converter: turns the recorder's 512-byte speech blocks into 16-bit
// mono PCM at the sample rate of a quality mode.
//
// Each block is decoded by the speech codec (libsndcore.so, loaded with this
// library from the same folder) into 1349 samples, which a polyphase interpolating
// filter converts to the output rate; the filter history is kept between calls.
//
//   mode  output rate  interpolation L  decimation M  outputs per call (N * L)
//   0     11025 Hz     83               78            1411
//   1      8000 Hz     43               21            2752
//   2     22050 Hz     103              73            1854
//
// Calling protocol for one stream:
//   1. zero a ResamplerState, set `reset` = 1, `mode`, and `wantLevel` if wanted;
//   2. for each block in order: call with the block and use the `outputCount`
//      samples; then, while `holdInput` is set, call again (the block is not read)
//      and use those samples too;
//   3. at the end call once with a null block (flush) and use the samples; the
//      stream context is released and the next stream starts again at step 1.
//
// Threads: the stream context is process-wide and unlocked. Only one stream may be
// converted at a time, and `Resampling` must not be called from two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(RATEBRIDGE_BUILDING)
#define RATEBRIDGE_EXPORT __attribute__((visibility("default")))
#else
#define RATEBRIDGE_EXPORT
#endif

extern "C" {

// The record passed to every call. Its 32-byte layout is shared with the program.
struct ResamplerState {
  int32_t reset;        // caller sets 1: configure for `mode` and start a new stream; cleared on success
  int32_t holdInput;    // set by the converter: the next call is a hold call and does not read its block
  int32_t endOfStream;  // set on the flush call; the context is released at its end
  int32_t wantLevel;    // caller: measure the level of every decoded block
  double level;         // level of the last decoded block, dB relative to full scale
  uint8_t mode;         // quality mode 0, 1 or 2
  uint8_t reserved[3];
  int32_t outputCount;  // number of samples written by the last call
};

static_assert(sizeof(ResamplerState) == 32, "ResamplerState is a 32-byte record");
static_assert(offsetof(ResamplerState, reset) == 0);
static_assert(offsetof(ResamplerState, holdInput) == 4);
static_assert(offsetof(ResamplerState, endOfStream) == 8);
static_assert(offsetof(ResamplerState, wantLevel) == 12);
static_assert(offsetof(ResamplerState, level) == 16);
static_assert(offsetof(ResamplerState, mode) == 24);
static_assert(offsetof(ResamplerState, outputCount) == 28);

// Size of one input block in bytes, and the most samples one call writes (mode 1).
enum { RATEBRIDGE_BLOCK_BYTES = 512, RATEBRIDGE_MAX_OUTPUT = 2752 };

// Converts one block (or flushes the stream when `block` is null) and writes
// exactly `state->outputCount` samples to `pcmOut`, which must hold
// RATEBRIDGE_MAX_OUTPUT samples. With `wantLevel` set, every call that decodes a
// block stores that block's level: 20 * log10(sum |x| / (1349 * 32768)), negative
// infinity for silence; otherwise `level` is left alone. Whether a call is a hold
// call follows from the converter's own count of buffered input, which
// `holdInput` reports; the flag is not read back.
//
// Returns 0, or -1 when nothing could be converted: the history could not be
// allocated or `mode` is not 0, 1 or 2 (`reset` stays set, so the next call tries
// again), or no stream is open (no reset since the last flush). On -1 nothing is
// written to `pcmOut` and `outputCount` is 0.
RATEBRIDGE_EXPORT int32_t Resampling(const unsigned char* block, short* pcmOut, ResamplerState* state);

// The type of `Resampling`, for binding it by name at run time.
typedef int32_t (*ResamplingFunction)(const unsigned char* block, short* pcmOut, ResamplerState* state);

}  // extern "C"
