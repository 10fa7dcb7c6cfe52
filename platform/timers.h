// Timers kept by id for one owner, the way the program's windows number their
// timers: starting an id that runs restarts it with the new period.
#pragma once

#include <QObject>
#include <functional>
#include <map>

namespace vx {

class TimerSet : public QObject {
  Q_OBJECT
 public:
  using Callback = std::function<void(int id)>;

  // `callback` (may be empty) is called with the id at each expiry, as is the
  // signal timeout(id). User-interface thread (or the owner's thread).
  explicit TimerSet(Callback callback = {}, QObject* parent = nullptr);
  ~TimerSet() override;

  // Starts timer `id` with period `ms` (repeating); restarts it when it runs.
  // Returns false when the timer could not be started.
  bool Start(int id, int ms);
  // Stops timer `id`; false when it was not running.
  bool Kill(int id);
  void KillAll();
  bool IsActive(int id) const;

 signals:
  void timeout(int id);

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  Callback callback_;
  std::map<int, int> byId_;     // our id -> Qt timer id
  std::map<int, int> byQtId_;   // Qt timer id -> our id
};

}  // namespace vx
