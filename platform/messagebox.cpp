// The one message function.
#include "messagebox.h"

#include <QGuiApplication>

#include <QApplication>
#include <QMessageBox>
#include <mutex>


namespace vx {
namespace {

// The mutex lets SetMessageResponder and ShowMessage run on different threads.
std::mutex& ResponderMutex() {
  static std::mutex mutex;
  return mutex;
}

MessageResponder& Responder() {
  static MessageResponder responder;
  return responder;
}

QMessageBox::Icon ToQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// MessageButtons::Ok, and any value not listed, give a single OK button.
QMessageBox::StandardButtons ToQt(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::Ok:
      break;
  }
  return QMessageBox::Ok;
}

// Closing a box with Escape or its close button gives the answer the box's
// buttons imply: Cancel where there is one, else No (Yes/No), else OK.
MessageResult ResultOf(int button, MessageButtons buttons) {
  // `button` is a QMessageBox standard button value, or -1 when no box was shown.
  switch (button) {
    case QMessageBox::Ok:
      return MessageResult::Ok;
    case QMessageBox::Yes:
      return MessageResult::Yes;
    case QMessageBox::No:
      return MessageResult::No;
    case QMessageBox::Cancel:
      return MessageResult::Cancel;
    default:
      break;
  }
  switch (buttons) {
    case MessageButtons::Ok:
      return MessageResult::Ok;
    case MessageButtons::YesNo:
      return MessageResult::No;
    default:
      return MessageResult::Cancel;
  }
}

}  // namespace

QString FormatMessage(const QString& format, const QString& arg) {
  QString text = format;
  // Only the first %s is replaced; a format without one comes back unchanged and `arg` is dropped.
  const qsizetype at = text.indexOf(QLatin1String("%s"));
  if (at >= 0) {
    text.replace(at, 2, arg);
  }
  return text;
}

// Placeholders are filled left to right, and the search resumes after the inserted text. With
// "Open %s in %s?" and {"a%s.wav", "x"}, the first %s is at 5, from becomes 13, and the result is
// "Open a%s.wav in x?". Extra arguments are ignored and extra placeholders are left as they are.
QString FormatMessage(const QString& format, std::initializer_list<QString> args) {
  QString text = format;
  qsizetype from = 0;
  for (const QString& arg : args) {
    const qsizetype at = text.indexOf(QLatin1String("%s"), from);
    if (at < 0) break;
    text.replace(at, 2, arg);
    from = at + arg.size();
  }
  return text;
}

MessageResult ShowMessage(QWidget* owner, const QString& text, MessageIcon icon,
                          MessageButtons buttons, const QString& caption) {
  MessageRequest request;
  request.owner = owner;
  request.text = text;
  request.caption = caption;
  request.icon = icon;
  request.buttons = buttons;

  // The responder is copied under the lock and called outside it. A responder that shows a message
  // itself or calls SetMessageResponder therefore does not block on the non-recursive mutex.
  MessageResponder responder;
  {
    std::lock_guard lock(ResponderMutex());
    responder = Responder();
  }
  // A responder, when one is set, answers every message in place of a box.
  if (responder) {
    return responder(request);
  }
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    // No widgets to show a box with: the answer a closed box would give.
    return ResultOf(-1, buttons);
  }

  // With an empty caption, the application's display name becomes the title.
  const QString title = caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
  QMessageBox box(ToQt(icon), title, text, ToQt(buttons), owner);
  const int chosen = box.exec();
  // When no button was clicked, the value exec() returned is mapped instead, and anything ResultOf
  // does not know gets its closed-box answer.
  return ResultOf(box.clickedButton() != nullptr ? box.standardButton(box.clickedButton()) : chosen,
                  buttons);
}

MessageResult ShowMessage(QWidget* owner, const QString& format, const QString& arg,
                          MessageIcon icon, MessageButtons buttons, const QString& caption) {
  return ShowMessage(owner, FormatMessage(format, arg), icon, buttons, caption);
}

// Passing an empty responder brings back the real message boxes.
void SetMessageResponder(MessageResponder responder) {
  std::lock_guard lock(ResponderMutex());
  Responder() = std::move(responder);
}

}  // namespace vx
