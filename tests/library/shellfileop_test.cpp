// The copy, move and delete as the user sees them, with the work on its worker
// thread: the user-interface thread keeps running while a write is slow, the
// progress window comes up only after a while and stands aside for a
// question, Cancel leaves nothing behind, and the answer given on the
// user-interface thread is the one the operation follows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "fileops.h"
#include "messagestore.h"
#include "passthroughfiles.h"
#include "shellfileop.h"
#include "stringids.h"
#include "stringtable.h"

namespace {

// A slow stick: a copy stops in the middle of its first file, after the first
// piece has been reported, until the test lets it go. A hold nobody lets go
// ends by itself after 10 s, so a user-interface thread that cannot run makes
// the test fail instead of hang.
class SlowStick final : public vx::testing::PassThroughFiles {
 public:
  bool Held() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return held_;
  }
  void Release() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    wake_.notify_all();
  }
  bool TimedOut() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return timedOut_;
  }
  // The bar value (of 1000) the progress window owes the held piece of the
  // first of `files` files.
  int HeldBarValue(int files) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(1000.0 * static_cast<double>(heldDone_) / static_cast<double>(heldSize_) / files);
  }

  int CopyThroughTemporary(const QString& source, const QString& folder, const QString& name, bool replace,
                           const vx::CopyProgress& progress, vx::FileIdentity* copied) override {
    const vx::CopyProgress slow = [this, &progress](std::int64_t done, std::int64_t size) {
      if (done == 0 || done >= size || !progress(done, size)) return progress(done, size);
      std::unique_lock<std::mutex> lock(mutex_);
      if (!released_ && !timedOut_) {
        held_ = true;
        heldDone_ = done;
        heldSize_ = size;
        timedOut_ = !wake_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
        held_ = false;
      }
      lock.unlock();
      return progress(done, size);
    };
    return Real().CopyThroughTemporary(source, folder, name, replace, slow, copied);
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool held_ = false;
  bool released_ = false;
  bool timedOut_ = false;
  std::int64_t heldDone_ = 0;
  std::int64_t heldSize_ = 1;
};

// Notes every time the progress window's own window reaches the screen (an
// off-screen modal stretch never shows its platform window).
class ScreenWatch final : public QObject {
 public:
  ScreenWatch() { qApp->installEventFilter(this); }
  ~ScreenWatch() override { qApp->removeEventFilter(this); }
  int shown = 0;

  static bool ProgressOnScreen() {
    QWidget* window = vx::RunningProgressWindow();
    return window != nullptr && window->windowHandle() != nullptr && window->windowHandle()->isVisible();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* window = qobject_cast<QWindow*>(watched);
      QWidget* progress = vx::RunningProgressWindow();
      if (window != nullptr && progress != nullptr && progress->windowHandle() == window) ++shown;
    }
    return false;
  }
};

QPushButton* ButtonWithText(QWidget* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

class ShellFileOpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = dir_.path() + QStringLiteral("/Message");
    ASSERT_TRUE(vx::MessageStore(root_).CreateOnDisk());
    a_ = root_ + QStringLiteral("/FolderA");
    b_ = root_ + QStringLiteral("/FolderB");
  }
  void TearDown() override { vx::SetReplaceResponder({}); }

  static bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Everything in `folder`, hidden temporary files included.
  static QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  // A file of three and a half copy pieces with bytes that differ along it.
  static QByteArray BigFile() {
    QByteArray bytes(static_cast<int>(vx::kCopyChunkSize * 7 / 2), '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) >> 3);
    return bytes;
  }

  QTemporaryDir dir_;
  QString root_, a_, b_;
};

// While the worker is stuck in a slow write, the user-interface thread runs:
// a timer fires again and again, the progress window comes on the screen with
// the bar where the copy is. The replace question that follows stands alone:
// the window is off the screen while it is open and comes back after it.
TEST_F(ShellFileOpTest, TheWindowRunsWhileAWriteIsSlowAndStandsAsideForAQuestion) {
  const QByteArray big = BigFile();
  ASSERT_TRUE(Write(a_ + QStringLiteral("/big.wav"), big));
  ASSERT_TRUE(Write(a_ + QStringLiteral("/small.wav"), "A's small"));
  ASSERT_TRUE(Write(b_ + QStringLiteral("/small.wav"), "B's small"));
  SlowStick stick;
  const vx::MessageStore store(root_, stick);
  ScreenWatch screen;

  int ticksWhileHeld = 0;
  int barWhenShown = -1;
  bool questionSeen = false;
  bool progressOnScreenDuringQuestion = false;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        question != nullptr && question->objectName() == QStringLiteral("replaceQuestion")) {
      if (questionSeen) return;
      questionSeen = true;
      progressOnScreenDuringQuestion = ScreenWatch::ProgressOnScreen();
      QPushButton* replace = ButtonWithText(question, vx::LoadString(vx::ids::IDS_REPLACE_BUTTON));
      ASSERT_NE(replace, nullptr);
      QTest::mouseClick(replace, Qt::LeftButton);
      return;
    }
    if (!stick.Held()) return;
    ++ticksWhileHeld;
    if (ticksWhileHeld >= 3 && ScreenWatch::ProgressOnScreen()) {
      barWhenShown = vx::RunningProgressWindow()->findChild<QProgressBar*>()->value();
      stick.Release();
    }
  });
  tick.start(10);

  EXPECT_TRUE(vx::ShellCopy(store, {a_ + QStringLiteral("/big.wav"), a_ + QStringLiteral("/small.wav")}, b_, nullptr));
  tick.stop();

  EXPECT_FALSE(stick.TimedOut()) << "the user-interface thread stood still during the write";
  EXPECT_GE(ticksWhileHeld, 3);
  EXPECT_EQ(barWhenShown, stick.HeldBarValue(2));
  EXPECT_GT(barWhenShown, 0);
  EXPECT_TRUE(questionSeen);
  EXPECT_FALSE(progressOnScreenDuringQuestion) << "the progress window stood over the question";
  EXPECT_EQ(screen.shown, 2) << "shown once after the delay and once more after the question";
  EXPECT_EQ(Read(b_ + QStringLiteral("/big.wav")), big);
  EXPECT_EQ(Read(b_ + QStringLiteral("/small.wav")), QByteArray("A's small"));
  EXPECT_EQ(vx::RunningProgressWindow(), nullptr) << "the window goes with the operation";
}

