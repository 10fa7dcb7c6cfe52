// The texts that say why a recording or voice file could not be imported,
// in the interface's language.
#pragma once

#include <QString>

#include "dssfile.h"
#include "dssimport.h"

namespace vx {

// The reason of a failed import: the .dss's error, "not a voice file", or
// the system's text for the file error.
QString ImportFailureText(const dss::ImportOutcome& outcome);

}  // namespace vx
