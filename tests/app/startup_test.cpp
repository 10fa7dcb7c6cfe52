// Start-up of the application: the start argument, the checks that end
// start-up (with their messages or silently) and the single instance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <vector>

#include "apptestenv.h"
#include "dictationapp.h"
#include "mainframe.h"
#include "startoptions.h"
#include "stringids.h"
#include "stringtable.h"

namespace {

struct StartArgumentCase {
  const char* argument;
  const char* folder;
  const char* file;
  int openOnStart;
  int playOnStart;
};

class StartArgumentTest : public ::testing::TestWithParam<StartArgumentCase> {};

TEST_P(StartArgumentTest, GivesFolderFileAndOption) {
  const StartArgumentCase& c = GetParam();
  CDictationApp app;
  app.start.openOnStart = 7;  // reset by the start argument step
  app.ApplyStartArgument(QString::fromUtf8(c.argument));
  EXPECT_EQ(app.selection.folderPath(), QString::fromUtf8(c.folder));
  EXPECT_EQ(app.selection.fileName(), QString::fromUtf8(c.file));
  EXPECT_EQ(app.start.openOnStart, c.openOnStart);
  EXPECT_EQ(app.start.playOnStart, c.playOnStart);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StartArgumentTest,
    ::testing::Values(
        StartArgumentCase{R"(-O "/home/user/Rec/a.wav")", "/home/user/Rec", "a.wav", 1, 0},
        StartArgumentCase{R"(-P "/Rec/a.wav")", "/Rec", "a.wav", 0, 1},
        StartArgumentCase{R"(-o "/x/y z/b c.wav")", "/x/y z", "b c.wav", 1, 0},
        StartArgumentCase{R"(-p "/Schedule/20240102/VX_S0003.wav")", "/Schedule/20240102",
                          "VX_S0003.wav", 0, 1},
        // Another option is parsed the same way but sets neither flag.
        StartArgumentCase{R"(-X "/a/b.wav")", "/a", "b.wav", 0, 0},
        StartArgumentCase{"", "", "", 0, 0}),
    [](const ::testing::TestParamInfo<StartArgumentCase>& param) {
      return std::to_string(param.index);
    });

TEST(StartArgumentText, QuotesThePathAfterAnOption) {
  using Case = std::pair<QStringList, QString>;
  const std::vector<Case> cases = {
      {{"-O", "/a b/c.wav"}, R"(-O "/a b/c.wav")"},
      {{"-p", R"("/x.wav")"}, R"(-p "/x.wav")"},
      // Relative paths name files where the program was started from.
      {{"-O", "rec/c.wav"}, "-O \"" + QDir::currentPath() + "/rec/c.wav\""},
      {{"-P", "../c.wav"}, "-P \"" + QDir::cleanPath(QDir::currentPath() + "/../c.wav") + "\""},
      {{}, ""},
      {{"foo", "bar"}, "foo bar"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDictationApp::ArgumentText(c.first), c.second) << c.first.join(' ').toStdString();
  }
  EXPECT_TRUE(CDictationApp::IsAutomationStart({"-Embedding"}));
  EXPECT_TRUE(CDictationApp::IsAutomationStart({"-automation"}));
  EXPECT_FALSE(CDictationApp::IsAutomationStart({"-O", "/Embedding"}));
  EXPECT_FALSE(CDictationApp::IsAutomationStart({"-O", R"("/tmp/a.wav")"}));
}

// What a failing start-up shows: nothing, or exactly one message.
struct FailureCase {
  const char* name;
  enum { Missing, NoExport, Present } converter;
  const char* audioDevice;
  bool withLanguage;
  int messageId;  // 0: ends silently
  int captionId;
};

class StartupFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartupFailureTest, EndsWithTheRightMessageOrSilently) {
  const FailureCase& c = GetParam();
  AppTestEnv env;
  env.WriteMachineSettings(c.withLanguage);
  StartupEnvironment startup = env.Startup();
  if (c.converter == FailureCase::Missing) {
    startup.libraryDir = env.root() + QStringLiteral("/empty");
  } else if (c.converter == FailureCase::NoExport) {
    startup.libraryDir = QStringLiteral(VX_TEST_CONVERTER_NO_EXPORT_DIR);
  }
  startup.audioDevice = QString::fromLatin1(c.audioDevice);

