// The settings table: defaults, stored-value quirks, round trips, the first
// run from the machine-wide installation values, the message store and the
// installation information.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "appstate.h"
#include "commands.h"
#include "playpositions.h"
#include "testenv.h"

namespace {

using SettingsTest = XdgTest;

// The user settings file as an independent reader sees it.
QVariant Stored(const QString& key) {
  // Opens its own QSettings on the path that the program's user settings take under
  // XDG_CONFIG_HOME. The check therefore sees the file as written, not a value held in the
  // program's objects.
  QSettings file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Brightwell/Voxtide.conf"),
                 QSettings::IniFormat);
  return file.value(key);
}

// Writes one value before the code under test reads it. The QSettings object is destroyed at the
// end of the call, which writes the value to the file before any AppState loads.
void Store(const QString& key, const QVariant& value) {
  QSettings file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Brightwell/Voxtide.conf"),
                 QSettings::IniFormat);
  file.setValue(key, value);
}

class MessageLog {
 public:
  MessageLog() {
    // Every message request is recorded and answered Ok. A test can then check each box's text,
    // caption, icon, buttons and owner without any box being shown.
    vx::SetMessageResponder([this](const vx::MessageRequest& r) {
      requests.push_back(r);
      return vx::MessageResult::Ok;
    });
  }
  // Clears the responder, so a request made after the log is gone does not reach its vector.
  ~MessageLog() { vx::SetMessageResponder({}); }
  std::vector<vx::MessageRequest> requests;
};

TEST_F(SettingsTest, EmptyStoreGivesTheDefaults) {
  // Nothing is stored in the temporary XDG folders that SetUp made, so each loader falls back to
  // its default.
  AppState app;
  app.list.Load();
  app.folders.LoadNames();
  app.audio.Load();
  app.layout.LoadSplitterSizes();
  EXPECT_EQ(app.list.columnWidths, (std::array<int32_t, 5>{130, 110, 110, 85, 85}));
  EXPECT_EQ(app.list.columnNames, (std::array<QString, 5>{"ﾌｧｲﾙ名", "録音開始時間", "転送日時", "録音時間", "音質"}));
  EXPECT_EQ(app.list.visibleCount, 5);
  EXPECT_EQ(app.list.sortColumn, 0);
  EXPECT_EQ(app.folders.folderAName, "A ﾌｫﾙﾀﾞｰ");
  EXPECT_EQ(app.folders.folderBName, "B ﾌｫﾙﾀﾞｰ");
  EXPECT_EQ(app.folders.folderSName, "ｽｹｼﾞｭｰﾙ");
  EXPECT_EQ(app.folders.recordingName, "ﾚｺｰﾃﾞｨﾝｸﾞ");
  EXPECT_EQ(app.audio.volumeSetting, 7);
  EXPECT_EQ(app.audio.recordingQuality, 0);
  EXPECT_EQ(app.layout.treePaneWidth, 140);
  EXPECT_EQ(app.layout.folderTreeHeight, 120);
}

TEST_F(SettingsTest, StoredColumnWidthsAndCounts) {
  // 1001 is out of range, 1000 is not; -5 is used as read; text is no number.
  Store("Download/ListViewSetting/Column0Width", 1001);
  Store("Download/ListViewSetting/Column1Width", 1000);
  Store("Download/ListViewSetting/Column2Width", -5);
  Store("Download/ListViewSetting/Column3Width", 0);
  Store("Download/ListViewSetting/Column4Width", "wide");
  Store("Download/ListViewSetting/VisibleCount", 3);
  Store("Download/ListViewSetting/SortColumn", 2);
  AppState app;
  app.list.Load();
  // Column 0's 1001 gives way to its default 130, and column 4's text gives way to its default 85.
  // The values 1000, -5 and 0 are kept as read.
  EXPECT_EQ(app.list.columnWidths, (std::array<int32_t, 5>{130, 1000, -5, 0, 85}));
  EXPECT_EQ(app.list.visibleCount, 5) << "VisibleCount is never read back";
  EXPECT_EQ(app.list.sortColumn, 2);

  // Save replaces any width of 0 or less with 130, not with the column's own default. Column 2
  // defaults to 110 and column 3 to 85, yet both become 130, in memory and in the file.
  app.list.Save();
  EXPECT_EQ(app.list.columnWidths[2], 130) << "a width of 0 or less is replaced in memory too";
  EXPECT_EQ(app.list.columnWidths[3], 130);
  EXPECT_EQ(Stored("Download/ListViewSetting/Column2Width").toInt(), 130);
  EXPECT_EQ(Stored("Download/ListViewSetting/Column3Width").toInt(), 130);
  EXPECT_EQ(Stored("Download/ListViewSetting/Column1Width").toInt(), 1000);
  EXPECT_EQ(Stored("Download/ListViewSetting/VisibleCount").toInt(), 5);
  // Save also writes the column names, here the unchanged default for column 4.
  EXPECT_EQ(Stored("Download/ListViewSetting/Column4Name").toString(), "音質");
}

