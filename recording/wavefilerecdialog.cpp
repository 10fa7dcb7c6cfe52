/*
 * Runs the direct recording window: it builds the controls, and in OnRec it brings up the
 * recorder's port and stream and creates the voice file, then gives flags_, target_ and
 * converterState_ to a CRecordingThread. The thread reports back through queued signals for level,
 * tick, failure and finished. A stop walks through stopStage_: ThreadEnding until `finished` is
 * handled and the thread joined, RecorderSettling until the library reports idle or idleBound_
 * fires, then FinishStop. The buttons' image callbacks read flags_ and `stopping`, so changes to
 * them are followed by repaints. Initialize must have run before recording, and exec() runs it.
 */
#include "wavefilerecdialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "diskspace.h"
#include "fileops.h"
#include "hdspacedialog.h"
#include "messagebox.h"
#include "messagestore.h"
#include "recordererror.h"
#include "recorderstate.h"
#include "recordingrules.h"
#include "staticex.h"
#include "stringids.h"
#include "stringtable.h"
#include "timers.h"
#include "voicefilewriter.h"
#include "vx90usbwrapper.h"
#include "waitcursor.h"

namespace {

using Look = CRecordingButton::Look;
namespace play = vx::play;

constexpr QSize kCloseSize(72, 26);

}  // namespace

// --- the window ---

CWaveFileRecDialog::CWaveFileRecDialog(Services services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("waveFileRecDialog"));
  setProperty("vxDialogId", kDialogId);
  setWindowTitle(vx::LoadString(vx::ids::IDS_RECORDING_WINDOW_CAPTION));
  images_.Load(palette().color(QPalette::Button));
  // Timer ids other than kBlinkTimerId are ignored; the blink is the only timer this window
  // starts.
  timers_ = new vx::TimerSet([this](int id) {
    if (id == kBlinkTimerId) OnBlinkTimer();
  }, this);
  BuildControls();
  // The thread's signals come from its own thread and arrive queued; the
  // window's own notices are queued too, so that a notice asked for during a
  // tick shows once the tick has been handled.
  connect(&threadEvents_, &RecordingThreadEvents::recLevel, this, &CWaveFileRecDialog::OnLevel, Qt::QueuedConnection);
  connect(&threadEvents_, &RecordingThreadEvents::recTick, this, &CWaveFileRecDialog::OnTick, Qt::QueuedConnection);
  connect(&threadEvents_, &RecordingThreadEvents::recFailed, this, &CWaveFileRecDialog::OnRecFailed,
          Qt::QueuedConnection);
  connect(&threadEvents_, &RecordingThreadEvents::finished, this, &CWaveFileRecDialog::OnThreadFinished,
          Qt::QueuedConnection);
  // A stop waits for the recorder library to go idle: its idle report comes
  // from whichever thread ended the library's work (this one too, so it is
  // queued explicitly), the timer bounds the wait.
  idleBound_ = new QTimer(this);
  idleBound_->setSingleShot(true);
  idleBound_->setTimerType(Qt::PreciseTimer);
  idleBound_->setInterval(kIdleBoundMs);
  connect(idleBound_, &QTimer::timeout, this, [this] {
    // The bound only ends a wait that is still going on: when the idle report came first,
    // FinishStop has already left RecorderSettling and stopped this timer.
    if (stopStage_ == StopStage::RecorderSettling) FinishStop();
  });
  // Without a recorder there is no idle report to wait for; AfterThreadEnded then skips the busy
  // check and finishes the stop at once.
  if (services_.recorder != nullptr) {
    connect(&services_.recorder->events, &RecorderEvents::recorderIdle, this, &CWaveFileRecDialog::OnRecorderIdle,
            Qt::QueuedConnection);
  }
  connect(this, &CWaveFileRecDialog::recNotice, this, &CWaveFileRecDialog::OnNotice, Qt::QueuedConnection);
}

