#include "shellfileop.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <utility>

#include "datetimetext.h"
#include "dssfile.h"
#include "importtext.h"
#include "messagebox.h"
#include "playpositions.h"
#include "stringids.h"
#include "stringtable.h"
#include "waitcursor.h"

namespace vx {
namespace {

ReplaceResponder& Responder() {
  static ReplaceResponder responder;
  return responder;
}

ImportObserver& Observer() {
  static ImportObserver observer;
  return observer;
}

// "<size>, <date and time>" of the file at `path` in the text `formatId`,
// read from the entry itself (a link is not followed); empty when there is
// no such entry.
QString FileFacts(int formatId, const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) return QString();
  const QString size = FormatMessage(LoadString(ids::IDS_SIZE_BYTES), QLocale().toString(static_cast<qint64>(st.st_size)));
  const QDateTime changed = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
  const QString date = QString::fromStdString(DateTimeFormatter().FormatDateTime(
      changed.date(), changed.time().hour(), changed.time().minute(), changed.time().second()));
  return FormatMessage(LoadString(formatId), {size, date});
}

QPointer<QWidget>& Running() {
  static QPointer<QWidget> window;
  return window;
}

// The progress window's delay (ProgressWindowDelayMs).
int& ShowDelayMs() {
  static int ms = 400;
  return ms;
}

// The progress window: a title, a bar and Cancel. Its modal loop is what the
// user-interface thread runs while the worker works; the loop runs in
// stretches (see Job::RunModal), each either off the screen or on it. Cancel
// (the button, Escape, closing the window) sets the flag the worker reads at
// its next progress report.
class ProgressWindow final : public QDialog {
 public:
  ProgressWindow(FileOperationKind kind, QWidget* owner, std::atomic<bool>& cancelled)
      : QDialog(owner), cancelled_(cancelled) {
    setObjectName(QStringLiteral("fileOperationProgress"));
    setWindowTitle(ProgressTitle(kind));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(ProgressTitle(kind), this);
    label->setMinimumWidth(300);
    layout->addWidget(label);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    layout->addWidget(bar_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(LoadString(ids::IDS_CANCEL_BUTTON), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &ProgressWindow::reject);
    layout->addWidget(buttons);
  }

  void SetValue(int value) { bar_->setValue(value); }
  bool Cancelled() const { return cancelled_.load(); }
  // Runs one stretch of the modal loop, on the screen or off it. Off the
  // screen the window is modal all the same (the other windows take no
  // input) but nothing is drawn. The stretch ends with done() or Cancel.
  void RunStretch(bool onScreen) {
    setAttribute(Qt::WA_DontShowOnScreen, !onScreen);
    exec();
  }
  void reject() override {
    cancelled_.store(true);
    QDialog::reject();
  }

 private:
  QProgressBar* bar_ = nullptr;
  std::atomic<bool>& cancelled_;
};

// One operation: FileOperation on a worker thread of its own, its questions
// and progress handed to the user-interface thread.
//
// The worker never touches a widget. Progress goes to the window as a queued
// call carrying only the newest bar value (one call in flight at a time, so a
// fast copy does not flood the event queue). A question is handed over as a
// function that asks it: the worker stores it, wakes the user-interface
// thread and waits until the function has run there; the user-interface
// thread never waits for the worker, except for the join after the worker
// has said it is finished.
//
// The user-interface thread runs the progress window's modal loop in
// stretches: off the screen until the work has run the delay (so short
// operations never flash a window), on the screen after that. A stretch ends
// when the worker finishes, when it has a question (asked between stretches,
// with the window gone and the work clock standing still), when the window is
// due on the screen, or on Cancel (after which the rest runs off the screen).
class Job final : public QObject, private FileOperationQuestions {
 public:
  Job(FileOperationKind kind, QWidget* owner)
      : owner_(owner), window_(kind, owner, cancelled_), showAfterMs_(ProgressWindowDelayMs()) {
    Running() = &window_;
    showTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, [this] {
      showDue_ = true;
      EndStretch();
    });
  }
  ~Job() override { Join(); }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Runs `work` (given this object's questions) on the worker thread and the
  // modal loop here until it is finished; returns the work's result.
  FileOperationResult Run(const std::function<FileOperationResult(FileOperationQuestions&)>& work) {
    worker_ = std::thread([this, work] {
      result_ = work(*this);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
      }
      Wake();
    });
    RunModal();
    Join();
    return result_;
  }

