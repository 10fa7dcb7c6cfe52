// The main window as a person meets it on a real desktop: the first window
// (its size, in Japanese and in English), a transfer from the virtual
// recorder that ends with its count in the status line, a file put into the
// shown folder by another program, and Ctrl+N pressed while the file list
// has the focus. What the window says is read as assistive technology reads
// it: through the desktop's accessibility bus (AT-SPI), which the program's
// toolkit serves.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtGlobal>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "childprocess.h"
#include "desktopsession.h"

namespace {

using vx::test::PersonPause;

const QRegularExpression kMainWindow(QStringLiteral(" - Voxtide$"));
// The window system shows the program's name after a dialog's own title.
const QRegularExpression kNewFolderDialog(QStringLiteral("^(新規ﾌｫﾙﾀﾞｰの作成|New Folder)"));

QString AtSpiLauncher() {
  for (const char* path : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"}) {
    if (QFileInfo(QLatin1String(path)).isExecutable()) return QLatin1String(path);
  }
  return QStandardPaths::findExecutable(QStringLiteral("at-spi-bus-launcher"));
}

// The accessibility bus of a private session bus, and the texts the
// program's windows give on it (names of labels, list cells, tree items ...).
class AccessibilityBus {
 public:
  ~AccessibilityBus() {
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
    if (launcher_ && launcher_->state() != QProcess::NotRunning) {
      launcher_->terminate();
      if (!launcher_->waitForFinished(3000)) launcher_->kill();
      launcher_->waitForFinished(3000);
    }
  }
  // Starts the bus launcher on the session bus `sessionAddress` (its socket
  // under `runtime`); false when it does not answer.
  bool Start(const QString& sessionAddress, const QString& runtime) {
    sessionAddress_ = sessionAddress;
    launcher_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    launcher_->setProcessEnvironment(environment);
    launcher_->start(AtSpiLauncher(), {QStringLiteral("--launch-immediately")});
    if (!launcher_->waitForStarted(5000)) return false;
    QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, QStringLiteral("desktop-session"));
    QElapsedTimer waited;
    waited.start();
    QString address;
    while (address.isEmpty() && waited.elapsed() < 10000) {
      const QDBusMessage reply = session.call(QDBusMessage::createMethodCall(
          QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
          QStringLiteral("GetAddress")));
      if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        address = reply.arguments().first().toString();
      } else {
        QThread::msleep(100);
      }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop-session"));
    if (address.isEmpty()) return false;
    connectionName_ = QStringLiteral("desktop-a11y");
    return QDBusConnection::connectToBus(address, connectionName_).isConnected();
  }

  // Every name the program's accessible objects give now.
  QStringList Texts() {
    QStringList texts;
    std::vector<std::pair<QString, QString>> pending = Children(
        {QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")});
    std::size_t visited = 0;
    while (!pending.empty() && visited < 5000) {
      const auto object = pending.back();
      pending.pop_back();
      ++visited;
      const QString name = Name(object);
      if (!name.isEmpty()) texts << name;
      for (auto& child : Children(object)) pending.push_back(std::move(child));
    }
    return texts;
  }

  // Waits until a text matches `pattern`; the texts last seen otherwise.
  bool WaitForText(const QRegularExpression& pattern, int timeoutMs, QStringList* seen) {
    QElapsedTimer waited;
    waited.start();
    do {
      *seen = Texts();
      for (const QString& text : *seen) {
        if (pattern.match(text).hasMatch()) return true;
      }
      QThread::msleep(300);
    } while (waited.elapsed() < timeoutMs);
    return false;
  }

 private:
  QDBusMessage Call(const std::pair<QString, QString>& object, const QString& interface, const QString& method,
                    const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(object.first, object.second, interface, method);
    call.setArguments(arguments);
    return QDBusConnection(connectionName_).call(call, QDBus::Block, 3000);
  }
  std::vector<std::pair<QString, QString>> Children(const std::pair<QString, QString>& object) {
    std::vector<std::pair<QString, QString>> children;
    const QDBusMessage reply = Call(object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      QString service;
      QDBusObjectPath path;
      list.beginStructure();
      list >> service >> path;
      list.endStructure();
      if (!service.isEmpty()) children.emplace_back(service, path.path());
    }
    list.endArray();
    return children;
  }
  QString Name(const std::pair<QString, QString>& object) {
    const QDBusMessage reply =
        Call(object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
  }

  QString sessionAddress_;
  QString connectionName_;
  std::unique_ptr<QProcess> launcher_;
};

// An X window dump of a true-colour window with 32 bits a pixel (what xwd
// writes for the windows of this desktop); null for any other form.
QImage ReadWindowDump(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  if (data.size() < 100) return {};
  const auto field = [&data](int index) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData()) + 4 * index;
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
  };
  const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5), byteOrder = field(7),
                bitsPerPixel = field(11), bytesPerLine = field(12), visualClass = field(13), colours = field(19);
  const qint64 start = qint64(headerSize) + qint64(colours) * 12;
  // ZPixmap, least significant byte first, TrueColor, 32 bits a pixel.
  if (format != 2 || byteOrder != 0 || bitsPerPixel != 32 || visualClass != 4 || width == 0 || height == 0 ||
      bytesPerLine < width * 4 || start + qint64(bytesPerLine) * height > data.size()) {
    return {};
  }
  QImage image(int(width), int(height), QImage::Format_RGB32);
  for (quint32 y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const unsigned char*>(data.constData() + start + qint64(y) * bytesPerLine);
    for (quint32 x = 0; x < width; ++x) {
      const unsigned char* pixel = line + 4 * x;
      image.setPixel(int(x), int(y), qRgb(pixel[2], pixel[1], pixel[0]));
    }
  }
  return image;
}

