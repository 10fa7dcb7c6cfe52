// The one message function: every message box of the program goes through
// ShowMessage, so that tests can see and answer them.
#pragma once

#include <QString>
#include <initializer_list>
#include <functional>

class QWidget;

namespace vx {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

// What a message box shows; handed to a test's responder.
struct MessageRequest {
  QWidget* owner = nullptr;  // null: no owner window
  QString text;
  QString caption;  // empty: the application title
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
};

// Shows a modal message box and returns the button chosen. An empty caption
// means the application title ("Voxtide"); a null owner, no owner window.
// Closing the box without a button gives Cancel, or No for a Yes/No box.
// Without a QApplication no box can be shown: the same closed-box answer is
// returned. User-interface thread only.
MessageResult ShowMessage(QWidget* owner, const QString& text, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok, const QString& caption = {});

// The same with the first "%s" of `format` replaced by `arg`.
MessageResult ShowMessage(QWidget* owner, const QString& format, const QString& arg,
                          MessageIcon icon, MessageButtons buttons = MessageButtons::Ok,
                          const QString& caption = {});

// Replaces the first "%s" of `format` with `arg` (the program's messages carry at most one).
QString FormatMessage(const QString& format, const QString& arg);
// Replaces the "%s" of `format` one after the other with `args`.
QString FormatMessage(const QString& format, std::initializer_list<QString> args);

// While a responder is installed no box is shown: the responder receives each
// request and its result is returned instead. Pass an empty function to remove it.
using MessageResponder = std::function<MessageResult(const MessageRequest&)>;
void SetMessageResponder(MessageResponder responder);

}  // namespace vx