CWaveFileRecDialog::~CWaveFileRecDialog() {
  // A window going away while recording, or during a stop, still ends the
  // recording properly: the thread is asked to end (again) and joined, and
  // closes and finalises the file before it returns.
  if (thread_) {
    flags_.threadRunning = false;
    thread_->Join();
  }
  // notice_ is a QPointer, so it is null once the notice has been deleted, and deleting null does
  // nothing.
  delete notice_.data();
}

QImage CWaveFileRecDialog::CloseImage(Look look) const {
  // The Close button's own image set: a raised face with its caption.
  QImage image(kCloseSize, QImage::Format_ARGB32);
  // The image is a grey fill, then the bevel, then an inner shadow line along the bottom and right
  // edges.
  image.fill(QColor(192, 192, 192));
  QPainter p(&image);
  const QRect frame(0, 0, kCloseSize.width() - 1, kCloseSize.height() - 1);
  const bool sunken = look == Look::Pressed;
  const QColor light(255, 255, 255), shadow(128, 128, 128), dark(0, 0, 0);
  play::DrawButtonBevel(p, frame, sunken);
  p.setPen(shadow);
  p.drawLine(1, kCloseSize.height() - 2, kCloseSize.width() - 2, kCloseSize.height() - 2);
  p.drawLine(kCloseSize.width() - 2, 1, kCloseSize.width() - 2, kCloseSize.height() - 2);
  QFont font = this->font();
  font.setPixelSize(12);
  p.setFont(font);
  QRect text = frame.adjusted(2, 2, -2, -2);
  // A pressed button moves its caption one pixel right and down, with the sunken bevel.
  if (sunken) text.translate(1, 1);
  // A disabled caption is embossed: a white copy one pixel down and right, with the grey caption
  // drawn over it.
  if (look == Look::Disabled) {
    p.setPen(light);
    p.drawText(text.translated(1, 1), Qt::AlignCenter, vx::LoadString(vx::ids::IDS_RECORDING_CLOSE_BUTTON));
    p.setPen(shadow);
  } else {
    p.setPen(dark);
  }
  p.drawText(text, Qt::AlignCenter, vx::LoadString(vx::ids::IDS_RECORDING_CLOSE_BUTTON));
  if (look == Look::Focused) {
    QPen pen(dark);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.drawRect(frame.adjusted(3, 3, -3, -3));
  }
  // The painter is ended before the image is handed on, and the finished image goes through
  // CBitButton256::ShiftToFace with the face colour that images_ loaded from the palette.
  p.end();
  return CBitButton256::ShiftToFace(image, images_.face());
}