  CDictationApp app(startup);
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.StartupExitCode(), 1) << "a failed start must end the process with a failure status";
  EXPECT_EQ(app.MainFrame(), nullptr);
  EXPECT_EQ(app.ratebridgeLibrary.IsLoaded(), c.converter == FailureCase::Present);
  if (c.messageId == 0) {
    EXPECT_TRUE(env.messages.empty());
  } else {
    ASSERT_EQ(env.messages.size(), 1u);
    const vx::MessageRequest& message = env.messages.front();
    EXPECT_EQ(message.text, vx::LoadString(c.messageId));
    EXPECT_EQ(message.caption, vx::LoadString(c.captionId));
    EXPECT_EQ(message.icon, vx::MessageIcon::Error);
    EXPECT_EQ(message.owner, nullptr);
  }
  // Nothing was written to the user settings on the way.
  EXPECT_FALSE(env.UserSettingsExist());
  app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartupFailureTest,
    ::testing::Values(
        FailureCase{"ConverterMissing", FailureCase::Missing, "null", true, 0, 0},
        FailureCase{"ConverterWithoutExport", FailureCase::NoExport, "null", true, 0, 0},
        // No wave output: ends before the installation information is read,
        // so the missing "Language" is never reported.
        FailureCase{"NoWaveOutput", FailureCase::Present, "vx_no_such_output_device", false,
                    vx::ids::IDS_NO_WAVE_OUTPUT, vx::ids::IDS_APP_CAPTION},
        FailureCase{"LanguageMissing", FailureCase::Present, "null", false,
                    vx::ids::IDS_INSTALL_INFO_READ_ERROR, vx::ids::IDS_ERROR_CAPTION}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

TEST(Startup, AutomationStartReadsInstallationAndShowsNoWindow) {
  AppTestEnv env;
  env.WriteMachineSettings(true, QStringLiteral("2.5.1"), 16);
  StartupEnvironment startup = env.Startup();
  startup.automation = true;
  startup.argument = QStringLiteral(R"(-P "/Rec/a.wav")");
  CDictationApp app(startup);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(env.messages.empty());
  EXPECT_EQ(app.MainFrame(), nullptr);
  EXPECT_EQ(app.versionText, QStringLiteral("Version 2.5.1"));
  EXPECT_EQ(app.languageCode, 16u);
  EXPECT_NE(app.resamplingEntry, nullptr);
  EXPECT_EQ(app.start.playOnStart, 1);
  EXPECT_EQ(app.selection.fileName(), QStringLiteral("a.wav"));
  app.ExitInstance();
}

TEST(Startup, TheBoundConverterConvertsThroughTheSharedDeclaration) {
  AppTestEnv env;
  env.WriteMachineSettings();
  StartupEnvironment startup = env.Startup();
  startup.automation = true;
  startup.libraryDir = QStringLiteral(VX_TEST_RATEBRIDGE_DIR);  // the real converter
  CDictationApp app(startup);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Voxtide"));
  ASSERT_NE(app.resamplingEntry, nullptr);
  // One block of each mode and the flush, as a transfer makes them: with the
  // arguments in another order the converter would read the state as the
  // block and write samples over it.
  const struct {
    uint8_t mode;
    int32_t outputs;
  } modes[] = {{0, 1411}, {1, 2752}, {2, 1854}};
  for (const auto& m : modes) {
    SCOPED_TRACE(static_cast<int>(m.mode));
    ResamplerState state{};
    state.reset = 1;
    state.mode = m.mode;
    std::vector<unsigned char> block(RATEBRIDGE_BLOCK_BYTES, 0);
    std::vector<short> pcm(RATEBRIDGE_MAX_OUTPUT, 0x5555);
    ASSERT_EQ(app.resamplingEntry(block.data(), pcm.data(), &state), 0);
    EXPECT_EQ(state.reset, 0);
    EXPECT_EQ(state.outputCount, m.outputs);
    while (state.holdInput != 0) {
      ASSERT_EQ(app.resamplingEntry(block.data(), pcm.data(), &state), 0);
    }
    ASSERT_EQ(app.resamplingEntry(nullptr, pcm.data(), &state), 0);
    EXPECT_EQ(state.endOfStream, 1);
  }
  app.ExitInstance();
}

// Run as a real process: an automation start ends at once with status 0
// instead of holding the single instance without a window.
TEST(Startup, AutomationStartsEndAtOnce) {
  AppTestEnv env;
  env.WriteMachineSettings();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("VOXTIDE_AUDIO_DEVICE"), QStringLiteral("null"));
  for (const char* option : {"-Embedding", "-Automation"}) {
    QProcess vxp;
    vxp.setProcessEnvironment(environment);
    vxp.start(QStringLiteral(VX_TEST_VXP), {QLatin1String(option)});
    ASSERT_TRUE(vxp.waitForFinished(20000)) << option << " kept running";
    EXPECT_EQ(vxp.exitCode(), 0) << option;
  }
  // From a plain shell without XDG_RUNTIME_DIR a start prints no warning.
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  {
    QProcess vxp;
    vxp.setProcessEnvironment(environment);
    vxp.start(QStringLiteral(VX_TEST_VXP), {QStringLiteral("-Embedding")});
    ASSERT_TRUE(vxp.waitForFinished(20000));
    EXPECT_FALSE(vxp.readAllStandardError().contains("XDG_RUNTIME_DIR"));
  }
}

