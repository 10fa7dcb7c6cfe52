// Playback driven from outside the main window, against the real program
// offscreen: a foot pedal (a virtual one made through uinput where the
// kernel offers it, and the pedal reader's own signals), a pedal device that
// cannot be opened, the pedal choice of the options, and the media player on
// a private session bus driven by playerctl and read over D-Bus.
#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QLocalServer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>

#include "apptestenv.h"
#include "childprocess.h"
#include "commandids.h"
#include "dictationdialogbar.h"
#include "dictationlistview.h"
#include "filelistmodel.h"
#include "listviewex.h"
#include "footpedal.h"
#include "mediaplayerservice.h"
#include "optionsheet.h"
#include "pedaloptions.h"
#include "playbackids.h"
#include "playbacktransport.h"
#include "playctrl.h"
#include "remotecontrol.h"
#include "settingskeys.h"
#include "testaudio.h"
#include "timers.h"
#include "waveprobe.h"

namespace {

using vx::app::CRemoteControl;

bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QTest::qWait(10);
  }
  return done();
}

// A three-pedal foot pedal made through uinput, with the USB ids of a known
// model (BTN_0, BTN_1, BTN_2 left to right).
class VirtualPedal {
 public:
  ~VirtualPedal() {
    if (uinput_ != nullptr) libevdev_uinput_destroy(uinput_);
    if (device_ != nullptr) libevdev_free(device_);
  }
  // False with the reason when the kernel offers no uinput here.
  bool Create(std::string& why) {
    if (::access("/dev/uinput", W_OK) != 0) {
      why = std::string("/dev/uinput is not available (") + std::strerror(errno) +
            "): the kernel needs the uinput module and write access to it";
      return false;
    }
    device_ = libevdev_new();
    libevdev_set_name(device_, "Voxtide test foot pedal");
    libevdev_set_id_bustype(device_, BUS_USB);
    libevdev_set_id_vendor(device_, 0x05f3);
    libevdev_set_id_product(device_, 0x00ff);
    libevdev_enable_event_type(device_, EV_KEY);
    for (const unsigned code : {BTN_0, BTN_1, BTN_2}) {
      libevdev_enable_event_code(device_, EV_KEY, code, nullptr);
    }
    const int rc = libevdev_uinput_create_from_device(device_, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput_);
    if (rc != 0) {
      uinput_ = nullptr;
      why = std::string("no uinput device could be made: ") + std::strerror(-rc);
      return false;
    }
    return true;
  }
  QString Node() const { return QString::fromLocal8Bit(libevdev_uinput_get_devnode(uinput_)); }
  void Set(unsigned code, bool down) {
    libevdev_uinput_write_event(uinput_, EV_KEY, code, down ? 1 : 0);
    libevdev_uinput_write_event(uinput_, EV_SYN, SYN_REPORT, 0);
  }

 private:
  libevdev* device_ = nullptr;
  libevdev_uinput* uinput_ = nullptr;
};

// The program with two voice files in folder A, the first one loaded.
class RemoteFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    folder_ = env_.root() + QStringLiteral("/data/Brightwell/Voxtide/Message/FolderA");
    ASSERT_TRUE(QDir().mkpath(folder_));
    ASSERT_TRUE(playtest::WriteVoiceFile(Path("a.wav"), 6.0));
    ASSERT_TRUE(playtest::WriteVoiceFile(Path("b.wav"), 8.0));
    BeforeStart();
    if (IsSkipped() || HasFatalFailure()) return;
    StartProgram();
    auto* list = qobject_cast<CDictationListView*>(frame_->FileList());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor([list] { return list->model()->rowCount() == 2; }));
    ASSERT_TRUE(WaitFor([] { return CRemoteControl::Instance() != nullptr; }))
        << "the remote control starts once the window is shown";
    control_ = CRemoteControl::Instance();
    player_ = frame_->Player();
    transport_ = frame_->Transport();
    ASSERT_FALSE(app_->selection.fileName().isEmpty());
    ASSERT_GT(player_->state().length, 5000u);
  }
  virtual void BeforeStart() {}
  void TearDown() override {
    // The window may be gone (Quit closes it): its remote control went with it.
    if (CRemoteControl::Instance() != nullptr && player_ != nullptr && !player_->state().stopped) {
      frame_->Commands().Execute(vx::cmd::ID_STOP);
    }
    FrameTest::TearDown();
  }
  std::filesystem::path Path(const char* name) const {
    return std::filesystem::path((folder_ + QLatin1Char('/') + QLatin1String(name)).toStdString());
  }
  bool Playing() const { return !player_->state().stopped; }

  QString folder_;
  CRemoteControl* control_ = nullptr;
  CPlayCtrl* player_ = nullptr;
  CPlaybackTransport* transport_ = nullptr;
};

