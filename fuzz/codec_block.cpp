// The codec stand-in's block decoder on any 512 bytes: it reads no byte past
// the block (each block sits alone in an allocation of exactly 512 bytes),
// writes no sample past the 1350 the caller provides, decodes every block to
// 1349 samples, and keeps no state from one block to the next.
//
// Input: a sequence of 512-byte blocks (the last one filled up with zeros).
#include <algorithm>
#include <memory>

#include "fuzzcheck.h"
#include "sndcore.h"

namespace {

constexpr std::size_t kBlockBytes = SNDCORE_BLOCK_BYTES;
constexpr std::size_t kRoom = SNDCORE_BLOCK_SAMPLES + 1;
constexpr short kUntouched = 0x5A5A;

}  // namespace

VXFUZZ_TARGET(codec_block) {
  const std::size_t blocks = std::max<std::size_t>(1, (size + kBlockBytes - 1) / kBlockBytes);
  std::unique_ptr<short[]> first(new short[kRoom]);
  for (std::size_t b = 0; b < blocks; ++b) {
    std::unique_ptr<unsigned char[]> block(new unsigned char[kBlockBytes]());
    const std::size_t offset = b * kBlockBytes;
    if (offset < size) std::copy_n(data + offset, std::min(kBlockBytes, size - offset), block.get());

    std::unique_ptr<short[]> samples(new short[kRoom]);
    std::fill_n(samples.get(), kRoom, kUntouched);
    const int n = convpcm(block.get(), samples.get(), 16);
    VXFUZZ_CHECK(n == SNDCORE_BLOCK_SAMPLES, "block " << b << " decoded to " << n << " samples");
    if (b == 0) std::copy_n(samples.get(), kRoom, first.get());

    // Other sample widths and missing buffers are refused without writing.
    std::unique_ptr<short[]> refused(new short[kRoom]);
    std::fill_n(refused.get(), kRoom, kUntouched);
    const int bits = 1 + block[0] % 32;
    if (bits != 16) VXFUZZ_CHECK(convpcm(block.get(), refused.get(), bits) == 0, bits << "-bit samples accepted");
    VXFUZZ_CHECK(convpcm(nullptr, refused.get(), 16) == 0, "a null block accepted");
    VXFUZZ_CHECK(convpcm(block.get(), nullptr, 16) == 0, "a null sample buffer accepted");
    VXFUZZ_CHECK(std::all_of(refused.get(), refused.get() + kRoom, [](short s) { return s == kUntouched; }),
                 "a refused call wrote samples");
  }
  // Decoding the first block again, after the others, gives the same samples.
  std::unique_ptr<unsigned char[]> block(new unsigned char[kBlockBytes]());
  std::copy_n(data, std::min(kBlockBytes, size), block.get());
  std::unique_ptr<short[]> again(new short[kRoom]);
  std::fill_n(again.get(), kRoom, kUntouched);
  convpcm(block.get(), again.get(), 16);
  VXFUZZ_CHECK(std::equal(again.get(), again.get() + SNDCORE_BLOCK_SAMPLES, first.get()),
               "the same block decodes differently after other blocks");
  return 0;
}
