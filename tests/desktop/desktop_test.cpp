// The file operations a person completes in the real window: the program in
// an X desktop with a window manager, recordings transferred from a virtual
// recorder, and every question answered by mouse or keys two seconds after it
// appeared, as a person does. The progress window must never stand over a
// question: while one is open it is not there at all.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <memory>

#include "childprocess.h"
#include "desktopsession.h"

namespace {

using vx::test::PersonPause;

const QRegularExpression kMainWindow(QStringLiteral(" - Voxtide$"));
const QRegularExpression kMessageBox(QStringLiteral("^Voxtide$"));
const QRegularExpression kReplaceQuestion(QStringLiteral("^ﾌｧｲﾙの置き換え"));
// The progress windows of copy, move and delete.
const QRegularExpression kProgressWindow(QStringLiteral("^ファイルを(コピー|移動|削除)しています"));

QByteArray Digest(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString missing = vx::test::DesktopSession::MissingTool();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString() << " is not installed";
    ASSERT_TRUE(home_.isValid());
    card_ = home_.filePath(QStringLiteral("card"));
    ASSERT_TRUE(vx::test::RunCardTool({QStringLiteral("demo"), card_}).ok());
    const QString runtime = home_.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    store_ = home_.filePath(QStringLiteral("data/Brightwell/Voxtide/Message"));

    ASSERT_TRUE(desktop_.Start()) << "the X server or the window manager did not start";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VOXTIDE_CARD"), card_);
    environment.insert(QStringLiteral("VOXTIDE_AUDIO_DEVICE"), QStringLiteral("null"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // VX_DESKTOP_VXP checks another build's program with these tests.
    const QString program = qEnvironmentVariableIsSet("VX_DESKTOP_VXP") ? qEnvironmentVariable("VX_DESKTOP_VXP")
                                                                         : QStringLiteral(VX_TEST_VXP);
    ASSERT_TRUE(desktop_.StartProgram(program, {}, environment));
    main_ = desktop_.WaitForWindow(kMainWindow, 30000);
    ASSERT_NE(main_, 0u) << "the main window did not appear";
    client_ = desktop_.RectOf(main_);

    // Folder A of the recorder into the store, as the menu's key does it.
    desktop_.Key(QStringLiteral("ctrl+shift+a"));
    QElapsedTimer waited;
    waited.start();
    while (QDir(store_ + QStringLiteral("/FolderA")).entryList(QDir::Files).size() < 3 && waited.elapsed() < 30000) {
      QThread::msleep(100);
    }
    ASSERT_EQ(QDir(store_ + QStringLiteral("/FolderA")).entryList(QDir::Files).size(), 3);
    QThread::msleep(1000);  // the list shows them
  }

  // Points of the main window, from its inside's top left corner.
  QPoint At(int x, int y) const { return client_.topLeft() + QPoint(x, y); }
  QPoint ListRow(int row) const { return At(209, 173 + 20 * row); }
  QPoint FolderB() const { return At(94, 211); }
  QString Loaded() { return desktop_.TitleOf(main_); }
  // Selects list row `row` and returns the file name the title then shows.
  QString SelectRow(int row) {
    desktop_.Click(ListRow(row));
    QThread::msleep(500);
    return Loaded().section(QLatin1Char('/'), -1).section(QStringLiteral(" - "), 0, 0);
  }
  // A question has appeared and a person reads it: it stays the window on top,
  // with no progress window in front of it.
  unsigned long SeeQuestion(const QRegularExpression& title, const char* shot) {
    const unsigned long question = desktop_.WaitForWindow(title, 10000);
    EXPECT_NE(question, 0u) << "no question appeared";
    PersonPause();
    EXPECT_FALSE(desktop_.HasWindow(kProgressWindow)) << "a progress window stands over the question";
    EXPECT_TRUE(desktop_.HasWindow(title)) << "the question went away by itself";
    if (question != 0) desktop_.Shot(question, QStringLiteral(VX_TEST_OUTPUT_DIR "/") + QLatin1String(shot));
    return question;
  }

  QTemporaryDir home_;
  QString card_, store_;
  vx::test::DesktopSession desktop_;
  unsigned long main_ = 0;
  QRect client_;
};

TEST_F(DesktopTest, TheDeleteConfirmationIsAnsweredAfterTwoSecondsByKeyAndByMouse) {
  const QString folder = store_ + QStringLiteral("/FolderA/");

  // By key: Enter takes the default answer, Yes.
  const QString first = SelectRow(0);
  ASSERT_TRUE(first.startsWith(QStringLiteral("VX_A"))) << first.toStdString();
  desktop_.Key(QStringLiteral("Delete"));
  ASSERT_NE(SeeQuestion(kMessageBox, "delete_question.xwd"), 0u);
  desktop_.Key(QStringLiteral("Return"));
  ASSERT_TRUE(desktop_.WaitForWindowGone(kMessageBox));
  QThread::msleep(800);
  EXPECT_FALSE(QFile::exists(folder + first)) << "answered Yes: the file must be gone";

  // By mouse: No keeps the file, then Yes deletes it. The buttons sit at the
  // bottom right: No last, Yes before it.
  const QString second = SelectRow(0);
  ASSERT_TRUE(second.startsWith(QStringLiteral("VX_A")) && second != first) << second.toStdString();
  desktop_.Key(QStringLiteral("Delete"));
  unsigned long question = SeeQuestion(kMessageBox, "delete_question_mouse.xwd");
  ASSERT_NE(question, 0u);
  QRect box = desktop_.RectOf(question);
  desktop_.Click(QPoint(box.right() - 52, box.bottom() - 26));
  ASSERT_TRUE(desktop_.WaitForWindowGone(kMessageBox));
  QThread::msleep(800);
  EXPECT_TRUE(QFile::exists(folder + second)) << "answered No: the file must stay";

  desktop_.Key(QStringLiteral("Delete"));
  question = SeeQuestion(kMessageBox, "delete_question_yes.xwd");
  ASSERT_NE(question, 0u);
  box = desktop_.RectOf(question);
  desktop_.Click(QPoint(box.right() - 136, box.bottom() - 26));
  ASSERT_TRUE(desktop_.WaitForWindowGone(kMessageBox));
  QThread::msleep(800);
  EXPECT_FALSE(QFile::exists(folder + second)) << "answered Yes: the file must be gone";
}

TEST_F(DesktopTest, TheReplaceQuestionIsAnsweredAfterTwoSecondsByKeyAndByMouse) {
  const QString a = store_ + QStringLiteral("/FolderA/");
  const QString b = store_ + QStringLiteral("/FolderB/");
  // Folder B already holds another recording under the name VX_A0001.wav.
  ASSERT_TRUE(QFile::copy(a + QStringLiteral("VX_A0002.wav"), b + QStringLiteral("VX_A0001.wav")));
  const QByteArray source = Digest(a + QStringLiteral("VX_A0001.wav"));
  const QByteArray other = Digest(b + QStringLiteral("VX_A0001.wav"));
  ASSERT_NE(source, other);

  QString name;
  for (int row = 0; row < 3 && name != QStringLiteral("VX_A0001.wav"); ++row) name = SelectRow(row);
  ASSERT_EQ(name, QStringLiteral("VX_A0001.wav"));
  desktop_.Key(QStringLiteral("ctrl+c"));
  desktop_.Click(FolderB());
  QThread::msleep(800);

  // The four answers sit side by side along the bottom: Replace, Skip, Keep
  // both, Cancel.
  auto button = [this](unsigned long question, int index) {
    const QRect box = desktop_.RectOf(question);
    return QPoint(box.left() + box.width() * (2 * index + 1) / 8, box.bottom() - 24);
  };

  // By key: Enter takes the default answer, Skip. Nothing changes.
  desktop_.Key(QStringLiteral("ctrl+v"));
  ASSERT_NE(SeeQuestion(kReplaceQuestion, "replace_question.xwd"), 0u);
  desktop_.Key(QStringLiteral("Return"));
  ASSERT_TRUE(desktop_.WaitForWindowGone(kReplaceQuestion));
  QThread::msleep(800);
  EXPECT_EQ(Digest(b + QStringLiteral("VX_A0001.wav")), other) << "Skip replaced the file";
  EXPECT_EQ(QDir(b).entryList(QDir::Files).size(), 1);

  // By mouse: Keep both makes a second file beside it.
  desktop_.Key(QStringLiteral("ctrl+v"));
  unsigned long question = SeeQuestion(kReplaceQuestion, "replace_question_keep.xwd");
  ASSERT_NE(question, 0u);
  desktop_.Click(button(question, 2));
  ASSERT_TRUE(desktop_.WaitForWindowGone(kReplaceQuestion));
  QThread::msleep(800);
  EXPECT_EQ(Digest(b + QStringLiteral("VX_A0001.wav")), other);
  EXPECT_EQ(Digest(b + QStringLiteral("VX_A0001 (2).wav")), source) << QDir(b).entryList().join(' ').toStdString();

  // By mouse: Replace puts the copied recording in the name's place.
  desktop_.Key(QStringLiteral("ctrl+v"));
  question = SeeQuestion(kReplaceQuestion, "replace_question_replace.xwd");
  ASSERT_NE(question, 0u);
  desktop_.Click(button(question, 0));
  ASSERT_TRUE(desktop_.WaitForWindowGone(kReplaceQuestion));
  QThread::msleep(800);
  EXPECT_EQ(Digest(b + QStringLiteral("VX_A0001.wav")), source) << "Replace did not replace the file";
}

#ifdef VX_TEST_CLIPBOARD_OWNER
// A file manager cut a voice file: another program owns the clipboard and
// lists the file as a URL list, in the GNOME form with "cut" and in the KDE
// form, but fails to deliver the KDE form (it refuses the request, or answers
// with nothing). The cut is still seen, and Ctrl+V and 編集 → ﾌｧｲﾙの貼り付け
// both move the file into the folder the list shows.
TEST_F(DesktopTest, AFileManagersCutIsMovedByKeyAndByMenuWhenOneOfItsTargetsFails) {
  const QString outside = home_.filePath(QStringLiteral("Files"));
  const QString b = store_ + QStringLiteral("/FolderB/");
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(QFile::copy(store_ + QStringLiteral("/FolderA/VX_A0002.wav"), outside + QStringLiteral("/memo1.wav")));
  ASSERT_TRUE(QFile::copy(store_ + QStringLiteral("/FolderA/VX_A0003.wav"), outside + QStringLiteral("/memo2.wav")));

  // Starts the owner of a cut of `file` whose KDE form fails as `fault` says.
  auto offerCut = [this](const QString& file, const char* fault) {
    const QByteArray url = QUrl::fromLocalFile(file).toEncoded();
    auto owner = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), desktop_.Display());
    owner->setProcessEnvironment(environment);
    owner->start(QStringLiteral(VX_TEST_CLIPBOARD_OWNER),
                 {QStringLiteral("--data"), QStringLiteral("text/uri-list"), QString::fromLatin1(url + "\r\n"),
                  QStringLiteral("--data"), QStringLiteral("x-special/gnome-copied-files"),
                  QString::fromLatin1("cut\n" + url), QLatin1String(fault),
                  QStringLiteral("application/x-kde-cutselection")});
    const bool ready = owner->waitForReadyRead(10000) && owner->readAllStandardOutput().startsWith("ready");
    EXPECT_TRUE(ready) << "the clipboard owner did not start";
    return owner;
  };
  auto waitForFile = [](const QString& path) {
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(path) && waited.elapsed() < 10000) QThread::msleep(100);
    QThread::msleep(500);  // a move has also removed its source by then
    return QFile::exists(path);
  };

  desktop_.Click(FolderB());
  QThread::msleep(800);

  // By key, the KDE form refused.
  const std::unique_ptr<QProcess> refusing = offerCut(outside + QStringLiteral("/memo1.wav"), "--refuse");
  PersonPause(1000);
  desktop_.Key(QStringLiteral("ctrl+v"));
  EXPECT_TRUE(waitForFile(b + QStringLiteral("memo1.wav"))) << "Ctrl+V pasted nothing";
  EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/memo1.wav"))) << "the cut file was copied, not moved";
  // The moved file is no longer offered: the program took the clipboard over.
  EXPECT_TRUE(refusing->waitForFinished(5000)) << "the file manager still owns the clipboard";

  // By the edit menu's item, the KDE form answered with nothing.
  const std::unique_ptr<QProcess> empty = offerCut(outside + QStringLiteral("/memo2.wav"), "--empty");
  PersonPause(1000);
  desktop_.Key(QStringLiteral("alt+e"));
  PersonPause(700);
  desktop_.Key(QStringLiteral("v"));
  EXPECT_TRUE(waitForFile(b + QStringLiteral("memo2.wav"))) << "the menu item pasted nothing";
  EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/memo2.wav"))) << "the cut file was copied, not moved";
  EXPECT_TRUE(empty->waitForFinished(5000)) << "the file manager still owns the clipboard";
}
#endif

}  // namespace