// Hold play, let go, hold rewind, let go: the checks are the same whether the
// pedal is a kernel device or the reader's signals.
void CheckPedalCycle(CPlayCtrl* player, CPlaybackTransport* transport,
                     const std::function<void(vx::Pedal, bool)>& pedal) {
  pedal(vx::Pedal::Middle, true);
  ASSERT_TRUE(WaitFor([&] { return !player->state().stopped; })) << "holding the middle pedal plays";
  QTest::qWait(1500);
  EXPECT_FALSE(player->state().stopped) << "it keeps playing while held";
  pedal(vx::Pedal::Middle, false);
  ASSERT_TRUE(WaitFor([&] { return player->state().stopped; })) << "letting it go pauses";
  const uint32_t paused = player->state().position;
  EXPECT_GE(paused, 1000u) << "the position stays where playback was";
  QTest::qWait(200);
  EXPECT_TRUE(player->state().stopped);

  // Rewind while held: the bar's scan backward, its timer stepping.
  pedal(vx::Pedal::Left, true);
  ASSERT_TRUE(WaitFor([&] { return transport->scanMode == vx::play::kBack; })) << "the left pedal rewinds";
  EXPECT_TRUE(transport->Timers().IsActive(vx::play::kRewindTimer));
  EXPECT_LT(player->state().position, paused);
  // The other side pedal meanwhile neither starts its scan nor ends this one.
  pedal(vx::Pedal::Right, true);
  pedal(vx::Pedal::Right, false);
  QTest::qWait(50);
  EXPECT_EQ(transport->scanMode, vx::play::kBack);
  pedal(vx::Pedal::Left, false);
  ASSERT_TRUE(WaitFor([&] { return transport->scanMode == 0; })) << "letting it go stops the scan";
  EXPECT_FALSE(transport->Timers().IsActive(vx::play::kRewindTimer));
  EXPECT_TRUE(player->state().stopped) << "a scan from pause stays paused";

  // Fast forward from there, then play again from where it stopped.
  const uint32_t before = player->state().position;
  pedal(vx::Pedal::Right, true);
  ASSERT_TRUE(WaitFor([&] { return transport->scanMode == vx::play::kForward; }));
  EXPECT_GT(player->state().position, before);
  pedal(vx::Pedal::Right, false);
  ASSERT_TRUE(WaitFor([&] { return transport->scanMode == 0; }));
  EXPECT_FALSE(transport->Timers().IsActive(vx::play::kFastForwardTimer));
}

TEST_F(RemoteFrameTest, VirtualPedalPlaysWhileHeldAndScansWhileHeld) {
  VirtualPedal pedal;
  std::string why;
  if (!pedal.Create(why)) {
    GTEST_SKIP() << why;
  }
  // Plugged in after the program started: the watcher on /dev/input finds it.
  const QString node = pedal.Node();
  ASSERT_TRUE(WaitFor([&] { return control_->Pedals().openDevices().contains(node); }))
      << node.toStdString() << " not opened; open: " << control_->Pedals().openDevices().join(' ').toStdString();
  const std::array<unsigned, 3> codes{BTN_0, BTN_1, BTN_2};
  CheckPedalCycle(player_, transport_, [&](vx::Pedal which, bool down) {
    pedal.Set(codes[static_cast<size_t>(which)], down);
  });
}