void CWaveFileRecDialog::BuildControls() {
  const auto label = [this](const QString& text, int id) {
    auto* l = new QLabel(text, this);
    l->setProperty("vxControlId", id);
    return l;
  };

  auto* nameCaption = label(vx::LoadString(vx::ids::IDS_REC_NAME_CAPTION), IDC_NAME_CAPTION);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("fileName"));
  name_->setProperty("vxControlId", IDC_FILE_NAME);
  connect(name_, &QLineEdit::textChanged, this, [this] { OnNameEdited(); });

  auto* group = new QGroupBox(vx::LoadString(vx::ids::IDS_REC_QUALITY_GROUP), this);
  qualityGroup_ = new QButtonGroup(this);
  auto* groupLayout = new QHBoxLayout(group);
  const struct {
    int id;
    const char* text;
  } radios[] = {{IDC_HQ, "HQ"}, {IDC_SP, "SP"}, {IDC_LP, "LP"}};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(QString::fromLatin1(radios[i].text), group);
    radio->setProperty("vxControlId", radios[i].id);
    // The group id is the radio's index (0 HQ, 1 SP, 2 LP), which is what quality() returns and
    // QualityOfRadio takes.
    qualityGroup_->addButton(radio, i);
    groupLayout->addWidget(radio);
  }
  qualityGroup_->button(0)->setChecked(true);

  auto* elapsedCaption = label(vx::LoadString(vx::ids::IDS_REC_ELAPSED_CAPTION), IDC_ELAPSED_CAPTION);
  elapsed_ = new CStaticEx(this);
  elapsed_->setObjectName(QStringLiteral("elapsed"));
  elapsed_->setProperty("vxControlId", IDC_ELAPSED);
  elapsed_->setAlignment(Qt::AlignCenter);
  elapsed_->setMinimumWidth(110);
  elapsed_->setMinimumHeight(24);
  QFont elapsedFont = elapsed_->font();
  elapsedFont.setPixelSize(16);
  elapsedFont.setBold(true);
  elapsed_->setFont(elapsedFont);
  elapsed_->setText(vx::rec::ElapsedText(0, 0, 0));

  const QSize transport(CBitButton256::kWidth, CBitButton256::kHeight);
  rec_ = new CRecordingButton(IDC_REC, transport, [this](Look look) {
    switch (look) {
      case Look::Disabled: return images_.Image(play::IDB_REC_DISABLED);
      case Look::Pressed: return images_.Image(play::IDB_REC_PRESSED);
      case Look::Focused: return images_.Image(play::IDB_REC_FOCUSED);
      default: return images_.Image(play::IDB_REC);
    }
  }, this);
  rec_->setObjectName(QStringLiteral("recButton"));
  rec_->setToolTip(vx::LoadString(vx::ids::IDS_REC_TIP_REC));
  // Rec looks disabled whenever recordLocked is set (recording, stopping, no recorder, too little
  // space) but stays clickable; OnRec checks the same flag and returns.
  rec_->drawnDisabled = [this] { return flags_.recordLocked.load(); };
  pause_ = new CRecordingButton(IDC_PAUSE, transport, [this](Look look) {
    // While pauseState is 1 the paused image shows whatever the look. OnBlinkTimer flips it
    // between 1 and 2, so this image blinks together with the name and time fields. A Disabled
    // look falls to the default image.
    if (flags_.pauseState.load() == 1) return images_.Image(play::IDB_PAUSE_PAUSED);
    switch (look) {
      case Look::Pressed: return images_.Image(play::IDB_PAUSE_PRESSED);
      case Look::Focused: return images_.Image(play::IDB_PAUSE_FOCUSED);
      default: return images_.Image(play::IDB_PAUSE);
    }
  }, this);
  pause_->setObjectName(QStringLiteral("pauseButton"));
  pause_->setToolTip(vx::LoadString(vx::ids::IDS_REC_TIP_PAUSE));
  stop_ = new CRecordingButton(IDC_STOP, transport, [this](Look look) {
    switch (look) {
      case Look::Disabled: return images_.Image(play::IDB_STOP_DISABLED);
      case Look::Pressed: return images_.Image(play::IDB_STOP_PRESSED);
      case Look::Focused: return images_.Image(play::IDB_STOP_FOCUSED);
      default: return images_.Image(play::IDB_STOP);
    }
  }, this);
  stop_->setObjectName(QStringLiteral("stopButton"));
  stop_->setToolTip(vx::LoadString(vx::ids::IDS_REC_TIP_STOP));
  // Stop looks disabled for the whole stop, from BeginStop to FinishStop.
  stop_->drawnDisabled = [this] { return stopping; };
  close_ = new CRecordingButton(IDC_CLOSE, kCloseSize, [this](Look look) { return CloseImage(look); }, this);
  close_->setObjectName(QStringLiteral("closeButton"));
  close_->setToolTip(vx::LoadString(vx::ids::IDS_RECORDING_CLOSE_BUTTON));
  connect(rec_, &QAbstractButton::clicked, this, [this] { OnRec(); });
  connect(pause_, &QAbstractButton::clicked, this, [this] { OnPause(); });
  connect(stop_, &QAbstractButton::clicked, this, [this] { OnStop(); });
  connect(close_, &QAbstractButton::clicked, this, [this] { OnCloseButton(); });

  meter_ = new CLevelMeter(this);
  meter_->setObjectName(QStringLiteral("levelMeter"));

  auto* layout = new QGridLayout(this);
  layout->addWidget(nameCaption, 0, 0);
  layout->addWidget(name_, 0, 1, 1, 3);
  layout->addWidget(group, 1, 0, 2, 2);
  layout->addWidget(elapsedCaption, 1, 2, 1, 2, Qt::AlignCenter);
  layout->addWidget(elapsed_, 2, 2, 1, 2);
  auto* buttons = new QGridLayout;
  const struct {
    int captionId;
    int id;
    QWidget* button;
  } columns[] = {{vx::ids::IDS_REC_REC_CAPTION, IDC_REC_CAPTION, rec_},
                 {vx::ids::IDS_REC_PAUSE_CAPTION, IDC_PAUSE_CAPTION, pause_},
                 {vx::ids::IDS_REC_STOP_CAPTION, IDC_STOP_CAPTION, stop_}};
  for (int i = 0; i < 3; ++i) {
    buttons->addWidget(label(vx::LoadString(columns[i].captionId), columns[i].id), 0, i, Qt::AlignCenter);
    buttons->addWidget(columns[i].button, 1, i, Qt::AlignCenter);
  }
  layout->addLayout(buttons, 3, 0, 1, 3);
  layout->addWidget(close_, 3, 3, Qt::AlignRight | Qt::AlignBottom);
  layout->addWidget(label(vx::LoadString(vx::ids::IDS_REC_LEVEL_CAPTION), IDC_LEVEL_CAPTION), 4, 0, 1, 4);
  layout->addWidget(meter_, 5, 0, 1, 4, Qt::AlignLeft);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QRadioButton* CWaveFileRecDialog::QualityButton(int radioIndex) const {
  return qobject_cast<QRadioButton*>(qualityGroup_->button(radioIndex));
}