TEST_F(SettingsTest, SaversAndLoadersRoundTrip) {
  {
    AppState app;
    app.list.columnWidths = {200, 90, 91, 92, 93};
    app.list.columnNames = {"録音時間", "ﾌｧｲﾙ名", "音質", "転送日時", "録音開始時間"};
    app.list.sortColumn = 4;
    app.folders.folderAName = "会議";
    app.folders.folderBName = "メモ";
    app.folders.folderSName = "予定";
    app.folders.recordingName = "録音";
    app.folders.folderAPath = "/m/FolderA";
    app.folders.folderBPath = "/m/FolderB";
    app.folders.folderSPath = "/m/Schedule";
    app.audio.volumeSetting = 12;
    app.audio.recordingQuality = 2;
    app.layout.windowWidth = 700;
    app.layout.windowHeight = 500;
    app.layout.treePaneWidth = 210;
    app.layout.folderTreeHeight = 230;
    app.list.Save();
    app.folders.Save();
    app.audio.Save();
    app.layout.Save();
  }
  AppState app;
  app.list.Load();
  app.folders.LoadNames();
  app.audio.Load();
  app.layout.LoadSplitterSizes();
  // A null window is accepted, and the stored 700 x 500 is read back unchanged.
  app.layout.LoadFrameSize(nullptr);
  EXPECT_EQ(app.list.columnWidths, (std::array<int32_t, 5>{200, 90, 91, 92, 93}));
  EXPECT_EQ(app.list.columnNames[0], "録音時間");
  EXPECT_EQ(app.list.columnNames[4], "録音開始時間");
  EXPECT_EQ(app.list.sortColumn, 4);
  EXPECT_EQ(app.folders.folderAName, "会議");
  EXPECT_EQ(app.folders.folderBName, "メモ");
  EXPECT_EQ(app.folders.folderSName, "予定");
  EXPECT_EQ(app.folders.recordingName, "録音");
  EXPECT_EQ(app.audio.volumeSetting, 12);
  EXPECT_EQ(app.audio.recordingQuality, 2);
  EXPECT_EQ(app.layout.windowWidth, 700);
  EXPECT_EQ(app.layout.windowHeight, 500);
  EXPECT_EQ(app.layout.treePaneWidth, 210);
  EXPECT_EQ(app.layout.folderTreeHeight, 230);
  // the stored names of keys the rest of the program and older files use
  EXPECT_EQ(Stored("Download/TreeViewSetting/FolderSPath").toString(), "/m/Schedule");
  EXPECT_EQ(Stored("Download/TreeViewSetting/Recording").toString(), "録音");
  // The tree height is stored under Splitter_Hight and the window height under Y_Width, spelled
  // exactly as shown.
  EXPECT_EQ(Stored("Download/AnotherSetting/Splitter_Hight").toInt(), 230);
  EXPECT_EQ(Stored("Download/AnotherSetting/Y_Width").toInt(), 500);
}