TEST_F(RemoteFrameTest, PedalSignalsPlayWhileHeldAndScanWhileHeld) {
  vx::FootPedal& pedals = control_->Pedals();
  CheckPedalCycle(player_, transport_, [&](vx::Pedal which, bool down) {
    if (down) {
      emit pedals.pressed(which);
    } else {
      emit pedals.released(which);
    }
  });
}

TEST_F(RemoteFrameTest, PedalDuringAHoldOfTheBarsButtonLeavesThatHold) {
  // REW held with the mouse: the pedal's press and release do not end it.
  transport_->SeekTo(3000);
  CDictationDialogBar* bar = frame_->PlayControlBar();
  bar->ScanButtonPressed(vx::play::IDC_REW);
  ASSERT_TRUE(WaitFor([&] { return transport_->scanMode == vx::play::kBack; }));
  emit control_->Pedals().pressed(vx::Pedal::Left);
  emit control_->Pedals().released(vx::Pedal::Left);
  QTest::qWait(50);
  EXPECT_EQ(transport_->scanMode, vx::play::kBack);
  EXPECT_TRUE(bar->holdActive);
  bar->ScanButtonReleased(vx::play::IDC_REW);
  ASSERT_TRUE(WaitFor([&] { return transport_->scanMode == 0; }));
}

// A device chosen as the pedal that cannot be opened is named, with what to do.
class UnopenablePedalTest : public RemoteFrameTest {};

TEST_F(UnopenablePedalTest, NoPermissionNamesTheDeviceAndTheUdevRule) {
  // A node in folders anyone may enter, that no one may open.
  const QString dir = env_.root() + QStringLiteral("/input");
  ASSERT_TRUE(QDir().mkpath(dir));
  ::chmod(QFile::encodeName(env_.root()).constData(), 0755);
  ::chmod(QFile::encodeName(dir).constData(), 0755);
  const QString node = dir + QStringLiteral("/event-pedal");
  {
    QFile file(node);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_EQ(::chmod(QFile::encodeName(node).constData(), 0), 0);
  // Root opens anything: the open is tried as an ordinary user then.
  const bool root = ::geteuid() == 0;
  if (root && ::seteuid(65534) != 0) {
    GTEST_SKIP() << "running as root without the right to act as another user: " << std::strerror(errno);
  }
  env_.messages.clear();
  control_->SetPedalChoice(node);
  if (root) {
    ASSERT_EQ(::seteuid(0), 0);
  }
  ASSERT_TRUE(WaitFor([this] { return !env_.messages.empty(); }, 3000));
  ASSERT_EQ(env_.messages.size(), 1u);
  const vx::MessageRequest& message = env_.messages.front();
  EXPECT_EQ(message.icon, vx::MessageIcon::Warning);
  EXPECT_TRUE(message.text.contains(node)) << message.text.toStdString();
  EXPECT_TRUE(message.text.contains(QStringLiteral("/etc/udev/rules.d/70-voxtide-pedal.rules")))
      << message.text.toStdString();
  EXPECT_TRUE(control_->Pedals().openDevices().isEmpty());
  // Said once, not at every look at the devices.
  control_->Pedals().Rescan();
  QTest::qWait(50);
  EXPECT_EQ(env_.messages.size(), 1u);
}

TEST_F(UnopenablePedalTest, AFileThatIsNoInputDeviceIsNamedWithTheReason) {
  const QString node = env_.root() + QStringLiteral("/not-an-input-device");
  {
    QFile file(node);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  env_.messages.clear();
  control_->SetPedalChoice(node);
  ASSERT_TRUE(WaitFor([this] { return !env_.messages.empty(); }, 3000));
  const QString text = env_.messages.front().text;
  EXPECT_TRUE(text.contains(QStringLiteral("not-an-input-device"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("udev"))) << "not a matter of access rights";
}

TEST(PedalTable, KnownModelsMapThreeDistinctCodes) {
  ASSERT_FALSE(vx::KnownPedals().empty());
  for (const vx::PedalModel& model : vx::KnownPedals()) {
    EXPECT_EQ(vx::FindPedalModel(model.vendor, model.product), &model) << model.name;
    EXPECT_NE(model.codes[0], model.codes[1]) << model.name;
    EXPECT_NE(model.codes[1], model.codes[2]) << model.name;
    EXPECT_NE(model.codes[0], model.codes[2]) << model.name;
  }
  EXPECT_EQ(vx::FindPedalModel(0x05f3, 0x00ff)->codes, (std::array<uint16_t, 3>{BTN_0, BTN_1, BTN_2}));
  EXPECT_EQ(vx::FindPedalModel(0x1234, 0x5678), nullptr);
}

// The udev rule shipped and shown in the README covers every model of the table.
TEST(PedalTable, TheUdevRuleCoversEveryKnownModel) {
  QFile readme(QStringLiteral(VX_TEST_README));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString readmeText = QString::fromUtf8(readme.readAll());
  QFile rules(QFileInfo(readme.fileName()).dir().filePath(QStringLiteral("data/70-voxtide-pedal.rules")));
  ASSERT_TRUE(rules.open(QIODevice::ReadOnly));
  const QString rulesText = QString::fromUtf8(rules.readAll());
  for (const vx::PedalModel& model : vx::KnownPedals()) {
    const QString line = QStringLiteral(R"(ATTRS{idVendor}=="%1", ATTRS{idProduct}=="%2", TAG+="uaccess")")
                             .arg(model.vendor, 4, 16, QLatin1Char('0'))
                             .arg(model.product, 4, 16, QLatin1Char('0'));
    EXPECT_TRUE(rulesText.contains(line)) << line.toStdString();
    EXPECT_TRUE(readmeText.contains(line)) << line.toStdString();
  }
}

// The options' pedal group: a typed path is stored and handed to the pedals.
TEST_F(RemoteFrameTest, OptionsStoreThePedalChoiceAndApplyIt) {
  const QString node = env_.root() + QStringLiteral("/by-id-pedal");
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* sheet = qobject_cast<COptionSheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    shown = true;
    CPedalOptionsGroup* group = sheet->page()->pedalGroup;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Choice(), QString()) << "automatic until chosen";
    group->deviceBox()->setEditText(node);
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
  });
  frame_->Commands().Execute(vx::cmd::ID_TRANSFER_OPTIONS);
  ASSERT_TRUE(shown);
  EXPECT_EQ(env_.ReadUserSetting(vx::settings::kFootPedalSection, vx::settings::kFootPedalDevice).toString(), node);
  EXPECT_EQ(control_->Pedals().choice(), node);
}