// checkedId() is -1 when no radio is checked, and that reads as 0, HQ.
int CWaveFileRecDialog::quality() const { return std::max(qualityGroup_->checkedId(), 0); }

void CWaveFileRecDialog::SetQuality(int radioIndex) {
  // Out-of-range indexes select HQ, so 3 and -1 both give 0.
  if (radioIndex < 0 || radioIndex > 2) radioIndex = 0;
  qualityGroup_->button(radioIndex)->setChecked(true);
}

std::optional<std::uint64_t> CWaveFileRecDialog::FreeBytes(const QString& path) const {
  // A query given in the services replaces the platform's; either way, nullopt means the free
  // space could not be read.
  if (services_.freeSpace) return services_.freeSpace(path);
  const std::optional<vx::DiskSpace> space = vx::QueryDiskSpace(path);
  if (!space) return std::nullopt;
  return space->availableBytes;
}

bool CWaveFileRecDialog::EnoughSpaceToRecord() const {
  const std::optional<std::uint64_t> free = FreeBytes(services_.messageRoot);
  // Free space that cannot be read counts as too little, which keeps Rec locked.
  return free && *free >= vx::rec::kSpaceMargin;
}

void CWaveFileRecDialog::ShowFreshName() {
  QString name;
  {
    // The wait cursor covers only the search for a name, not the field update.
    vx::WaitCursor wait;
    name = FreshName();
  }
  // updatingName_ makes OnNameEdited ignore this change of text.
  updatingName_ = true;
  name_->setText(name);
  updatingName_ = false;
}

bool CWaveFileRecDialog::Initialize() {
  // Runs once: later calls, including the one in exec(), return the first result.
  if (initialized_) return initOk_;
  initialized_ = true;
  if (!LoadFolder()) return initOk_ = false;

  elapsed_->setText(vx::rec::ElapsedText(0, 0, 0));
  flags_.recordLocked = services_.recorder == nullptr || services_.recorder->present.load() == 0;
  flags_.threadRunning = false;
  flags_.pauseState = 0;
  stopping = false;
  {
    vx::WaitCursor wait;
    // FindNextNumber runs before ShowFreshName, which offers the name built from that number.
    FindNextNumber();
  }
  ShowFreshName();
  if (!EnoughSpaceToRecord()) flags_.recordLocked = true;
  return initOk_ = true;
}

