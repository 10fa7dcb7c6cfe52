// The window message left in the program, as a QEvent type with its message
// number (WM_USER = 0x400 based): the restore request that a second start of
// the program hands over through the single-instance socket. Everything else
// the parts tell each other travels as typed Qt signals. Any thread may post
// a message; only the user-interface thread sends.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cstdint>

constexpr int WM_USER_RESTORE_WINDOW = 0x1418;
// wParam of WM_USER_RESTORE_WINDOW from a second start of the program: the
// window also comes to the front when it is not minimised. A recorder's
// arrival posts 0: only a minimised window comes back.
constexpr std::uintptr_t kRestoreFromSecondStart = 1;

namespace vx {

// QEvent types are the message numbers offset into Qt's user range, so that
// the numbers stay readable in a debugger: type = QEvent::User + message.
constexpr QEvent::Type EventTypeOf(int message) {
  return static_cast<QEvent::Type>(QEvent::User + message);
}
constexpr int MessageOf(QEvent::Type type) { return static_cast<int>(type) - QEvent::User; }

// A window message: its number and its two parameters.
class WindowMessageEvent : public QEvent {
 public:
  WindowMessageEvent(int message, std::uintptr_t wParam, std::intptr_t lParam)
      : QEvent(EventTypeOf(message)), message_(message), wParam_(wParam), lParam_(lParam) {}
  int message() const { return message_; }
  std::uintptr_t wParam() const { return wParam_; }
  std::intptr_t lParam() const { return lParam_; }

 private:
  int message_;
  std::uintptr_t wParam_;
  std::intptr_t lParam_;
};

// True when `event` is the window message `message`.
inline bool IsMessage(const QEvent* event, int message) {
  return event != nullptr && event->type() == EventTypeOf(message);
}

// Posts a message to `receiver` (thread-safe; the receiver handles it in its
// own thread's event loop). Does nothing when the receiver is null.
inline void PostWindowMessage(QObject* receiver, int message, std::uintptr_t wParam = 0,
                              std::intptr_t lParam = 0) {
  if (receiver != nullptr) {
    QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, wParam, lParam));
  }
}

// Sends a message to `receiver` and returns once it has been handled
// (user-interface thread only). Returns whether the receiver accepted it.
inline bool SendWindowMessage(QObject* receiver, int message, std::uintptr_t wParam = 0,
                              std::intptr_t lParam = 0) {
  if (receiver == nullptr) {
    return false;
  }
  WindowMessageEvent event(message, wParam, lParam);
  return QCoreApplication::sendEvent(receiver, &event);
}

}  // namespace vx
