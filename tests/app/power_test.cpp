// Sleep inhibition through a login manager: a stand-in login manager on a
// private message bus hands out inhibitors and announces sleeping and waking.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <functional>

#include "childprocess.h"
#include "powerwatcher.h"
#include "recorderstate.h"
#include "sessionlink.h"
#include <thread>

namespace {

// The part of the login manager's interface the program uses.
class FakeLoginManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  QStringList modes;  // "what:mode" of every Inhibit call

 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode) {
    Q_UNUSED(who);
    Q_UNUSED(why);
    modes << what + QLatin1Char(':') + mode;
    int fds[2];
    if (::pipe(fds) != 0) {
      return {};
    }
    QDBusUnixFileDescriptor handed(fds[1]);  // dups it
    ::close(fds[0]);
    ::close(fds[1]);
    return handed;
  }
};

class PowerWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The daemon goes to the background and tells its address and process id.
    if (!bus_.Start()) GTEST_SKIP() << bus_.problem().toStdString();
    address_ = bus_.address();
    service_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(address_, QStringLiteral("vx-login-manager")));
    ASSERT_TRUE(service_->isConnected());
    ASSERT_TRUE(service_->registerService(QStringLiteral("org.freedesktop.login1")));
    ASSERT_TRUE(service_->registerObject(QStringLiteral("/org/freedesktop/login1"), &manager_,
                                         QDBusConnection::ExportAllSlots));
  }
  void TearDown() override {
    if (service_) {
      QDBusConnection::disconnectFromBus(QStringLiteral("vx-login-manager"));
      service_.reset();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("vx-program"));
  }

  QDBusConnection ProgramBus() const {
    return QDBusConnection::connectToBus(address_, QStringLiteral("vx-program"));
  }
  void Announce(bool sleeping) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    service_->send(signal);
  }
  static bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
      QTest::qWait(10);
    }
    return done();
  }

  vx::test::PrivateSessionBus bus_;
  QString address_;
  std::unique_ptr<QDBusConnection> service_;
  FakeLoginManager manager_;
};

TEST_F(PowerWatcherTest, BlocksDuringOperationsAndDelaysOtherwise) {
  bool running = false;
  QList<bool> announced;
  CPowerWatcher watcher([&running] { return running; },
                        [&announced](bool sleeping) { announced << sleeping; }, ProgramBus());
  ASSERT_TRUE(watcher.connected());
  ASSERT_TRUE(WaitFor([&] { return watcher.heldMode() == CPowerWatcher::Mode::Delay; }));

  running = true;
  watcher.Refresh();
  ASSERT_TRUE(WaitFor([&] { return watcher.heldMode() == CPowerWatcher::Mode::Block; }));
  running = false;
  watcher.Refresh();
  ASSERT_TRUE(WaitFor([&] { return watcher.heldMode() == CPowerWatcher::Mode::Delay; }));
  EXPECT_EQ(manager_.modes, (QStringList{"sleep:delay", "sleep:block", "sleep:delay"}));

  // Before sleeping the program is told and lets the delay go; after waking
  // it is told again and takes a new delay.
  Announce(true);
  ASSERT_TRUE(WaitFor([&] { return announced.size() == 1; }));
  EXPECT_TRUE(announced.at(0));
  EXPECT_EQ(watcher.heldMode(), CPowerWatcher::Mode::None);
  Announce(false);
  ASSERT_TRUE(WaitFor([&] { return announced.size() == 2; }));
  EXPECT_FALSE(announced.at(1));
  ASSERT_TRUE(WaitFor([&] { return watcher.heldMode() == CPowerWatcher::Mode::Delay; }));
  EXPECT_EQ(manager_.modes.size(), 4);
}

TEST_F(PowerWatcherTest, FollowsTheSessionsBusyFlagSetOnAnyThread) {
  // A recording turns the session busy on its own thread and back: the
  // inhibitor follows without anyone asking for a refresh.
  RecorderState state;
  CPowerWatcher watcher([&state] { return state.busy.load() != 0; }, [](bool) {}, ProgramBus());
  ASSERT_TRUE(watcher.connected());
  ASSERT_TRUE(WaitFor([&] { return watcher.heldMode() == CPowerWatcher::Mode::Delay; }));
  vx::session::FollowBusyState(state, watcher);
  std::thread([&state] { state.SetBusy(true); }).join();
  ASSERT_TRUE(WaitFor([&] { return watcher.heldMode() == CPowerWatcher::Mode::Block; }));
  std::thread([&state] { state.SetBusy(false); }).join();
  ASSERT_TRUE(WaitFor([&] { return watcher.heldMode() == CPowerWatcher::Mode::Delay; }));
  // Setting it to what it is already is no change.
  const int requests = manager_.modes.size();
  state.SetBusy(false);
  QTest::qWait(50);
  EXPECT_EQ(manager_.modes.size(), requests);
  vx::session::StopFollowingBusyState(state);
  state.SetBusy(true);
  QTest::qWait(50);
  EXPECT_EQ(watcher.heldMode(), CPowerWatcher::Mode::Delay);
}

TEST(PowerWatcher, WithoutALoginManagerNothingHappens) {
  // A bus nobody listens on: the watcher gives up at once.
  QElapsedTimer clock;
  clock.start();
  int calls = 0;
  CPowerWatcher none([&calls] { ++calls; return false; }, [](bool) {},
                     QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                   QStringLiteral("vx-no-bus")));
  EXPECT_FALSE(none.connected());
  none.Refresh();
  EXPECT_EQ(none.heldMode(), CPowerWatcher::Mode::None);
  EXPECT_EQ(calls, 0);
  EXPECT_LT(clock.elapsed(), 2000);
}

}  // namespace

#include "power_test.moc"
