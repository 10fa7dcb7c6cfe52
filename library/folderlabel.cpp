/*
 * Turns a store folder into the label the trees show: fixed folders take a translated or
 * configured name and their own icon, a date folder its formatted date and a numeric sort key, and
 * user folders and any other kind their own name.
 */
#include "folderlabel.h"

#include <QLocale>

#include "appstate.h"
#include "datetimetext.h"
#include "resources.h"
#include "stringids.h"
#include "stringtable.h"

namespace vx {

FolderLabel LabelOfFolder(const StoreFolder& folder, const FolderSettings& names) {
  switch (folder.kind) {
    case StoreFolderKind::Top:
      return {LoadString(ids::IDS_VOICE_FOLDERS), res::IDI_VOICE_FOLDERS, {}};
    case StoreFolderKind::Tray:
      return {LoadString(ids::IDS_TRANSFER_TRAY), res::IDI_TRANSFER_TRAY, {}};
    case StoreFolderKind::Recording:
      return {names.recordingName, res::IDI_RECORDING, {}};
    case StoreFolderKind::FolderA:
      return {names.folderAName, res::IDI_FOLDER_A, {}};
    case StoreFolderKind::FolderB:
      return {names.folderBName, res::IDI_FOLDER_B, {}};
    case StoreFolderKind::Schedule:
      return {names.folderSName, res::IDI_SCHEDULE, {}};
    case StoreFolderKind::DateFolder: {
      // The names are eight digits: the date's day number first keeps a
      // moved-on impossible date beside the day it stands for.
      const QDate date = DateOfDateFolderName(folder.name);
      // The key is the julian day times 100000000 plus the eight-digit name, so the day orders
      // first and the name only breaks ties within a day.
      return {DateFolderText(date), res::IDI_DATE_FOLDER, date.toJulianDay() * 100000000LL + folder.name.toLongLong()};
    }
    case StoreFolderKind::UserFolder:
      break;
  }
  return {folder.name, res::IDI_USER_FOLDER, {}};
}

QString DateFolderText(const QDate& date) {
  // The C locale keeps month names English; an invalid date gives empty text.
  return date.isValid() ? QLocale::c().toString(date, LoadString(ids::IDS_DATE_FOLDER_FORMAT)) : QString();
}

}  // namespace vx
