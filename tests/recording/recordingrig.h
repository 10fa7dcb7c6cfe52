// What the recording thread needs around it in a test, without the window: a
// virtual recorder card with a file microphone, the recorder session over the
// stand-in library, the real converter and a voice file writer. Record()
// starts the recorder's stream, creates the voice file the way Rec does and
// runs the thread until a condition stops it, handling its messages the way
// the window's event loop would.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "dssdevicectrl.h"
#include "ratebridge.h"
#include "recordingrules.h"
#include "recordingthread.h"
#include "runtimelibrary.h"
#include "voicefilewriter.h"

// Receives in order what the thread tells: the signals of `events` (logged
// under the kRec... codes below with their arguments) and, for the main
// window, the window messages posted to it.
class MessageLog : public QObject {
 public:
  // The codes of the thread's signals in the log, apart from any message number.
  static constexpr int kRecLevel = -1;   // recLevel(low, high)
  static constexpr int kRecTick = -2;    // recTick(accumulatorMs)
  static constexpr int kRecFailed = -3;  // recFailed()
  static constexpr int kDeviceCheck = -4;  // a device check asked for through deviceChecks
  struct Entry {
    int message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
  };
  MessageLog();
  RecordingThreadEvents events;  // handed to the thread as its receiver
  vx::DeviceCheckRequests deviceChecks;
  std::vector<Entry> entries;
  // The thread's `finished` signals received, and how many entries the log
  // held when the last one came (nothing may follow it).
  int finished = 0;
  std::size_t entriesAtFinish = 0;
  std::function<void(const Entry&)> onMessage;
  int Count(int message) const;

 private:
  void Log(const Entry& entry);
};

class RecordingRig {
 public:
  // Makes `card` with vxcard and a looped microphone file of `seconds` of
  // speech-like sound at 16 kHz, streamed `speed` times faster than real time.
  static bool MakeCard(const QString& card, const QString& micWave, double seconds,
                       double speed, QString* error);

  RecordingRig(const QString& recorderLibDir, const QString& ratebridgeDir);
  bool ready() const { return session_ != nullptr && resampling_ != nullptr; }

  // Starts the stream and the file in `path` for radio index `radio`: port,
  // converter state, StartDSSRecording, CreateVoiceFile, OpenStream. False
  // (with `step` naming the failed step) when one fails.
  bool Begin(int radio, const QString& path, QString* step);
  // Runs the thread until it ends; `keepGoing` is asked at every message and
  // the thread is told to stop (threadRunning cleared) when it says no.
  void RunThread(const std::function<bool(const MessageLog&)>& keepGoing);

  CDssDeviceCtrl& session() { return *session_; }
  ResamplingFunction resampling() const { return resampling_; }
  vx::VoiceFileWriter writer;
  RecordingFlags flags;
  RecordingFile file;
  ResamplerState state{};
  MessageLog window;
  MessageLog mainWindow;
  CRecordingThread::FreeSpaceQuery freeSpace;
  std::mutex errorLock;
  std::vector<std::int32_t> errors;  // reported recorder errors
  std::unique_ptr<CRecordingThread> thread;
  int radio = 0;

 private:
  std::unique_ptr<CDssDeviceCtrl> session_;
  vx::RuntimeLibrary converter_;
  ResamplingFunction resampling_ = nullptr;
};
