// Settings loaders and savers of the application state, the message store
// and the installation information.
#include "appstate.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "commands.h"
#include "messagebox.h"
#include "settings.h"
#include "settingskeys.h"
#include "stringids.h"
#include "stringtable.h"

namespace s = vx::settings;

namespace {

// The state whose closing flag the commands read (the last one made).
std::atomic<AppState*> gClosingSourceOwner{nullptr};

// Builds a QSettings key of the form group/key. For example, Key("A", "w") gives "A/w", which
// QSettings reads as key w inside group A.
QString Key(const char* group, const QString& key) {
  return QLatin1String(group) + QLatin1Char('/') + key;
}

QString Key(const char* group, const char* key) { return Key(group, QLatin1String(key)); }

// A missing key, or a value that does not convert to an int, yields defaultValue. A stored 0 comes
// back as 0, so callers that treat 0 as missing must test for it themselves, as LoadFrameSize
// does.
int ReadInt(QSettings& settings, const QString& key, int defaultValue) {
  bool ok = false;
  const int value = settings.value(key).toInt(&ok);
  return ok ? value : defaultValue;
}

// Whether a machine-wide group exists (the counterpart of opening a key).
bool HasGroup(QSettings& settings, const char* group) {
  // A group counts as existing when it holds at least one key or subgroup. endGroup must follow
  // beginGroup so that later calls on the same object still use full keys.
  settings.beginGroup(QLatin1String(group));
  const bool exists = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
  settings.endGroup();
  return exists;
}

// Default names (of folders, of columns) are stored in the table's own text,
// which is the same in every interface language: a stored name that is one
// of `ids`' defaults reads as that default in this run's language, any other
// name is the user's own and stays as it is.
QString DisplayedName(const QString& stored, std::initializer_list<int> ids) {
  for (int id : ids) {
    if (stored == vx::SourceString(id)) return vx::LoadString(id);
  }
  return stored;
}

// Inverse of DisplayedName: a shown name equal to a default in this run's language is saved as its
// source text, so a later run in another language still recognises it. A user's own name is saved
// unchanged.
QString StoredName(const QString& shown, std::initializer_list<int> ids) {
  for (int id : ids) {
    if (shown == vx::LoadString(id)) return vx::SourceString(id);
  }
  return shown;
}

}  // namespace

// Records this state as the one whose closing field the command registry polls. The lambda
// captures this, so the destructor must clear it while the object is alive; a later AppState
// replaces both the owner and the lambda.
AppState::AppState() {
  gClosingSourceOwner.store(this);
  vx::CommandRegistry::SetClosingSource([this] { return closing != 0; });
}

AppState::~AppState() {
  AppState* self = this;
  // The source is cleared only while this object is still the recorded owner. If a newer AppState
  // has taken over, compare_exchange fails and the newer lambda stays.
  if (gClosingSourceOwner.compare_exchange_strong(self, nullptr)) {
    vx::CommandRegistry::SetClosingSource({});
  }
}

// Loads every one of kColumnCount columns, whatever visibleCount was saved. A width above
// kMaxColumnWidth, or a missing or non-numeric one, falls back to that column's default; other
// widths are taken as stored.
void ListSettings::Load() {
  auto settings = vx::UserSettings();
  for (int i = 0; i < s::kColumnCount; ++i) {
    const int fallback = s::kDefaultColumnWidths[i];
    int width = ReadInt(*settings, Key(s::kListViewSection, QString::fromLatin1(s::kColumnWidthFormat).arg(i)),
                        fallback);
    if (width > s::kMaxColumnWidth) {
      width = fallback;
    }
    columnWidths[static_cast<size_t>(i)] = width;
    // A missing name defaults to the source text of IDS_COLUMN_FILE_NAME + i, which relies on the
    // column string ids being consecutive in column order. DisplayedName then shows it in the
    // current language.
    columnNames[static_cast<size_t>(i)] = DisplayedName(
        settings->value(Key(s::kListViewSection, QString::fromLatin1(s::kColumnNameFormat).arg(i)),
                        vx::SourceString(vx::ids::IDS_COLUMN_FILE_NAME + i))
            .toString(),
        {vx::ids::IDS_COLUMN_FILE_NAME, vx::ids::IDS_COLUMN_REC_START, vx::ids::IDS_COLUMN_TRANSFER_DATE,
         vx::ids::IDS_COLUMN_REC_LENGTH, vx::ids::IDS_COLUMN_QUALITY});
  }
  visibleCount = s::kColumnCount;  // "VisibleCount" is stored but never read back
  sortColumn = ReadInt(*settings, Key(s::kListViewSection, s::kSortColumn), 0);
}