// The media player on a private session bus.
class MediaPlayerFrameTest : public RemoteFrameTest {
 protected:
  void BeforeStart() override {
    if (!daemon_.Start()) GTEST_SKIP() << daemon_.problem().toStdString();
    address_ = daemon_.address();
    // The program finds the session bus through the environment.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  }
  void SetUp() override {
    RemoteFrameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor([this] { return control_->MediaPlayer().registered(); }))
        << control_->MediaPlayer().lastError().toStdString();
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, QStringLiteral("vx-mpris-test")));
    ASSERT_TRUE(bus_->isConnected());
  }
  void TearDown() override {
    RemoteFrameTest::TearDown();
    bus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("vx-mpris-test"));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  // Runs playerctl on the private bus while our event loop answers it.
  // playerctl is started with fork and exec, not QProcess: QProcess's way of
  // starting a child leaves ThreadSanitizer's record of this thread damaged.
  QString Playerctl(const QStringList& arguments) {
    int out[2];
    if (::pipe(out) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    std::vector<QByteArray> argv8{QByteArrayLiteral("playerctl"), QByteArrayLiteral("--player=voxtide")};
    for (const QString& argument : arguments) argv8.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : argv8) argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray bus = "DBUS_SESSION_BUS_ADDRESS=" + address_.toUtf8();
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::putenv(const_cast<char*>(bus.constData()));
      ::execvp("playerctl", argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    if (child < 0) {
      ::close(out[0]);
      ADD_FAILURE() << "playerctl did not start";
      return {};
    }
    // Our event loop answers playerctl's calls while it runs; it has ended
    // when its output closes. Its exit status is taken when this process
    // still can (the toolkit's child handling may have collected it).
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    QByteArray output;
    const bool ended = WaitFor(
        [&] {
          char buffer[4096];
          const ssize_t n = ::read(out[0], buffer, sizeof buffer);
          if (n > 0) output.append(buffer, static_cast<int>(n));
          return n == 0;
        },
        10000);
    ::close(out[0]);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    const bool collected = ::waitpid(child, &status, 0) == child;
    EXPECT_TRUE(ended) << arguments.join(' ').toStdString() << ": playerctl did not end";
    if (collected) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arguments.join(' ').toStdString() << ": status " << status;
    }
    return QString::fromUtf8(output).trimmed();
  }
  QVariant Property(const char* interface, const char* name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(vx::MediaPlayerService::kServiceName), QLatin1String(vx::MediaPlayerService::kObjectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QLatin1String(interface) << QLatin1String(name);
    QDBusPendingCall pending = bus_->asyncCall(call);
    WaitFor([&] { return pending.isFinished(); });
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      ADD_FAILURE() << name << ": " << reply.errorMessage().toStdString();
      return {};
    }
    return reply.arguments().at(0).value<QDBusVariant>().variant();
  }

  vx::test::PrivateSessionBus daemon_;
  QString address_;
  std::unique_ptr<QDBusConnection> bus_;
};

