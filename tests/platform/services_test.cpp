// The message function, single instance, timers, free disk space, the wait
// cursor and the images.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstring>

#include "messagebox.h"
#include "resources.h"
#include "screenfit.h"
#include "singleinstance.h"
#include "diskspace.h"
#include "timers.h"
#include "waitcursor.h"
#include "windowmessages.h"

namespace {

// --- message function ---

TEST(MessageFunction, TheResponderSeesTheRequestAndAnswers) {
  QWidget owner;
  vx::MessageRequest seen;
  vx::SetMessageResponder([&seen](const vx::MessageRequest& r) {
    seen = r;
    return vx::MessageResult::No;
  });
  EXPECT_EQ(vx::ShowMessage(&owner, "ﾌｫﾙﾀﾞｰ%sの削除に失敗しました。", "会議", vx::MessageIcon::Question,
                            vx::MessageButtons::YesNo, "題"),
            vx::MessageResult::No);
  EXPECT_EQ(seen.text, "ﾌｫﾙﾀﾞｰ会議の削除に失敗しました。");
  EXPECT_EQ(seen.owner, &owner);
  EXPECT_EQ(seen.icon, vx::MessageIcon::Question);
  EXPECT_EQ(seen.buttons, vx::MessageButtons::YesNo);
  EXPECT_EQ(seen.caption, "題");
  vx::SetMessageResponder({});
}

TEST(MessageFunction, FormatReplacesTheFirstPlaceholderOnly) {
  EXPECT_EQ(vx::FormatMessage("Vocanto(%s)に接続できません。", "QL-73"), "Vocanto(QL-73)に接続できません。");
  EXPECT_EQ(vx::FormatMessage("%s and %s", "a"), "a and %s");
  EXPECT_EQ(vx::FormatMessage("no placeholder", "a"), "no placeholder");
  EXPECT_EQ(vx::FormatMessage("Not Exist Html Help File\n\n   File Path [ %s ]", "/h/VXP.chm"),
            "Not Exist Html Help File\n\n   File Path [ /h/VXP.chm ]");
}

TEST(MessageFunction, WithoutAResponderARealBoxIsShown) {
  // Answer the box the way a user would: find it, look at it, press a button.
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttonCount = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttonCount = static_cast<int>(box->buttons().size());
    QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
  });
  const QString savedName = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Voxtide"));
  const vx::MessageResult result =
      vx::ShowMessage(nullptr, "ﾃﾞｨｽｸの容量が足りません", vx::MessageIcon::Error, vx::MessageButtons::YesNo);
  QGuiApplication::setApplicationDisplayName(savedName);
  EXPECT_EQ(result, vx::MessageResult::No);
  EXPECT_EQ(title, "Voxtide") << "an empty caption is the application's display name";
  EXPECT_EQ(text, "ﾃﾞｨｽｸの容量が足りません");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttonCount, 2);
}

// --- single instance ---

class RestoreCatcher : public QObject {
 public:
  int restores = 0;
  bool event(QEvent* e) override {
    if (vx::IsMessage(e, WM_USER_RESTORE_WINDOW)) {
      ++restores;
      return true;
    }
    return QObject::event(e);
  }
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
  }
  QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, ASecondStartMakesTheFirstRestoreItsWindow) {
  vx::SingleInstance first(QStringLiteral("vx-test-instance"));
  RestoreCatcher frame;
  first.SetRestoreTarget(&frame);
  QSignalSpy requests(&first, &vx::SingleInstance::restoreRequested);
  ASSERT_EQ(first.Claim(), vx::SingleInstance::Result::First);
  EXPECT_TRUE(first.serverPath().startsWith(dir.path()));

  // A plain client asking, the way a second start does.
  QLocalSocket client;
  client.connectToServer(first.serverPath());
  ASSERT_TRUE(client.waitForConnected(2000));
  client.write("RESTORE\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.restores == 1; }, 3000));
  EXPECT_EQ(requests.count(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() > 0; }, 3000));
  EXPECT_EQ(client.readAll(), "OK\n");

  // A second instance object, on a thread of its own, is told to end.
  std::atomic<int> result{-1};
  std::unique_ptr<QThread> second(QThread::create([&] {
    vx::SingleInstance other(QStringLiteral("vx-test-instance"));
    result = static_cast<int>(other.Claim(3000));
  }));
  second->start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.load() != -1; }, 5000));
  second->wait();
  EXPECT_EQ(result.load(), static_cast<int>(vx::SingleInstance::Result::Forwarded));
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame.restores == 2; }, 3000));
}

