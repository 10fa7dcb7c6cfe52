// Small helpers of the widget tests that drive the program's windows: waiting
// for a condition while events run, and answering the modal dialogs that come
// up. Helper programs (the card tool) are run by childprocess.h.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

class QMimeData;

namespace vx::testing {

// Processes events until `done` holds or `ms` have passed; returns `done()`.
bool WaitFor(const std::function<bool()>& done, int ms = 5000);

// Sends a drag of `mime` over `item` of `tree` and, when it is taken, the
// drop; returns the effect reported to the source (IgnoreAction when refused).
Qt::DropAction DropOnItem(QTreeWidget* tree, QTreeWidgetItem* item, const QMimeData* mime,
                          Qt::KeyboardModifiers keys);

// While it lives, hands each modal dialog of type T that comes up to `act`
// (which must close it). Checks every 10 ms.
template <class T>
class ModalWatcher {
 public:
  explicit ModalWatcher(std::function<void(T*)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (T* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog != nullptr && dialog != last_) {
        last_ = dialog;
        ++seen;
        act_(dialog);
      }
    });
    timer_.start(10);
  }
  int seen = 0;

 private:
  QTimer timer_;
  QPointer<T> last_;
  std::function<void(T*)> act_;
};

}  // namespace vx::testing
