// The recorder session as the document's summary source: a recorder folder's
// file count asked of the application's CDssDeviceCtrl.
#pragma once

#include <memory>

#include "dictationdoc.h"

class AppState;

// A summary source over `app.deviceCtrl` (read at each call; no session means
// no recorder). Failures are reported through ReportRecorderError.
std::unique_ptr<RecorderSummarySource> MakeSessionSummarySource(AppState& app);