TEST_F(SettingsTest, EmptyFolderNameReadsAsItsDefault) {
  // Each row pairs a stored key with a pointer to the FolderSettings field it loads and the
  // default that an empty value gives.
  const struct {
    const char* key;
    QString FolderSettings::*field;
    const char* fallback;
  } cases[] = {
      {"FolderAName", &FolderSettings::folderAName, "A ﾌｫﾙﾀﾞｰ"},
      {"FolderBName", &FolderSettings::folderBName, "B ﾌｫﾙﾀﾞｰ"},
      {"FolderSName", &FolderSettings::folderSName, "ｽｹｼﾞｭｰﾙ"},
      {"Recording", &FolderSettings::recordingName, "ﾚｺｰﾃﾞｨﾝｸﾞ"},
  };
  for (const auto& c : cases) {
    // An empty string is stored, which is not the same as a missing key.
    Store(QString("Download/TreeViewSetting/") + c.key, "");
  }
  AppState app;
  app.folders.LoadNames();
  for (const auto& c : cases) {
    EXPECT_EQ(app.folders.*(c.field), QString(c.fallback)) << c.key;
  }
}

TEST_F(SettingsTest, FirstRunTakesTheMachineWidePath) {
  const QString install = root_.filePath("opt/Voxtide");
  // The machine file's Path ends in one slash, and HelpPath names a folder under it.
  WriteMachineFile("[Directories]\nPath=" + install.toUtf8() + "/\nHelpPath=" + install.toUtf8() +
                   "/Help\n");
  {
    AppState app;
    app.install.Load();
    EXPECT_EQ(app.install.programPath, install) << "one trailing slash removed";
    EXPECT_EQ(app.install.messageRoot, install + "/Message");
    EXPECT_EQ(app.install.helpPath, install + "/Help");
    // defaultPath comes from XDG_DATA_HOME, not from the machine file.
    EXPECT_EQ(app.install.defaultPath, dataHome_ + "/Brightwell");
  }
  // Load also writes the paths it found to the user store, and the second start below relies on
  // that.
  EXPECT_EQ(Stored("Download/InstallSetting/ProgramPath").toString(), install);
  EXPECT_EQ(Stored("Download/InstallSetting/DownloadPath").toString(), install + "/Message");

  // A second start reads the stored values back, without the machine file.
  QFile::remove(vx::MachineSettingsPath());
  AppState again;
  again.install.Load();
  EXPECT_EQ(again.install.programPath, install);
  EXPECT_EQ(again.install.messageRoot, install + "/Message");
}

TEST_F(SettingsTest, WithoutAMachineWidePathTheStoreGoesToThePerUserFolder) {
  // There are two cases: no machine file at all, and one with a Directories group but no Path key.
  for (const QByteArray& machine : {QByteArray(), QByteArray("[Directories]\nHelpPath=/x\n")}) {
    SCOPED_TRACE(machine.toStdString());
    // Removing the user file first keeps the stored paths of the round before from being read
    // back.
    QFile::remove(vx::UserSettingsPath());
    if (machine.isEmpty()) {
      QFile::remove(vx::MachineSettingsPath());
    } else {
      WriteMachineFile(machine);
    }
    AppState app;
    app.install.Load();
    const QString perUser = dataHome_ + "/Brightwell/Voxtide";
    EXPECT_EQ(app.install.programPath, perUser);
    EXPECT_EQ(app.install.messageRoot, perUser + "/Message");
    // Checks that nothing named Message exists at the filesystem root after the load.
    EXPECT_FALSE(QFileInfo("/Message").exists());
  }
}

