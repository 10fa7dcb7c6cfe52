// The byte layout of a .dss file as this module reads and writes it: a header
// of one or more 512-byte blocks, then 512-byte blocks of speech, each
// starting with a 6-byte block header. The speech frames run on from block to
// block with the block headers cut out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx::dss::layout {

inline constexpr std::size_t kBlockBytes = 512;
inline constexpr std::size_t kBlockHeaderBytes = 6;
inline constexpr std::size_t kBlockPayloadBytes = kBlockBytes - kBlockHeaderBytes;

// Byte 0 is the header's size in blocks (2 or 3), bytes 1-3 read "dss".
inline constexpr std::size_t kMagicOffset = 1;
inline constexpr std::size_t kAuthorOffset = 0x0c;
inline constexpr std::size_t kAuthorBytes = 16;
// Dates and times as 12 ASCII digits YYMMDDhhmmss (year since 2000).
inline constexpr std::size_t kStartTimeOffset = 0x26;
inline constexpr std::size_t kEndTimeOffset = 0x32;
inline constexpr std::size_t kTimeBytes = 12;
// The length as 6 ASCII digits hhmmss.
inline constexpr std::size_t kLengthOffset = 0x3e;
inline constexpr std::size_t kLengthBytes = 6;
inline constexpr std::size_t kCodecOffset = 0x2a4;
inline constexpr std::uint8_t kCodecSp = 0;
inline constexpr std::uint8_t kCodecLp = 2;
inline constexpr std::size_t kCommentOffset = 0x31e;
inline constexpr std::size_t kCommentBytes = 64;
// Everything above lies in the first two blocks.
inline constexpr std::size_t kMinHeaderBytes = 2 * kBlockBytes;

// Block header: byte 0 bit 7 is set when the first frame starting in the
// block is the second of an SP frame pair; byte 1 is half the offset of that
// frame's start in the block (less 2 for the second of a pair); byte 2 counts
// the frames that start in the block.
inline constexpr std::size_t kBlockFrameCountOffset = 2;

// SP frames: pairs of frames take 82 bytes in the stream (41 bytes a frame);
// each decodes to 264 samples at 11025 Hz.
inline constexpr int kSpRate = 11025;
inline constexpr int kSpSamplesPerFrame = 264;
inline constexpr std::size_t kSpPairBytes = 82;
inline constexpr std::size_t kSpFirstOfPairBytes = 42;
// LP frames: G.723.1, 24, 20, 4 or 1 bytes by the low two bits of their first
// byte; each decodes to 240 samples at 8000 Hz.
inline constexpr int kLpRate = 8000;
inline constexpr int kLpSamplesPerFrame = 240;
inline constexpr std::size_t kLpFrameBytes[4] = {24, 20, 4, 1};

}  // namespace vx::dss::layout
