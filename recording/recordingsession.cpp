/*
 * Keeps one recording's state and applies the recordingrules functions to it, listing the folder
 * afresh on each name call. The window calls LoadFolder first, then FindNextNumber and FreshName
 * to offer a name. NameRefusal and Begin take the chosen name, and Refuse puts the previous stored
 * name back. StartSpaceChecks comes before the CheckSpace calls.
 */
#include "recordingsession.h"

#include <QSettings>
#include <memory>

#include "fileops.h"
#include "messagestore.h"
#include "settings.h"
#include "settingskeys.h"
#include "stringids.h"

namespace vx::rec {

bool RecordingSession::LoadFolder() {
  auto settings = vx::UserSettings();
  const QString key = QLatin1String(vx::settings::kInstallSection) + QLatin1Char('/') +
                      QLatin1String(vx::settings::kDownloadPath);
  // On false, recordingFolder keeps whatever it held before.
  if (settings == nullptr || !settings->contains(key)) return false;
  recordingFolder = settings->value(key).toString() + QLatin1Char('/') +
                    vx::MessageStore::FixedFolderName(vx::StoreFolderKind::Recording);
  return true;
}

void RecordingSession::FindNextNumber() {
  // Passing nextNumber as current keeps it unchanged when the folder already holds 9999.
  nextNumber = vx::rec::FindNextNumber(FolderEntryNames(recordingFolder), nextNumber);
}

QString RecordingSession::FreshName() const { return NextFreeName(FolderEntryNames(recordingFolder), nextNumber); }

int RecordingSession::NameRefusal(const QString& name) const {
  if (name.isEmpty()) return vx::ids::IDS_ENTER_FILE_NAME;
  if (vx::EntryExists(RecordingFilePath(recordingFolder, name))) return vx::ids::IDS_FILE_EXISTS;
  return 0;
}

void RecordingSession::Begin(const QString& name) {
  filePath = RecordingFilePath(recordingFolder, name);
  previousName_ = recordingFileName;
  recordingFileName = RecordingFileName(name);
}

void RecordingSession::StartSpaceChecks(int radioIndex) {
  rate_ = QualityOfRadio(radioIndex).bytesPerSecond;
  warningsGiven = 0;
  spaceStopAsked_ = false;
}

void RecordingSession::Refuse() { recordingFileName = previousName_; }

bool RecordingSession::Tick(std::uintptr_t accumulatorMs) {
  // Short-circuit: the seconds advance only on ticks whose accumulator reached a full second. When
  // the minutes reach 60 the result is true and the clock moves to 1 h 0 m.
  if (accumulatorMs < 1000 || ++elapsedSeconds < 60) return false;
  elapsedSeconds = 0;
  ++elapsedMinutes;
  const bool freeTimeDue = elapsedMinutes % 10 == 0;
  if (elapsedMinutes >= 60) {
    elapsedMinutes = 0;
    ++elapsedHours;
  }
  return freeTimeDue;
}

QString RecordingSession::ElapsedText(bool running) const {
  return running ? vx::rec::ElapsedText(elapsedHours, elapsedMinutes, elapsedSeconds) : vx::rec::ElapsedText(0, 0, 0);
}

SpaceCheck RecordingSession::CheckSpace(std::optional<std::uint64_t> freeBytes, bool notices) {
  SpaceCheck check = CheckSpaceRule(freeBytes, rate_, warningsGiven);
  // After the first stop request, later disk-full checks come back with no notice and no stop, so
  // ticks that were already queued do not ask again.
  if (check.stop && spaceStopAsked_) return SpaceCheck{check.ok, std::nullopt, false};
  if (check.stop) spaceStopAsked_ = true;
  if (!notices && !check.stop) check.notice.reset();
  return check;
}

}  // namespace vx::rec
