// The status bar's text for each status the parts of the program report.
#pragma once

#include <QString>

#include "statusupdate.h"

class CDictationDoc;

namespace vx::app {

// The text of `status`. The file count is that of the listed folder, or of
// the selected recorder folder in recorder mode (empty while it is not
// known); without a document it is empty.
QString StatusText(vx::Status status, const CDictationDoc* document);

}  // namespace vx::app