// Collects the player's PropertiesChanged and Seeked signals.
class SignalLog : public QObject {
  Q_OBJECT
 public:
  QStringList statuses;
  QList<qlonglong> seeks;
  QStringList titles;
 public slots:
  void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface != QLatin1String(vx::MediaPlayerService::kPlayerInterface)) return;
    if (changed.contains(QStringLiteral("PlaybackStatus"))) {
      statuses << changed.value(QStringLiteral("PlaybackStatus")).toString();
    }
    if (changed.contains(QStringLiteral("Metadata"))) {
      const QDBusArgument argument = changed.value(QStringLiteral("Metadata")).value<QDBusArgument>();
      QVariantMap metadata;
      argument >> metadata;
      titles << metadata.value(QStringLiteral("xesam:title")).toString();
    }
  }
  void Seeked(qlonglong position) { seeks << position; }
};

TEST_F(MediaPlayerFrameTest, PlayerctlPlaysPausesSeeksAndReadsTheMetadata) {
  if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty()) {
    GTEST_SKIP() << "playerctl is not installed (scripts/install-deps.sh installs it)";
  }
  SignalLog log;
  const QString service = QLatin1String(vx::MediaPlayerService::kServiceName);
  const QString path = QLatin1String(vx::MediaPlayerService::kObjectPath);
  ASSERT_TRUE(bus_->connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                            QStringLiteral("PropertiesChanged"), &log,
                            SLOT(PropertiesChanged(QString, QVariantMap, QStringList))));
  ASSERT_TRUE(bus_->connect(service, path, QLatin1String(vx::MediaPlayerService::kPlayerInterface),
                            QStringLiteral("Seeked"), &log, SLOT(Seeked(qlonglong))));

  const QString file = app_->selection.fileName();
  EXPECT_EQ(Playerctl({QStringLiteral("metadata"), QStringLiteral("--format"),
                       QStringLiteral("{{xesam:title}}|{{mpris:length}}|{{xesam:url}}")}),
            file + QLatin1Char('|') + QString::number(qint64{player_->state().length} * 1000) + QLatin1Char('|') +
                QUrl::fromLocalFile(folder_ + QLatin1Char('/') + file).toString());
  EXPECT_EQ(Playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));

  Playerctl({QStringLiteral("play")});
  ASSERT_TRUE(WaitFor([this] { return Playing(); }));
  EXPECT_EQ(Playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
  QTest::qWait(400);
  Playerctl({QStringLiteral("pause")});
  ASSERT_TRUE(WaitFor([this] { return !Playing(); }));
  EXPECT_EQ(Playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
  ASSERT_TRUE(WaitFor([&] { return log.statuses.size() >= 2; }));
  EXPECT_EQ(log.statuses.mid(0, 2), (QStringList{"Playing", "Paused"}));

  // An absolute position, then a step forward from there.
  Playerctl({QStringLiteral("position"), QStringLiteral("2.5")});
  EXPECT_EQ(player_->state().position, 2500u);
  Playerctl({QStringLiteral("position"), QStringLiteral("1+")});
  EXPECT_EQ(player_->state().position, 3500u);
  EXPECT_EQ(Playerctl({QStringLiteral("position")}).toDouble(), 3.5);
  ASSERT_TRUE(WaitFor([&] { return log.seeks.size() >= 2; }));
  EXPECT_EQ(log.seeks.mid(0, 2), (QList<qlonglong>{2500000, 3500000}));
  EXPECT_TRUE(player_->state().stopped) << "a seek while paused stays paused";

  // Seeking while playing goes on playing from the new place.
  Playerctl({QStringLiteral("play-pause")});
  ASSERT_TRUE(WaitFor([this] { return Playing(); }));
  Playerctl({QStringLiteral("position"), QStringLiteral("1")});
  EXPECT_TRUE(Playing());
  const uint32_t now = player_->GetPosition();
  EXPECT_GE(now, 1000u);
  EXPECT_LT(now, 2000u);
  Playerctl({QStringLiteral("play-pause")});
  ASSERT_TRUE(WaitFor([this] { return !Playing(); }));

  // Another file selected: new metadata is announced.
  frame_->Commands().Execute(vx::cmd::ID_STOP);
  auto* list = qobject_cast<CDictationListView*>(frame_->FileList());
  const int other = list->model()->RowOfName(file == QLatin1String("a.wav") ? QStringLiteral("b.wav")
                                                                           : QStringLiteral("a.wav"),
                                             Qt::CaseSensitive);
  list->listControl()->setFocus();
  QTest::keyClick(list->listControl(), other > list->listControl()->currentIndex().row() ? Qt::Key_Down : Qt::Key_Up);
  ASSERT_NE(app_->selection.fileName(), file);
  ASSERT_TRUE(WaitFor([&] { return log.titles.contains(app_->selection.fileName()); }));
  EXPECT_EQ(Playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}), app_->selection.fileName());

  // Stop goes back to the start.
  Playerctl({QStringLiteral("play")});
  ASSERT_TRUE(WaitFor([this] { return Playing(); }));
  Playerctl({QStringLiteral("stop")});
  EXPECT_TRUE(player_->state().stopped);
  EXPECT_EQ(player_->state().position, 0u);
  EXPECT_EQ(Playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
}

