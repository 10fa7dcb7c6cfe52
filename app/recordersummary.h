// The recorder session as the document's summary source: a recorder folder's
// file count asked of the recorder session.
#pragma once

#include <memory>

#include "dictationdoc.h"

class CDssDeviceCtrl;

// A summary source over the recorder session `session` (null: no recorder).
// Failures are reported through ReportRecorderError.
std::unique_ptr<RecorderSummarySource> MakeSessionSummarySource(CDssDeviceCtrl* session);
