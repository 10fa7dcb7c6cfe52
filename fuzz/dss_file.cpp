// The .dss reader on any file: the header probe and the reader agree on what
// the header says; reading ends (the work is bounded by the file's size),
// never delivers more samples than the file's frames can hold nor more than
// the block headers announce, and an error, once reported, stays.
//
// Input: the file.
#include <QString>
#include <cstdint>
#include <vector>

#include "dssfile.h"
#include "fuzzcheck.h"

VXFUZZ_TARGET(dss_file) {
  const std::filesystem::path path = vxfuzz::ScratchDir() / "dss_file.dss";
  vxfuzz::WriteFileBytes(path, data, size);
  const QString name = QString::fromStdString(path.string());

  vx::dss::DssInfo probed;
  vx::dss::DssError probeError = vx::dss::DssError::None;
  const bool probeOk = vx::dss::ProbeDssHeader(name, &probed, &probeError);
  VXFUZZ_CHECK(probeOk == (probeError == vx::dss::DssError::None), "probe result and error disagree");

  vx::dss::DssError error = vx::dss::DssError::None;
  const std::unique_ptr<vx::dss::DssFile> file = vx::dss::DssFile::Open(name, &error);
  VXFUZZ_CHECK((file != nullptr) == (error == vx::dss::DssError::None), "open result and error disagree");
  if (!file) return 0;
  const vx::dss::DssInfo& info = file->info();
  VXFUZZ_CHECK(info.sampleRate == 11025 || info.sampleRate == 8000, "rate " << info.sampleRate);
  VXFUZZ_CHECK((info.mode == vx::dss::DssMode::SP) == (info.sampleRate == 11025), "mode and rate disagree");
  if (probeOk) {
    VXFUZZ_CHECK(probed.recorded == info.recorded && probed.lengthMs == info.lengthMs && probed.mode == info.mode &&
                     probed.author == info.author && probed.comment == info.comment,
                 "the probe and the reader read different headers");
  }

  // Every frame takes at least one byte of the file and gives at most 264 samples.
  const std::int64_t most = static_cast<std::int64_t>(size) * 264;
  const std::int64_t expected = file->expectedSamples();
  std::vector<std::int16_t> buffer(1000 + 1);
  constexpr std::int16_t kGuard = 0x5A5A;
  std::int64_t total = 0;
  std::int64_t n = 0;
  int calls = 0;
  for (;;) {
    buffer[1000] = kGuard;
    n = file->Read(buffer.data(), 1000);
    VXFUZZ_CHECK(buffer[1000] == kGuard, "a read wrote past the room given");
    VXFUZZ_CHECK(n >= -1 && n <= 1000, "read returned " << n);
    if (n <= 0) break;
    total += n;
    VXFUZZ_CHECK(total <= most, total << " samples from " << size << " bytes");
    if (expected >= 0) VXFUZZ_CHECK(total <= expected, total << " samples, " << expected << " announced");
    VXFUZZ_CHECK(++calls <= most / 1000 + 2, "reading does not end");
  }
  if (n < 0) {
    VXFUZZ_CHECK(file->error() != vx::dss::DssError::None, "-1 without an error");
    VXFUZZ_CHECK(file->Read(buffer.data(), 10) == -1, "reading goes on after an error");
  } else {
    VXFUZZ_CHECK(file->error() == vx::dss::DssError::None, "end with an error set");
    VXFUZZ_CHECK(file->Read(buffer.data(), 10) == 0, "reading goes on after the end");
    if (expected >= 0) VXFUZZ_CHECK(total == expected, total << " samples read, " << expected << " announced");
  }
  return 0;
}
