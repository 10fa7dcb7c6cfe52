// Which pane of the main window is the active view: the one that last held the
// keyboard focus among the registered panes (the main window may also set it).
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

class ActiveViewTracker : public QObject {
  Q_OBJECT

 public:
  explicit ActiveViewTracker(QObject* parent = nullptr);

  // Registers a pane; the focus entering it (or a child) makes it active.
  void Register(QWidget* view);
  // Makes `view` the active view (nullptr: none).
  void SetActive(QWidget* view);
  QWidget* Active() const { return active_; }
  bool IsActive(const QWidget* view) const { return view != nullptr && active_ == view; }

 signals:
  // Emitted when the active view changes.
  void activeViewChanged(QWidget* previous, QWidget* current);

 private:
  void OnFocusChanged(QWidget* old, QWidget* now);

  std::vector<QPointer<QWidget>> views_;
  QPointer<QWidget> active_;
};
