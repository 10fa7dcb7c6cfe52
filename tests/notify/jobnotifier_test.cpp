// Desktop notices at the end of a long job: a real transfer from the virtual
// recorder, a private session bus (dbus-daemon started here) and a
// notification server of the test's own that records every Notify call and
// can click a notice (ActionInvoked).
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "apptestenv.h"
#include "childprocess.h"
#include "commandids.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "dictationdoc.h"
#include "dssdevicectrl.h"
#include "dssmaker.h"
#include "filedrop.h"
#include "guitesttools.h"
#include "jobnotifier.h"
#include "qtwavefiles.h"
#include "sessionlink.h"
#include "shellfileop.h"
#include "speechsignal.h"
#include "stringids.h"
#include "stringtable.h"
#include "treectrlex.h"

namespace {

// The desktop's notification server, as far as the program uses it.
class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Call {
    QString appName, icon, summary, body;
    QStringList actions;
    QVariantMap hints;
    uint id = 0;
  };
  QList<Call> calls;

 public slots:
  uint Notify(const QString& appName, uint /*replacesId*/, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int /*timeout*/) {
    calls.append({appName, icon, summary, body, actions, hints, nextId_});
    return nextId_++;
  }
  QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

 signals:
  void ActionInvoked(uint id, const QString& actionKey);
  void NotificationClosed(uint id, uint reason);

 private:
  uint nextId_ = 41;
};

// While it lives, every window of the program that becomes active is made
// inactive again at once: the user is working in another program.
class UserElsewhere : public QObject {
 public:
  UserElsewhere() {
    qApp->installEventFilter(this);
    QApplication::setActiveWindow(nullptr);
  }
  ~UserElsewhere() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && QApplication::activeWindow() != nullptr) {
      QApplication::setActiveWindow(nullptr);
    }
    return false;
  }
};

class JobNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedBus_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The daemon goes to the background and tells its address and process
    // id. It is started with fork and exec (not QProcess, whose way of
    // starting a child leaves ThreadSanitizer's record of this thread damaged).
    if (!bus_.Start()) GTEST_SKIP() << bus_.problem().toStdString();
    address_ = bus_.address();
    ASSERT_FALSE(address_.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit());

    QDBusConnection server = QDBusConnection::connectToBus(address_, QStringLiteral("notification-server"));
    ASSERT_TRUE(server.isConnected());
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications_,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

    card_ = env_.root() + QStringLiteral("/card");
    ASSERT_TRUE(vx::test::RunCardTool({QStringLiteral("create"), card_}).ok());
    const QString wave = env_.root() + QStringLiteral("/speech.wav");
    const std::vector<std::int16_t> pcm = vx::testing::MakeSpeechLike(16000, 16000.0, 5);
    vx::testing::Bytes data(pcm.size() * 2);
    std::memcpy(data.data(), pcm.data(), data.size());
    ASSERT_TRUE(vx::testing::WriteFile(
        wave, vx::testing::RiffWave({vx::testing::Chunk("fmt ", vx::testing::FmtPayload(1, 1, 16000, 32000, 2, 16)),
                                     vx::testing::Chunk("data", data)})));
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(vx::test::RunCardTool({QStringLiteral("add"), card_, QStringLiteral("--folder"), QStringLiteral("A"), wave}).ok());
    }
    qputenv("VOXTIDE_CARD", QFile::encodeName(card_));

    env_.WriteMachineSettings();
    StartupEnvironment startup = env_.Startup();
    startup.libraryDir = QStringLiteral(VX_TEST_RATEBRIDGE_DIR);
    app_ = std::make_unique<CDictationApp>(startup);
    ASSERT_TRUE(app_->InitInstance());
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
    ASSERT_NE(app_->Session().DeviceCtrl().state().present, 0);
    tree_ = qobject_cast<CDictationTreeView*>(frame_->FolderTree());
    ASSERT_NE(tree_, nullptr);
  }
  void TearDown() override {
    if (frame_ != nullptr) frame_->close();
    app_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
    qunsetenv("VOXTIDE_CARD");
    if (savedBus_.isNull()) {
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
      qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus_);
    }
  }
  void TransferFolderA() {
    ASSERT_TRUE(frame_->Commands().Update(vx::cmd::ID_TRANSFER_A));
    frame_->Commands().Execute(vx::cmd::ID_TRANSFER_A);
    ASSERT_TRUE(QFile::exists(FolderA() + QStringLiteral("/VX_A0003.wav")));
  }
  QString FolderA() const { return app_->install.messageRoot + QStringLiteral("/FolderA"); }
  // Lets the bus deliver what is under way (the notice is sent asynchronously).
  void Settle(int ms = 300) { QTest::qWait(ms); }

  vx::test::PrivateSessionBus bus_;
  QString address_;
  QByteArray savedBus_;
  NotificationServer notifications_;
  AppTestEnv env_;
  QString card_;
  std::unique_ptr<CDictationApp> app_;
  CMainFrame* frame_ = nullptr;
  CDictationTreeView* tree_ = nullptr;
};

