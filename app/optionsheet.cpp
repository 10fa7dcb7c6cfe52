/*
 * Builds the transfer options dialog and moves its values between the widgets, plain int fields
 * and the user settings. The constructor fills one tab with the download page (the two switch
 * groups, the rewind spin box and the pedal group), puts the language group under the tab and
 * OK/Cancel below it, and loads the stored values into all of them. OK runs accept, which copies
 * the widgets into the page's int fields. SaveOptions then writes those fields plus the pedal and
 * language choices, so the boxes' states reach the settings only after accept has run.
 */
#include "optionsheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "pedaloptions.h"
#include "settings.h"
#include "settingskeys.h"
#include "stringids.h"
#include "stringtable.h"
#include "translations.h"

namespace {
// Wraps a single check box in a titled group; the group carries `id` as its vxControlId property,
// and the box keeps its own id.
QGroupBox* MakeGroup(const QString& title, int id, QCheckBox* box, QWidget* parent) {
  auto* group = new QGroupBox(title, parent);
  group->setProperty("vxControlId", id);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(box);
  return group;
}

// The playback group: the seconds Play goes back when it resumes after a stop.
QGroupBox* MakePlaybackGroup(COptionDownloadPage& page) {
  auto* group = new QGroupBox(vx::LoadString(vx::ids::IDS_OPTION_PLAYBACK_GROUP), &page);
  group->setProperty("vxControlId", COptionDownloadPage::IDC_PLAYBACK_GROUP);
  page.rewindOnResumeBox = new QSpinBox(group);
  page.rewindOnResumeBox->setObjectName(QStringLiteral("rewindOnResume"));
  page.rewindOnResumeBox->setProperty("vxControlId", COptionDownloadPage::IDC_REWIND_ON_RESUME);
  // A value outside the range, typed or stored, is held to it by the spin box itself.
  page.rewindOnResumeBox->setRange(0, vx::settings::kMaxRewindOnResume);
  page.rewindOnResumeBox->setSuffix(vx::LoadString(vx::ids::IDS_OPTION_SECONDS_SUFFIX));
  auto* layout = new QFormLayout(group);
  layout->addRow(vx::LoadString(vx::ids::IDS_OPTION_REWIND_ON_RESUME), page.rewindOnResumeBox);
  return group;
}
}  // namespace

COptionDownloadPage::COptionDownloadPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("optionDownloadPage"));
  deleteAfterTransferBox = new QCheckBox(vx::LoadString(vx::ids::IDS_OPTION_DELETE_AFTER), this);
  deleteAfterTransferBox->setObjectName(QStringLiteral("deleteAfterTransfer"));
  deleteAfterTransferBox->setProperty("vxControlId", IDC_DELETE_AFTER_TRANSFER);
  autoTransferBox =
      new QCheckBox(vx::LoadString(vx::ids::IDS_OPTION_AUTO_TRANSFER), this);
  autoTransferBox->setObjectName(QStringLiteral("autoTransfer"));
  autoTransferBox->setProperty("vxControlId", IDC_AUTO_TRANSFER);

  auto* layout = new QVBoxLayout(this);
  // From top to bottom: the Delete group, the Auto group, the playback group and the pedal group;
  // the stretch keeps them packed at the top when the page is taller.
  layout->addWidget(MakeGroup(vx::LoadString(vx::ids::IDS_OPTION_DELETE_GROUP), IDC_DELETE_GROUP, deleteAfterTransferBox, this));
  layout->addWidget(MakeGroup(vx::LoadString(vx::ids::IDS_OPTION_AUTO_GROUP), IDC_AUTO_GROUP, autoTransferBox, this));
  layout->addWidget(MakePlaybackGroup(*this));
  pedalGroup = new CPedalOptionsGroup(this);
  layout->addWidget(pedalGroup);
  layout->addStretch(1);
}

void COptionDownloadPage::OnInitDialog() {
  autoTransferBox->setChecked(autoTransfer != 0);
  deleteAfterTransferBox->setChecked(deleteAfterTransfer != 0);
  using namespace vx::settings;
  // These reads come after the exchanged states were set, so both boxes end up showing the stored
  // settings, unchecked when a key is missing.
  deleteAfterTransferBox->setChecked(vx::ReadUserInt(kDownloadSection, kDeleteAfterTransfer, 0) != 0);
  autoTransferBox->setChecked(vx::ReadUserInt(kDownloadSection, kAutoTransfer, 0) != 0);
  // The field is set as well as the box, so it holds the stored value until DoDataExchange
  // replaces it.
  rewindOnResume = vx::ReadUserInt(kPlaybackSection, kRewindOnResume, kDefaultRewindOnResume);
  rewindOnResumeBox->setValue(rewindOnResume);  // the box clamps to 0 ... 10
}