// Widths are written for the first visibleCount columns and names for the first columnCount, each
// clamped to 0..kColumnCount. Because width is a reference into columnWidths, a width of 0 or less
// is replaced in memory as well as in the settings.
void ListSettings::Save() {
  auto settings = vx::UserSettings();
  const int visible = std::clamp(visibleCount, 0, s::kColumnCount);
  for (int i = 0; i < visible; ++i) {
    int& width = columnWidths[static_cast<size_t>(i)];
    if (width <= 0) {
      width = s::kReplacementColumnWidth;
    }
    settings->setValue(Key(s::kListViewSection, QString::fromLatin1(s::kColumnWidthFormat).arg(i)), width);
  }
  const int count = std::clamp(columnCount, 0, s::kColumnCount);
  for (int i = 0; i < count; ++i) {
    settings->setValue(Key(s::kListViewSection, QString::fromLatin1(s::kColumnNameFormat).arg(i)),
                       StoredName(columnNames[static_cast<size_t>(i)],
                                  {vx::ids::IDS_COLUMN_FILE_NAME, vx::ids::IDS_COLUMN_REC_START,
                                   vx::ids::IDS_COLUMN_TRANSFER_DATE, vx::ids::IDS_COLUMN_REC_LENGTH,
                                   vx::ids::IDS_COLUMN_QUALITY}));
  }
  settings->setValue(Key(s::kListViewSection, s::kVisibleCount), visibleCount);
  settings->setValue(Key(s::kListViewSection, s::kSortColumn), sortColumn);
}

void FolderSettings::LoadNames() {
  auto settings = vx::UserSettings();
  // An empty or missing name reads as the default in the current language. A stored name equal to
  // the default's source text is translated too; any other is kept.
  const auto read = [&settings](const char* key, int defaultId) {
    const QString value = settings->value(Key(s::kTreeViewSection, key), QString()).toString();
    return value.isEmpty() ? vx::LoadString(defaultId) : DisplayedName(value, {defaultId});
  };
  folderAName = read(s::kFolderAName, vx::ids::IDS_FOLDER_A);
  folderBName = read(s::kFolderBName, vx::ids::IDS_FOLDER_B);
  folderSName = read(s::kFolderSName, vx::ids::IDS_FOLDER_S);
  recordingName = read(s::kRecordingName, vx::ids::IDS_RECORDING_FOLDER);
}

void FolderSettings::Save() const {
  auto settings = vx::UserSettings();
  settings->setValue(Key(s::kTreeViewSection, s::kFolderAPath), folderAPath);
  settings->setValue(Key(s::kTreeViewSection, s::kFolderBPath), folderBPath);
  settings->setValue(Key(s::kTreeViewSection, s::kFolderSPath), folderSPath);
  // StoredName writes a default name as its source text, so it reads as the default in any later
  // interface language.
  settings->setValue(Key(s::kTreeViewSection, s::kFolderAName), StoredName(folderAName, {vx::ids::IDS_FOLDER_A}));
  settings->setValue(Key(s::kTreeViewSection, s::kFolderBName), StoredName(folderBName, {vx::ids::IDS_FOLDER_B}));
  settings->setValue(Key(s::kTreeViewSection, s::kFolderSName), StoredName(folderSName, {vx::ids::IDS_FOLDER_S}));
  settings->setValue(Key(s::kTreeViewSection, s::kRecordingName),
                     StoredName(recordingName, {vx::ids::IDS_RECORDING_FOLDER}));
}

