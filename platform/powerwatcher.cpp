/*
 * Keeps one login-manager sleep inhibitor that matches whether an operation runs, and passes the
 * login manager's sleep and resume signal on to the caller. The constructor subscribes to
 * PrepareForSleep only when the service is registered, then Refresh picks block or delay and
 * Request sends an asynchronous Inhibit call. The descriptor in the reply, kept in held_, is the
 * inhibitor, and dropping it ends the inhibitor. requestedMode_ marks the call in flight, so a
 * reply overtaken by a newer request is ignored.
 */
#include "powerwatcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
}  // namespace

CPowerWatcher::CPowerWatcher(std::function<bool()> operationRunning,
                             std::function<void(bool sleeping)> prepareForSleep,
                             QDBusConnection bus, QObject* parent)
    : QObject(parent),
      operationRunning_(std::move(operationRunning)),
      prepareForSleep_(std::move(prepareForSleep)),
      bus_(std::move(bus)) {
  // Without a bus or its interface, connected_ stays false, so Refresh and Request never run.
  if (!bus_.isConnected() || bus_.interface() == nullptr) {
    return;
  }
  const QDBusReply<bool> registered = bus_.interface()->isServiceRegistered(kService);
  if (!registered.isValid() || !registered.value()) {
    return;
  }
  connected_ = bus_.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
                           SLOT(PrepareForSleep(bool)));
  if (connected_) {
    Refresh();
  }
}

CPowerWatcher::~CPowerWatcher() { Release(); }

void CPowerWatcher::Refresh() {
  if (!connected_) {
    return;
  }
  // A missing callback counts as no operation running, so a delay inhibitor is asked for.
  const bool running = operationRunning_ ? operationRunning_() : false;
  Request(running ? Mode::Block : Mode::Delay);
}

void CPowerWatcher::Request(Mode mode) {
  // Repeated Refresh calls send no duplicate calls: a second Refresh while a delay request is
  // pending sees requestedMode_ equal to Delay and returns.
  if (mode == heldMode_ || mode == requestedMode_) {
    return;
  }
  requestedMode_ = mode;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                     QStringLiteral("Inhibit"));
  const QString reason = mode == Mode::Block ? QStringLiteral("A recorder transfer or recording is running")
                                             : QStringLiteral("Closing the recorder port before sleep");
  // The arguments follow the login manager's Inhibit order: what, who, why, mode.
  call << QStringLiteral("sleep") << QStringLiteral("Voxtide") << reason
       << (mode == Mode::Block ? QStringLiteral("block") : QStringLiteral("delay"));
  auto* watcher =
      new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, mode](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
            // After Request(Block) then Request(Delay), requestedMode_ is Delay, so the Block
            // reply is dropped here.
            if (requestedMode_ != mode) {
              return;  // overtaken by a later request; its reply closes on drop
            }
            requestedMode_ = Mode::None;
            if (reply.isError()) {
              return;
            }
            // The new inhibitor is held before the old one goes, so there is no gap.
            held_ = reply.value();
            heldMode_ = mode;
          });
}

void CPowerWatcher::Release() {
  // An empty descriptor replaces the held one, which closes it and ends the inhibitor.
  held_ = QDBusUnixFileDescriptor();
  heldMode_ = Mode::None;
}

void CPowerWatcher::PrepareForSleep(bool start) {
  // The callback runs before the delay inhibitor is released, so the port is closed before sleep
  // may go on.
  if (prepareForSleep_) {
    prepareForSleep_(start);
  }
  if (start) {
    // Done with the moment before sleeping: let the machine go.
    if (heldMode_ == Mode::Delay) {
      // A block inhibitor stays held, since an operation still runs.
      Release();
    }
  } else {
    // After resuming, the delay inhibitor was released, so Refresh asks for one again.
    Refresh();
  }
}