int CWaveFileRecDialog::exec() {
  if (!Initialize()) return QDialog::Rejected;
  return QDialog::exec();
}

void CWaveFileRecDialog::OnNameEdited() {
  if (updatingName_) return;
  bool removed = false;
  // The field is rewritten only when characters were removed. setText fires textChanged again, and
  // updatingName_ turns that second call into a no-op.
  const QString cleaned = vx::rec::RemoveForbiddenCharacters(name_->text(), &removed);
  if (!removed) return;
  vx::ShowMessage(this, vx::LoadString(vx::ids::IDS_BAD_CHARACTERS), vx::MessageIcon::Error);
  updatingName_ = true;
  name_->setText(cleaned);
  updatingName_ = false;
}

void CWaveFileRecDialog::SetRecordingControlsEnabled(bool enabled) {
  name_->setEnabled(enabled);
  // Rec, Pause and Stop are left alone: their images come from the flags, and their handlers guard
  // themselves.
  for (QAbstractButton* radio : qualityGroup_->buttons()) radio->setEnabled(enabled);
  close_->setEnabled(enabled);
}

void CWaveFileRecDialog::OnRec() {
  // The checks are made here again because Rec still takes clicks while it is drawn disabled.
  if (flags_.recordLocked.load() || services_.recorder == nullptr || services_.recorder->present.load() == 0) {
    return;
  }
  const QString name = name_->text();
  if (const int refusal = NameRefusal(name); refusal != 0) {
    vx::ShowMessage(this, vx::LoadString(refusal), vx::MessageIcon::Error);
    name_->setFocus();
    return;
  }
  // Each refusal below gives the name back: when nothing gets recorded the
  // main frame must not look for this name.
  Begin(name);

  // The order is the recorder's port, the converter settings, a space check, the recorder's
  // stream, then the file and its stream. Each failure calls Refuse; failures after the stream has
  // started also stop it, through AbandonStart.
  std::int32_t result = services_.usb->InitUSBPortEx(services_.mainWindow.data(), 0);
  if (result != CVX90USB::kSuccess) {
    Refuse();
    ReportRecorderError(kRecorderResultKind, result);
    return;
  }
  // A fresh converter state for each recording, with reset asked for and level reports on; the
  // mode comes from the chosen quality's row.
  converterState_ = ResamplerState{};
  converterState_.reset = 1;
  converterState_.wantLevel = 1;
  const vx::rec::RecordingQuality& row = vx::rec::QualityOfRadio(quality());
  converterState_.mode = static_cast<std::uint8_t>(row.mode);

  StartSpaceChecks(quality());
  // With false, the disk-full notice is the only one that can be asked for; too little space
  // refuses the start.
  if (!CheckSpace(false)) {
    Refuse();
    return;
  }
  result = services_.usb->StartDSSRecording(static_cast<std::uint8_t>(row.mode), 1);
  if (result != CVX90USB::kSuccess) {
    Refuse();
    ReportRecorderError(kRecorderResultKind, result);
    return;
  }
  // From here the recorder streams.
  target_ = RecordingFile{};
  target_.filePath = filePath;
  target_.voice = std::make_unique<vx::VoiceFile>(*services_.writer);
  vx::VoiceFile& voice = *target_.voice;
  voice.SetSourceFormat(nullptr, row.mode);
  // Only a new file: a file that took the name since it was checked is
  // someone's recording and stays as it is.
  if (!voice.CreateVoiceFile(vx::FsPath(filePath), nullptr, row.mode, false)) {
    Refuse();
    // The file is removed only when this call opened it, that is, created it.
    AbandonStart(voice.IsOpen());
    return;
  }
  if (!voice.OpenStream(row.mode)) {
    Refuse();
    AbandonStart(true);
    return;
  }

  SetRecordingControlsEnabled(false);
  // threadRunning is set before the thread starts, because clearing it is what later ends the
  // thread.
  flags_.threadRunning = true;
  flags_.recordLocked = true;
  stop_->setFocus();
  ResetElapsed();
  ShowElapsed();
  update();

  CRecordingThread::Services threadServices;
  threadServices.usb = services_.usb;
  threadServices.recorder = services_.recorder;
  threadServices.resampling = services_.resampling;
  threadServices.freeSpace = services_.freeSpace;
  threadServices.spacePath = services_.messageRoot;
  threadServices.events = &threadEvents_;
  threadServices.deviceChecks = services_.deviceChecks;
  // Cleared so that lastOutcome() does not show an earlier recording's outcome while this one
  // runs.
  lastOutcome_.reset();
  thread_ = std::make_unique<CRecordingThread>(threadServices, flags_, target_, converterState_, row.msPerGroup);
  thread_->Start();
}