void InstallSettings::Load() {
  {
    // Each UserSettings object lives only inside its block, so it goes out of scope before the
    // next is opened, and the final block reads back what the first-run block wrote.
    auto settings = vx::UserSettings();
    defaultPath = settings->value(Key(s::kInstallSection, s::kDefaultPath), vx::DefaultMakerFolder()).toString();
    programPath = settings->value(Key(s::kInstallSection, s::kProgramPath), QString()).toString();
  }

  if (programPath.isEmpty()) {
    // First run: the installation folder comes from the machine-wide "Path".
    auto machine = vx::MachineSettings();
    // ProgramPath and DownloadPath are written only when the machine-wide directories group
    // exists. Otherwise the final block replaces programPath with the stored value or
    // DefaultInstallFolder.
    const bool opened = machine != nullptr && HasGroup(*machine, s::kMachineDirectoriesGroup);
    QString path;
    if (opened) {
      path = vx::ToLinuxPath(machine->value(Key(s::kMachineDirectoriesGroup, s::kMachinePath)).toString());
      // A trailing slash is chopped, so /opt/x/ becomes /opt/x, and appending "/" and
      // kMessageFolder gives a single separator.
      if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
      }
    }
    // Without a usable "Path" the store would land at the file-system root;
    // the per-user installation folder serves instead.
    programPath = path.isEmpty() ? vx::DefaultInstallFolder() : path;
    if (opened) {
      auto settings = vx::UserSettings();
      settings->setValue(Key(s::kInstallSection, s::kProgramPath), programPath);
      settings->setValue(Key(s::kInstallSection, s::kDownloadPath),
                         programPath + QLatin1Char('/') + QLatin1String(s::kMessageFolder));
    }
  }
  {
    // Reads both values again. On a run where ProgramPath was already stored, this is the only
    // place messageRoot is set; after a first-run write, it picks up the values just stored.
    auto settings = vx::UserSettings();
    programPath =
        settings->value(Key(s::kInstallSection, s::kProgramPath), vx::DefaultInstallFolder()).toString();
    messageRoot =
        settings->value(Key(s::kInstallSection, s::kDownloadPath), vx::DefaultMessageRoot()).toString();
  }
  ReadHelpPath();
}

bool InstallSettings::ReadHelpPath() {
  // The default is set first, so helpPath keeps it on every false return: no machine settings, no
  // directories group, or no HelpPath key.
  helpPath = vx::DefaultHelpFolder();
  auto machine = vx::MachineSettings();
  if (machine == nullptr || !HasGroup(*machine, s::kMachineDirectoriesGroup)) {
    return false;
  }
  const QString key = Key(s::kMachineDirectoriesGroup, s::kMachineHelpPath);
  if (!machine->contains(key)) {
    return false;
  }
  helpPath = vx::ToLinuxPath(machine->value(key).toString());
  return true;
}

bool AppState::ReadInstallInfo() {
  bool result = false;
  auto machine = vx::MachineSettings();
  if (machine != nullptr) {
    bool ok = false;
    // The language is taken only when the value converts to an unsigned int. Otherwise
    // languageCode keeps its prior value and an error box with no parent window is shown.
    const uint language =
        machine->value(Key(s::kMachineLanguagesGroup, s::kMachineLanguage)).toUInt(&ok);
    if (ok) {
      languageCode = language;
      result = true;
    }
  }
  if (!result) {
    vx::ShowMessage(nullptr, vx::LoadString(vx::ids::IDS_INSTALL_INFO_READ_ERROR), vx::MessageIcon::Error,
                    vx::MessageButtons::Ok, vx::LoadString(vx::ids::IDS_ERROR_CAPTION));
  }

  // Set whether or not the language was read. ListSettings::Save writes names for this many
  // columns.
  list.columnCount = s::kColumnCount;
  if (machine != nullptr && HasGroup(*machine, s::kMachineInstallGroup)) {
    // The version is cut to its first 259 characters; without the install group the text reads
    // Version ?.
    versionText = QStringLiteral("Version ") +
                  machine->value(Key(s::kMachineInstallGroup, s::kMachineVersion)).toString().left(259);
  } else {
    versionText = QStringLiteral("Version ?");
  }
  return result;
}

void AudioSettings::Load() {
  auto settings = vx::UserSettings();
  // Missing or non-numeric values fall back to the defaults from the settings keys; no range check
  // is made here.
  recordingQuality =
      ReadInt(*settings, Key(s::kAnotherSection, s::kRecordingQuality), s::kDefaultRecordingQuality);
  volumeSetting = ReadInt(*settings, Key(s::kAnotherSection, s::kVolume), s::kDefaultVolume);
}