// A later start with a file hands the file over with its restore request;
// the running instance passes on only absolute paths without NUL, whatever
// bytes the file name holds, and drops a connection that sends more than a
// request can be.
TEST_F(SingleInstanceTest, ALaterStartHandsItsFileOver) {
  vx::SingleInstance first(QStringLiteral("vx-test-open"));
  RestoreCatcher frame;
  first.SetRestoreTarget(&frame);
  QSignalSpy opened(&first, &vx::SingleInstance::openRequested);
  ASSERT_EQ(first.Claim(), vx::SingleInstance::Result::First);

  // A line feed and a percent sign in the name travel as they are.
  const QString file = QStringLiteral("/home/u/録音 %41\n1.wav");
  std::atomic<int> result{-1};
  std::unique_ptr<QThread> second(QThread::create([&] {
    vx::SingleInstance other(QStringLiteral("vx-test-open"));
    other.SetFileToHandOver(file);
    result = static_cast<int>(other.Claim(3000));
  }));
  second->start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.load() != -1 && frame.restores == 1; }, 5000));
  second->wait();
  EXPECT_EQ(result.load(), static_cast<int>(vx::SingleInstance::Result::Forwarded));
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.at(0).at(0).toString(), file);

  // What another program of the user may send instead.
  QLocalSocket client;
  client.connectToServer(first.serverPath());
  ASSERT_TRUE(client.waitForConnected(2000));
  client.write("OPEN relative%2Fa.wav\nOPEN %2Fa%00b.wav\nOPEN \nOPENED /a.wav\nRESTORE\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.restores == 2; }, 3000));
  EXPECT_EQ(opened.count(), 1) << "a relative path, a NUL or no path went through";

  // A line without end, longer than any request: the connection is dropped.
  client.write(QByteArray(vx::kMaxRequestLine + 64, 'A'));
  EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 3000));
  // ... also when it does end, in a line feed.
  QLocalSocket longLine;
  longLine.connectToServer(first.serverPath());
  ASSERT_TRUE(longLine.waitForConnected(2000));
  longLine.write("OPEN /" + QByteArray(vx::kMaxRequestLine, 'a') + "\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return longLine.state() == QLocalSocket::UnconnectedState; }, 3000));
  EXPECT_EQ(opened.count(), 1);

  // The instance still answers.
  QLocalSocket after;
  after.connectToServer(first.serverPath());
  ASSERT_TRUE(after.waitForConnected(2000));
  after.write("OPEN %2Fx%2Fy.wav\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == 2; }, 3000));
  EXPECT_EQ(opened.at(1).at(0).toString(), QStringLiteral("/x/y.wav"));
}

TEST_F(SingleInstanceTest, AStaleSocketIsTakenOver) {
  const QString path = dir.filePath("vx-stale");
  // A socket file that nobody listens on, as a crashed instance leaves it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  ASSERT_TRUE(QFile::exists(path));

  vx::SingleInstance instance(path);
  EXPECT_EQ(instance.Claim(500), vx::SingleInstance::Result::First);
  EXPECT_TRUE(instance.isListening());

  // A plain file in the socket's place is nobody's socket: it is left alone.
  const QString filePath = dir.filePath("vx-not-a-socket");
  QFile file(filePath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("data");
  file.close();
  vx::SingleInstance blocked(filePath);
  EXPECT_EQ(blocked.Claim(500), vx::SingleInstance::Result::Failed);
  EXPECT_FALSE(blocked.isListening());
  EXPECT_EQ(QFileInfo(filePath).size(), 4);
}

// --- timers ---

TEST(TimerSet, TimersRunByIdUntilKilled) {
  std::map<int, int> fired;
  vx::TimerSet timers([&fired](int id) { ++fired[id]; });
  QSignalSpy spy(&timers, &vx::TimerSet::timeout);
  ASSERT_TRUE(timers.Start(1, 5));
  ASSERT_TRUE(timers.Start(6, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired[1] >= 3 && fired[6] >= 3; }, 3000));
  EXPECT_EQ(spy.count(), fired[1] + fired[6]);

  EXPECT_TRUE(timers.Kill(1));
  EXPECT_FALSE(timers.Kill(1));
  EXPECT_FALSE(timers.IsActive(1));
  const int before = fired[1];
  const int sixBefore = fired[6];
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired[6] >= sixBefore + 3; }, 3000));
  EXPECT_EQ(fired[1], before);

  // Restarting an id replaces its period; killing from inside the callback works.
  vx::TimerSet once;
  int calls = 0;
  QObject::connect(&once, &vx::TimerSet::timeout, [&](int id) {
    ++calls;
    once.Kill(id);
  });
  ASSERT_TRUE(once.Start(3, 60000));
  ASSERT_TRUE(once.Start(3, 1));
  EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 2000));
  QTest::qWait(30);
  EXPECT_EQ(calls, 1);
}

// --- free disk space ---