TEST_F(MediaPlayerFrameTest, RootAndPlayerPropertiesOverDBus) {
  const char* root = vx::MediaPlayerService::kRootInterface;
  const char* playerIf = vx::MediaPlayerService::kPlayerInterface;
  EXPECT_EQ(Property(root, "Identity").toString(), QStringLiteral("Voxtide"));
  EXPECT_EQ(Property(root, "DesktopEntry").toString(), QStringLiteral("voxtide"));
  EXPECT_TRUE(Property(root, "CanQuit").toBool());
  EXPECT_TRUE(Property(root, "CanRaise").toBool());
  EXPECT_FALSE(Property(root, "HasTrackList").toBool());
  EXPECT_TRUE(Property(root, "SupportedUriSchemes").toStringList().contains(QStringLiteral("file")));
  EXPECT_TRUE(Property(root, "SupportedMimeTypes").toStringList().contains(QStringLiteral("audio/x-wav")));
  EXPECT_TRUE(Property(playerIf, "CanPlay").toBool());
  EXPECT_TRUE(Property(playerIf, "CanPause").toBool());
  EXPECT_TRUE(Property(playerIf, "CanSeek").toBool());
  EXPECT_TRUE(Property(playerIf, "CanControl").toBool());
  EXPECT_FALSE(Property(playerIf, "CanGoNext").toBool());
  EXPECT_FALSE(Property(playerIf, "CanGoPrevious").toBool());
  EXPECT_EQ(Property(playerIf, "MinimumRate").toDouble(), 0.5);
  EXPECT_EQ(Property(playerIf, "MaximumRate").toDouble(), 2.0);
  EXPECT_EQ(Property(playerIf, "Rate").toDouble(), 1.0);
  transport_->SeekTo(1234);
  EXPECT_EQ(Property(playerIf, "Position").toLongLong(), 1234000);

  // Rate is the transport's playing speed: set over the bus it changes the
  // speed, within the player's range and the speed's 5 % steps; a speed set
  // in the window reads back as the rate.
  const auto setRate = [&](double value) {
    QDBusMessage set = QDBusMessage::createMethodCall(
        QLatin1String(vx::MediaPlayerService::kServiceName), QLatin1String(vx::MediaPlayerService::kObjectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QLatin1String(playerIf) << QStringLiteral("Rate") << QVariant::fromValue(QDBusVariant(value));
    QDBusPendingCall pending = bus_->asyncCall(set);
    return WaitFor([&] { return pending.isFinished(); });
  };
  ASSERT_TRUE(setRate(3.0));
  EXPECT_EQ(transport_->speed(), 200);
  EXPECT_EQ(Property(playerIf, "Rate").toDouble(), 2.0);
  ASSERT_TRUE(setRate(0.75));
  EXPECT_EQ(transport_->speed(), 75);
  transport_->setSpeed(150);
  EXPECT_EQ(Property(playerIf, "Rate").toDouble(), 1.5);
  transport_->setSpeed(100);

  // Raise and Quit reach the window.
  QDBusMessage quit = QDBusMessage::createMethodCall(QLatin1String(vx::MediaPlayerService::kServiceName),
                                                     QLatin1String(vx::MediaPlayerService::kObjectPath),
                                                     QLatin1String(root), QStringLiteral("Quit"));
  QDBusPendingCall quitting = bus_->asyncCall(quit);
  ASSERT_TRUE(WaitFor([&] { return quitting.isFinished(); }));
  EXPECT_TRUE(WaitFor([this] { return !frame_->isVisible(); })) << "Quit closes the main window";
}

// Quit sent without waiting for an answer closes the window too: as a method
// call that wants no reply, and as "dbus-send" without "--print-reply" sends
// it, a signal addressed to the player.
class MediaPlayerQuitTest : public MediaPlayerFrameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MediaPlayerQuitTest, QuitWithoutAReplyClosesTheWindow) {
  const QString service = QLatin1String(vx::MediaPlayerService::kServiceName);
  const QString path = QLatin1String(vx::MediaPlayerService::kObjectPath);
  const QString root = QLatin1String(vx::MediaPlayerService::kRootInterface);
  QDBusMessage quit = GetParam() ? QDBusMessage::createTargetedSignal(service, path, root, QStringLiteral("Quit"))
                                 : QDBusMessage::createMethodCall(service, path, root, QStringLiteral("Quit"));
  ASSERT_TRUE(frame_->isVisible());
  // send() asks for no reply (a method call goes out marked so).
  ASSERT_TRUE(bus_->send(quit));
  EXPECT_TRUE(WaitFor([this] { return !frame_->isVisible(); })) << "Quit closes the main window";
}

INSTANTIATE_TEST_SUITE_P(Sent, MediaPlayerQuitTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& sent) {
                           return sent.param ? std::string("AsASignal") : std::string("AsACallWithoutReply");
                         });

TEST(MediaPlayerService, NoSessionBusConfiguredMeansNoConnection) {
  const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  QTemporaryDir empty;
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("XDG_RUNTIME_DIR", empty.path().toLocal8Bit());
  EXPECT_EQ(vx::MediaPlayerService::SessionBusAddress(), QString());
  vx::MediaPlayerService service({});
  EXPECT_FALSE(service.Register());
  EXPECT_FALSE(service.registered());
  // A bus socket in the runtime folder is the session's bus.
  QLocalServer socket;
  ASSERT_TRUE(socket.listen(empty.path() + QStringLiteral("/bus")));
  EXPECT_EQ(vx::MediaPlayerService::SessionBusAddress(), QStringLiteral("unix:path=") + empty.path() + QStringLiteral("/bus"));
  if (!address.isNull()) qputenv("DBUS_SESSION_BUS_ADDRESS", address);
  qputenv("XDG_RUNTIME_DIR", runtime);
}

}  // namespace

#include "remotecontrol_test.moc"
