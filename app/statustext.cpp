/*
 * Maps each status to its status-bar text. The fixed table is searched first, and only statuses
 * missing from it reach the switch, where the file count and the playing text are built. Any other
 * status gives an empty text.
 */
#include "statustext.h"

#include "dictationdoc.h"
#include "messagebox.h"
#include "stringids.h"
#include "stringtable.h"

namespace vx::app {

namespace {

// The statuses whose text is one string of the table as it stands.
constexpr struct {
  vx::Status status;
  int stringId;
} kPlainTexts[] = {
    {vx::Status::Rewinding, vx::ids::IDS_STATUS_REWINDING},
    {vx::Status::FastForwarding, vx::ids::IDS_STATUS_FAST_FORWARDING},
    {vx::Status::Transferring, vx::ids::IDS_STATUS_TRANSFERRING},
    {vx::Status::Deleting, vx::ids::IDS_STATUS_DELETING},
    {vx::Status::PasteNoVoiceFiles, vx::ids::IDS_PASTE_NO_VOICE_FILES},
    {vx::Status::PasteNoFiles, vx::ids::IDS_PASTE_NO_FILES},
    {vx::Status::PasteNoFolder, vx::ids::IDS_PASTE_NO_FOLDER},
};

QString FileCountText(const CDictationDoc* document) {
  if (document == nullptr) return {};
  // A negative recorder count marks one not read yet, and it gives no text rather than a number.
  if (document->recorderMode && document->recorderFileCount < 0) {
    return {};  // a recorder folder whose count is not known yet
  }
  const int count = document->recorderMode ? document->recorderFileCount : document->fileCount;
  return vx::LoadCountedString(vx::ids::IDS_STATUS_FILE_COUNT, count);
}

}  // namespace

QString StatusText(vx::Status status, const CDictationDoc* document) {
  for (const auto& row : kPlainTexts) {
    if (row.status == status) return vx::LoadString(row.stringId);
  }
  switch (status) {
    case vx::Status::FileCount:
      return FileCountText(document);
    case vx::Status::Playing:
      // The playing text is always formatted with "WAV" as its argument.
      return vx::FormatMessage(vx::LoadString(vx::ids::IDS_STATUS_PLAYING), QStringLiteral("WAV"));
    default:
      return {};
  }
}

}  // namespace vx::app