 private:
  // The user-interface thread's side.
  void RunModal() {
    const QPointer<QWidget> wasActive = QApplication::activeWindow();
    qint64 worked = 0;  // work time before the last question
    QElapsedTimer work;
    work.start();
    showTimer_.start(static_cast<int>(showAfterMs_));
    for (;;) {
      std::function<void()> question;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (finished_) break;
        question = question_;
      }
      if (question) {
        // The work clock stands still while the user reads the question.
        worked += work.elapsed();
        showTimer_.stop();
        question();
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          question_ = nullptr;
        }
        answered_.notify_one();
        work.restart();
        if (!showDue_) showTimer_.start(static_cast<int>(std::max<qint64>(0, showAfterMs_ - worked)));
        continue;
      }
      window_.RunStretch(showDue_ && !window_.Cancelled());
    }
    showTimer_.stop();
    window_.hide();
    // When a question closes, the desktop hands the keyboard back to the
    // window below it; while the progress window is modal (also off the
    // screen) that window is blocked and refuses it, and the activation is
    // lost. The work is over now: give the activation back to the window
    // that had it.
    if (QWidget* const active = wasActive.data(); active != nullptr && QApplication::activeWindow() == nullptr) {
      if (active->isVisible()) active->activateWindow();
    }
  }

  // Ends the running stretch so that RunModal looks at what changed. User-
  // interface thread.
  void EndStretch() {
    if (window_.isVisible()) window_.done(QDialog::Accepted);
  }

  // Worker thread: have the user-interface thread look at the state.
  void Wake() {
    QMetaObject::invokeMethod(this, [this] { EndStretch(); }, Qt::QueuedConnection);
  }

  // Worker thread: runs `question` on the user-interface thread and returns
  // when it has run.
  void Ask(std::function<void()> question) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      question_ = std::move(question);
    }
    Wake();
    std::unique_lock<std::mutex> lock(mutex_);
    answered_.wait(lock, [this] { return !question_; });
  }

  void Join() {
    if (worker_.joinable()) worker_.join();
  }

  // FileOperationQuestions, called on the worker thread.
  ReplaceAnswer AskReplace(const QString& source, const QString& target) override {
    ReplaceAnswer answer;
    Ask([&] { answer = AskReplaceQuestion(owner_, source, target); });
    return answer;
  }
  bool ConfirmDelete(const QStringList& paths) override {
    bool yes = false;
    Ask([&] {
      const QString text =
          paths.size() == 1 ? FormatMessage(LoadString(ids::IDS_DELETE_FILE_QUESTION), QFileInfo(paths[0]).fileName())
                            : FormatMessage(LoadString(ids::IDS_DELETE_FILES_QUESTION), QString::number(paths.size()));
      yes = ShowMessage(owner_, text, MessageIcon::Question, MessageButtons::YesNo) == MessageResult::Yes;
    });
    return yes;
  }
  bool Progress(int index, int count, std::int64_t done, std::int64_t size) override {
    const double part = size > 0 ? static_cast<double>(done) / static_cast<double>(size) : 0.0;
    const int value = count > 0 ? static_cast<int>(1000.0 * (index + part) / count) : 1000;
    value_.store(std::min(value, 1000));
    if (!valuePosted_.exchange(true)) {
      QMetaObject::invokeMethod(
          this,
          [this] {
            valuePosted_.store(false);
            window_.SetValue(value_.load());
          },
          Qt::QueuedConnection);
    }
    return !cancelled_.load();
  }
  bool ReportImportError(const QString& path, const dss::ImportOutcome& outcome) override {
    Ask([&] {
      const QString text = FormatMessage(FormatMessage(LoadString(ids::IDS_IMPORT_CONVERT_FAILED), path),
                                         ImportFailureText(outcome));
      ShowMessage(owner_, text, MessageIcon::Error);
    });
    return true;
  }
  bool ReportError(const QString& path, int error) override {
    Ask([&] {
      const QString text = FormatMessage(FormatMessage(LoadString(ids::IDS_FILE_OPERATION_FAILED), path),
                                         QString::fromLocal8Bit(std::strerror(error)));
      ShowMessage(owner_, text, MessageIcon::Error);
    });
    return true;
  }

  QWidget* owner_;
  std::atomic<bool> cancelled_{false};
  ProgressWindow window_;
  QTimer showTimer_;
  const qint64 showAfterMs_;  // work that runs this long gets the window
  bool showDue_ = false;      // the work has run showAfterMs_ (user-interface thread)

  std::atomic<int> value_{0};             // the newest bar value
  std::atomic<bool> valuePosted_{false};  // a call carrying it is on its way

  std::mutex mutex_;
  std::condition_variable answered_;
  std::function<void()> question_;  // the worker's open question, cleared once asked
  bool finished_ = false;

  std::thread worker_;
  FileOperationResult result_;  // written by the worker, read after the join
};