void CWaveFileRecDialog::AbandonStart(bool fileCreated) {
  services_.usb->StopKT1();
  if (target_.voice) target_.voice->CloseVoiceFile();
  if (fileCreated) {
    // Only the header this window just wrote is there: no recording is lost.
    struct stat st {};
    const QByteArray local = QFile::encodeName(filePath);
    // lstat does not follow links, so only a regular file at this path is unlinked; a link or
    // directory with the name is left.
    if (::lstat(local.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(local.constData());
  }
  vx::ShowMessage(this, vx::LoadString(vx::ids::IDS_RECORDING_FILE_FAILED), filePath, vx::MessageIcon::Error);
}

void CWaveFileRecDialog::OnPause() {
  if (stopStage_ != StopStage::None) return;
  // Pause works only while recording, that is, with the recorder busy and Rec locked.
  if (services_.recorder == nullptr || services_.recorder->busy.load() == 0 || !flags_.recordLocked.load()) return;
  if (flags_.pauseState.load() == 0) {
    // A pause starts at 2 with the fields still showing; the first blink, after kBlinkFirstMs,
    // turns that into 1.
    flags_.pauseState = 2;
    savedName_ = name_->text();
    savedElapsed_ = elapsed_->text();
    timers_->Start(kBlinkTimerId, kBlinkFirstMs);
  } else {
    // Resuming ends the blink and puts back the texts saved when the pause began, whatever the
    // blink last showed.
    flags_.pauseState = 0;
    timers_->Kill(kBlinkTimerId);
    updatingName_ = true;
    name_->setText(savedName_);
    updatingName_ = false;
    elapsed_->setText(savedElapsed_);
  }
  pause_->update();
}

void CWaveFileRecDialog::OnBlinkTimer() {
  updatingName_ = true;
  // Trace: a pause sets 2. The first tick shows the saved texts and sets 1 (paused image), the
  // next clears both fields and sets 2 (plain image), and so on. With pauseState 0, a tick changes
  // no field.
  if (flags_.pauseState.load() == 1) {
    name_->clear();
    elapsed_->clear();
    flags_.pauseState = 2;
  } else if (flags_.pauseState.load() == 2) {
    name_->setText(savedName_);
    elapsed_->setText(savedElapsed_);
    flags_.pauseState = 1;
  }
  updatingName_ = false;
  pause_->update();
  timers_->Start(kBlinkTimerId, kBlinkMs);
}

void CWaveFileRecDialog::OnStop() {
  // Rec can be locked with no thread, for example with no recorder or too little space. The stop
  // then runs through AfterThreadEnded(false) at once, and FinishStop works out the lock again.
  if (!flags_.recordLocked.load() || stopStage_ != StopStage::None) return;
  BeginStop();
  // The thread's `finished` carries the stop on.
  if (thread_) return;
  AfterThreadEnded(false);
}

void CWaveFileRecDialog::BeginStop() {
  // Rec stays locked (recordLocked is set while recording) until the stop has
  // finished; clearing threadRunning is what ends the thread.
  flags_.threadRunning = false;
  stopping = true;
  stopStage_ = StopStage::ThreadEnding;
  stop_->repaint();
  // One wait cursor covers the whole stop and is released in FinishStop; a later BeginStop keeps
  // the existing one.
  if (!stopCursor_) stopCursor_ = std::make_unique<vx::WaitCursor>();
}

void CWaveFileRecDialog::OnThreadFinished() {
  // A `finished` that arrives when the thread has already been joined is ignored.
  if (!thread_) return;
  // A thread that ended by itself begins the stop it would have had.
  if (stopStage_ == StopStage::None) BeginStop();
  // A stop already past ThreadEnding is not carried on twice.
  if (stopStage_ != StopStage::ThreadEnding) return;
  // `finished` is the thread's last act: the join only waits for it to return.
  thread_->Join();
  // The outcome is read before the thread object is destroyed.
  lastOutcome_ = thread_->outcome();
  thread_.reset();
  AfterThreadEnded(true);
}

void CWaveFileRecDialog::AfterThreadEnded(bool joined) {
  // lastOutcome_ is read only after a join, which set it just before.
  if (joined && !lastOutcome_->prepared) {
    // Nothing could be written: the empty file goes, and the user hears why.
    AbandonStart(true);
    ForgetName();
  }
  SetRecordingControlsEnabled(true);
  // A stop during a pause ends the blink and puts back the name and time that the pause saved.
  if (flags_.pauseState.load() != 0) {
    timers_->Kill(kBlinkTimerId);
    updatingName_ = true;
    name_->setText(savedName_);
    updatingName_ = false;
    elapsed_->setText(savedElapsed_);
  }
  // While the library still has work open (the stream's end, or a job that
  // took it at once), Rec stays locked until it reports idle or the bound
  // passes. The stage is set before busy is read, so that an idle report
  // that comes in between, and arrives queued, still ends the wait.
  stopStage_ = StopStage::RecorderSettling;
  if (services_.recorder != nullptr && services_.recorder->busy.load() != 0) {
    idleBound_->start();
    return;
  }
  FinishStop();
}

void CWaveFileRecDialog::OnRecorderIdle() {
  if (stopStage_ != StopStage::RecorderSettling) return;
  if (services_.recorder != nullptr && services_.recorder->busy.load() != 0) return;  // taken again: wait on
  FinishStop();
}

void CWaveFileRecDialog::FinishStop() {
  // Stopped here in case the idle report came before the bound.
  idleBound_->stop();
  stopStage_ = StopStage::None;
  // The lock is worked out again from the recorder's presence and then the free space, as in
  // Initialize.
  flags_.recordLocked = services_.recorder == nullptr || services_.recorder->present.load() == 0;
  flags_.pauseState = 0;
  stopping = false;
  ShowFreshName();
  elapsed_->setText(vx::rec::ElapsedText(0, 0, 0));
  if (!EnoughSpaceToRecord()) flags_.recordLocked = true;
  update();
  // Each button's image reads the flags, so all three are repainted.
  rec_->update();
  pause_->update();
  stop_->update();
  stopCursor_.reset();
  // A close asked for during the stop happens now, as a rejection.
  if (closeAfterStop_) {
    closeAfterStop_ = false;
    done(QDialog::Rejected);
  }
}

void CWaveFileRecDialog::OnCloseButton() {
  OnStop();
  // When the stop finished at once, or none began, stopStage_ is None and the window closes now.
  if (stopStage_ != StopStage::None) {
    // Closes when the stop has finished (FinishStop).
    closeAfterStop_ = true;
    return;
  }
  done(QDialog::Rejected);
}

void CWaveFileRecDialog::ShowElapsed() {
  if (flags_.pauseState.load() != 0) return;  // the blink owns the field while paused
  elapsed_->setText(ElapsedText(flags_.threadRunning.load()));
}

void CWaveFileRecDialog::OnTick(quintptr accumulatorMs) {
  // When Tick returns true, a free-time notice is asked for, in whole MiB: for example,
  // 3,221,225,472 free bytes give 3072, and unreadable space gives 0.
  if (Tick(accumulatorMs)) {
    const std::optional<std::uint64_t> free = FreeBytes(services_.messageRoot);
    emit recNotice(vx::rec::kNoticeFreeTime, static_cast<qintptr>(free.value_or(0) / (1024 * 1024)));
  }
  ShowElapsed();
  // Each tick also checks the space with notices on, and that check can ask for a stop.
  CheckSpace(true);
}

bool CWaveFileRecDialog::CheckSpace(bool notices) {
  const vx::rec::SpaceCheck check = RecordingSession::CheckSpace(FreeBytes(filePath), notices);
  // The notice and the stop are both queued, so they act after the current handler returns.
  if (check.notice) emit recNotice(static_cast<quintptr>(*check.notice), 0);
  if (check.stop) {
    QThread::yieldCurrentThread();
    // Because the stop is queued, OnStop runs after OnTick or OnRec has finished. When OnRec
    // refused the start, Rec is not locked, so the queued OnStop does nothing.
    QMetaObject::invokeMethod(this, [this] { OnStop(); }, Qt::QueuedConnection);
  }
  return check.ok;
}

void CWaveFileRecDialog::OnLevel(quintptr low, qintptr high) {
  // SetBars clamps the count to the meter's range.
  meter_->SetBars(vx::rec::LevelBarCount(vx::rec::LevelOf(low, high)));
}

void CWaveFileRecDialog::OnNotice(quintptr code, qintptr megabytes) {
  const QString text = vx::rec::NoticeText(code, megabytes, rate());
  // One notice at a time: a notice asked for while one is open is dropped, and so is a code with
  // no text.
  if (text.isEmpty() || notice_ != nullptr) return;
  notice_ = new CHDSpaceDialog(this);
  connect(notice_, &CHDSpaceDialog::noticeClosed, this, &CWaveFileRecDialog::OnNoticeClosed, Qt::QueuedConnection);
  notice_->SetText(text);
  notice_->show();
}

void CWaveFileRecDialog::OnNoticeClosed() {
  // Closing is handled queued, and the notice is deleted later rather than inside its own signal.
  if (notice_ != nullptr) notice_->deleteLater();
  notice_ = nullptr;
}

void CWaveFileRecDialog::OnRecorderChanged() {
  if (services_.recorder == nullptr || services_.recorder->present.load() == 0) {
    // A missing recorder always locks Rec. A returning one unlocks it only with no thread and no
    // stop, and without FinishStop's space check.
    flags_.recordLocked = true;
  } else if (!thread_ && stopStage_ == StopStage::None) {
    // During a stop the stop's end unlocks Rec.
    flags_.recordLocked = false;
  }
  update();
  rec_->update();
}

void CWaveFileRecDialog::OnRecFailed() {
  // Locking first lets OnStop's guard pass, so the stop always begins.
  flags_.recordLocked = true;
  OnStop();
}

void CWaveFileRecDialog::closeEvent(QCloseEvent* event) {
  if (stopStage_ != StopStage::None) {
    // The window closes once the stop has finished.
    closeAfterStop_ = true;
    event->ignore();
    return;
  }
  // While recording, closing the window is ignored.
  if (flags_.recordLocked.load() && flags_.threadRunning.load()) {
    event->ignore();
    return;
  }
  event->accept();
  done(QDialog::Rejected);
}

void CWaveFileRecDialog::reject() {
  // Escape does nothing while Rec is locked. That covers no recorder and too little space as well
  // as recording.
  if (flags_.recordLocked.load()) return;
  QDialog::reject();
}

void CWaveFileRecDialog::keyPressEvent(QKeyEvent* event) {
  // F1 calls the main frame's help when one is given; other keys, Escape included, go to QDialog.
  if (event->key() == Qt::Key_F1 && services_.help) {
    services_.help();
    return;
  }
  QDialog::keyPressEvent(event);
}
