#include "recordererror.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include "mainwindow.h"
#include "messagebox.h"
#include "stringids.h"
#include "stringtable.h"

namespace {

struct Row {
  int32_t code;
  int recorderKind;  // message for results of the recorder library
  int otherKind;     // message for any other kind
  bool withText;
  bool rescan;
};

// Codes 6, 8, 13 and 14 are not listed: they show nothing. Any code not
// listed otherwise falls back to "cannot connect".
constexpr Row kRows[] = {
    {3, vx::IDS_REC_NO_RESPONSE, vx::IDS_REC_NO_RESPONSE_2, true, true},
    {4, vx::IDS_REC_COMM_ERROR, vx::IDS_REC_COMM_ERROR_2, true, true},
    {5, vx::IDS_REC_BATTERY, vx::IDS_REC_BATTERY_2, true, false},
    {7, vx::IDS_REC_NOT_CONNECTED, vx::IDS_REC_NOT_CONNECTED_2, true, false},
    {132, vx::IDS_REC_PORT_CLOSE_FAILED, vx::IDS_REC_PORT_CLOSE_FAILED_2, true, true},
    {255, vx::IDS_REC_EXCEPTION, vx::IDS_REC_EXCEPTION_2, true, true},
    {256, vx::IDS_REC_NO_CARD, vx::IDS_REC_NO_CARD, true, false},
    {257, vx::IDS_REC_CARD_INVALID, vx::IDS_REC_CARD_INVALID, true, false},
    {258, vx::IDS_REC_CARD_PROTECTED, vx::IDS_REC_CARD_PROTECTED, true, false},
    {259, vx::IDS_REC_CODE_259, vx::IDS_REC_CODE_259, false, false},
    {260, vx::IDS_REC_CARD_FULL, vx::IDS_REC_CARD_FULL, true, false},
    {261, vx::IDS_REC_CODE_261, vx::IDS_REC_CODE_261, false, false},
    {4351, vx::IDS_REC_UNEXPECTED, vx::IDS_REC_UNEXPECTED_2, true, true},
};

constexpr int32_t kSilentCodes[] = {6, 8, 13, 14};

}  // namespace

RecorderErrorEntry RecorderErrorFor(uint16_t kind, int32_t code) {
  for (int32_t silent : kSilentCodes) {
    if (code == silent) {
      return {0, false, false};
    }
  }
  const bool recorderKind = kind == kRecorderResultKind;
  for (const Row& row : kRows) {
    if (row.code == code) {
      return {recorderKind ? row.recorderKind : row.otherKind, row.withText, row.rescan};
    }
  }
  return {recorderKind ? vx::IDS_REC_CANNOT_CONNECT : vx::IDS_REC_CANNOT_CONNECT_2, true, false};
}

namespace {
RecorderReportSource& ReportSource() {
  static RecorderReportSource source;
  return source;
}
}  // namespace

void SetRecorderReportSource(RecorderReportSource source) { ReportSource() = std::move(source); }

bool ReportRecorderError(uint16_t kind, int32_t code, const QString& text) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app != nullptr && QThread::currentThread() != app->thread()) {
    // Message boxes live on the user-interface thread. Queued, not blocking:
    // that thread may be waiting for the caller to finish.
    QMetaObject::invokeMethod(app, [kind, code, text] { ReportRecorderError(kind, code, text); },
                              Qt::QueuedConnection);
    return false;
  }
  const RecorderErrorEntry entry = RecorderErrorFor(kind, code);
  if (entry.stringId == 0) {
    return false;
  }
  const RecorderReportSource& source = ReportSource();
  QWidget* frame = vx::MainWindow();

  bool shown = false;
  if (vx::HasString(entry.stringId)) {
    const QString arg = !text.isEmpty() ? text : (source.recorderName ? source.recorderName() : QString());
    vx::ShowMessage(frame, vx::FormatMessage(vx::LoadString(entry.stringId), arg), vx::MessageIcon::Warning);
    shown = true;
  } else if (text.isEmpty()) {
    // The message is missing from the table: an empty box, as the program
    // always showed for these codes; with a text there is nothing to put it in.
    vx::ShowMessage(frame, QString(), vx::MessageIcon::Warning);
    shown = true;
  }

  if (entry.rescan && source.deviceChecks) {
    const int32_t family = source.osFamily ? source.osFamily() : -1;
    if (family >= 0x300 || family < 0) {
      source.deviceChecks->Post();
    } else {
      // Older systems: the options dialog's suspension is lifted first and the
      // check runs before the reporter returns.
      if (source.liftSuspension) {
        source.liftSuspension();
      }
      source.deviceChecks->Send();
    }
  }
  return shown;
}