bool Run(FileOperationKind kind, const MessageStore& store, const QStringList& paths, const QString& destination,
         QWidget* owner) {
  if (paths.isEmpty() || (kind != FileOperationKind::Delete && destination.isEmpty())) {
    return false;
  }
  // A .dss from outside the store is converted by a copy and by a move alike.
  const bool mayImport = kind != FileOperationKind::Delete &&
                         std::any_of(paths.begin(), paths.end(), [](const QString& path) { return dss::HasDssSuffix(path); });
  if (mayImport && Observer().started) Observer().started();
  Job job(kind, owner);
  const FileOperationResult result = job.Run([&store, kind, paths, destination](FileOperationQuestions& questions) {
    FileOperation operation(store, questions);
    switch (kind) {
      case FileOperationKind::Copy:
        return operation.Copy(paths, destination);
      case FileOperationKind::Move:
        return operation.Move(paths, destination);
      case FileOperationKind::Delete:
        return operation.Delete(paths);
    }
    return FileOperationResult{};
  });
  if (mayImport && result.imported > 0 && Observer().ended) Observer().ended(result.imported, destination);
  if (kind != FileOperationKind::Copy) {
    // A file moved away or deleted no longer resumes where it was left.
    for (const QString& path : paths) {
      if (!QFileInfo::exists(path)) {
        positions::Forget(path);
      }
    }
  }
  return result.Succeeded();
}

}  // namespace

QString ProgressTitle(FileOperationKind kind) {
  switch (kind) {
    case FileOperationKind::Copy:
      return LoadString(ids::IDS_SHELL_COPYING);
    case FileOperationKind::Move:
      return LoadString(ids::IDS_SHELL_MOVING);
    case FileOperationKind::Delete:
      return LoadString(ids::IDS_SHELL_DELETING);
  }
  return {};
}

QWidget* RunningProgressWindow() { return Running().data(); }

int ProgressWindowDelayMs() { return ShowDelayMs(); }

void SetProgressWindowDelayMs(int ms) { ShowDelayMs() = std::max(0, ms); }

bool ShellCopy(const MessageStore& store, const QStringList& paths, const QString& destination, QWidget* owner) {
  return Run(FileOperationKind::Copy, store, paths, destination, owner);
}

bool ShellMove(const MessageStore& store, const QStringList& paths, const QString& destination, QWidget* owner) {
  return Run(FileOperationKind::Move, store, paths, destination, owner);
}

bool ShellDelete(const MessageStore& store, const QStringList& paths, QWidget* owner) {
  return Run(FileOperationKind::Delete, store, paths, QString(), owner);
}

void SetReplaceResponder(ReplaceResponder responder) { Responder() = std::move(responder); }

void SetImportObserver(ImportObserver observer) { Observer() = std::move(observer); }

ReplaceAnswer AskReplaceQuestion(QWidget* owner, const QString& source, const QString& target) {
  if (Responder()) {
    return Responder()(source, target);
  }
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("replaceQuestion"));
  dialog.setWindowTitle(LoadString(ids::IDS_REPLACE_CAPTION));
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QLabel(FormatMessage(LoadString(ids::IDS_REPLACE_QUESTION), QFileInfo(target).fileName()), &dialog);
  layout->addWidget(text);
  // Size and date of both files, so that the newer or the bigger one can be
  // told before it is chosen.
  QStringList facts;
  for (const auto& [id, path] : {std::pair{ids::IDS_REPLACE_EXISTING, target}, std::pair{ids::IDS_REPLACE_INCOMING, source}}) {
    const QString line = FileFacts(id, path);
    if (!line.isEmpty()) facts << line;
  }
  auto* details = new QLabel(facts.join(QLatin1Char('\n')), &dialog);
  details->setObjectName(QStringLiteral("replaceDetails"));
  details->setTextInteractionFlags(Qt::TextSelectableByMouse);
  details->setVisible(!facts.isEmpty());
  layout->addWidget(details);
  auto* forAll = new QCheckBox(LoadString(ids::IDS_APPLY_TO_ALL), &dialog);
  layout->addWidget(forAll);
  auto* buttons = new QDialogButtonBox(&dialog);
  layout->addWidget(buttons);
  ReplaceAnswer answer{ReplaceChoice::Cancel, false};
  const struct {
    int textId;
    ReplaceChoice choice;
  } rows[] = {{ids::IDS_REPLACE_BUTTON, ReplaceChoice::Replace},
              {ids::IDS_SKIP_BUTTON, ReplaceChoice::Skip},
              {ids::IDS_KEEP_BOTH_BUTTON, ReplaceChoice::KeepBoth},
              {ids::IDS_CANCEL_BUTTON, ReplaceChoice::Cancel}};
  for (const auto& row : rows) {
    QPushButton* button = buttons->addButton(LoadString(row.textId), QDialogButtonBox::ActionRole);
    const ReplaceChoice choice = row.choice;
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &answer, choice] {
      answer.choice = choice;
      dialog.accept();
    });
    if (row.choice == ReplaceChoice::Skip) button->setDefault(true);  // the safe answer
  }
  dialog.exec();
  answer.forAll = answer.choice != ReplaceChoice::Cancel && forAll->isChecked();
  return answer;
}

}  // namespace vx
