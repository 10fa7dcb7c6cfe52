#include "shellfileop.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "filedrop.h"
#include "messagebox.h"
#include "stringids.h"
#include "stringtable.h"
#include "waitcursor.h"

namespace vx {
namespace {

ReplaceResponder& Responder() {
  static ReplaceResponder responder;
  return responder;
}

QPointer<QWidget>& Running() {
  static QPointer<QWidget> window;
  return window;
}

// The progress window answering for the user.
class WindowQuestions final : public FileOperationQuestions {
 public:
  WindowQuestions(FileOperationKind kind, QWidget* owner) : owner_(owner), progress_(owner) {
    progress_.setObjectName(QStringLiteral("fileOperationProgress"));
    progress_.setWindowTitle(ProgressTitle(kind));
    progress_.setLabelText(ProgressTitle(kind));
    progress_.setCancelButtonText(LoadString(ids::IDS_CANCEL_BUTTON));
    progress_.setWindowModality(Qt::ApplicationModal);
    progress_.setRange(0, 1000);
    progress_.setAutoReset(false);
    progress_.setAutoClose(false);
    progress_.setMinimumDuration(400);
    progress_.setValue(0);
    Running() = &progress_;
  }
  ~WindowQuestions() override { progress_.close(); }

  ReplaceAnswer AskReplace(const QString& source, const QString& target) override {
    return AskReplaceQuestion(Parent(), source, target);
  }
  bool ConfirmDelete(const QStringList& paths) override {
    const QString text = paths.size() == 1
                             ? FormatMessage(LoadString(ids::IDS_DELETE_FILE_QUESTION), QFileInfo(paths[0]).fileName())
                             : FormatMessage(LoadString(ids::IDS_DELETE_FILES_QUESTION), QString::number(paths.size()));
    return ShowMessage(owner_, text, MessageIcon::Question, MessageButtons::YesNo) == MessageResult::Yes;
  }
  bool Progress(int index, int count, std::int64_t done, std::int64_t size) override {
    const double part = size > 0 ? static_cast<double>(done) / static_cast<double>(size) : 0.0;
    const int value = count > 0 ? static_cast<int>(1000.0 * (index + part) / count) : 1000;
    progress_.setValue(std::min(value, 1000));  // a modal window handles its events here
    return !progress_.wasCanceled();
  }
  bool ReportError(const QString& path, int error) override {
    const QString text = FormatMessage(FormatMessage(LoadString(ids::IDS_FILE_OPERATION_FAILED), path),
                                       QString::fromLocal8Bit(std::strerror(error)));
    ShowMessage(Parent(), text, MessageIcon::Error);
    return true;
  }

 private:
  QWidget* Parent() { return progress_.isVisible() ? static_cast<QWidget*>(&progress_) : owner_; }

  QWidget* owner_;
  QProgressDialog progress_;
};

bool Run(FileOperationKind kind, const MessageStore& store, const QString& pathList, const QString& destination,
         QWidget* owner) {
  const QStringList paths = ListFromPathList(pathList);
  if (paths.isEmpty() || (kind != FileOperationKind::Delete && destination.isEmpty())) {
    return false;
  }
  WindowQuestions questions(kind, owner);
  FileOperation operation(store, questions);
  FileOperationResult result;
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

bool ShellCopy(const MessageStore& store, const QString& pathList, const QString& destination, QWidget* owner) {
  return Run(FileOperationKind::Copy, store, pathList, destination, owner);
}

bool ShellMove(const MessageStore& store, const QString& pathList, const QString& destination, QWidget* owner) {
  return Run(FileOperationKind::Move, store, pathList, destination, owner);
}

bool ShellDelete(const MessageStore& store, const QString& pathList, QWidget* owner) {
  return Run(FileOperationKind::Delete, store, pathList, QString(), owner);
}

void SetReplaceResponder(ReplaceResponder responder) { Responder() = std::move(responder); }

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
