#include "recordingthread.h"

#include <QFile>
#include <array>
#include <chrono>
#include <cstring>

#include "diskspace.h"
#include "fileops.h"
#include "recordererror.h"
#include "recorderstate.h"
#include "recordingrules.h"
#include "voicefilewriter.h"
#include "vx90usbwrapper.h"
#include "devicecheck.h"

namespace {

// One call of the converter writes at most this many samples; the writer reads
// one staging buffer of them per call.
constexpr std::size_t kPcmSamples = RATEBRIDGE_MAX_OUTPUT;
static_assert(vx::kQualityTable[0].stagingBytes <= kPcmSamples * 2 &&
              vx::kQualityTable[1].stagingBytes <= kPcmSamples * 2 &&
              vx::kQualityTable[2].stagingBytes <= kPcmSamples * 2);

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

CRecordingThread::CRecordingThread(Services services, RecordingFlags& flags, RecordingFile& target,
                                   ResamplerState& state, std::uint32_t msPerGroup)
    : services_(std::move(services)), flags_(flags), target_(target), state_(state), msPerGroup_(msPerGroup) {}

CRecordingThread::~CRecordingThread() { Join(); }

void CRecordingThread::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void CRecordingThread::Join() {
  if (thread_.joinable()) thread_.join();
}

std::optional<std::uint64_t> CRecordingThread::FreeBytes() const {
  if (services_.freeSpace) return services_.freeSpace(services_.spacePath);
  const std::optional<vx::DiskSpace> space = vx::QueryDiskSpace(services_.spacePath);
  if (!space) return std::nullopt;
  return space->availableBytes;
}

void CRecordingThread::ReportError(std::int32_t code) const {
  if (services_.reportError) {
    services_.reportError(kRecorderResultKind, code);
  } else {
    ReportRecorderError(kRecorderResultKind, code);
  }
}

void CRecordingThread::Run() {
  vx::VoiceFile& voice = *target_.voice;
  std::array<unsigned char, VX_BLOCK_BYTES> group{};
  std::array<short, kPcmSamples> pcm{};
  bool failed = false;

  outcome_.prepared = voice.PrepareBuffers();
  const std::uint32_t outputBytes = voice.OutputBytes();
  if (outcome_.prepared) {
    std::int32_t last = 0;
    bool lastWriteOk = false;
    bool firstConversion = true;
    std::uint32_t accumulator = 0;  // ms of audio not yet counted as a whole second
    std::uint32_t sinceSync = 0;    // ms of audio written since the last sync
    for (;;) {
      // Fetch a group of eight pieces.
      bool end = false;
      for (std::size_t offset = 0; offset < group.size();) {
        if (offset == 0 && (!flags_.recordLocked.load() || !flags_.threadRunning.load())) {
          end = true;
          break;
        }
        last = services_.usb->GetEncodeData(group.data() + offset);
        if (last == VX_DATA_DELIVERED) {
          offset += VX_ENCODE_CHUNK;
        } else if (last == VX_NO_DATA_YET) {
          Sleep(1);
        } else {
          ReportError(last);
          failed = true;
          end = true;
          break;
        }
      }
      if (end) break;
      ++outcome_.groupsFetched;

      // Convert it; the hold calls give the rest of the same group's samples.
      const bool paused = flags_.pauseState.load() != 0;
      bool groupFailed = false;
      bool wroteGroup = false;
      for (;;) {
        pcm.fill(0);
        services_.resampling(group.data(), pcm.data(), &state_);
        if (!paused && !groupFailed) {
          const std::optional<std::uint64_t> free = FreeBytes();
          if (free && outputBytes > *free) {
            // Nothing more is written to a disk this full; the window's space
            // check stops the recording.
            groupFailed = true;
          } else if (voice.WritePcmBlock(static_cast<std::uint32_t>(state_.outputCount) * 2, pcm.data(), false)) {
            lastWriteOk = true;
            wroteGroup = true;
          } else {
            lastWriteOk = false;
            groupFailed = true;
          }
        }
        if (firstConversion) {
          state_.level = 0;
          firstConversion = false;
        }
        if (services_.events != nullptr) {
          emit services_.events->recLevel(vx::rec::LevelLowBits(state_.level), vx::rec::LevelHighBits(state_.level));
        }
        if (state_.holdInput == 0) break;
      }
      if (groupFailed) failed = true;
      if (wroteGroup && !groupFailed) {
        ++outcome_.groupsWritten;
        sinceSync += msPerGroup_;
        const bool sync = sinceSync >= kSyncIntervalMs;
        if (sync) sinceSync = 0;
        if (!voice.CommitSizes(sync)) {
          lastWriteOk = false;
          failed = true;
        }
      }

      Sleep(5);
      if (!paused) {
        accumulator += msPerGroup_;
        if (services_.events != nullptr) emit services_.events->recTick(accumulator);
        if (accumulator >= 1000) accumulator -= 1000;
      }
    }
    outcome_.lastResult = last;

    // End the recorder's stream: normally through the library; after a
    // failure of the recorder the session is told to look for it again.
    if (last == VX_NO_DATA_YET || last == VX_DATA_DELIVERED) {
      services_.usb->StopKT1();
    } else {
      if (services_.recorder != nullptr) services_.recorder->SetBusy(false);
      if (services_.deviceChecks) services_.deviceChecks->Post();
    }
    // The converter's stream is always ended; its last samples go into the
    // file only when the file is still being written.
    pcm.fill(0);
    services_.resampling(nullptr, pcm.data(), &state_);
    if (lastWriteOk &&
        !voice.WritePcmBlock(static_cast<std::uint32_t>(state_.outputCount) * 2, pcm.data(), true)) {
      failed = true;
    }
  } else {
    // Nothing can be written: the recorder, already streaming, is stopped.
    services_.usb->StopKT1();
    failed = true;
  }

  flags_.threadRunning = false;
  outcome_.closed = voice.CloseVoiceFile();
  outcome_.finalized = voice.FinalizeVoiceFile(true);
  voice.ReleaseBuffers();
  outcome_.failed = failed;

  if (services_.events != nullptr) {
    if (failed) emit services_.events->recFailed();
    emit services_.events->recLevel(0, 0);
    emit services_.events->finished();
  }
}