// Cancel in the progress window while a piece is being written: the copy
// stops, no temporary file and nothing under the target's name is left, the
// source stays, and the operation reports the cancel.
TEST_F(ShellFileOpTest, CancelDuringACopyLeavesNoFileBehind) {
  const QByteArray big = BigFile();
  ASSERT_TRUE(Write(a_ + QStringLiteral("/big.wav"), big));
  SlowStick stick;
  const vx::MessageStore store(root_, stick);
  bool clicked = false;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (clicked || !stick.Held() || !ScreenWatch::ProgressOnScreen()) return;
    auto* cancel = vx::RunningProgressWindow()->findChild<QPushButton*>(QStringLiteral("cancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    clicked = true;
    stick.Release();
  });
  tick.start(10);

  EXPECT_FALSE(vx::ShellCopy(store, {a_ + QStringLiteral("/big.wav")}, b_, nullptr));
  tick.stop();

  EXPECT_TRUE(clicked);
  EXPECT_FALSE(stick.TimedOut());
  EXPECT_EQ(Entries(b_), QStringList()) << "neither a half file nor a temporary one";
  EXPECT_EQ(Read(a_ + QStringLiteral("/big.wav")), big);
}

// The replace question, asked while the operation runs on its worker, shown
// on the user-interface thread and answered there by a click: the operation
// does what the click said. The question is kept open longer than the
// window's delay: the time it is open does not count, so a short copy still
// never brings the progress window on the screen. The delay is made longer
// than the program's own, so that a slow machine (or a sanitizer) copying
// the little file is not taken for the question's time counting.
TEST_F(ShellFileOpTest, TheReplaceAnswerGivenInTheWindowIsWhatTheCopyDoes) {
  constexpr int kDelayMs = 1200;
  const int programDelay = vx::ProgressWindowDelayMs();
  vx::SetProgressWindowDelayMs(kDelayMs);
  const auto restore = qScopeGuard([programDelay] { vx::SetProgressWindowDelayMs(programDelay); });
  const struct {
    const char* what;
    int button;
    bool succeeds;
    QStringList inB;
    const char* target;  // what b/x.wav holds afterwards
  } cases[] = {
      {"replace", vx::ids::IDS_REPLACE_BUTTON, true, {QStringLiteral("x.wav")}, "A's x"},
      {"skip", vx::ids::IDS_SKIP_BUTTON, true, {QStringLiteral("x.wav")}, "B's x"},
      {"keep both", vx::ids::IDS_KEEP_BOTH_BUTTON, true, {QStringLiteral("x (2).wav"), QStringLiteral("x.wav")}, "B's x"},
      {"cancel", vx::ids::IDS_CANCEL_BUTTON, false, {QStringLiteral("x.wav")}, "B's x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : Entries(b_)) QFile::remove(b_ + QLatin1Char('/') + name);
    ASSERT_TRUE(Write(a_ + QStringLiteral("/x.wav"), "A's x"));
    ASSERT_TRUE(Write(b_ + QStringLiteral("/x.wav"), "B's x"));
    const vx::MessageStore store(root_);
    ScreenWatch screen;
    int questions = 0;
    QString askedName;
    bool answering = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (question == nullptr || question->objectName() != QStringLiteral("replaceQuestion") || answering) return;
      answering = true;
      ++questions;
      askedName = question->findChild<QLabel*>()->text();
      // A person reads the question for longer than the window's delay.
      QTest::qWait(kDelayMs + 300);
      QPushButton* button = ButtonWithText(question, vx::LoadString(c.button));
      ASSERT_NE(button, nullptr);
      QTest::mouseClick(button, Qt::LeftButton);
      answering = false;
    });
    tick.start(10);
    EXPECT_EQ(vx::ShellCopy(store, {a_ + QStringLiteral("/x.wav")}, b_, nullptr), c.succeeds);
    tick.stop();
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(askedName.contains(QStringLiteral("x.wav"))) << askedName.toStdString();
    EXPECT_EQ(screen.shown, 0) << "the question's time counted towards the window's delay";
    EXPECT_EQ(Entries(b_), c.inB);
    EXPECT_EQ(Read(b_ + QStringLiteral("/x.wav")), QByteArray(c.target));
    if (c.inB.size() == 2) {
      EXPECT_EQ(Read(b_ + QStringLiteral("/x (2).wav")), QByteArray("A's x"));
    }
    EXPECT_EQ(Read(a_ + QStringLiteral("/x.wav")), QByteArray("A's x"));
  }
}

}  // namespace