TEST_F(JobNotifierTest, ATransferEndingWhileTheUserIsElsewhereGivesOneNoticeThatShowsTheFolder) {
  {
    UserElsewhere elsewhere;
    TransferFolderA();
    ASSERT_TRUE(vx::testing::WaitFor([&] { return (notifications_.calls.size()) == (1); }, 5000));
  }
  Settle();
  ASSERT_EQ(notifications_.calls.size(), 1) << "one notice per job";
  const NotificationServer::Call& call = notifications_.calls.first();
  EXPECT_EQ(call.appName, QStringLiteral("Voxtide"));
  EXPECT_EQ(call.summary, QStringLiteral("転送が終了しました"));
  EXPECT_EQ(call.summary, vx::LoadString(vx::ids::IDS_NOTICE_TRANSFER_DONE));
  EXPECT_TRUE(call.body.startsWith(QStringLiteral("3個のﾌｧｲﾙ - "))) << call.body.toStdString();
  EXPECT_TRUE(call.body.endsWith(QStringLiteral("/FolderA"))) << call.body.toStdString();
  ASSERT_EQ(call.actions.size(), 2);
  EXPECT_EQ(call.actions[0], QStringLiteral("default"));
  EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.voxtide.Voxtide"));

  // Meanwhile the user looked at folder B and minimised the window.
  tree_->tree()->setCurrentItem(tree_->ItemForPath(app_->install.messageRoot + QStringLiteral("/FolderB")));
  ASSERT_EQ(app_->selection.folderPath(), app_->install.messageRoot + QStringLiteral("/FolderB"));
  frame_->showMinimized();
  QApplication::setActiveWindow(nullptr);
  ASSERT_TRUE(vx::testing::WaitFor([&] { return frame_->isMinimized(); }, 5000));

  // A click on a notice of another program changes nothing.
  emit notifications_.ActionInvoked(call.id + 100, QStringLiteral("default"));
  Settle();
  EXPECT_TRUE(frame_->isMinimized());
  EXPECT_EQ(app_->selection.folderPath(), app_->install.messageRoot + QStringLiteral("/FolderB"));

  // A click on ours brings the window back with folder A selected.
  emit notifications_.ActionInvoked(call.id, QStringLiteral("default"));
  ASSERT_TRUE(vx::testing::WaitFor([&] { return !frame_->isMinimized(); }, 5000));
  ASSERT_TRUE(vx::testing::WaitFor([&] { return (QApplication::activeWindow()) == (static_cast<QWidget*>(frame_)); }, 5000));
  EXPECT_EQ(app_->selection.folderPath(), FolderA());
  EXPECT_EQ(tree_->CurrentItem(), tree_->ItemForPath(FolderA()));
  EXPECT_EQ(tree_->tree()->currentItem(), tree_->ItemForPath(FolderA()));
}

// A run that failed part way is reported as failed, with the files it did
// transfer, never as finished.
TEST_F(JobNotifierTest, AFailedTransferIsNoticedAsFailed) {
  ASSERT_TRUE(vx::test::RunCardTool({QStringLiteral("fault"), card_, QStringLiteral("add"),
                                     QStringLiteral("ReadKT1File 4 after 2")}).ok());
  {
    UserElsewhere elsewhere;
    frame_->Commands().Execute(vx::cmd::ID_TRANSFER_A);
    ASSERT_TRUE(vx::testing::WaitFor([&] { return (notifications_.calls.size()) == (1); }, 5000));
  }
  Settle();
  ASSERT_EQ(notifications_.calls.size(), 1);
  const NotificationServer::Call& call = notifications_.calls.first();
  EXPECT_EQ(call.summary, QStringLiteral("転送できませんでした"));
  EXPECT_NE(call.summary, vx::LoadString(vx::ids::IDS_NOTICE_TRANSFER_DONE));
  EXPECT_TRUE(call.body.startsWith(QStringLiteral("0個のﾌｧｲﾙ - "))) << call.body.toStdString();
}

