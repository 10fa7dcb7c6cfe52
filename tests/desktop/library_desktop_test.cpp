// The message library as a person uses it in the real window: renaming files
// (a recording keeps its extension; a name in use is refused with its reason,
// the rename window staying open) and a file's position kept across a change
// of folder and a restart of the program. Keys and clicks go through the X
// server, each step at a person's pace.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <vector>

#include "childprocess.h"
#include "desktopsession.h"
#include "dssmaker.h"

namespace {

using vx::test::PersonPause;

const QRegularExpression kMainWindow(QStringLiteral(" - Voxtide$"));
const QRegularExpression kMessageBox(QStringLiteral("^Voxtide$"));
const QRegularExpression kRenameWindow(QStringLiteral("^ﾌｧｲﾙ名の変更( |$)"));

bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < ms) QThread::msleep(100);
  return done();
}

class LibraryDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString missing = vx::test::DesktopSession::MissingTool();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString() << " is not installed";
    ASSERT_TRUE(home_.isValid());
    const QString card = home_.filePath(QStringLiteral("card"));
    ASSERT_TRUE(vx::test::RunCardTool({QStringLiteral("demo"), card}).ok());
    const QString runtime = home_.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    store_ = home_.filePath(QStringLiteral("data/Brightwell/Voxtide/Message"));
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("VOXTIDE_CARD"), card);
    environment_.insert(QStringLiteral("VOXTIDE_AUDIO_DEVICE"), QStringLiteral("null"));
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment_.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    ASSERT_TRUE(desktop_.Start()) << "the X server or the window manager did not start";
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Folder A of the recorder into the store, as the menu's key does it.
    desktop_.Key(QStringLiteral("ctrl+shift+a"));
    ASSERT_TRUE(WaitUntil([this] { return Files(QStringLiteral("FolderA")).size() == 3; }, 30000));
    QThread::msleep(1000);  // the list shows them
  }

  void StartProgram() {
    const QString program = qEnvironmentVariableIsSet("VX_DESKTOP_VXP") ? qEnvironmentVariable("VX_DESKTOP_VXP")
                                                                         : QStringLiteral(VX_TEST_VXP);
    ASSERT_TRUE(desktop_.StartProgram(program, {}, environment_));
    main_ = desktop_.WaitForWindow(kMainWindow, 30000);
    ASSERT_NE(main_, 0u) << "the main window did not appear";
    client_ = desktop_.RectOf(main_);
    QThread::msleep(800);
  }
  // Quits through the file menu, as a person does.
  void QuitProgram() {
    desktop_.Key(QStringLiteral("alt+f"));
    PersonPause(700);
    desktop_.Key(QStringLiteral("x"));
    ASSERT_TRUE(desktop_.Program().waitForFinished(15000)) << "the program did not quit";
  }

  QStringList Files(const QString& folder) const {
    return QDir(store_ + QLatin1Char('/') + folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  QPoint At(int x, int y) const { return client_.topLeft() + QPoint(x, y); }
  QPoint ListRow(int row) const { return At(209, 173 + 20 * row); }
  QPoint FolderB() const { return At(94, 211); }
  // Selects list row `row`; the file name the title then shows.
  QString SelectRow(int row) {
    desktop_.Click(ListRow(row));
    QThread::msleep(500);
    return desktop_.TitleOf(main_).section(QLatin1Char('/'), -1).section(QStringLiteral(" - "), 0, 0);
  }
  // Selects the row of `name` in the list shown; false when it is not there.
  bool SelectFile(const QString& name) {
    for (int row = 0; row < 6; ++row) {
      if (SelectRow(row) == name) return true;
    }
    return false;
  }
  // The positions the program keeps, by file path.
  QHash<QString, int> Positions() {
    QSettings settings(home_.filePath(QStringLiteral("config/Brightwell/Voxtide.conf")), QSettings::IniFormat);
    QHash<QString, int> kept;
    for (const QString& entry : settings.value(QStringLiteral("Download/PlaybackSetting/LastPositions")).toStringList()) {
      kept.insert(entry.section(QLatin1Char('\t'), 1), entry.section(QLatin1Char('\t'), 0, 0).toInt());
    }
    return kept;
  }

  QTemporaryDir home_;
  QString store_;
  QProcessEnvironment environment_;
  vx::test::DesktopSession desktop_;
  unsigned long main_ = 0;
  QRect client_;
};

// Ctrl+F renames the selected file: the name is typed over the one shown and
// Enter confirms. A recording renamed stays a .dss; a name in use brings a
// message (the reason and what to do), after which the rename window is still
// there to take another name or Escape.
TEST_F(LibraryDesktopTest, RenamingKeepsTheExtensionAndANameInUseIsRefusedWithItsReason) {
  const QString memo = store_ + QStringLiteral("/FolderA/memo.dss");
  vx::testing::DssRecipe recipe;
  ASSERT_TRUE(vx::testing::WriteFileBytes(memo.toStdString(),
                                          vx::testing::MakeDss(recipe, vx::testing::MakeSpFrames(60, 5))));
  desktop_.Key(QStringLiteral("F5"));
  QThread::msleep(800);

  const struct {
    const char* file;
    const char* typed;
    bool refused;
    QStringList after;
  } steps[] = {
      {"memo.dss", "Interview", false, {"Interview.dss", "VX_A0001.wav", "VX_A0002.wav", "VX_A0003.wav"}},
      {"VX_A0001.wav", "VX_A0002", true, {"Interview.dss", "VX_A0001.wav", "VX_A0002.wav", "VX_A0003.wav"}},
      {"VX_A0003.wav", "Minutes", false, {"Interview.dss", "Minutes.wav", "VX_A0001.wav", "VX_A0002.wav"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.file);
    ASSERT_TRUE(SelectFile(QLatin1String(step.file)));
    desktop_.Key(QStringLiteral("ctrl+f"));
    ASSERT_NE(desktop_.WaitForWindow(kRenameWindow, 10000), 0u) << "no rename window";
    PersonPause(1000);
    desktop_.Type(QLatin1String(step.typed));  // the name shown is selected: typing replaces it
    desktop_.Key(QStringLiteral("Return"));
    if (step.refused) {
      const unsigned long message = desktop_.WaitForWindow(kMessageBox, 10000);
      ASSERT_NE(message, 0u) << "a name in use was not refused";
      PersonPause(1000);
      desktop_.Shot(message, QStringLiteral(VX_TEST_OUTPUT_DIR "/rename_name_in_use.xwd"));
      desktop_.Key(QStringLiteral("Return"));
      ASSERT_TRUE(desktop_.WaitForWindowGone(kMessageBox));
      EXPECT_TRUE(desktop_.HasWindow(kRenameWindow)) << "the rename window closed with the refusal";
      desktop_.Key(QStringLiteral("Escape"));
    }
    ASSERT_TRUE(desktop_.WaitForWindowGone(kRenameWindow));
    QThread::msleep(800);
    EXPECT_EQ(Files(QStringLiteral("FolderA")), step.after);
  }
}

// A file played for a while and stopped, then another folder shown: the
// position is kept under the file itself (nothing under the folder shown),
// and after a restart Play goes on from there.
TEST_F(LibraryDesktopTest, AFilesPositionIsKeptAcrossAFolderChangeAndARestart) {
  const QString name = SelectRow(2);
  ASSERT_TRUE(name.startsWith(QStringLiteral("VX_A"))) << name.toStdString();
  const QString path = store_ + QStringLiteral("/FolderA/") + name;
  desktop_.Key(QStringLiteral("F12"));
  QThread::msleep(2500);
  desktop_.Key(QStringLiteral("F11"));
  QThread::msleep(500);
  desktop_.Click(FolderB());
  ASSERT_TRUE(WaitUntil([&] { return Positions().contains(path); }));
  const int left = Positions().value(path);
  EXPECT_GE(left, 1500);
  for (const QString& kept : Positions().keys()) {
    EXPECT_FALSE(kept.startsWith(store_ + QStringLiteral("/FolderB/"))) << kept.toStdString();
  }

  ASSERT_NO_FATAL_FAILURE(QuitProgram());
  EXPECT_EQ(Positions().value(path), left) << "the quit changed the kept position";
  ASSERT_NO_FATAL_FAILURE(StartProgram());  // it opens folder A
  ASSERT_TRUE(SelectFile(name));
  desktop_.Key(QStringLiteral("F12"));
  QThread::msleep(1000);
  desktop_.Key(QStringLiteral("F11"));
  ASSERT_TRUE(WaitUntil([&] { return Positions().value(path) != left; }));
  // Play went on from where it was left (it stops a little after a second
  // of playing, on a busy machine a little more).
  EXPECT_GE(Positions().value(path), left + 700) << "Play started over instead of going on";
}

}  // namespace
