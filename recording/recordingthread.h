// CRecordingThread: the thread that moves a direct recording from the
// recorder into the voice file. It fetches the recorder's encoded data in
// groups of eight 64-byte pieces (512 bytes, one codec block), converts each
// group to PCM, and, unless the recording is paused, checks the free space and
// appends the group to the voice file; it signals the level of every
// conversion and an elapsed-time tick per group to the recording window. It stops when
// the window clears recordLocked or threadRunning (checked before each group)
// or when the recorder fails; it then ends the recorder's stream, flushes the
// converter into the file, closes the file and finalises it with the data size
// as the recorder value.
//
// While it records, the header's sizes are brought up to date after every
// group and the data is synced to the disk every few seconds, so that a
// process killed or a machine losing power leaves a file that reads up to
// the last group or so instead of an empty one.
//
// Threads: Start() and Join() are called on the user-interface thread; the
// work runs on a thread of its own that talks back only through the signals
// of RecordingThreadEvents, which reach their receivers queued. Its last
// signal is `finished`: the window joins the thread once that arrives (the
// join then only waits for the thread function to return), so that stopping
// never keeps the user-interface thread waiting.
// The flags are shared with the window without a lock (atomics).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "devicecheck.h"
#include "ratebridge.h"
#include "riffwriter.h"
#include "voicefile.h"
#include "vx90usb.h"

class CVX90USB;
struct RecorderState;

// What the recording thread tells the window, emitted on the recording
// thread: an object of the user-interface thread receives them queued. The
// object must outlive the thread (the window joins it before it goes).
class RecordingThreadEvents : public QObject {
  Q_OBJECT
 signals:
  // The level of one conversion as the two halves of its bits
  // (vx::rec::LevelOf); both 0 empty the meter.
  void recLevel(quintptr low, qintptr high);
  // The audio time in milliseconds accumulated since the last full second.
  void recTick(quintptr accumulatorMs);
  // The recording failed (recorder, write or space); comes before the last level.
  void recFailed();
  // The thread's work is done: the recorder's stream is ended and the file is
  // closed and finalised; the outcome is set. The last signal of every
  // thread that was started.
  void finished();
};

// The flags the window writes and the thread reads once per group.
struct RecordingFlags {
  std::atomic<bool> recordLocked{false};
  std::atomic<bool> threadRunning{false};
  std::atomic<int> pauseState{0};  // 0 not paused; 1 or 2 paused
};

// The voice file being recorded, created and opened by the window before the
// thread starts; the thread prepares its buffers, writes it, closes and
// finalises it. The thread's start and join order the two threads' calls.
struct RecordingFile {
  QString filePath;
  std::unique_ptr<vx::VoiceFile> voice;
};

class CRecordingThread {
 public:
  // Free bytes of the file system holding a path; empty when it cannot be asked.
  using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const QString& path)>;
  // Shows a recorder error (kind, code); by default ReportRecorderError.
  using ErrorReporter = std::function<void(std::uint16_t kind, std::int32_t code)>;

  struct Services {
    CVX90USB* usb = nullptr;
    RecorderState* recorder = nullptr;
    ResamplingFunction resampling = nullptr;
    FreeSpaceQuery freeSpace;       // empty: the platform's query
    QString spacePath;              // whose file system's free space is checked (the message root)
    RecordingThreadEvents* events = nullptr;  // told the level, ticks and failure (may be null)
    QPointer<vx::DeviceCheckRequests> deviceChecks;  // asked for a device check after a recorder error
    ErrorReporter reportError;      // empty: ReportRecorderError
  };

  // The sync to the disk happens after at least this much recorded audio.
  static constexpr std::uint32_t kSyncIntervalMs = 5000;

  // `state` is the converter state set up for this recording (reset,
  // wantLevel and mode); `msPerGroup` the quality's audio time per group.
  CRecordingThread(Services services, RecordingFlags& flags, RecordingFile& target, ResamplerState& state,
                   std::uint32_t msPerGroup);
  ~CRecordingThread();  // joins
  CRecordingThread(const CRecordingThread&) = delete;
  CRecordingThread& operator=(const CRecordingThread&) = delete;

  void Start();
  // Waits for the thread to end, without a time limit. The window calls it
  // after `finished` arrived, or in its destructor after asking the thread
  // to stop.
  void Join();

  // What the finished thread did (read after Join).
  struct Outcome {
    bool failed = false;               // a recorder error, a write failure or a space shortfall
    bool prepared = false;             // the encoder buffers could be made
    std::int32_t lastResult = 0;       // the last GetEncodeData result
    std::uint64_t groupsFetched = 0;
    std::uint64_t groupsWritten = 0;   // groups appended to the file
    bool closed = false;               // CloseVoiceFile succeeded
    bool finalized = false;            // FinalizeVoiceFile succeeded
  };
  const Outcome& outcome() const { return outcome_; }

 private:
  void Run();
  std::optional<std::uint64_t> FreeBytes() const;
  void ReportError(std::int32_t code) const;

  Services services_;
  RecordingFlags& flags_;
  RecordingFile& target_;
  ResamplerState& state_;
  std::uint32_t msPerGroup_;
  std::thread thread_;
  Outcome outcome_;
};
