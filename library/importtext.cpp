/*
 * Gives one reason text for an import outcome, checking the .dss error, then the not-a-voice-file
 * flag, then file errors, with the system's text last.
 */
#include "importtext.h"

#include <cstring>

#include "mountedrecorder.h"
#include "stringids.h"
#include "stringtable.h"

namespace vx {

QString ImportFailureText(const dss::ImportOutcome& outcome) {
  if (outcome.dssError != dss::DssError::None) return DssErrorText(outcome.dssError);
  if (outcome.notVoiceFile) return LoadString(ids::IDS_IMPORT_NOT_VOICE_FILE);
  if (outcome.fileError == ENOENT) return LoadString(ids::IDS_DSS_NOT_FOUND);
  if (outcome.fileError == ELOOP || outcome.fileError == EINVAL) return LoadString(ids::IDS_DSS_NOT_REGULAR);
  // A zero fileError falls back to EIO's text, so an outcome with no recorded error still gets a
  // system message.
  return QString::fromLocal8Bit(std::strerror(outcome.fileError != 0 ? outcome.fileError : EIO));
}

}  // namespace vx
