// One hour of recorder audio per quality mode transferred end to end: the
// recorder library reading a virtual card, decoding and resampling, IMA ADPCM
// encoding, the voice file written and synced to the disk. Prints the
// real-time factor, and the time of the product's own share of the work
// (resampling, encoding, writing: the transfer without the library's reads
// and the codec's decoding) for comparison with ffmpeg doing the same share
// on the same decoded samples (see scripts/bench-transfer.sh). The share is
// measured inside this process (no start-up in it), and the decoding it
// contains is timed alone and taken off; writing the decoded samples for the
// peer is timed by neither.
//
//   bench_transfer --mode 0|1|2 --seconds N --work DIR [--dump-decoded FILE]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "benchcommon.h"
#include "dssdevicectrl.h"
#include "filedownloader.h"
#include "messagestore.h"
#include "ratebridge.h"
#include "runtimelibrary.h"
#include "sndcore.h"
#include "speechsignal.h"
#include "transferjob.h"
#include "voicefile.h"
#include "voicefilewriter.h"

namespace {

using Clock = std::chrono::steady_clock;

using vxbench::DecodedRate;
using vxbench::ProcessCpuSeconds;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class QuietContext : public JobContext {
 public:
  void SetLine(Line, const QString&) override {}
  void SetProgress(int) override {}
  bool JobCancelled() override { return false; }
};

void Put32(std::vector<unsigned char>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int mode = 0;
  double seconds = 3600;
  QString work, dump;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--mode")) mode = args[i + 1].toInt();
    if (args[i] == QLatin1String("--seconds")) seconds = args[i + 1].toDouble();
    if (args[i] == QLatin1String("--work")) work = args[i + 1];
    if (args[i] == QLatin1String("--dump-decoded")) dump = args[i + 1];
  }
  if (work.isEmpty() || mode < 0 || mode > 2) {
    std::fprintf(stderr, "usage: bench_transfer --mode 0|1|2 --seconds N --work DIR [--dump-decoded FILE]\n");
    return 2;
  }

