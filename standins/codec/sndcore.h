// Speech codec of the recorder line (stand-in): one 512-byte block holds 1349
// samples of 16-bit mono speech at the decoded rate of the recording's quality.
//
// Block format, version 1 (all integers little-endian):
//   offset 0  int16   first sample of the block, stored as is
//   offset 2  uint8   step index (0 ... 88) of the step table used for the first code
//   offset 3  uint8   format marker 0xD5 ("speech block, version 1")
//   offset 4  int8    prediction coefficient 1 minus 1, in units of 1/32
//   offset 5  int8    prediction coefficient 2, in units of 1/32
//             (zero bytes here predict each sample by the one before it)
//   offset 6  506 bytes: 1348 three-bit ADPCM codes for samples 2 ... 1349, packed
//             least significant bit first (code i occupies bits 3i ... 3i+2 of the
//             little-endian bit stream); the last 4 bits of the block are 0.
//
// Each block decodes on its own: no state is carried from one block to the next.
#pragma once

#include <cstdint>

extern "C" {

// Number of samples in one block, and the block size in bytes.
enum { SNDCORE_BLOCK_SAMPLES = 1349, SNDCORE_BLOCK_BYTES = 512 };

// Decodes one 512-byte block into exactly 1349 samples written to samples[0..1348].
// `samples` must have room for 1350 samples; nothing beyond index 1349 is written.
// `bits` is the sample width and must be 16; any block, damaged or foreign, decodes
// to some samples without reading past its 512 bytes. Returns 1349, or 0 when
// `block` or `samples` is null or `bits` is not 16 (nothing written then).
int convpcm(const unsigned char* block, short* samples, int bits);

// Encodes 1349 samples into one 512-byte block. Returns 512, or 0 when a
// pointer is null.
int encpcm(const short* samples, unsigned char* block);

}  // extern "C"