TEST_F(JobNotifierTest, NoNoticeWhileTheUserIsAtTheWindow) {
  frame_->activateWindow();
  ASSERT_TRUE(vx::testing::WaitFor([&] { return QApplication::activeWindow() != nullptr; }, 5000));
  TransferFolderA();
  Settle();
  EXPECT_TRUE(notifications_.calls.isEmpty()) << notifications_.calls.first().summary.toStdString();

  // The bus and the server were there all along: a job ending with the user
  // elsewhere does give its notice.
  QApplication::setActiveWindow(nullptr);
  vx::app::NotifyJobEnded(*frame_, vx::app::JobKind::Recording, 1, app_->install.messageRoot + QStringLiteral("/Recording"));
  ASSERT_TRUE(vx::testing::WaitFor([&] { return (notifications_.calls.size()) == (1); }, 5000));
  EXPECT_EQ(notifications_.calls.first().summary, QStringLiteral("録音が終了しました"));
}

// Recordings dropped or pasted from outside the store are converted into
// voice files: an import, with its notice when the user is elsewhere (and
// none for a plain copy of voice files).
TEST_F(JobNotifierTest, RecordingsImportedByADropGiveAnImportNotice) {
  QStringList recordings;
  for (int i = 1; i <= 2; ++i) {
    vx::testing::DssRecipe recipe;
    recipe.start[5] = i;
    const QString path = env_.root() + QStringLiteral("/DICT%1.dss").arg(i);
    ASSERT_TRUE(vx::testing::WriteFileBytes(path.toStdString(),
                                            vx::testing::MakeDss(recipe, vx::testing::MakeSpFrames(120, 7U + i))));
    recordings << path;
  }
  ASSERT_NE(frame_->Document(), nullptr);
  const QString folderB = app_->install.messageRoot + QStringLiteral("/FolderB");
  {
    UserElsewhere elsewhere;
    ASSERT_TRUE(vx::ShellCopy(frame_->Document()->Store(), recordings, folderB, frame_));
    ASSERT_TRUE(vx::testing::WaitFor([&] { return (notifications_.calls.size()) == (1); }, 5000));
  }
  EXPECT_TRUE(QFile::exists(folderB + QStringLiteral("/DICT1.wav")));
  const NotificationServer::Call& call = notifications_.calls.first();
  EXPECT_EQ(call.summary, vx::LoadString(vx::ids::IDS_NOTICE_IMPORT_DONE));
  EXPECT_TRUE(call.body.startsWith(QStringLiteral("2個のﾌｧｲﾙ - "))) << call.body.toStdString();
  EXPECT_TRUE(call.body.endsWith(QStringLiteral("/FolderB"))) << call.body.toStdString();

  // Copying the voice files on into folder A converts nothing: no notice.
  {
    UserElsewhere elsewhere;
    ASSERT_TRUE(vx::ShellCopy(frame_->Document()->Store(),
                              QStringList{folderB + QStringLiteral("/DICT1.wav")}, FolderA(), frame_));
  }
  Settle();
  EXPECT_EQ(notifications_.calls.size(), 1);
}

// Where the session bus is looked for; no bus is launched when none is set up.
TEST(SessionBusTest, OnlyAConfiguredBusIsUsed) {
  const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());

  struct Case {
    const char* what;
    const char* address;  // null: unset
    bool socketThere;
    const char* expected;  // "<socket>" stands for unix:path=<runtime>/bus
  };
  const Case cases[] = {
      {"the address given wins", "unix:path=/tmp/elsewhere", true, "unix:path=/tmp/elsewhere"},
      {"the user's bus socket in the runtime folder", nullptr, true, "<socket>"},
      {"neither: no bus (never launched)", nullptr, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.address == nullptr) {
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
      qputenv("DBUS_SESSION_BUS_ADDRESS", c.address);
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QLocalServer socket;
    QFile::remove(runtime.path() + QStringLiteral("/bus"));
    if (c.socketThere) {
      ASSERT_TRUE(socket.listen(runtime.path() + QStringLiteral("/bus")));
    }
    const QString expected = QString::fromLatin1(c.expected) == QStringLiteral("<socket>")
                                 ? QStringLiteral("unix:path=") + runtime.path() + QStringLiteral("/bus")
                                 : QString::fromLatin1(c.expected);
    EXPECT_EQ(vx::app::ConfiguredSessionBus(), expected);
  }
  // A plain file named "bus" is not a bus.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  QFile plain(runtime.path() + QStringLiteral("/bus"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  EXPECT_EQ(vx::app::ConfiguredSessionBus(), QString());

  savedAddress.isNull() ? qunsetenv("DBUS_SESSION_BUS_ADDRESS") : qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
  savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

}  // namespace

#include "jobnotifier_test.moc"
