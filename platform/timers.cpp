/*
 * Keeps the caller's timer ids on Qt timers through two maps kept in step, so that a Qt timer
 * event is traced back to the caller's id and reported first to the callback, then through
 * timeout.
 */
#include "timers.h"

#include <QTimerEvent>

namespace vx {

TimerSet::TimerSet(Callback callback, QObject* parent) : QObject(parent), callback_(std::move(callback)) {}

TimerSet::~TimerSet() { KillAll(); }

bool TimerSet::Start(int id, int ms) {
  // Killing first makes a restart replace the old Qt timer rather than leave it running with no
  // entry in either map.
  Kill(id);
  const int qtId = startTimer(std::max(ms, 0), Qt::PreciseTimer);
  if (qtId == 0) {
    return false;
  }
  byId_[id] = qtId;
  byQtId_[qtId] = id;
  return true;
}

bool TimerSet::Kill(int id) {
  const auto it = byId_.find(id);
  if (it == byId_.end()) {
    return false;
  }
  killTimer(it->second);
  byQtId_.erase(it->second);
  byId_.erase(it);
  return true;
}

void TimerSet::KillAll() {
  for (const auto& [id, qtId] : byId_) {
    killTimer(qtId);
  }
  byId_.clear();
  byQtId_.clear();
}

bool TimerSet::IsActive(int id) const { return byId_.count(id) != 0; }

void TimerSet::timerEvent(QTimerEvent* event) {
  const auto it = byQtId_.find(event->timerId());
  // Timers not started through this set go on to the base class.
  if (it == byQtId_.end()) {
    QObject::timerEvent(event);
    return;
  }
  const int id = it->second;
  // The callback may kill or restart this very timer; nothing of `it` is used after it.
  if (callback_) {
    callback_(id);
  }
  emit timeout(id);
}

}  // namespace vx
