// The one place that turns recorder result codes into messages.
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

#include "devicecheck.h"

// The kind of a result: 1 for results of the recorder library; any other kind
// uses the second message of each code.
constexpr uint16_t kRecorderResultKind = 1;

// Shows the message for (kind, code) in a warning box and, for codes that call
// for it, afterwards asks for a new device check through the report source. `text` replaces the message's "%s"; without it the recorder name of
// the report source is used. Codes 6, 8, 13 and 14 show nothing. Codes whose
// string is missing from the table show an empty box without a text and nothing
// with one. Returns whether a box was shown.
// From another thread the report is handed to the user-interface thread and
// shown there later (false is returned); it never blocks the caller.
bool ReportRecorderError(uint16_t kind, int32_t code, const QString& text = QString());

// The string id and the rescan rule of (kind, code); id 0 means no message.
struct RecorderErrorEntry {
  int stringId = 0;
  bool withText = true;  // the message takes "%s"
  bool rescan = false;
};
RecorderErrorEntry RecorderErrorFor(uint16_t kind, int32_t code);

// What a report reads from the application when it is shown: the recorder's
// name (the "%s" when no text is given), the system family (how a rescan is
// asked for), where a rescan is asked for and how the session's device-check
// suspension is lifted before a check on systems older than family 0x300.
// Read on the user-interface thread only. An unset part reads as an empty
// name and family -1; without `deviceChecks` no rescan is asked for; without
// `liftSuspension` nothing is lifted.
struct RecorderReportSource {
  std::function<QString()> recorderName;
  std::function<int32_t()> osFamily;
  QPointer<vx::DeviceCheckRequests> deviceChecks;
  std::function<void()> liftSuspension;
};
void SetRecorderReportSource(RecorderReportSource source);
