#include "shellfileop.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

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

QPointer<QWidget>& Running() {
  static QPointer<QWidget> window;
  return window;
}

// The progress window: a title, a bar and Cancel. It is shown only for work
// that has been running for a while, and never stands over a question the
// operation waits for: the time a question is open does not count, and a
// window already up is hidden until the answer is given.
class ProgressWindow final : public QDialog {
 public:
  ProgressWindow(FileOperationKind kind, QWidget* owner) : QDialog(owner) {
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
  bool Cancelled() const { return cancelled_; }
  void reject() override {
    cancelled_ = true;
    QDialog::reject();
  }

 private:
  QProgressBar* bar_ = nullptr;
  bool cancelled_ = false;
};

// The progress window answering for the user.
class WindowQuestions final : public FileOperationQuestions {
 public:
  // Work that runs this long gets the window.
  static constexpr qint64 kShowAfterMs = 400;

  WindowQuestions(FileOperationKind kind, QWidget* owner) : owner_(owner), progress_(kind, owner) {
    Running() = &progress_;
    work_.start();
  }
  ~WindowQuestions() override { progress_.hide(); }

  ReplaceAnswer AskReplace(const QString& source, const QString& target) override {
    const Question pause(*this);
    return AskReplaceQuestion(owner_, source, target);
  }
  bool ConfirmDelete(const QStringList& paths) override {
    const Question pause(*this);
    const QString text = paths.size() == 1
                             ? FormatMessage(LoadString(ids::IDS_DELETE_FILE_QUESTION), QFileInfo(paths[0]).fileName())
                             : FormatMessage(LoadString(ids::IDS_DELETE_FILES_QUESTION), QString::number(paths.size()));
    return ShowMessage(owner_, text, MessageIcon::Question, MessageButtons::YesNo) == MessageResult::Yes;
  }
  bool Progress(int index, int count, std::int64_t done, std::int64_t size) override {
    const double part = size > 0 ? static_cast<double>(done) / static_cast<double>(size) : 0.0;
    const int value = count > 0 ? static_cast<int>(1000.0 * (index + part) / count) : 1000;
    progress_.SetValue(std::min(value, 1000));
    if (!progress_.isVisible() && value < 1000 && Worked() >= kShowAfterMs) {
      progress_.show();
    }
    if (progress_.isVisible()) {
      // The modal window handles its events here: Cancel, moving it.
      QCoreApplication::processEvents();
    }
    return !progress_.Cancelled();
  }
  bool ReportImportError(const QString& path, const dss::ImportOutcome& outcome) override {
    const Question pause(*this);
    const QString text = FormatMessage(FormatMessage(LoadString(ids::IDS_IMPORT_CONVERT_FAILED), path),
                                       ImportFailureText(outcome));
    ShowMessage(owner_, text, MessageIcon::Error);
    return true;
  }
  bool ReportError(const QString& path, int error) override {
    const Question pause(*this);
    const QString text = FormatMessage(FormatMessage(LoadString(ids::IDS_FILE_OPERATION_FAILED), path),
                                       QString::fromLocal8Bit(std::strerror(error)));
    ShowMessage(owner_, text, MessageIcon::Error);
    return true;
  }

 private:
  // While a question is open: the work clock stands still and the window is
  // out of the way; afterwards both come back as they were.
  class Question {
   public:
    explicit Question(WindowQuestions& owner) : owner_(owner), wasVisible_(owner.progress_.isVisible()) {
      owner_.worked_ += owner_.work_.elapsed();
      if (wasVisible_) owner_.progress_.hide();
    }
    ~Question() {
      owner_.work_.restart();
      if (wasVisible_ && !owner_.progress_.Cancelled()) owner_.progress_.show();
    }
    Question(const Question&) = delete;
    Question& operator=(const Question&) = delete;

   private:
    WindowQuestions& owner_;
    bool wasVisible_;
  };

  qint64 Worked() const { return worked_ + work_.elapsed(); }

  QWidget* owner_;
  ProgressWindow progress_;
  QElapsedTimer work_;
  qint64 worked_ = 0;  // work time before the last question
};

bool Run(FileOperationKind kind, const MessageStore& store, const QStringList& paths, const QString& destination,
         QWidget* owner) {
  if (paths.isEmpty() || (kind != FileOperationKind::Delete && destination.isEmpty())) {
    return false;
  }
  WindowQuestions questions(kind, owner);
  FileOperation operation(store, questions);
  FileOperationResult result;
  const bool mayImport = kind == FileOperationKind::Copy &&
                         std::any_of(paths.begin(), paths.end(), [](const QString& path) { return dss::HasDssSuffix(path); });
  if (mayImport && Observer().started) Observer().started();
  switch (kind) {
    case FileOperationKind::Copy:
      result = operation.Copy(paths, destination);
      break;
    case FileOperationKind::Move:
      result = operation.Move(paths, destination);
      break;
    case FileOperationKind::Delete:
      result = operation.Delete(paths);
      break;
  }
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