void COptionDownloadPage::DoDataExchange() {
  autoTransfer = autoTransferBox->isChecked() ? 1 : 0;
  deleteAfterTransfer = deleteAfterTransferBox->isChecked() ? 1 : 0;
  rewindOnResume = rewindOnResumeBox->value();
}

// --- interface language ---

COptionLanguageGroup::COptionLanguageGroup(QWidget* parent)
    : QGroupBox(vx::LoadString(vx::ids::IDS_LANGUAGE_GROUP), parent) {
  setObjectName(QStringLiteral("languageGroup"));
  automatic_ = new QRadioButton(vx::LoadString(vx::ids::IDS_LANGUAGE_AUTOMATIC), this);
  automatic_->setObjectName(QStringLiteral("languageAutomatic"));
  japanese_ = new QRadioButton(vx::LoadString(vx::ids::IDS_LANGUAGE_JAPANESE), this);
  japanese_->setObjectName(QStringLiteral("languageJapanese"));
  english_ = new QRadioButton(vx::LoadString(vx::ids::IDS_LANGUAGE_ENGLISH), this);
  english_->setObjectName(QStringLiteral("languageEnglish"));
  auto* notice = new QLabel(vx::LoadString(vx::ids::IDS_LANGUAGE_RESTART), this);
  notice->setObjectName(QStringLiteral("languageNotice"));
  notice->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(automatic_);
  layout->addWidget(japanese_);
  layout->addWidget(english_);
  layout->addWidget(notice);
}

void COptionLanguageGroup::Load() {
  // Each stored choice checks its own button; the three buttons share this group as parent, so
  // checking one clears the others.
  switch (vx::StoredLanguageChoice()) {
    case vx::LanguageChoice::Japanese:
      japanese_->setChecked(true);
      break;
    case vx::LanguageChoice::English:
      english_->setChecked(true);
      break;
    case vx::LanguageChoice::Automatic:
      automatic_->setChecked(true);
      break;
  }
}

void COptionLanguageGroup::Save() const {
  // Japanese wins over English, and with neither checked the stored choice falls back to
  // Automatic.
  vx::StoreLanguageChoice(japanese_->isChecked()  ? vx::LanguageChoice::Japanese
                          : english_->isChecked() ? vx::LanguageChoice::English
                                                  : vx::LanguageChoice::Automatic);
}

// --- end of interface language ---

COptionSheet::COptionSheet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("optionSheet"));
  // The sheet is made with caption 1001 and then given its real caption.
  setWindowTitle(vx::LoadString(vx::ids::IDS_OPTION_CAPTION));
  setWindowTitle(vx::LoadString(vx::ids::IDS_OPTION_SHEET_CAPTION));

  tabs_ = new QTabWidget(this);
  page_ = new COptionDownloadPage(tabs_);
  tabs_->addTab(page_, vx::LoadString(vx::ids::IDS_OPTION_TAB));
  tabs_->setCurrentIndex(0);

  auto* buttons = new QDialogButtonBox(this);
  // OK and Cancel carry vxControlId 1 and 2 besides their roles; OK is the default button, so
  // Enter accepts.
  ok_ = buttons->addButton(vx::LoadString(vx::ids::IDS_OK_BUTTON), QDialogButtonBox::AcceptRole);
  cancel_ = buttons->addButton(vx::LoadString(vx::ids::IDS_CANCEL_BUTTON), QDialogButtonBox::RejectRole);
  ok_->setProperty("vxControlId", 1);
  cancel_->setProperty("vxControlId", 2);
  ok_->setDefault(true);
  // accepted goes to this class's accept, so the page's fields are filled before the dialog
  // closes; rejected leaves them as they were loaded.
  connect(buttons, &QDialogButtonBox::accepted, this, &COptionSheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);

  page_->OnInitDialog();

  // The interface language, a group of its own under the transfer page.
  language_ = new COptionLanguageGroup(this);
  // The layout holds the tabs at index 0 and the buttons at 1, so inserting at the buttons' index
  // puts the language group between them.
  layout->insertWidget(layout->indexOf(buttons), language_);
  language_->Load();
}

void COptionSheet::accept() {
  // DoDataExchange has to run before the base accept ends exec, so a caller reading the page after
  // exec sees the checked states.
  page_->DoDataExchange();
  QDialog::accept();
}

void COptionSheet::SaveOptions() {
  using namespace vx::settings;
  // Writes the page's int fields rather than reading the widgets, so what is stored is what the
  // last DoDataExchange copied.
  vx::WriteUserInt(kDownloadSection, kDeleteAfterTransfer, page_->deleteAfterTransfer);
  vx::WriteUserInt(kDownloadSection, kAutoTransfer, page_->autoTransfer);
  vx::WriteUserInt(kPlaybackSection, kRewindOnResume, page_->rewindOnResume);
  page_->pedalGroup->Save();
  language_->Save();
}
