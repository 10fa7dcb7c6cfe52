// CWaveFileRecDialog (dialog 1182, "録音ウィンドウ"): the direct recording
// window. The recorder becomes a microphone for the PC: the window chooses the
// file name (the next free "VX_R%04d" in the store's Recording folder) and the
// quality, starts the recorder's stream and the recording thread, pauses and
// stops them, shows the elapsed time and a level meter, and warns when the
// disk is running out (CHDSpaceDialog), stopping when it is full.
//
// What is recorded, its name and file, the elapsed time and the disk
// warnings are the recording session (vx::rec::RecordingSession), which the
// window shows.
//
// Threads: user-interface thread. The recording thread talks back through
// the signals of RecordingThreadEvents (level, tick, failure, finished),
// delivered queued to the slots below.
//
// Stopping never blocks the window. Stop asks the thread to end and returns;
// when the thread's `finished` arrives the window joins it (it has returned
// by then or is about to), shows the outcome and enables the name, quality and
// Close; then, while the recorder library is still busy, it waits for the
// library's idle report or kIdleBoundMs, whichever comes first, and only then
// unlocks Rec, offers the next name and checks the free space. Throughout,
// `stopping` is set, Rec stays locked and Rec, Pause and Stop do nothing.
// Close (the button or the window's close) during a stop closes the window
// once the stop has finished. A window destroyed during a stop still stops
// the thread and joins it in its destructor (the thread was already asked to
// end, so the join only waits for it to close the file).
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "bitbutton256.h"
#include "hdspacedialog.h"
#include "ratebridge.h"
#include "recordingsession.h"
#include "recordingthread.h"
#include "recordingwidgets.h"


class CStaticEx;
class CVX90USB;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;
struct RecorderState;
namespace vx {
class TimerSet;
class VoiceFileWriter;
class WaitCursor;
}  // namespace vx

class CWaveFileRecDialog : public QDialog, public vx::rec::RecordingSession {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 1182;
  // Controls.
  static constexpr int IDC_NAME_CAPTION = 1162, IDC_FILE_NAME = 1077, IDC_CLOSE = 1177;
  static constexpr int IDC_HQ = 1163, IDC_SP = 1164, IDC_LP = 1165;
  static constexpr int IDC_ELAPSED_CAPTION = 1166, IDC_ELAPSED = 1168;
  static constexpr int IDC_REC_CAPTION = 1169, IDC_PAUSE_CAPTION = 1171, IDC_STOP_CAPTION = 1173;
  static constexpr int IDC_REC = 1170, IDC_PAUSE = 1172, IDC_STOP = 1174;
  static constexpr int IDC_LEVEL_CAPTION = 1175, IDC_LEVEL = CLevelMeter::kControlId;
  // The Close button's own images.
  static constexpr int IDB_CLOSE = 1204, IDB_CLOSE_DISABLED = 1205, IDB_CLOSE_FOCUSED = 1206,
                       IDB_CLOSE_PRESSED = 1207;
  // The pause blink.
  static constexpr int kBlinkTimerId = 10;
  static constexpr int kBlinkFirstMs = 10;
  static constexpr int kBlinkMs = 500;
  // A stop waits at most this long for the recorder library to go idle.
  static constexpr int kIdleBoundMs = 2000;

  struct Services {
    QString messageRoot;                   // the store the recording folder is in
    CVX90USB* usb = nullptr;
    RecorderState* recorder = nullptr;     // present and busy
    vx::VoiceFileWriter* writer = nullptr;
    ResamplingFunction resampling = nullptr;
    CRecordingThread::FreeSpaceQuery freeSpace;  // empty: the platform's query
    QPointer<QObject> mainWindow;          // the recorder port's window
    QPointer<vx::DeviceCheckRequests> deviceChecks;  // asked for a device check after a recorder failure
    std::function<void()> help;            // the main frame's help
  };

  CWaveFileRecDialog(Services services, QWidget* parent = nullptr);
  ~CWaveFileRecDialog() override;

  // The opening steps (also run by exec() when not run yet): false when the
  // store's folder setting cannot be read, and the window is to close at once.
  bool Initialize();
  int exec() override;

  // The radio index of the quality (0 HQ, 1 SP, 2 LP).
  int quality() const;
  void SetQuality(int radioIndex);

  // Window state, as the main frame and tests read it (the session's state
  // is read through the session: recordingFileName, elapsedSeconds, ...).
  bool recordLocked() const { return flags_.recordLocked.load(); }
  bool threadRunning() const { return flags_.threadRunning.load(); }
  int pauseState() const { return flags_.pauseState.load(); }
  CHDSpaceDialog* notice() const { return notice_; }
  // The outcome of the last recording thread (set once its stop has joined it).
  const std::optional<CRecordingThread::Outcome>& lastOutcome() const { return lastOutcome_; }

