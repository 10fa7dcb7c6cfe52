// Writes the seed corpora of the fuzz targets with the project's own writers:
// voice files from VoiceFileWriter (closed, cut short, never closed), codec
// blocks from the codec's encoder, converter call sequences over those blocks,
// cards from the card format writers, and WAVE files of every kind libsndfile
// writes. Small on purpose: a seed only has to reach the code, the fuzzer
// finds the rest.
//
//   fuzz_make_seeds <corpus folder>     (writes <corpus folder>/<target>/<name>)
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audiotools.h"
#include "cardformat.h"
#include "sndcore.h"
#include "voicefile.h"
#include "voicefilewriter.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Set once in main from the command line; Save places every seed below it.
fs::path g_root;

// Creates the target's folder when needed and replaces any seed that already has the same name.
void Save(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(g_root / target);
  std::ofstream out(g_root / target / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Load(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // If the file cannot be opened, the stream iterators are equal at once and the result is empty.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }
void Append(Bytes& to, const std::string& text) { to.insert(to.end(), text.begin(), text.end()); }

std::vector<std::int16_t> Speech(double seconds, double rate, std::uint32_t seed) {
  std::vector<std::int16_t> pcm;
  for (float v : vxcard::SynthesizeSpeech(seconds, rate, seed)) pcm.push_back(vxcard::ToPcm16(v));
  return pcm;
}

// A voice file of `mode` holding about `seconds` of speech, written the way a
// transfer writes it; `close` false leaves it as a cut-off transfer does.
Bytes VoiceFile(const fs::path& scratch, vx::QualityMode mode, double seconds, bool close,
                const vx::RecorderFileInfo& info) {
  // Every call reuses this one scratch name, so each voice file overwrites the last; its bytes are
  // loaded before returning.
  const fs::path path = scratch / "voice.wav";
  // The writer gets a fixed calendar time instead of the current one.
  vx::VoiceFileWriter writer([] {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 4;
    t.tm_mday = 1;
    return t;
  });
  vx::VoiceFile file(writer);
  file.Open(path, &info, mode);
  // StagingSize is taken as bytes, so half of it is the number of 16-bit samples in one block.
  const std::size_t staging = writer.StagingSize() / 2;
  std::vector<std::int16_t> pcm = Speech(seconds, writer.SourceFormat().samplesPerSecond, 7);
  // Rounds up to whole blocks, and resize pads with zeros: with 1000 samples per block and 8100
  // samples, pcm grows to 9000.
  pcm.resize((pcm.size() + staging - 1) / staging * staging);
  for (std::size_t at = 0; at < pcm.size(); at += staging) {
    // The last-block flag is true only for the final block, where at + staging reaches the padded
    // end.
    file.WritePcmBlock(writer.StagingSize(), pcm.data() + at, at + staging >= pcm.size());
  }
  if (close) {
    file.Finish(true);
  } else {
    // Without Finish, the flush puts the written blocks on disk so Load sees them as a cut-off
    // transfer leaves them.
    file.File().Flush();
  }
  Bytes bytes = Load(path);
  // Closed only after Load, so the loaded bytes are those of the file still open.
  if (!close) file.File().Close();
  return bytes;
}

Bytes CodecBlocks(std::size_t count, std::uint32_t seed) {
  // Each block holds 1349 samples at 10360.8 Hz and encodes into 512 bytes; 3 blocks need 4047
  // samples, about 0.39 s.
  const std::vector<std::int16_t> pcm = Speech(static_cast<double>(count) * 1349 / 10360.8, 10360.8, seed);
  Bytes blocks(count * 512);
  std::vector<short> one(1349);
  for (std::size_t b = 0; b < count; ++b) {
    for (std::size_t i = 0; i < 1349; ++i) {
      const std::size_t at = b * 1349 + i;
      // A block that runs past the synthesised samples is filled with silence.
      one[i] = at < pcm.size() ? pcm[at] : 0;
    }
    encpcm(one.data(), blocks.data() + b * 512);
  }
  return blocks;
}

// A WAVE (or other) file as libsndfile writes it.
Bytes SndFile(const fs::path& scratch, int format, int rate, int channels, double seconds) {
  const fs::path path = scratch / "sound";
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // If sf_open refuses the format, the result is empty, and callers can skip it.
  if (f == nullptr) return {};
  const std::vector<float> mono = vxcard::SynthesizeSpeech(seconds, rate, 3);
  std::vector<float> frames;
  for (float v : mono) {
    // Channel 0 carries the signal and every other channel carries it inverted at half level, so
    // the channels differ.
    for (int c = 0; c < channels; ++c) frames.push_back(c == 0 ? v : -0.5f * v);
  }
  // The count is in frames, so it is the mono sample count, not the length of the interleaved
  // buffer.
  sf_writef_float(f, frames.data(), static_cast<sf_count_t>(mono.size()));
  sf_close(f);
  return Load(path);
}

vx::RecorderFileInfo Info(std::uint8_t quality, std::uint16_t number) {
  vx::RecorderFileInfo info{};
  info.year = 24;
  info.month = 5;
  info.day = 1;
  info.hour = 10;
  info.minute = 30;
  info.second = 15;
  info.quality = quality;
  info.fileNumber = number;
  info.recorderValue = 1024;
  return info;
}

Bytes Recording(std::uint8_t quality, std::uint16_t number, std::size_t blocks) {
  vxcard::FileInfo info;
  const vx::RecorderFileInfo record = Info(quality, number);
  std::memcpy(info.bytes.data(), &record, sizeof record);
  // A 32-byte header: the magic, 1 at byte 4, the header length 32 at byte 6, the record's first
  // 15 bytes from byte 8, and the block count at byte 24 (kept to 8 bits); the codec blocks
  // follow.
  Bytes bytes(32, 0);
  std::memcpy(bytes.data(), "VXRC", 4);
  bytes[4] = 1;
  bytes[6] = 32;
  std::memcpy(bytes.data() + 8, info.bytes.data(), 15);
  bytes[24] = static_cast<std::uint8_t>(blocks);
  Append(bytes, CodecBlocks(blocks, number));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  // The scratch folder always goes under /tmp here; TMPDIR is not consulted.
  char pattern[] = "/tmp/vxseeds-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const fs::path scratch = pattern;

  // Voice files and other WAVE files for the readers of the store.
  const Bytes standard = VoiceFile(scratch, vx::QualityMode::Standard, 1.0, true, Info(0, 1));
  const Bytes longPlay = VoiceFile(scratch, vx::QualityMode::LongPlay, 0.2, true, Info(1, 2));
  const Bytes high = VoiceFile(scratch, vx::QualityMode::HighQuality, 0.2, true, Info(2, 3));
  const Bytes open = VoiceFile(scratch, vx::QualityMode::Standard, 0.2, false, Info(0, 4));
  // The first two thirds of the closed standard file: a 3000-byte file gives 2000 bytes.
  Bytes cut(standard.begin(), standard.begin() + static_cast<std::ptrdiff_t>(standard.size() * 2 / 3));
  const Bytes pcm = SndFile(scratch, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0.05);
  for (const char* target : {"riff_reader", "wave_probe"}) {
    Save(target, "voice-standard.wav", standard);
    Save(target, "voice-longplay.wav", longPlay);
    Save(target, "voice-high.wav", high);
    Save(target, "voice-unclosed.wav", open);
    Save(target, "voice-cut.wav", cut);
    Save(target, "pcm16.wav", pcm);
  }
  // Each voicefile_match input is a flag byte, the raw record Info(0, 1), then the file. Info(0,
  // 1) is the standard file's own record, while "closed-other-record" pairs it with the long-play
  // file written with Info(1, 2) and clears bit 0.
  for (const auto& [name, file, flags] : {std::tuple{"closed-own-record", standard, 1},
                                         std::tuple{"closed-set-value", high, 3},
                                         std::tuple{"closed-other-record", longPlay, 0},
                                         std::tuple{"unclosed", open, 1}, std::tuple{"cut", cut, 1}}) {
    Bytes input{static_cast<std::uint8_t>(flags)};
    const vx::RecorderFileInfo info = Info(0, 1);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&info);
    input.insert(input.end(), raw, raw + sizeof info);
    Append(input, file);
    Save("voicefile_match", std::string(name) + ".bin", input);
  }

  // Codec blocks and converter call sequences.
  const Bytes blocks = CodecBlocks(3, 11);
  Save("codec_block", "speech-3-blocks.bin", blocks);
  Save("codec_block", "silence.bin", Bytes(512, 0));
  for (std::uint8_t mode = 0; mode < 3; ++mode) {
    // Command 0 resets to this mode and command 4 flips the level request. Each block is command 1
    // plus 512 bytes, and the final 2 flushes, for 3 + 3 × 513 + 1 = 1543 bytes.
    Bytes calls = {0, mode, 4};
    for (std::size_t b = 0; b < 3; ++b) {
      calls.push_back(1);
      calls.insert(calls.end(), blocks.begin() + static_cast<std::ptrdiff_t>(b * 512),
                   blocks.begin() + static_cast<std::ptrdiff_t>(b * 512 + 512));
    }
    calls.push_back(2);
    Save("resampling", "mode" + std::to_string(mode) + "-three-blocks-flush.bin", calls);
  }
  // Mode byte 7 lies outside modes 0 to 2, so the call that follows the reset is expected to fail
  // with no stream open.
  Save("resampling", "bad-mode-then-block-without-stream.bin", Bytes{0, 7, 1, 0, 0, 2, 2});

  // Cards: identity, clock, faults, mic, two recordings and a WAVE microphone.
  const std::string sep = "\n@@\n";
  const Bytes mic = SndFile(scratch, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0.1);
  // Sections are joined by "\n@@\n": identity, clock, faults, microphone line, two recordings,
  // then the raw WAVE bytes, which have no separator after them.
  auto card = [&](const std::string& faults, const std::string& micLine) {
    Bytes c;
    Append(c, "vxcard 1\nid QL7300A1\ndevice 7\nmodel QL-73\n" + sep);
    Append(c, "set 2024-05-01 10:00:00.000\nat 1714557600000\n" + sep);
    Append(c, faults + sep);
    Append(c, micLine + sep);
    // A two-block recording of quality 0 and a one-block recording of quality 2, each seeded with
    // its own file number.
    Append(c, Recording(0, 1, 2));
    Append(c, sep);
    Append(c, Recording(2, 7, 1));
    Append(c, sep);
    Append(c, mic);
    return c;
  };
  Save("card_files", "card.bin", card("# no faults\n", "wave mic.wav speed 8"));
  Save("card_files", "card-faults.bin",
       card("ReadKT1File 4 after 1\nOpenKT1File 255 after 1 once\nvanish after-blocks 2\n", "wave mic.wav"));
  Save("card_files", "card-alsa-mic.bin", card("", "alsa default"));

  // Audio the card tool takes in: every kind of WAVE libsndfile writes, and a few others.
  const struct {
    const char* name;
    int format;
    int rate;
    int channels;
  } kinds[] = {
      {"pcm16-8k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1},
      {"pcm8-stereo-11k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 2},
      {"pcm24-44k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1},
      {"pcm32-96k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 96000, 1},
      {"float-48k.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1},
      {"double-16k.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 16000, 1},
      {"ima-adpcm-22k.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 1},
      {"ms-adpcm-8k.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 8000, 1},
      {"gsm610-8k.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1},
      {"ulaw-8k.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1},
      {"alaw-8k.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1},
      {"wavex-float-stereo-32k.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 32000, 2},
      {"rf64-pcm16-12k.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 12000, 1},
      {"aiff-pcm16-8k.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, 1},
      {"au-ulaw-8k.au", SF_FORMAT_AU | SF_FORMAT_ULAW, 8000, 1},
      {"flac-16-8k.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1},
  };
  for (const auto& kind : kinds) {
    // 0.04 s each keeps these seeds small; only the header and a few frames are needed to reach
    // the readers.
    const Bytes bytes = SndFile(scratch, kind.format, kind.rate, kind.channels, 0.04);
    // Formats that sf_open refuses give no seed instead of an empty file.
    if (!bytes.empty()) Save("card_audio", kind.name, bytes);
  }
  std::error_code ec;
  // The error_code overload ignores a failed cleanup, so main still returns 0 once the seeds are
  // written.
  fs::remove_all(scratch, ec);
  return 0;
}
