// Playback as a person drives it in the real window: the program in an X
// desktop with a window manager and a session bus of its own, keys pressed
// and held through the X server, and where playback stands read back as the
// desktop's media controls read it (playerctl over the program's MPRIS
// service).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "childprocess.h"
#include "desktopsession.h"
#include "dssmaker.h"
#include "wavebuilder.h"

namespace {

const QRegularExpression kMainWindow(QStringLiteral(" - Voxtide$"));

class PlaybackDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString missing = vx::test::DesktopSession::MissingTool();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString() << " is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty()) {
      GTEST_SKIP() << "playerctl is not installed (scripts/install-deps.sh installs it)";
    }
    if (!bus_.Start()) GTEST_SKIP() << bus_.problem().toStdString();
    ASSERT_TRUE(home_.isValid());
    const QString folder = home_.filePath(QStringLiteral("data/Brightwell/Voxtide/Message/FolderA"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Two minutes of silence (16-bit PCM, 8 kHz) and a .dss recording of 6 s.
    vx::testing::WaveLayout wave;
    wave.formatTag = 1;
    wave.rate = 8000;
    wave.avgBytesPerSecond = 16000;
    wave.blockAlign = 2;
    wave.bits = 16;
    wave.dataBytes = 16000 * 120;
    ASSERT_TRUE(vx::testing::WriteBytes((folder + QStringLiteral("/long.wav")).toStdString(), vx::testing::WaveBytes(wave)));
    ASSERT_TRUE(vx::testing::WriteFileBytes((folder + QStringLiteral("/memo.dss")).toStdString(),
                                            vx::testing::MakeDss({}, vx::testing::MakeSpFrames(250, 6))));
    const QString runtime = home_.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_TRUE(desktop_.Start()) << "the X server or the window manager did not start";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VOXTIDE_CARD"));
    environment.insert(QStringLiteral("VOXTIDE_AUDIO_DEVICE"), QStringLiteral("null"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    const QString program = qEnvironmentVariableIsSet("VX_DESKTOP_VXP") ? qEnvironmentVariable("VX_DESKTOP_VXP")
                                                                         : QStringLiteral(VX_TEST_VXP);
    ASSERT_TRUE(desktop_.StartProgram(program, {}, environment));
    main_ = desktop_.WaitForWindow(kMainWindow, 30000);
    ASSERT_NE(main_, 0u) << "the main window did not appear";
    client_ = desktop_.RectOf(main_);
    QThread::msleep(1000);  // the list shows the files, the player is on the bus
  }

  // What playerctl says of the program's player ("" when it fails).
  QString Playerctl(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    process.setProcessEnvironment(environment);
    process.start(QStandardPaths::findExecutable(QStringLiteral("playerctl")),
                  QStringList{QStringLiteral("--player=voxtide")} + arguments);
    if (!process.waitForFinished(10000)) {
      process.kill();
      process.waitForFinished(3000);
      return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }
  double Position() { return Playerctl({QStringLiteral("position")}).toDouble(); }
  QString Loaded() { return Playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}); }
  // Clicks the list's rows until `name` is the file loaded.
  bool Load(const QString& name) {
    for (int row = 0; row < 2 && Loaded() != name; ++row) {
      desktop_.Click(client_.topLeft() + QPoint(209, 173 + 20 * row));
      QThread::msleep(500);
    }
    return Loaded() == name;
  }
  bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > ms) return false;
      QThread::msleep(100);
    }
    return true;
  }

  vx::test::PrivateSessionBus bus_;
  QTemporaryDir home_;
  vx::test::DesktopSession desktop_;
  unsigned long main_ = 0;
  QRect client_;
};

TEST_F(PlaybackDesktopTest, ScanKeysDssAndCuePlayAsAPersonUsesThem) {
  ASSERT_TRUE(Load(QStringLiteral("long.wav")));
  ASSERT_EQ(Playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));

  // F10 and F9 tapped move a short step and stop; held, they scan until let go.
  const struct {
    const char* what;
    const char* key;
    int holdMs;
    double least, most;  // seconds moved (negative: back)
  } scans[] = {
      {"F10 tapped", "F10", 150, 0.5, 3.0},
      {"F10 held", "F10", 1500, 8.0, 90.0},
      {"F9 tapped", "F9", 150, -3.0, -0.5},
  };
  for (const auto& scan : scans) {
    SCOPED_TRACE(scan.what);
    const double before = Position();
    desktop_.KeyHold(QLatin1String(scan.key), scan.holdMs);
    QThread::msleep(700);  // the release has been handled
    const double after = Position();
    EXPECT_GE(after - before, scan.least) << before << " -> " << after;
    EXPECT_LE(after - before, scan.most) << before << " -> " << after;
    QThread::msleep(1000);
    EXPECT_EQ(Position(), after) << "the scan stopped with the release";
    EXPECT_NE(Playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
  }

  // Cue play pressed while the file plays starts the file at 0.
  desktop_.Key(QStringLiteral("F12"));
  ASSERT_TRUE(WaitFor([this] { return Playerctl({QStringLiteral("status")}) == QStringLiteral("Playing"); }, 3000));
  QThread::msleep(1000);
  ASSERT_GT(Position(), 5.0);
  desktop_.Key(QStringLiteral("ctrl+i"));
  QThread::msleep(300);
  EXPECT_EQ(Playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
  EXPECT_LT(Position(), 2.0) << "cue play starts at 0";
  desktop_.Key(QStringLiteral("F11"));
  ASSERT_TRUE(WaitFor([this] { return Playerctl({QStringLiteral("status")}) != QStringLiteral("Playing"); }, 3000));

  // The .dss recording plays: its length is known and the position moves.
  ASSERT_TRUE(Load(QStringLiteral("memo.dss")));
  EXPECT_GT(Playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:length")}).toLongLong(), 5'000'000);
  desktop_.Key(QStringLiteral("F12"));
  ASSERT_TRUE(WaitFor([this] { return Playerctl({QStringLiteral("status")}) == QStringLiteral("Playing"); }, 3000));
  EXPECT_TRUE(WaitFor([this] { return Position() > 1.0; }, 4000)) << "the .dss position advances";
  desktop_.Key(QStringLiteral("F11"));
}

}  // namespace