class WindowDesktopTest : public ::testing::Test {
 protected:
  // Starts the program in `language` on a fresh desktop with the demo card.
  void StartIn(const char* language) {
    const QString missing = vx::test::DesktopSession::MissingTool();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString() << " is not installed";
    if (AtSpiLauncher().isEmpty()) GTEST_SKIP() << "at-spi-bus-launcher is not installed";
    ASSERT_TRUE(home_.isValid());
    card_ = home_.filePath(QStringLiteral("card"));
    ASSERT_TRUE(vx::test::RunCardTool({QStringLiteral("demo"), card_}).ok());
    const QString runtime = home_.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    store_ = home_.filePath(QStringLiteral("data/Brightwell/Voxtide/Message"));
    if (!bus_.Start()) GTEST_SKIP() << bus_.problem().toStdString();
    ASSERT_TRUE(accessibility_.Start(bus_.address(), runtime)) << "the accessibility bus did not start";

    ASSERT_TRUE(desktop_.Start()) << "the X server or the window manager did not start";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VOXTIDE_CARD"), card_);
    environment.insert(QStringLiteral("VOXTIDE_AUDIO_DEVICE"), QStringLiteral("null"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QLatin1String(language));
    const QString program = qEnvironmentVariableIsSet("VX_DESKTOP_VXP") ? qEnvironmentVariable("VX_DESKTOP_VXP")
                                                                         : QStringLiteral(VX_TEST_VXP);
    ASSERT_TRUE(desktop_.StartProgram(program, {}, environment));
    main_ = desktop_.WaitForWindow(kMainWindow, 30000);
    ASSERT_NE(main_, 0u) << "the main window did not appear";
    PersonPause(1500);  // the recorder shows up in its tree
    client_ = desktop_.RectOf(main_);
  }

  // The main window's picture, kept as `name`.png beside the test (and as
  // the xwd the X server gives).
  QImage ShotOfMainWindow(const QString& name) {
    const QString xwd = QStringLiteral(VX_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".xwd");
    desktop_.Shot(main_, xwd);
    const QImage image = ReadWindowDump(xwd);
    if (!image.isNull()) image.save(QStringLiteral(VX_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".png"));
    return image;
  }

  QPoint At(int x, int y) const { return client_.topLeft() + QPoint(x, y); }

  bool WaitForFiles(const QString& folder, int count) {
    QElapsedTimer waited;
    waited.start();
    while (QDir(folder).entryList({QStringLiteral("*.wav")}, QDir::Files).size() < count && waited.elapsed() < 30000) {
      QThread::msleep(100);
    }
    return QDir(folder).entryList({QStringLiteral("*.wav")}, QDir::Files).size() == count;
  }

  QTemporaryDir home_;
  QString card_, store_;
  vx::test::PrivateSessionBus bus_;
  AccessibilityBus accessibility_;
  vx::test::DesktopSession desktop_;
  unsigned long main_ = 0;
  QRect client_;
};

// The first window on a 1280x900 desktop: most of the screen, the folder
// tree with every folder; its picture is kept for a person to look at.
class FirstWindowDesktopTest : public WindowDesktopTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FirstWindowDesktopTest, TheFirstWindowTakesMostOfTheScreen) {
  StartIn(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_GE(client_.width(), 1280 * 3 / 4 - 2) << client_.width();
  EXPECT_GE(client_.height(), 900 * 3 / 4) << client_.height();
  EXPECT_LE(client_.right(), 1280);
  const QImage shot = ShotOfMainWindow(QStringLiteral("first_window_") + QLatin1String(GetParam()));
  EXPECT_FALSE(shot.isNull()) << "no picture of the first window";
  QStringList seen;
  const QRegularExpression tray(QStringLiteral("^(転送ﾌｧｲﾙﾄﾚｲ|Transfer Tray)$"));
  EXPECT_TRUE(accessibility_.WaitForText(tray, 10000, &seen)) << seen.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, FirstWindowDesktopTest, ::testing::Values("ja", "en"));

// A person's session: transfer folder A with its key, see the count in the
// status line and the files on disk; a file copied into the folder by a file
// manager appears in the list; Ctrl+N in the file list makes a folder in the
// folder shown.
TEST_F(WindowDesktopTest, TransferOutsideFileAndNewFolderFromTheList) {
  StartIn("ja");
  if (IsSkipped() || HasFatalFailure()) return;
  const QString folderA = store_ + QStringLiteral("/FolderA");
  QStringList seen;
  const struct {
    const char* step;
    std::function<void()> act;
    std::function<bool()> check;
  } steps[] = {
      {"Ctrl+Shift+A transfers folder A and says so",
       [&] { desktop_.Key(QStringLiteral("ctrl+shift+a")); },
       [&] {
         return WaitForFiles(folderA, 3) &&
                accessibility_.WaitForText(
                    QRegularExpression(QStringLiteral("^3個のﾌｧｲﾙを転送しました - .*/FolderA$")), 20000, &seen);
       }},
      {"a file copied in from outside appears in the list",
       [&] {
         QFile::copy(folderA + QStringLiteral("/VX_A0001.wav"), home_.filePath(QStringLiteral("memo.wav")));
         QFile::rename(home_.filePath(QStringLiteral("memo.wav")), folderA + QStringLiteral("/memo.wav"));
       },
       [&] {
         return accessibility_.WaitForText(QRegularExpression(QStringLiteral("^memo\\.wav$")), 10000, &seen) &&
                accessibility_.WaitForText(QRegularExpression(QStringLiteral("^全部で4件あります。$")), 5000, &seen);
       }},
      {"Ctrl+N with the focus in the file list makes a folder in folder A",
       [&] {
         desktop_.Click(At(client_.width() - 120, client_.height() / 2));  // a row of the list
         PersonPause(700);
         desktop_.Key(QStringLiteral("ctrl+n"));
         if (desktop_.WaitForWindow(kNewFolderDialog, 10000) == 0) return;
         PersonPause(1000);
         desktop_.Key(QStringLiteral("ctrl+a"));
         desktop_.Type(QStringLiteral("Minutes"));
         desktop_.Key(QStringLiteral("Return"));
       },
       [&] {
         for (int i = 0; i < 50 && !QFileInfo(folderA + QStringLiteral("/Minutes")).isDir(); ++i) QThread::msleep(100);
         return QFileInfo(folderA + QStringLiteral("/Minutes")).isDir();
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    seen.clear();
    step.act();
    EXPECT_TRUE(step.check()) << "texts seen: " << seen.join(QLatin1Char('|')).toStdString();
    PersonPause(500);
  }
  EXPECT_EQ(desktop_.RectOf(main_).size(), client_.size()) << "the window kept its size";
  EXPECT_FALSE(ShotOfMainWindow(QStringLiteral("after_steps_ja")).isNull());
}

}  // namespace