  // The card: one recording of `seconds` made of 64 speech blocks reused.
  const double decodedRate = DecodedRate(mode);
  const auto blocks = static_cast<uint32_t>(seconds * decodedRate / static_cast<double>(SNDCORE_BLOCK_SAMPLES));
  constexpr std::size_t kSetBlocks = 64;
  const std::vector<int16_t> speech = vx::testing::MakeSpeechLike(kSetBlocks * SNDCORE_BLOCK_SAMPLES, decodedRate, 17);
  std::vector<unsigned char> blockSet(kSetBlocks * SNDCORE_BLOCK_BYTES);
  for (std::size_t b = 0; b < kSetBlocks; ++b) {
    encpcm(speech.data() + b * SNDCORE_BLOCK_SAMPLES, blockSet.data() + b * SNDCORE_BLOCK_BYTES);
  }
  const QString card = work + QStringLiteral("/card");
  QDir(card).removeRecursively();
  QDir().mkpath(card + QStringLiteral("/DSS_FLDA"));
  QDir().mkpath(card + QStringLiteral("/DSS_FLDB"));
  QDir().mkpath(card + QStringLiteral("/DSS_FLDC"));
  {
    QFile id(card + QStringLiteral("/VXCARD.ID"));
    id.open(QIODevice::WriteOnly);
    id.write("vxcard 1\nid BENCH001\ndevice 1\nmodel QL-73\n");
  }
  {
    std::vector<unsigned char> header(32, 0);
    std::memcpy(header.data(), "VXRC", 4);
    header[4] = 1;
    header[6] = 32;
    const unsigned char info[15] = {24, 5, 1, 10, 0, 0, 0, 0, static_cast<unsigned char>(mode), 1, 0, 0, 0, 0, 0};
    std::memcpy(header.data() + 8, info, sizeof info);
    Put32(header, 8 + 11, blocks * 512);
    Put32(header, 24, blocks);
    QFile file(card + QStringLiteral("/DSS_FLDA/00001.dss"));
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(header.data()), 32);
    for (uint32_t b = 0; b < blocks; ++b) {
      file.write(reinterpret_cast<const char*>(blockSet.data() + (b % kSetBlocks) * 512), 512);
    }
  }
  qputenv("VOXTIDE_CARD", QFile::encodeName(card));
  const QString store = work + QStringLiteral("/Message");
  QDir(store).removeRecursively();
  vx::MessageStore(store).CreateOnDisk();

  vx::RuntimeLibrary converter;
  ResamplingFunction resampling = nullptr;
  if (!converter.Load(QString(), QStringLiteral("libratebridge.so")) || !converter.Bind("Resampling", resampling)) {
    std::fprintf(stderr, "libratebridge.so not found beside the program\n");
    return 1;
  }
  CDssDeviceCtrl session;
  session.Init(nullptr);
  vx::VoiceFileWriter writer;

  // 1. End to end.
  CFileDownloader::Services services;
  services.usb = &session.usb();
  services.writer = &writer;
  services.resampling = resampling;
  CFileDownloader downloader(services);
  TransferJobSetup setup;
  setup.folders = TransferFolders::A;
  setup.storeRoot = store;
  QuietContext context;
  TransferOutcome outcome;
  auto start = Clock::now();
  double cpu = ProcessCpuSeconds();
  const JobResult result = RunTransferJob(setup, downloader, context, outcome);
  const double transferWall = Since(start);
  const double transferCpu = ProcessCpuSeconds() - cpu;
  if (result != JobResult::Succeeded || outcome.counts[0] != 1) {
    std::fprintf(stderr, "transfer failed (error %d)\n", downloader.errorCode);
    return 1;
  }

  // 2. The codec's decoding alone, on the same blocks: the part of step 3 that
  // is not ours. Only the decoding is timed; the samples are kept in a sink so
  // that the loop is not dropped.
  std::vector<short> decoded(SNDCORE_BLOCK_SAMPLES + 1);
  long sink = 0;
  start = Clock::now();
  cpu = ProcessCpuSeconds();
  for (uint32_t b = 0; b < blocks; ++b) {
    convpcm(blockSet.data() + (b % kSetBlocks) * 512, decoded.data(), 16);
    sink += decoded[b % SNDCORE_BLOCK_SAMPLES];
  }
  const double decodeCpu = ProcessCpuSeconds() - cpu;
  // The decoded samples for the peer, written outside any timing.
  if (!dump.isEmpty()) {
    FILE* raw = std::fopen(QFile::encodeName(dump).constData(), "wb");
    if (raw == nullptr) {
      std::fprintf(stderr, "cannot write %s\n", QFile::encodeName(dump).constData());
      return 1;
    }
    for (uint32_t b = 0; b < blocks; ++b) {
      convpcm(blockSet.data() + (b % kSetBlocks) * 512, decoded.data(), 16);
      std::fwrite(decoded.data(), 2, SNDCORE_BLOCK_SAMPLES, raw);
    }
    std::fclose(raw);
  }

  // 3. Conversion, encoding and writing without the library: the converter
  // (which decodes), the encoder and the writer, minus the decoding time.
  const QString path = work + QStringLiteral("/share.wav");
  QFile::remove(path);
  vx::VoiceFile file(writer);
  const auto quality = static_cast<vx::QualityMode>(mode);
  std::vector<short> pcm(RATEBRIDGE_MAX_OUTPUT);
  start = Clock::now();
  cpu = ProcessCpuSeconds();
  bool ok = file.Open(QFile::encodeName(path).toStdString(), nullptr, quality);
  ResamplerState state{};
  state.reset = 1;
  state.mode = static_cast<uint8_t>(mode);
  for (uint32_t b = 0; ok && b < blocks; ++b) {
    const unsigned char* block = blockSet.data() + (b % kSetBlocks) * 512;
    ok = resampling(block, pcm.data(), &state) == 0 &&
         file.WritePcmBlock(static_cast<uint32_t>(state.outputCount) * 2, pcm.data(), false);
    while (ok && state.holdInput != 0) {
      ok = resampling(block, pcm.data(), &state) == 0 &&
           file.WritePcmBlock(static_cast<uint32_t>(state.outputCount) * 2, pcm.data(), false);
    }
  }
  ok = ok && resampling(nullptr, pcm.data(), &state) == 0 &&
       file.WritePcmBlock(static_cast<uint32_t>(state.outputCount) * 2, pcm.data(), true);
  ok = file.CloseVoiceFile() && ok;
  file.ReleaseBuffers();
  const double shareCpu = ProcessCpuSeconds() - cpu - decodeCpu;
  if (!ok) {
    std::fprintf(stderr, "conversion failed\n");
    return 1;
  }
  const double audio = static_cast<double>(blocks) * static_cast<double>(SNDCORE_BLOCK_SAMPLES) / decodedRate;
  std::printf("mode=%d audio_s=%.1f transfer_s=%.3f transfer_cpu_s=%.3f realtime_factor=%.0f decode_cpu_s=%.3f "
              "share_cpu_s=%.3f decoded_rate=%.0f sink=%ld\n",
              mode, audio, transferWall, transferCpu, audio / transferWall, decodeCpu, shareCpu, decodedRate, sink % 2);
  return 0;
}