TEST(DiskSpace, AnswersForThePathsFileSystem) {
  QTemporaryDir dir;
  const auto space = vx::QueryDiskSpace(dir.path());
  ASSERT_TRUE(space.has_value());
  const QStorageInfo storage(dir.path());
  const auto near = [](std::uint64_t a, std::int64_t b) {
    const std::int64_t diff = static_cast<std::int64_t>(a) - b;
    return diff < (64LL << 20) && diff > -(64LL << 20);
  };
  EXPECT_TRUE(near(space->availableBytes, storage.bytesAvailable()));
  EXPECT_TRUE(near(space->freeBytes, storage.bytesFree()));
  EXPECT_EQ(static_cast<std::int64_t>(space->totalBytes), storage.bytesTotal());
  EXPECT_LE(space->availableBytes, space->freeBytes);

  // A file yet to be made is answered by its folder's file system.
  const auto missing = vx::QueryDiskSpace(dir.filePath("not/yet/here.wav"));
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->totalBytes, space->totalBytes);

  EXPECT_FALSE(vx::QueryDiskSpace(QString()).has_value());
}

// --- wait cursor ---

TEST(WaitCursor, OverridesTheCursorWhileItLives) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    vx::WaitCursor outer;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    { vx::WaitCursor inner; }
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr) << "the inner one restores only its own";
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// --- images ---

// Share of pixels of `image` that are not transparent.
double Coverage(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  int opaque = 0;
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      opaque += qAlpha(argb.pixel(x, y)) > 128 ? 1 : 0;
    }
  }
  return static_cast<double>(opaque) / (argb.width() * argb.height());
}

TEST(Resources, EveryIconAndBitmapIsDrawn) {
  for (int id : {128, 162, 163, 164, 166, 167, 168, 169, 174, 175, 1017, 1018, 1060, 1187, 1189, 1192, 1193, 1201}) {
    SCOPED_TRACE(id);
    const QIcon icon = vx::Icon(id);
    ASSERT_FALSE(icon.isNull());
    const QImage small = icon.pixmap(16, 16).toImage();
    EXPECT_EQ(small.size(), QSize(16, 16));
    const double coverage = Coverage(small);
    EXPECT_GT(coverage, 0.12) << "something to see";
    EXPECT_LT(coverage, 0.99) << "not a filled square";
  }
  EXPECT_TRUE(vx::Icon(4242).isNull());

  EXPECT_EQ(vx::Bitmap(1092).size(), QSize(400, 300));
  EXPECT_EQ(vx::Bitmap(128).size(), QSize(6 * 22, 22));
  EXPECT_TRUE(vx::Bitmap(4242).isNull());
  for (int id : {32845, 32789, 32790, 32791, 32816, 32803}) {
    EXPECT_FALSE(vx::ToolbarIcon(id).isNull()) << id;
  }
  EXPECT_TRUE(vx::ToolbarIcon(32799).isNull());
}

TEST(Resources, IconsDifferFromEachOther) {
  // Folders A and B, closed and open, the voice file and another wave file
  // must be told apart at list size.
  const int ids[] = {163, 162, 168, 169, 1187, 1189, 1017, 1018, 1192, 1193};
  for (size_t i = 0; i < std::size(ids); ++i) {
    for (size_t j = i + 1; j < std::size(ids); ++j) {
      EXPECT_NE(vx::Icon(ids[i]).pixmap(16, 16).toImage(), vx::Icon(ids[j]).pixmap(16, 16).toImage())
          << ids[i] << " vs " << ids[j];
    }
  }
}

}  // namespace

namespace {

// The whole frame, title bar included, ends up inside the available area.
TEST(ScreenFit, TheFrameIsKeptInsideTheArea) {
  const QRect area(0, 24, 1280, 776);  // a panel of 24 pixels at the top
  const QMargins frame(4, 30, 4, 4);   // title bar 30, borders 4
  const struct {
    const char* what;
    QRect client, expected;
  } cases[] = {
      {"fits: unchanged", QRect(100, 100, 590, 435), QRect(100, 100, 590, 435)},
      {"saved size of the whole screen: shrunk and moved down", QRect(0, 0, 1279, 774),
       QRect(4, 54, 1272, 742)},
      {"title bar above the area: moved down", QRect(200, 10, 400, 300), QRect(200, 54, 400, 300)},
      {"past the right and bottom edges: moved back", QRect(1100, 700, 400, 300), QRect(876, 496, 400, 300)},
      {"left of the area: moved right", QRect(-50, 100, 400, 300), QRect(4, 100, 400, 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect fitted = vx::FitFrameInto(c.client, frame, area);
    EXPECT_EQ(fitted, c.expected);
    const QRect outer = fitted.marginsAdded(frame);
    EXPECT_TRUE(area.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
  }
  // Without a window manager there is no frame: a client filling the area stays.
  EXPECT_EQ(vx::FitFrameInto(QRect(0, 24, 1280, 776), QMargins(), area), QRect(0, 24, 1280, 776));
}

}  // namespace
