/*
 * Follows application focus changes and makes the first registered pane that is, or contains, the
 * newly focused widget the active view; activeViewChanged fires only on a real change.
 */
#include "activeview.h"

#include <QApplication>
#include <QWidget>

ActiveViewTracker::ActiveViewTracker(QObject* parent) : QObject(parent) {
  // Without an application object only SetActive changes the view.
  if (qApp != nullptr) {
    connect(qApp, &QApplication::focusChanged, this, &ActiveViewTracker::OnFocusChanged);
  }
}

void ActiveViewTracker::Register(QWidget* view) {
  if (view != nullptr) {
    views_.emplace_back(view);
  }
}

void ActiveViewTracker::SetActive(QWidget* view) {
  if (active_ == view) {
    return;
  }
  QWidget* previous = active_;
  active_ = view;
  emit activeViewChanged(previous, view);
}

void ActiveViewTracker::OnFocusChanged(QWidget* /*old*/, QWidget* now) {
  for (const QPointer<QWidget>& view : views_) {
    if (view != nullptr && now != nullptr && (now == view || view->isAncestorOf(now))) {
      SetActive(view);
      return;
    }
  }
}