  // The commands. OnStop begins a stop, which finishes later (see above);
  // OnCloseButton closes the window once a stop it begins has finished.
  void OnRec();
  void OnPause();
  void OnStop();
  void OnCloseButton();
  // CheckSpace: the free space of the recording's disk against the recordable
  // time; asks for the notices due (with `notices`, or always the disk-full one)
  // and a stop when the disk is full. False when it cannot be read or is full.
  bool CheckSpace(bool notices);

  // What the recording thread and the recorder tell the window.
  // The level meter's level (the bits of vx::rec::LevelOf).
  void OnLevel(quintptr low, qintptr high);
  // The thread's accumulated milliseconds of audio: a second advances the clock.
  void OnTick(quintptr accumulatorMs);
  // The thread failed: the recording stops and Rec stays locked.
  void OnRecFailed();
  // The recorder arrived or went away.
  void OnRecorderChanged();
  // The recording thread's work is done: a stop carries on (the thread
  // ending by itself begins one).
  void OnThreadFinished();

  // Controls (for the main frame's tests and screenshots).
  QLineEdit* NameEdit() const { return name_; }
  CStaticEx* ElapsedField() const { return elapsed_; }
  CLevelMeter* LevelMeter() const { return meter_; }
  CRecordingButton* RecButton() const { return rec_; }
  CRecordingButton* PauseButton() const { return pause_; }
  CRecordingButton* StopButton() const { return stop_; }
  CRecordingButton* CloseButton() const { return close_; }
  QRadioButton* QualityButton(int radioIndex) const;

 public slots:
  // The cancel key: closes only when recordLocked is clear.
  void reject() override;

 signals:
  // A disk notice (vx::rec::kNotice...) to show; `megabytes` free for the
  // periodic free-time notice. Delivered queued to the window itself.
  void recNotice(quintptr code, qintptr megabytes);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  std::optional<std::uint64_t> FreeBytes(const QString& path) const;
  bool EnoughSpaceToRecord() const;
  // Offers the next automatic name in the name field.
  void ShowFreshName();
  void SetRecordingControlsEnabled(bool enabled);
  void ShowElapsed();
  void OnNameEdited();
  void OnBlinkTimer();
  void OnNotice(quintptr code, qintptr megabytes);
  void OnNoticeClosed();
  // Undoes a start whose file could not be made: stops the recorder's
  // stream, closes and removes the file, tells the user.
  void AbandonStart(bool fileCreated);
  // The steps of a stop: its beginning (the thread asked to end, Stop drawn
  // disabled), what follows the thread's end (`joined`: a thread was joined
  // just now, whose outcome is in lastOutcome_), the wait for the recorder
  // library, and the end (Rec unlocked from the recorder's presence and the
  // free space, the next name).
  void BeginStop();
  void AfterThreadEnded(bool joined);
  void OnRecorderIdle();
  void FinishStop();
  QImage CloseImage(CRecordingButton::Look look) const;

  Services services_;
  RecordingFlags flags_;
  RecordingFile target_;
  RecordingThreadEvents threadEvents_;
  ResamplerState converterState_{};
  std::unique_ptr<CRecordingThread> thread_;
  // Where a stop is: None (no stop), ThreadEnding (waiting for `finished`),
  // RecorderSettling (waiting for the library's idle report or the bound).
  enum class StopStage { None, ThreadEnding, RecorderSettling };
  StopStage stopStage_ = StopStage::None;
  bool closeAfterStop_ = false;
  QTimer* idleBound_ = nullptr;
  std::unique_ptr<vx::WaitCursor> stopCursor_;  // the wait cursor for the span of a stop
  std::optional<CRecordingThread::Outcome> lastOutcome_;
  QPointer<CHDSpaceDialog> notice_;
  QString savedName_, savedElapsed_;
  bool initialized_ = false;
  bool initOk_ = false;
  bool updatingName_ = false;

  CBitButton256Dictation images_;
  QLineEdit* name_ = nullptr;
  QButtonGroup* qualityGroup_ = nullptr;
  CStaticEx* elapsed_ = nullptr;
  CLevelMeter* meter_ = nullptr;
  CRecordingButton* rec_ = nullptr;
  CRecordingButton* pause_ = nullptr;
  CRecordingButton* stop_ = nullptr;
  CRecordingButton* close_ = nullptr;
  vx::TimerSet* timers_ = nullptr;
};