void AudioSettings::Save() const {
  auto settings = vx::UserSettings();
  settings->setValue(Key(s::kAnotherSection, s::kVolume), volumeSetting);
  settings->setValue(Key(s::kAnotherSection, s::kRecordingQuality), recordingQuality);
}

QSize LayoutSettings::FirstSize(const QRect& available) {
  // The frame's border and title bar take about this much beyond the client.
  const int maxWidth = std::max(available.width() - 1, 1);
  const int maxHeight = std::max(available.height() - 26, 1);
  // The size is three quarters of the width and four fifths of the height, raised to the default
  // size, then capped to the area less the frame. A 1920x1040 area gives 1440x832 when the
  // defaults are smaller; a 500x400 area gives 499x374 when they are larger.
  const int width = std::max(available.width() * 3 / 4, s::kDefaultWindowWidth);
  const int height = std::max(available.height() * 4 / 5, s::kDefaultWindowHeight);
  return {std::min(width, maxWidth), std::min(height, maxHeight)};
}

void LayoutSettings::LoadFrameSize(QWidget* mainWindow) {
  bool stored = true;
  {
    auto settings = vx::UserSettings();
    windowWidth = ReadInt(*settings, Key(s::kAnotherSection, s::kWindowWidth), 0);
    windowHeight = ReadInt(*settings, Key(s::kAnotherSection, s::kWindowHeight), 0);
    maximized = ReadInt(*settings, Key(s::kAnotherSection, s::kWindowMaximized), 0) == 1;
  }
  sizeStored = false;
  // A width or height of 0 or less, which includes a missing value, counts as no stored size. If
  // no screen is found below, the defaults stay and sizeStored stays false.
  if (windowWidth <= 0 || windowHeight <= 0) {
    stored = false;
    windowWidth = s::kDefaultWindowWidth;
    windowHeight = s::kDefaultWindowHeight;
  }
  QScreen* screen = mainWindow != nullptr ? mainWindow->screen() : nullptr;
  // primaryScreen needs a QGuiApplication; under a plain QCoreApplication the screen stays null
  // and the method returns.
  if (screen == nullptr && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr) {
    return;
  }
  sizeStored = stored;
  if (!stored) {
    const QSize first = FirstSize(screen->availableGeometry());
    windowWidth = first.width();
    windowHeight = first.height();
    return;
  }
  const QSize size = screen->geometry().size();
  // A stored size is checked against the full screen geometry, not the available area. If either
  // side reaches the screen's size, both are shrunk to leave room for the frame, so a 1920x1080
  // screen gives 1919x1054.
  if (windowWidth >= size.width() || windowHeight >= size.height()) {
    windowWidth = size.width() - 1;
    windowHeight = size.height() - 26;
  }
}

void LayoutSettings::LoadSplitterSizes() {
  auto settings = vx::UserSettings();
  // splittersStored needs both keys, while each size still falls back to its own default when
  // missing or unreadable.
  splittersStored = settings->contains(Key(s::kAnotherSection, s::kSplitterWidth)) &&
                    settings->contains(Key(s::kAnotherSection, s::kSplitterHeight));
  treePaneWidth = ReadInt(*settings, Key(s::kAnotherSection, s::kSplitterWidth), s::kDefaultTreePaneWidth);
  folderTreeHeight =
      ReadInt(*settings, Key(s::kAnotherSection, s::kSplitterHeight), s::kDefaultFolderTreeHeight);
}

void LayoutSettings::Save() const {
  auto settings = vx::UserSettings();
  settings->setValue(Key(s::kAnotherSection, s::kWindowWidth), windowWidth);
  settings->setValue(Key(s::kAnotherSection, s::kWindowHeight), windowHeight);
  settings->setValue(Key(s::kAnotherSection, s::kSplitterWidth), treePaneWidth);
  settings->setValue(Key(s::kAnotherSection, s::kSplitterHeight), folderTreeHeight);
  // maximized is stored as 1 or 0 to match the == 1 test in LoadFrameSize. No other value is
  // checked before writing.
  settings->setValue(Key(s::kAnotherSection, s::kWindowMaximized), maximized ? 1 : 0);
}
