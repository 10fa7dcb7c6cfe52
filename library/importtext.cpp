#include "importtext.h"

#include <cstring>

#include "stringids.h"
#include "stringtable.h"

namespace vx {

QString DssErrorText(dss::DssError error) {
  switch (error) {
    case dss::DssError::None:
      return {};
    case dss::DssError::NotFound:
      return LoadString(ids::IDS_DSS_NOT_FOUND);
    case dss::DssError::NotRegular:
      return LoadString(ids::IDS_DSS_NOT_REGULAR);
    case dss::DssError::NotDss:
      return LoadString(ids::IDS_DSS_NOT_DSS);
    case dss::DssError::Damaged:
      return LoadString(ids::IDS_DSS_DAMAGED);
    case dss::DssError::Truncated:
      return LoadString(ids::IDS_DSS_TRUNCATED);
    case dss::DssError::ReadError:
      return LoadString(ids::IDS_DSS_READ_ERROR);
    case dss::DssError::Changed:
      return LoadString(ids::IDS_DSS_CHANGED);
  }
  return {};
}

QString ImportFailureText(const dss::ImportOutcome& outcome) {
  if (outcome.dssError != dss::DssError::None) return DssErrorText(outcome.dssError);
  if (outcome.notVoiceFile) return LoadString(ids::IDS_IMPORT_NOT_VOICE_FILE);
  if (outcome.fileError == ENOENT) return LoadString(ids::IDS_DSS_NOT_FOUND);
  if (outcome.fileError == ELOOP || outcome.fileError == EINVAL) return LoadString(ids::IDS_DSS_NOT_REGULAR);
  return QString::fromLocal8Bit(std::strerror(outcome.fileError != 0 ? outcome.fileError : EIO));
}

}  // namespace vx
