#include "treefixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include "mainwindow.h"
#include "settings.h"
#include "settingskeys.h"
#include "stringtable.h"
#include "windowmessages.h"

namespace treetest {

int Vxcard(const QStringList& arguments, QString* output) {
  return vx::testing::RunProgram(QStringLiteral(VXCARD_PATH), arguments, output);
}

bool WriteTone(const QString& path) {
  constexpr quint32 kRate = 8000;
  constexpr quint32 kFrames = 4000;
  QByteArray bytes;
  auto u32 = [&bytes](quint32 v) {
    const quint32 le = qToLittleEndian(v);
    bytes.append(reinterpret_cast<const char*>(&le), 4);
  };
  auto u16 = [&bytes](quint16 v) {
    const quint16 le = qToLittleEndian(v);
    bytes.append(reinterpret_cast<const char*>(&le), 2);
  };
  bytes.append("RIFF");
  u32(36 + kFrames * 2);
  bytes.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  bytes.append("data");
  u32(kFrames * 2);
  for (quint32 i = 0; i < kFrames; ++i) {
    u16(static_cast<quint16>(static_cast<qint16>((i % 40) * 600 - 12000)));
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int MessageLog::Count(int message) const {
  int n = 0;
  for (const Entry& e : received) n += e.message == message ? 1 : 0;
  return n;
}

int MessageLog::Count(int message, std::uintptr_t wParam, std::intptr_t lParam) const {
  int n = 0;
  for (const Entry& e : received) n += (e.message == message && e.wParam == wParam && e.lParam == lParam) ? 1 : 0;
  return n;
}

bool MessageLog::event(QEvent* event) {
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
  qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toLocal8Bit());
  card_ = dir_.path() + QStringLiteral("/card");
  tone_ = dir_.path() + QStringLiteral("/tone.wav");
  ASSERT_TRUE(WriteTone(tone_));
  ASSERT_EQ(Vxcard({QStringLiteral("create"), card_, QStringLiteral("--id"), QLatin1String(kIdentifier)}), 0);
  qputenv("VOXTIDE_CARD", card_.toLocal8Bit());
  vx::SetMessageResponder([this](const vx::MessageRequest& request) {
    messages_.push_back(request);
    return vx::MessageResult::Ok;
  });
  vx::SetMainWindow(&mainWindow_);
}

void RecorderFixture::TearDown() {
  view_.reset();
  session_.reset();
  vx::SetMainWindow(nullptr);
  vx::SetMessageResponder({});
  qunsetenv("VOXTIDE_CARD");
}

void RecorderFixture::AddRecording(const char* folder) {
  ASSERT_EQ(Vxcard({QStringLiteral("add"), card_, QStringLiteral("--folder"), QLatin1String(folder), tone_}), 0);
}

void RecorderFixture::Plug(bool in) {
  if (QFile::exists(card_ + QStringLiteral("/VXCARD.ID")) == in) {
    return;
  }
  ASSERT_EQ(Vxcard({in ? QStringLiteral("plug") : QStringLiteral("unplug"), card_}), 0);
}

void RecorderFixture::MakeSession() {
  session_ = std::make_unique<CDssDeviceCtrl>(QStringLiteral(VX90USB_DIR));
  session_->Poll();
}

void RecorderFixture::MakeView() {
  if (!session_) {
    MakeSession();
  }
  view_ = std::make_unique<CDictationDeviceTreeView>(app_, session_.get());
  view_->SetHost(&host_);
  view_->SetFolderTree(&folderTree_);
  view_->SetTransferStarter(&starter_);
  view_->resize(260, 320);
  view_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
}

void RecorderFixture::DeviceChange() {
  vx::SendWindowMessage(view_.get(), vx::WM_DEVICECHANGE_MSG, vx::DBT_DEVNODES_CHANGED, 0);
}

void RecorderFixture::SetAutoTransfer(int value) {
  vx::WriteUserInt(vx::settings::kDownloadSection, vx::settings::kAutoTransfer, value);
}

QString RecorderFixture::MessageText(int stringId) const {
  return vx::FormatMessage(vx::LoadString(stringId), QStringLiteral("QL-73"));
}

}  // namespace treetest
