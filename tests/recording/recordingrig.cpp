/*
 * Runs the recording thread in a test process. MakeCard writes a synthesized wave and builds a
 * card with the card tool. The constructor creates the session only when the converter library
 * loads and its Resampling function binds, so ready() must hold before Begin. Begin opens the
 * port, resets the converter state, starts the recorder stream and opens the voice file. RunThread
 * then starts CRecordingThread with services pointing into the rig and pumps events until
 * threadRunning clears. The thread's signals reach the logs queued, so entries appear only while
 * events are processed.
 */
#include "recordingrig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "audiotools.h"
#include "childprocess.h"

int MessageLog::Count(int message) const {
  int n = 0;
  for (const Entry& e : entries) n += e.message == message ? 1 : 0;
  return n;
}

MessageLog::MessageLog() {
  // Emitted on the recording thread: delivered queued to this log's thread.
  connect(&events, &RecordingThreadEvents::recLevel, this,
          [this](quintptr low, qintptr high) { Log({kRecLevel, low, high}); }, Qt::QueuedConnection);
  connect(&events, &RecordingThreadEvents::recTick, this,
          [this](quintptr accumulatorMs) { Log({kRecTick, accumulatorMs, 0}); }, Qt::QueuedConnection);
  connect(&events, &RecordingThreadEvents::recFailed, this, [this] { Log({kRecFailed, 0, 0}); },
          Qt::QueuedConnection);
  // This connection has the default type, so a request emitted on another thread is still queued
  // to this log.
  connect(&deviceChecks, &vx::DeviceCheckRequests::requested, this, [this] { Log({kDeviceCheck, 0, 0}); });
  connect(&events, &RecordingThreadEvents::finished, this, [this] {
    ++finished;
    // The entry count is saved when `finished` arrives, so a test can check that nothing was
    // logged after it.
    entriesAtFinish = entries.size();
  }, Qt::QueuedConnection);
}

void MessageLog::Log(const Entry& entry) {
  entries.push_back(entry);
  // onMessage runs after the push, so the callback sees the log including this entry.
  if (onMessage) onMessage(entries.back());
}

bool RecordingRig::MakeCard(const QString& card, const QString& micWave, double seconds,
                            double speed, QString* error) {
  // Each tool run merges its output and may take up to a minute. On failure, the tool's output
  // becomes the error text.
  const auto run = [&](const QStringList& arguments) {
    vx::test::ChildOptions options;
    options.timeoutMs = 60000;
    options.mergeOutput = true;
    const vx::test::ChildRun tool = vx::test::RunCardTool(arguments, options);
    if (!tool.ok() && error != nullptr) *error = QString::fromLocal8Bit(tool.output);
    return tool.ok();
  };
  std::string saveError;
  if (!vxcard::SaveMonoWave(QFile::encodeName(micWave).toStdString(), vxcard::SynthesizeSpeech(seconds, 16000, 7),
                            16000, &saveError)) {
    if (error != nullptr) *error = QString::fromStdString(saveError);
    return false;
  }
  // Because of &&, the microphone step runs only if create succeeded. The error holds the output
  // of whichever step failed.
  return run({QStringLiteral("create"), card, QStringLiteral("--id"), QStringLiteral("QL7300A1")}) &&
         run({QStringLiteral("mic"), card, QStringLiteral("wave"), micWave, QStringLiteral("--speed"),
              QString::number(speed)});
}

RecordingRig::RecordingRig(const QString& recorderLibDir, const QString& ratebridgeDir) {
  if (converter_.Load(ratebridgeDir, QStringLiteral("libratebridge.so")) &&
      converter_.Bind("Resampling", resampling_)) {
    session_ = std::make_unique<CDssDeviceCtrl>(recorderLibDir);
  }
}

bool RecordingRig::Begin(int radioIndex, const QString& path, QString* step) {
  radio = radioIndex;
  const vx::rec::RecordingQuality& quality = vx::rec::QualityOfRadio(radio);
  const auto fail = [step](const char* what) {
    if (step != nullptr) *step = QString::fromLatin1(what);
    return false;
  };
  // A failure returns at once and names its step. Steps that already succeeded are left as they
  // are.
  if (session_->usb().InitUSBPortEx(nullptr, 0) != VX_OK) return fail("InitUSBPortEx");
  // The converter state is value-initialised first, so only the reset request, the level request
  // and the mode carry over from a previous run.
  state = ResamplerState{};
  state.reset = 1;
  state.wantLevel = 1;
  state.mode = static_cast<std::uint8_t>(quality.mode);
  if (session_->usb().StartDSSRecording(static_cast<std::uint8_t>(quality.mode), 1) != VX_OK) {
    return fail("StartDSSRecording");
  }
  file.filePath = path;
  file.voice = std::make_unique<vx::VoiceFile>(writer);
  const std::filesystem::path fsPath(QFile::encodeName(path).toStdString());
  if (!file.voice->SetSourceFormat(nullptr, quality.mode) ||
      !file.voice->CreateVoiceFile(fsPath, nullptr, quality.mode)) {
    return fail("CreateVoiceFile");
  }
  if (!file.voice->OpenStream(quality.mode)) return fail("OpenStream");
  return true;
}

void RecordingRig::RunThread(const std::function<bool(const MessageLog&)>& keepGoing) {
  CRecordingThread::Services services;
  services.usb = &session_->usb();
  services.recorder = &session_->state();
  services.resampling = resampling_;
  services.freeSpace = freeSpace;
  services.spacePath = QFileInfo(file.filePath).absolutePath();
  services.events = &window.events;
  services.deviceChecks = &mainWindow.deviceChecks;
  // Errors may be reported from the recording thread, so the lock guards the vector. The first
  // argument is not used.
  services.reportError = [this](std::uint16_t, std::int32_t code) {
    std::lock_guard guard(errorLock);
    errors.push_back(code);
  };
  // Both flags are set before the thread starts, since it runs only while threadRunning holds.
  flags.recordLocked = true;
  flags.threadRunning = true;
  // onMessage runs on this thread as each entry is logged. Clearing threadRunning asks the thread
  // to stop and also ends the loop below.
  window.onMessage = [this, keepGoing](const MessageLog::Entry&) {
    if (!keepGoing(window)) flags.threadRunning = false;
  };
  thread = std::make_unique<CRecordingThread>(services, flags, file, state,
                                              vx::rec::QualityOfRadio(radio).msPerGroup);
  thread->Start();
  QElapsedTimer guard;
  guard.start();
  // Handle the posts while the thread runs; a runaway thread is stopped.
  while (flags.threadRunning.load()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // After two minutes (120000 ms) the thread is told to stop anyway.
    if (guard.elapsed() > 120000) flags.threadRunning = false;
    QThread::msleep(1);
  }
  thread->Join();
  // After Join, these calls deliver signals the thread queued before it ended, including
  // `finished`.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}