// A mistyped option is refused with a message and status 2 before anything
// needs a display; Qt's own options and a lone file path are taken.
TEST(Startup, UnknownOptionsAreRefusedBeforeADisplayIsNeeded) {
  const struct {
    std::vector<const char*> argv;
    bool ok;
    std::vector<std::string> arguments;  // when ok
  } cases[] = {
      {{"vxp"}, true, {}},
      {{"vxp", "-O", "/m/a.wav"}, true, {"-O", "/m/a.wav"}},
      {{"vxp", "-p", "/m/a.wav"}, true, {"-p", "/m/a.wav"}},
      {{"vxp", "/m/a.wav"}, true, {"-O", "/m/a.wav"}},
      {{"vxp", "-style", "fusion", "-platform=offscreen", "--reverse", "a.wav"}, true,
       {"-O", "a.wav", "-style", "fusion", "-platform=offscreen", "--reverse"}},
      {{"vxp", "-Embedding"}, true, {"-Embedding"}},
      {{"vxp", "--bogus"}, false, {}},
      {{"vxp", "-O"}, false, {}},
      {{"vxp", "-style"}, false, {}},
      {{"vxp", "-reverse=1"}, false, {}},
      {{"vxp", "a.wav", "b.wav"}, false, {}},
      {{"vxp", "-O", "a.wav", "b.wav"}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(none)");
    const vx::app::StartOptions options = vx::app::CheckStartOptions(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(options.ok, c.ok) << options.problem;
    if (c.ok) {
      EXPECT_EQ(options.arguments, c.arguments);
    } else {
      EXPECT_FALSE(options.problem.empty());
    }
  }

  // The program itself, with no display to reach.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  QProcess vxp;
  vxp.setProcessEnvironment(environment);
  vxp.start(QStringLiteral(VX_TEST_VXP), {QStringLiteral("--bogus")});
  ASSERT_TRUE(vxp.waitForFinished(20000));
  EXPECT_EQ(vxp.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(vxp.exitCode(), 2);
  EXPECT_TRUE(vxp.readAllStandardError().contains("unknown option \"--bogus\""));
}

TEST(Startup, SecondInstanceMakesTheFirstRestoreAndEnds) {
  AppTestEnv env;
  env.WriteMachineSettings();
  CDictationApp app(env.Startup());
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  frame->showMinimized();
  QCoreApplication::processEvents();
  EXPECT_EQ(frame->restoreCount(), 0);

  // The real program, in the same private world.
  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  second.setProcessEnvironment(environment);
  QElapsedTimer clock;
  clock.start();
  second.start(QStringLiteral(VX_TEST_VXP), {});
  ASSERT_TRUE(second.waitForStarted(5000));
  // Keep this instance's event loop running while the second one asks.
  while (second.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
    QTest::qWait(20);
  }
  ASSERT_EQ(second.state(), QProcess::NotRunning);
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  // A main window takes at least two seconds to appear: the second start
  // ended well before that, so it made none.
  EXPECT_LT(clock.elapsed(), CMainFrame::kSplashWaitMs);
  EXPECT_TRUE(second.readAllStandardOutput().isEmpty());

  for (int i = 0; i < 100 && frame->restoreCount() == 0; ++i) {
    QTest::qWait(20);
  }
  EXPECT_EQ(frame->restoreCount(), 1);
  EXPECT_FALSE(frame->isMinimized());
  app.ExitInstance();
}

}  // namespace
