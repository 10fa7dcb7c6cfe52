/*
 * Sets up and runs the recorder tree tests. SetUp makes a temporary directory, redirects the
 * configuration home into it, writes a tone and creates a virtual card with kIdentifier through
 * the card tool. It then sends recorder reports, device-check requests and message boxes into the
 * fixture's logs and sets the main window. MakeView creates a session first if none exists, so
 * tests may call it directly. TearDown destroys the view before the session, then unhooks the
 * global window, responder and report source.
 */
#include "treefixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <vector>

#include "mainwindow.h"
#include "recordererror.h"
#include "qtwavefiles.h"
#include "settings.h"
#include "settingskeys.h"
#include "stringtable.h"
#include "windowmessages.h"

namespace treetest {

bool WriteTone(const QString& path) {
  constexpr quint32 kRate = 8000;
  // 4000 frames at 8000 Hz give half a second of sound.
  constexpr quint32 kFrames = 4000;
  // A sawtooth of 200 Hz.
  std::vector<std::int16_t> samples(kFrames);
  // i % 40 runs from 0 to 39, so samples rise from -12000 to 11400 in steps of 600. One period is
  // 40 frames, which is 200 Hz at 8000 Hz.
  for (quint32 i = 0; i < kFrames; ++i) samples[i] = static_cast<std::int16_t>((i % 40) * 600 - 12000);
  return vx::testing::WriteFile(path, vx::testing::Pcm16WaveBytes(samples, kRate));
}

int MessageLog::Count(int message) const {
  int n = 0;
  for (const Entry& e : received) n += e.message == message ? 1 : 0;
  return n;
}

int MessageLog::Count(int message, std::uintptr_t wParam, std::intptr_t lParam) const {
  int n = 0;
  // Unlike the one-argument Count, this overload matches an entry only when both parameters are
  // equal as well.
  for (const Entry& e : received) n += (e.message == message && e.wParam == wParam && e.lParam == lParam) ? 1 : 0;
  return n;
}

bool MessageLog::event(QEvent* event) {
  // Only event types strictly between QEvent::User and QEvent::MaxUser are taken as window
  // messages and logged. All others go to QWidget unchanged.
  if (event->type() > QEvent::User && event->type() < QEvent::MaxUser) {
    const auto* message = static_cast<vx::WindowMessageEvent*>(event);
    received.push_back({message->message(), message->wParam(), message->lParam()});
    return true;
  }
  return QWidget::event(event);
}

void RecorderFixture::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  QDir(dir_.path()).mkpath(QStringLiteral("config"));
  // Configuration under the standard XDG location, such as what SetAutoTransfer writes, goes into
  // the temporary directory instead of the user's.
  qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toLocal8Bit());
  card_ = dir_.path() + QStringLiteral("/card");
  tone_ = dir_.path() + QStringLiteral("/tone.wav");
  ASSERT_TRUE(WriteTone(tone_));
  ASSERT_EQ(RunCardTool({QStringLiteral("create"), card_, QStringLiteral("--id"), QLatin1String(kIdentifier)}).status(), 0);
  qputenv("VOXTIDE_CARD", card_.toLocal8Bit());
  // Recorder messages name the recorder this state holds, as the application's do.
  SetRecorderReportSource(
      {[this] { return app_.selection.recorderName(); }, [this] { return app_.osFamily; }, &deviceChecks_, {}});
  QObject::connect(&deviceChecks_, &vx::DeviceCheckRequests::requested, &mainWindow_,
                   [this] { mainWindow_.Log(MessageLog::kDeviceCheck); });
  // Every message box request is kept in messages_ and answered Ok at once, so no dialog blocks
  // the test.
  vx::SetMessageResponder([this](const vx::MessageRequest& request) {
    messages_.push_back(request);
    return vx::MessageResult::Ok;
  });
  vx::SetMainWindow(&mainWindow_);
}

void RecorderFixture::TearDown() {
  // The view holds the raw pointer from session_.get(), so it must go first.
  view_.reset();
  session_.reset();
  vx::SetMainWindow(nullptr);
  vx::SetMessageResponder({});
  SetRecorderReportSource({});
  qunsetenv("VOXTIDE_CARD");
}

void RecorderFixture::AddRecording(const char* folder) {
  ASSERT_EQ(RunCardTool({QStringLiteral("add"), card_, QStringLiteral("--folder"), QLatin1String(folder), tone_}).status(), 0);
}

void RecorderFixture::Plug(bool in) {
  // VXCARD.ID on the card shows whether it is plugged in. When that already matches `in`, the tool
  // is not run, so calling Plug twice is harmless.
  if (QFile::exists(card_ + QStringLiteral("/VXCARD.ID")) == in) {
    return;
  }
  ASSERT_EQ(RunCardTool({in ? QStringLiteral("plug") : QStringLiteral("unplug"), card_}).status(), 0);
}

void RecorderFixture::MakeSession() {
  session_ = std::make_unique<CDssDeviceCtrl>(QStringLiteral(VX90USB_DIR));
  session_->Poll();
}

void RecorderFixture::MakeView() {
  if (!session_) {
    MakeSession();
  }
  view_ = std::make_unique<CDictationDeviceTreeView>(app_.selection, session_.get());
  view_->SetHost(&host_);
  view_->SetFolderTree(&folderTree_);
  QObject::connect(view_.get(), &CDictationDeviceTreeView::treeSelectionMoved, &folderTree_,
                   [this] { folderTree_.Log(MessageLog::kTreeSelectionMoved); });
  view_->SetTransferStarter(&starter_);
  view_->resize(260, 320);
  view_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
}

void RecorderFixture::DeviceChange() {
  view_->OnDeviceChange(vx::DBT_DEVNODES_CHANGED);
}

void RecorderFixture::SetAutoTransfer(int value) {
  vx::WriteUserInt(vx::settings::kDownloadSection, vx::settings::kAutoTransfer, value);
}

// This builds the text a message box would show for stringId, filled with "QL-73", so it can be
// compared with messages_.
QString RecorderFixture::MessageText(int stringId) const {
  return vx::FormatMessage(vx::LoadString(stringId), QStringLiteral("QL-73"));
}

}  // namespace treetest