TEST_F(SettingsTest, ProgramPathAndDownloadPathAreReadApart) {
  const QString program = root_.filePath("prog");
  const QString elsewhere = root_.filePath("elsewhere");
  // The two stored paths are unrelated folders, so a message root derived from ProgramPath would
  // fail the check below.
  Store("Download/InstallSetting/ProgramPath", program);
  Store("Download/InstallSetting/DownloadPath", elsewhere);
  AppState app;
  app.install.Load();
  EXPECT_EQ(app.install.programPath, program);
  EXPECT_EQ(app.install.messageRoot, elsewhere);
  EXPECT_EQ(app.install.helpPath, QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/voxtide/help"))
      << "no machine-wide HelpPath: the help beside the program";
}

TEST_F(SettingsTest, ReadInstallInfo) {
  // The result is true only on the rows with a Language value. The version text is "Version " plus
  // the stored value; it ends after the space when only the Languages subgroup is present, and
  // ends with a question mark when there is no install group.
  const struct {
    const char* name;
    QByteArray machine;  // empty: no machine-wide file
    bool result;
    uint32_t language;
    const char* version;
  } cases[] = {
      {"complete", "[Install]\nVersion=2.3.4\n\n[Install/Languages]\nLanguage=17\n", true, 17, "Version 2.3.4"},
      {"no language", "[Install]\nVersion=2.3.4\n", false, 0, "Version 2.3.4"},
      {"no version value", "[Install/Languages]\nLanguage=0\n", true, 0, "Version "},
      {"no install key", "[Directories]\nPath=/x\n", false, 0, "Version ?"},
      {"no machine file", "", false, 0, "Version ?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.machine.isEmpty()) {
      QFile::remove(vx::MachineSettingsPath());
    } else {
      WriteMachineFile(c.machine);
    }
    MessageLog log;
    AppState app;
    // Setting columnCount to 0 and languageCode to 99 first shows that the call writes columnCount
    // as 5 on every row, and writes languageCode on the rows that succeed.
    app.list.columnCount = 0;
    app.languageCode = 99;
    EXPECT_EQ(app.ReadInstallInfo(), c.result);
    EXPECT_EQ(app.versionText, QString(c.version));
    EXPECT_EQ(app.list.columnCount, 5);
    if (c.result) {
      EXPECT_EQ(app.languageCode, c.language);
      EXPECT_TRUE(log.requests.empty());
    } else {
      // Each failing row raises exactly one error box, with only the Ok button and no owner
      // window.
      ASSERT_EQ(log.requests.size(), 1u);
      const vx::MessageRequest& box = log.requests[0];
      EXPECT_EQ(box.text, "ﾚｼﾞｽﾄﾘ内のﾛｹｰｼｮﾝ情報の読み出しｴﾗｰが発生しました。");
      EXPECT_EQ(box.caption, "エラー");
      EXPECT_EQ(box.icon, vx::MessageIcon::Error);
      EXPECT_EQ(box.buttons, vx::MessageButtons::Ok);
      EXPECT_EQ(box.owner, nullptr);
    }
  }
}

TEST_F(SettingsTest, FrameSizeFallsBackAndFitsTheScreen) {
  QWidget window;
  const QSize screen = window.screen()->geometry().size();
  // Without a stored size: most of the screen, never less than 590 x 435.
  const QSize first = LayoutSettings::FirstSize(window.screen()->availableGeometry());
  EXPECT_GE(first.width(), std::min(590, screen.width() - 1));
  EXPECT_GE(first.height(), std::min(435, screen.height() - 26));
  // Worked cases: 1280 x 770 gives 960 x 616, and 640 x 480 rises to the 590 x 435 floor. 500 x
  // 400 is below the floor, so its limits win and give 499 x 374.
  EXPECT_EQ(LayoutSettings::FirstSize(QRect(0, 0, 1280, 770)), QSize(960, 616));
  EXPECT_EQ(LayoutSettings::FirstSize(QRect(0, 0, 640, 480)), QSize(590, 435)) << "a small screen";
  EXPECT_EQ(LayoutSettings::FirstSize(QRect(0, 0, 500, 400)), QSize(499, 374)) << "a screen smaller still";
  const struct {
    QVariant width, height;
    int expectWidth, expectHeight;
  } cases[] = {
      {QVariant(), QVariant(), first.width(), first.height()},
      {0, 300, first.width(), first.height()},
      {640, -1, first.width(), first.height()},
      {640, 480, 640, 480},
      {screen.width(), 300, screen.width() - 1, screen.height() - 26},
      {400, screen.height() + 10, screen.width() - 1, screen.height() - 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width.toString().toStdString() + "x" + c.height.toString().toStdString());
    // Each row starts from no user file, so the row without values really has none.
    QFile::remove(vx::UserSettingsPath());
    if (c.width.isValid()) {
      Store("Download/AnotherSetting/X_Width", c.width);
      Store("Download/AnotherSetting/Y_Width", c.height);
    }
    AppState app;
    app.layout.LoadFrameSize(&window);
    EXPECT_EQ(app.layout.windowWidth, c.expectWidth);
    EXPECT_EQ(app.layout.windowHeight, c.expectHeight);
  }
}

TEST_F(SettingsTest, AudioDeviceComesFromTheEnvironmentTheSettingOrTheDefault) {
  const QByteArray saved = qgetenv("VOXTIDE_AUDIO_DEVICE");
  // The order checked is the environment variable, then the stored AudioDevice, then "default".
  // The variable is cleared first so that the two lower steps can be seen.
  qunsetenv("VOXTIDE_AUDIO_DEVICE");
  EXPECT_EQ(vx::AudioDeviceName(), "default");
  Store("Download/AnotherSetting/AudioDevice", "hw:1,0");
  EXPECT_EQ(vx::AudioDeviceName(), "hw:1,0");
  qputenv("VOXTIDE_AUDIO_DEVICE", "null");
  EXPECT_EQ(vx::AudioDeviceName(), "null");
  // isNull tells an unset variable apart from one set to empty, so the environment is put back as
  // it was for later tests.
  if (saved.isNull()) {
    qunsetenv("VOXTIDE_AUDIO_DEVICE");
  } else {
    qputenv("VOXTIDE_AUDIO_DEVICE", saved);
  }
}

TEST_F(SettingsTest, TheApplicationStateHandsItsClosingFlagOnWhileItLives) {
  {
    AppState app;
    // A new state starts out not closing, and IsClosing reads the flag of the AppState that is
    // alive now.
    EXPECT_FALSE(vx::CommandRegistry::IsClosing());
    app.closing = 1;
    EXPECT_TRUE(vx::CommandRegistry::IsClosing()) << "the commands read this state's flag";
    EXPECT_EQ(app.versionText, "Version 1.0.0");
    EXPECT_EQ(app.selection.recorderItem(), 255);
    EXPECT_EQ(app.timeAxis.timeAxisScale, 1);
  }
  EXPECT_FALSE(vx::CommandRegistry::IsClosing()) << "nothing is read from a state that is gone";
}


// The kept positions: a forget takes only the files it names (a file, or the
// files under a folder), never the list because of a path that names
// nothing; the last one forgotten leaves no empty value behind; a settings
// file that cannot be read is never written over.
TEST_F(SettingsTest, ForgettingPositionsTakesOnlyTheFilesItNames) {
  namespace p = vx::positions;
  const QString key = QStringLiteral("Download/PlaybackSetting/LastPositions");
  const QStringList kept = {QStringLiteral("/s/FolderA/a.wav"), QStringLiteral("/s/FolderA/Sub/b.wav"),
                            QStringLiteral("/s/FolderB/a.wav"), QStringLiteral("/s/FolderAB/c.wav")};
  const struct {
    const char* forget;
    int left;
  } cases[] = {{"", 4},           {"/", 4},          {"//", 4},          {"s", 4},
               {"s/FolderA", 4},  {"/s/./FolderA", 4}, {"/s/FolderA/..", 4}, {"/s/FolderA/Sub", 3},
               {"/s/FolderA/", 2}, {"/s/FolderA", 2},  {"/s/FolderB/a.wav", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forget);
    // The stored list is reset before each row, so every row starts from the same four positions.
    Store(key, QVariant());
    // The positions are 1000, 2000, 3000 and 4000, so FolderAB/c.wav, the fourth, holds 4000.
    for (int i = 0; i < kept.size(); ++i) p::Remember(kept[i], 1000u * static_cast<unsigned>(i + 1));
    p::Forget(QLatin1String(c.forget));
    int left = 0;
    // A Recall of 0 counts as forgotten.
    for (const QString& path : kept) left += p::Recall(path) != 0 ? 1 : 0;
    EXPECT_EQ(left, c.left);
    // The stored list is checked too, so each Forget must have written its result back to the
    // file.
    EXPECT_EQ(Stored(key).toStringList().size(), c.left);
  }
  EXPECT_EQ(p::Recall(QStringLiteral("/s/FolderAB/c.wav")), 4000u) << "a folder's name is no prefix of another's";

  // /s covers all four kept files, so the list becomes empty.
  p::Forget(QStringLiteral("/s"));
  EXPECT_FALSE(Stored(key).isValid());
  // Reading the file's raw text shows that the key name itself is gone, not just its value.
  QFile file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Brightwell/Voxtide.conf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("LastPositions")) << "an empty list stays in the file";
}

}  // namespace
