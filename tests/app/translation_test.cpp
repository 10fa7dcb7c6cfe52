// The interface's languages: the choice of language, the English translation
// of every text (string table, menus, dialogs, help, command line) and the
// Japanese texts left exactly as written.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "aboutdlg.h"
#include "apptestenv.h"
#include "autodownloaddlg.h"
#include "commandids.h"
#include "commands.h"
#include "datetimedlg.h"
#include "fileopedlg.h"
#include "hdspacedialog.h"
#include "helpwindow.h"
#include "mainframe.h"
#include "newfolderdialog.h"
#include "optionsheet.h"
#include "settingskeys.h"
#include "shellfileop.h"
#include "stringids.h"
#include "folderlabel.h"
#include "stringtable.h"
#include "translations.h"
#include "wavefilerecdialog.h"

namespace {

namespace s = vx::settings;
using vx::InterfaceLanguage;

// Kana, kanji, CJK punctuation, full-width forms and half-width katakana.
bool HasJapanese(const QString& text) {
  // Each UTF-16 unit is checked on its own against inclusive ranges, so one such character
  // anywhere is enough; for example the half-width "ﾌ" (U+FF8C) of "ﾌｧｲﾙ" falls in the last range.
  // ASCII, Latin letters and the placeholders never match, and characters outside the Basic
  // Multilingual Plane never match either, since their surrogate units lie outside every range.
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
        (u >= 0xFF01 && u <= 0xFF9F)) {
      return true;
    }
  }
  return false;
}

// The placeholders of a text in order ("%s", "%d", "%1"): a translation must
// keep them, since they are filled in order.
QStringList Placeholders(const QString& text) {
  // Built once and shared by every call. It matches "%" followed by s, d or a single digit 1 to 9,
  // so "%10" yields "%1". For example, "%d of %1" gives ["%d", "%1"], and comparing two such lists
  // checks count and order together.
  static const QRegularExpression pattern(QStringLiteral("%[sd1-9]"));
  QStringList found;
  // globalMatch walks the text left to right without overlaps, so the list keeps the order in
  // which the placeholders are filled.
  for (auto it = pattern.globalMatch(text); it.hasNext();) found << it.next().captured();
  return found;
}

// Every text a person sees in `root` and its children that is still
// Japanese, each named by where it is. Also the actions and their menus.
QStringList JapaneseTextsIn(QWidget* root) {
  QStringList found;
  // Each finding carries its place as well as its text, so a failing comparison against "" lists
  // every untranslated text at once.
  const auto check = [&found](const QString& where, const QString& text) {
    if (HasJapanese(text)) found << where + QStringLiteral(": ") + text;
  };
  // A std::function rather than a plain lambda, because the lambda must call itself for the
  // actions of submenus; each level adds " > " and the menu's title to the place name.
  std::function<void(QAction*, const QString&)> checkAction = [&](QAction* action, const QString& where) {
    check(where + QStringLiteral(" action"), action->text());
    check(where + QStringLiteral(" action tip"), action->toolTip());
    check(where + QStringLiteral(" action status tip"), action->statusTip());
    if (QMenu* menu = action->menu()) {
      check(where + QStringLiteral(" menu"), menu->title());
      for (QAction* item : menu->actions()) checkAction(item, where + QStringLiteral(" > ") + menu->title());
    }
  };
  // findChildren searches recursively but leaves out the root itself, so the root is added at the
  // front and its own title and actions are checked too.
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* widget : widgets) {
    // The class name plus "#" and the object name; a widget without an object name reads like
    // "QLabel#".
    const QString where = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') +
                          widget->objectName();
    check(where + QStringLiteral(" title"), widget->windowTitle());
    check(where + QStringLiteral(" tooltip"), widget->toolTip());
    check(where + QStringLiteral(" status tip"), widget->statusTip());
    if (auto* label = qobject_cast<QLabel*>(widget)) check(where, label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) check(where, button->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget)) check(where, group->title());
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      check(where, edit->text());
      check(where, edit->placeholderText());
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) check(where + QStringLiteral(" tab"), tabs->tabText(i));
    }
    // A header without a model is skipped. Otherwise each section's display text is read in the
    // header's own orientation, which covers both column and row headers.
    if (auto* header = qobject_cast<QHeaderView*>(widget); header != nullptr && header->model() != nullptr) {
      for (int i = 0; i < header->count(); ++i) {
        check(where + QStringLiteral(" column"), header->model()->headerData(i, header->orientation()).toString());
      }
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
      // The iterator walks every item of the tree, nested ones included, but only the first
      // column's text is read.
      for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) check(where + QStringLiteral(" item"), (*it)->text(0));
    }
    // The actions attached to the widget, for example those of the menu bar, lead through
    // checkAction into their menus and submenus.
    for (QAction* action : widget->actions()) checkAction(action, where);
  }
  return found;
}

// Labels and buttons of a laid-out window that are narrower than their text
// needs (clipped): each named with its text.
QStringList ClippedTextsIn(QWidget* root) {
  QStringList clipped;
  // The root itself is not measured, only its descendants.
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    // isVisible is false whenever the widget or any ancestor is hidden, so pages not shown, such
    // as other tabs, are not measured.
    if (!widget->isVisible()) continue;
    auto* label = qobject_cast<QLabel*>(widget);
    auto* button = qobject_cast<QAbstractButton*>(widget);
    QString text;
    // Word-wrapped labels can grow in height instead of width, and picture labels have no text to
    // clip, so both are left out.
    if (label != nullptr && !label->wordWrap() && label->pixmap().isNull()) text = label->text();
    if (button != nullptr) text = button->text();
    if (text.isEmpty()) continue;
    // A widget narrower than its minimum size hint cuts off its text. For example, a label 60 px
    // wide whose hint is 74 is reported as "Folder A (60 < 74)".
    if (widget->width() < widget->minimumSizeHint().width()) {
      clipped << QStringLiteral("%1 (%2 < %3)").arg(text).arg(widget->width()).arg(widget->minimumSizeHint().width());
    }
  }
  return clipped;
}

// Shows `dialog` laid out, saves a picture of it and checks its texts.
void CheckEnglishWindow(QWidget* window, const char* picture) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // The picture is saved whatever the checks find, so a failing layout can be looked at
  // afterwards.
  window->grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR "/") + QLatin1String(picture));
  // An ASSERT failing above only leaves this helper; the calling test carries on with its next
  // window.
  EXPECT_EQ(JapaneseTextsIn(window).join(QLatin1Char('\n')).toStdString(), "") << picture;
  EXPECT_EQ(ClippedTextsIn(window).join(QLatin1Char('\n')).toStdString(), "") << picture;
}

// Makes the interface speak `language` for one test and Japanese afterwards.
class LanguageScope {
 public:
  // Remembers whether the install succeeded, so a test can assert on it before relying on English
  // texts.
  explicit LanguageScope(InterfaceLanguage language) { installed_ = vx::InstallInterfaceLanguage(language); }
  // Runs even when the test leaves early through a failed ASSERT and even when the install failed,
  // so every test after this one starts in Japanese.
  ~LanguageScope() { vx::InstallInterfaceLanguage(InterfaceLanguage::Japanese); }
  bool installed() const { return installed_; }

 private:
  bool installed_ = false;
};

// --- the choice of language ---

struct EnvironmentCase {
  // The values of LANGUAGE, LC_ALL, LC_MESSAGES and LANG in that order; an empty string stands for
  // an unset variable.
  const char* language;
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  InterfaceLanguage expected;
};

// Each row sets the four variables and names the language expected; the comments on the rows give
// the rule each one pins down.
TEST(InterfaceLanguageTest, TheFirstSetVariableOfTheDesktopDecides) {
  const auto ja = InterfaceLanguage::Japanese;
  const auto en = InterfaceLanguage::English;
  const EnvironmentCase cases[] = {
      {"", "", "", "", ja},                          // nothing set: the program's own texts
      {"", "", "", "C", ja},                         // no translation wanted
      {"", "", "", "C.UTF-8", ja},
      {"", "", "", "POSIX", ja},
      {"", "", "", "ja_JP.UTF-8", ja},
      {"", "", "", "en_US.UTF-8", en},
      {"", "", "", "de_DE.UTF-8", en},               // no German yet: English
      {"", "", "ja_JP.UTF-8", "en_US.UTF-8", ja},    // LC_MESSAGES before LANG
      {"", "en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", en},  // LC_ALL before both
      {"ja", "en_US.UTF-8", "", "en_US.UTF-8", ja},  // LANGUAGE before everything
      {"fr:ja:en", "", "", "", ja},                  // the first language that has texts
      {"fr:de", "", "", "ja_JP.UTF-8", en},          // none has texts: English
      {"en_US:ja", "", "", "", en},
      {"sr@latin", "", "", "", en},
      {"ja_JP@euro", "", "", "", ja},
  };
  // On failure the message prints all four values, so the failing row can be told apart from the
  // others.
  for (const EnvironmentCase& c : cases) {
    EXPECT_EQ(vx::LanguageOfEnvironment(QString::fromLatin1(c.language), QString::fromLatin1(c.lcAll),
                                        QString::fromLatin1(c.lcMessages), QString::fromLatin1(c.lang)),
              c.expected)
        << c.language << " | " << c.lcAll << " | " << c.lcMessages << " | " << c.lang;
  }
}

// The stored choice is read afresh on each call. Automatic follows LANGUAGE, while English or
// Japanese wins over it; a stored value outside the known choices reads back as Automatic.
TEST(InterfaceLanguageTest, TheStoredChoiceOverridesTheDesktop) {
  AppTestEnv env;
  qputenv("LANGUAGE", "ja");
  // AppTestEnv gives a settings store with nothing written yet, so the stored choice starts at
  // Automatic.
  EXPECT_EQ(vx::StoredLanguageChoice(), vx::LanguageChoice::Automatic);
  EXPECT_EQ(vx::ChosenLanguage(), InterfaceLanguage::Japanese);
  vx::StoreLanguageChoice(vx::LanguageChoice::English);
  EXPECT_EQ(vx::ChosenLanguage(), InterfaceLanguage::English);
  qputenv("LANGUAGE", "en");
  vx::StoreLanguageChoice(vx::LanguageChoice::Japanese);
  EXPECT_EQ(vx::ChosenLanguage(), InterfaceLanguage::Japanese);
  vx::StoreLanguageChoice(vx::LanguageChoice::Automatic);
  EXPECT_EQ(vx::ChosenLanguage(), InterfaceLanguage::English);
  env.WriteUserSetting(s::kAnotherSection, s::kInterfaceLanguage, 7);  // unknown: automatic
  EXPECT_EQ(vx::StoredLanguageChoice(), vx::LanguageChoice::Automatic);
  // LANGUAGE goes back to "ja", the value set at the start of this test, so later tests in the
  // same process don't see "en".
  qputenv("LANGUAGE", "ja");
}

// --- every text in English, the Japanese ones unchanged ---

TEST(TranslationTest, EveryStringHasAnEnglishTranslationKeepingItsPlaceholders) {
  LanguageScope english(InterfaceLanguage::English);
  // The message names the folder searched for the translation file, the usual cause of a failure
  // here.
  ASSERT_TRUE(english.installed()) << "voxtide_en.qm in " << vx::TranslationsFolder().toStdString();
  ASSERT_EQ(vx::InstalledLanguage(), InterfaceLanguage::English);
  const std::vector<int> ids = vx::BuiltinStringIds();
  // A floor on the number of ids, so an empty or truncated table can't pass the loop below without
  // checking anything.
  ASSERT_GT(ids.size(), 200u);
  for (int id : ids) {
    // The built-in text is the Japanese source, kept as UTF-8.
    const QString source = QString::fromUtf8(vx::BuiltinText(id));
    const QString text = vx::LoadString(id);
    EXPECT_FALSE(text.isEmpty()) << id;
    EXPECT_FALSE(HasJapanese(text)) << id << ": " << text.toStdString();
    EXPECT_EQ(Placeholders(text), Placeholders(source)) << id << ": " << text.toStdString();
    // Only a source with Japanese must change; a source without any, such as one made of
    // placeholders, may be kept as it is.
    if (HasJapanese(source)) {
      EXPECT_NE(text, source) << id;
    }
  }
  // Tips and tooltips of the commands come from the same strings.
  EXPECT_EQ(vx::StatusTipOf(vx::cmd::ID_TRANSFER_A), QStringLiteral("Transfers the files of folder A."));
  // Tooltips and status tips are read from the same translated table as LoadString.
  EXPECT_EQ(vx::ToolTipOf(vx::cmd::ID_TRANSFER_A), QStringLiteral("Transfer Folder A"));
  EXPECT_EQ(vx::LoadString(vx::ids::IDS_FOLDER_A), QStringLiteral("Folder A"));
}

TEST(TranslationTest, EveryMenuTextHasAnEnglishTranslationWithItsMnemonic) {
  LanguageScope english(InterfaceLanguage::English);
  ASSERT_TRUE(english.installed());
  // Equal counts of "&" keep one mnemonic per text. An English text ends in "..." exactly when the
  // source contains "..." anywhere, so the marker of a command that opens a dialog is kept.
  const auto checkText = [](const QString& source, const QString& text, const std::string& what) {
    EXPECT_FALSE(text.isEmpty()) << what;
    EXPECT_FALSE(HasJapanese(text)) << what << ": " << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('&')), source.count(QLatin1Char('&'))) << what << ": " << text.toStdString();
    EXPECT_EQ(text.endsWith(QStringLiteral("...")), source.contains(QStringLiteral("..."))) << what;
  };
  // The popups are walked by index from 0 to kMenuPopupCount - 1, each index cast to the enum.
  for (int i = 0; i < vx::kMenuPopupCount; ++i) {
    const auto popup = static_cast<vx::MenuPopup>(i);
    checkText(vx::MenuPopupSourceTitle(popup), vx::MenuPopupTitle(popup), "popup " + std::to_string(i));
  }
  int menuTexts = 0;
  for (const vx::CommandInfo& info : vx::CommandTable()) {
    // Commands without a menu entry have no menu text to check.
    if (info.menuText == nullptr) continue;
    ++menuTexts;
    checkText(vx::MenuSourceTextOf(info), vx::MenuTextOf(info), "command " + std::to_string(info.id));
  }
  // A floor, so a table with hardly any menu texts can't pass the loop unnoticed.
  EXPECT_GT(menuTexts, 20);
  // The mnemonic sits on "r", as in the source.
  EXPECT_EQ(vx::MenuPopupTitle(vx::MenuPopup::Transfer), QStringLiteral("T&ransfer"));
}

// The file count of the status bar reads right for one file as for many; the
// Japanese text has one form (a resource pack's too: see below).
TEST(TranslationTest, CountedTextsTakeTheFormOfTheirCount) {
  // In English, 1 takes "file" while 0, 2 and 21 take "files"; the Japanese text reads the same
  // for every count.
  const int id = vx::ids::IDS_STATUS_FILE_COUNT;
  const struct {
    int count;
    const char* english;
    const char* japanese;
  } cases[] = {{0, "0 files in total.", "全部で0件あります。"},
               {1, "1 file in total.", "全部で1件あります。"},
               {2, "2 files in total.", "全部で2件あります。"},
               {21, "21 files in total.", "全部で21件あります。"}};
  {
    LanguageScope english(InterfaceLanguage::English);
    ASSERT_TRUE(english.installed());
    for (const auto& c : cases) EXPECT_EQ(vx::LoadCountedString(id, c.count), QString::fromUtf8(c.english));
  }
  // The scope above has already put Japanese back; installing it here again makes sure it succeeds
  // before the Japanese forms are compared.
  ASSERT_TRUE(vx::InstallInterfaceLanguage(InterfaceLanguage::Japanese));
  for (const auto& c : cases) EXPECT_EQ(vx::LoadCountedString(id, c.count), QString::fromUtf8(c.japanese));
}

// A date folder's date can be read one way only: the month by its name in
// English (whatever the locale's order of day and month), year first in
// Japanese. A folder delete counts its files in the right form.
TEST(TranslationTest, DateFoldersAndFolderDeletesReadRightInBothLanguages) {
  // The date is chosen with a day below 10, so that the English day shows without padding ("7")
  // and the Japanese one with it ("07").
  const QDate date(2025, 12, 7);
  {
    LanguageScope english(InterfaceLanguage::English);
    ASSERT_TRUE(english.installed());
    EXPECT_EQ(vx::DateFolderText(date), QStringLiteral("Dec 7, 2025"));
    // The spaces around " 1 file " make sure it is not "1 files", and that a larger number ending
    // in 1 is not taken for it.
    EXPECT_TRUE(vx::LoadCountedString(vx::ids::IDS_DELETE_FOLDER_FILES, 1).contains(QStringLiteral(" 1 file ")));
    EXPECT_TRUE(vx::LoadCountedString(vx::ids::IDS_DELETE_FOLDER_FILES, 3).contains(QStringLiteral(" 3 files ")));
  }
  ASSERT_TRUE(vx::InstallInterfaceLanguage(InterfaceLanguage::Japanese));
  EXPECT_EQ(vx::DateFolderText(date), QStringLiteral("2025/12/07"));
}

TEST(TranslationTest, AJapaneseSessionShowsTheTextsExactlyAsWritten) {
  {
    LanguageScope english(InterfaceLanguage::English);
    ASSERT_TRUE(english.installed());
    // Confirms that English really replaced the text, so the Japanese match below proves the
    // switch back and not a translation that was never loaded.
    ASSERT_NE(vx::LoadString(vx::ids::IDS_FOLDER_A), QString::fromUtf8(vx::BuiltinText(vx::ids::IDS_FOLDER_A)));
  }
  // Back in Japanese after English was installed.
  ASSERT_TRUE(vx::InstallInterfaceLanguage(InterfaceLanguage::Japanese));
  EXPECT_EQ(vx::InstalledLanguage(), InterfaceLanguage::Japanese);
  // After a switch back, both the shown text and the source text must equal the built-in one byte
  // for byte.
  for (int id : vx::BuiltinStringIds()) {
    EXPECT_EQ(vx::LoadString(id), QString::fromUtf8(vx::BuiltinText(id))) << id;
    EXPECT_EQ(vx::SourceString(id), QString::fromUtf8(vx::BuiltinText(id))) << id;
  }
  for (const vx::CommandInfo& info : vx::CommandTable()) {
    EXPECT_EQ(vx::MenuTextOf(info), vx::MenuSourceTextOf(info)) << info.id;
  }
  // The Japanese titles keep the half-width katakana and the "(&F)" form of the mnemonic.
  EXPECT_EQ(vx::MenuPopupTitle(vx::MenuPopup::File), QStringLiteral("ﾌｧｲﾙ(&F)"));
  EXPECT_EQ(vx::LoadString(vx::ids::IDS_FOLDER_A), QStringLiteral("A ﾌｫﾙﾀﾞｰ"));
}

TEST(TranslationTest, AResourcePackIsShownAsItIsAlsoInAnEnglishSession) {
  // The temporary folder and the pack in it are removed when the test ends.
  QTemporaryDir dir;
  const QString pack = dir.filePath(QStringLiteral("pack.txt"));
  QFile file(pack);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Each line of the pack holds an id, a tab and a text, ending with a newline.
  file.write("61458\tDossier A\n61508\t%d Dateien insgesamt.\n");
  file.close();
  LanguageScope english(InterfaceLanguage::English);
  ASSERT_TRUE(english.installed());
  // The pack is loaded after English is installed, and its texts are shown in place of the
  // translation.
  ASSERT_TRUE(vx::LoadResourcePack(pack));
  EXPECT_EQ(vx::LoadString(vx::ids::IDS_FOLDER_A), QStringLiteral("Dossier A"));
  // A pack's counted text has its one form whatever the count.
  EXPECT_EQ(vx::LoadCountedString(vx::ids::IDS_STATUS_FILE_COUNT, 1), QStringLiteral("1 Dateien insgesamt."));
  // Drops the pack. English is still installed, so the translated text returns.
  vx::UseBuiltinStrings();
  EXPECT_EQ(vx::LoadString(vx::ids::IDS_FOLDER_A), QStringLiteral("Folder A"));
}

TEST(TranslationTest, AMissingTranslationKeepsTheJapaneseTexts) {
  // A translations folder that does not exist, so the English file can't be found.
  qputenv("VOXTIDE_TRANSLATIONS", "/nonexistent/translations");
  EXPECT_FALSE(vx::InstallInterfaceLanguage(InterfaceLanguage::English));
  // Unset before the checks, so a failing EXPECT can't leave the bad path behind for later tests.
  qunsetenv("VOXTIDE_TRANSLATIONS");
  EXPECT_EQ(vx::InstalledLanguage(), InterfaceLanguage::Japanese);
  EXPECT_EQ(vx::LoadString(vx::ids::IDS_FOLDER_A), QStringLiteral("A ﾌｫﾙﾀﾞｰ"));
}

// --- windows and dialogs in English ---

// The program started with the option set to English.
class EnglishFrameTest : public FrameTest {
 protected:
  // The choice is written before the program starts, so startup reads English from the settings.
  void SetUp() override {
    env_.WriteUserSetting(s::kAnotherSection, s::kInterfaceLanguage, static_cast<int>(vx::LanguageChoice::English));
    StartProgram();
  }
  void TearDown() override {
    // The base teardown closes the program first; only then is Japanese installed again for the
    // tests that follow.
    FrameTest::TearDown();
    vx::InstallInterfaceLanguage(InterfaceLanguage::Japanese);
  }

  // Runs `command`; `inside` gets the modal dialog it opens (and closes it).
  void WithDialog(int command, const std::function<void(QDialog*)>& inside) {
    bool ran = false;
    // With a delay of 0 the callback runs from the event loop of the modal dialog that Execute
    // opens, while Execute is still blocked in it. If the dialog is not found, the ASSERT leaves
    // only the lambda, and ran stays false.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      ran = true;
      inside(dialog);
    });
    // Returns only once the dialog has been closed, either by the callback or by its own buttons.
    frame_->Commands().Execute(command);
    EXPECT_TRUE(ran);
  }
};

TEST_F(EnglishFrameTest, TheMainWindowMenusAndBarsAreEnglish) {
  ASSERT_EQ(vx::InstalledLanguage(), InterfaceLanguage::English);
  // A fixed size, so the picture and the clipping checks see the same layout on each run; the
  // short wait lets the layout settle before the grab.
  frame_->resize(800, 560);
  QTest::qWait(50);
  frame_->grab().save(QStringLiteral(VX_TEST_OUTPUT_DIR "/en-mainframe.png"));
  EXPECT_EQ(JapaneseTextsIn(frame_).join(QLatin1Char('\n')).toStdString(), "");
  QStringList titles;
  for (QAction* action : frame_->menuBar()->actions()) titles << action->text();
  // Each title keeps its "&", the mnemonic's position included.
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "T&ransfer", "&Help"}));
  EXPECT_EQ(app_->folders.folderAName, QStringLiteral("Folder A"));
  EXPECT_EQ(app_->list.columnNames[0], QStringLiteral("File name"));
}

TEST_F(EnglishFrameTest, DefaultNamesAreStoredInTheLanguageNeutralForm) {
  // A default name reads in English and is stored as the table's own text; a
  // name of the user's own stays as it is.
  app_->folders.folderBName = QStringLiteral("Dictations");
  // A default name is stored as the table's Japanese text, whatever the session's language, while
  // a name of the user's own is stored as typed.
  app_->folders.Save();
  EXPECT_EQ(env_.ReadUserSetting(s::kTreeViewSection, s::kFolderAName).toString(), QStringLiteral("A ﾌｫﾙﾀﾞｰ"));
  EXPECT_EQ(env_.ReadUserSetting(s::kTreeViewSection, s::kFolderBName).toString(), QStringLiteral("Dictations"));
  // Reading the names back turns the stored default into the English text of this session and
  // leaves the user's own name alone.
  app_->folders.LoadNames();
  EXPECT_EQ(app_->folders.folderAName, QStringLiteral("Folder A"));
  EXPECT_EQ(app_->folders.folderBName, QStringLiteral("Dictations"));
  app_->list.Save();
  // Column names follow the same rule: stored in the Japanese form, shown translated.
  EXPECT_EQ(env_.ReadUserSetting(s::kListViewSection, "Column0Name").toString(), QStringLiteral("ﾌｧｲﾙ名"));
}

TEST_F(EnglishFrameTest, OptionsOfferTheLanguageAndStoreTheChoice) {
  // The options sheet is opened by its transfer command and inspected while modal.
  WithDialog(vx::cmd::ID_TRANSFER_OPTIONS, [&](QDialog* dialog) {
    auto* sheet = qobject_cast<COptionSheet*>(dialog);
    ASSERT_NE(sheet, nullptr);
    CheckEnglishWindow(sheet, "en-options.png");
    COptionLanguageGroup* language = sheet->languageGroup();
    EXPECT_TRUE(language->englishButton()->isChecked());
    EXPECT_EQ(language->japaneseButton()->text(), QStringLiteral("Japanese"));
    // Choosing Automatic and pressing OK must overwrite the stored English choice, as checked
    // after the dialog closes.
    QTest::mouseClick(language->automaticButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
  });
  EXPECT_EQ(env_.ReadUserSetting(s::kAnotherSection, s::kInterfaceLanguage).toInt(),
            static_cast<int>(vx::LanguageChoice::Automatic));
}

TEST_F(EnglishFrameTest, AboutBoxIsEnglish) {
  WithDialog(vx::cmd::ID_APP_ABOUT, [&](QDialog* dialog) {
    CheckEnglishWindow(dialog, "en-about.png");
    dialog->accept();
  });
}

TEST_F(EnglishFrameTest, HelpOpensTheEnglishPage) {
  env_.InstallHelpFile();
  // The English page is copied next to the installed help under the name that an English session
  // looks for; QFile::copy fails if the target already exists.
  ASSERT_TRUE(QFile::copy(QStringLiteral(VX_TEST_HELP_FILE_EN), env_.helpFolder() + QStringLiteral("/VXP.en.html")));
  frame_->Commands().Execute(vx::cmd::ID_HELP_OPEN);
  CHelpWindow* help = frame_->HelpWindow();
  ASSERT_NE(help, nullptr);
  // The window records the path it last opened, which shows that the ".en" page was chosen.
  EXPECT_EQ(help->lastPath(), env_.helpFolder() + QStringLiteral("/VXP.en.html"));
  EXPECT_EQ(help->windowTitle(), QStringLiteral("Voxtide Help"));
  EXPECT_TRUE(help->Browser()->toPlainText().contains(QStringLiteral("Transferring recordings")));
  EXPECT_FALSE(HasJapanese(help->Browser()->toPlainText()));
  help->close();
}

TEST_F(EnglishFrameTest, DialogsAreEnglishAndHoldTheirTexts) {
  {
    // Each dialog lives in its own block, so it is destroyed before the next one is shown.
    CNewFolderDialog dialog(frame_);
    CheckEnglishWindow(&dialog, "en-newfolder.png");
  }
  {
    CAutoDownloadDlg dialog(frame_);
    CheckEnglishWindow(&dialog, "en-autotransfer.png");
  }
  {
    CDateTimeDlg dialog(nullptr, frame_);
    CheckEnglishWindow(&dialog, "en-datetime.png");
  }
  {
    CHDSpaceDialog dialog(frame_);
    CheckEnglishWindow(&dialog, "en-diskspace.png");
  }
  {
    // Built from a default job setup and default services; only its texts and layout are checked.
    CDownloadDlg dialog(TransferJobSetup{}, CFileDownloader::Services{}, frame_);
    CheckEnglishWindow(&dialog, "en-transfer.png");
  }
  {
    CWaveFileRecDialog dialog{CWaveFileRecDialog::Services{}};
    CheckEnglishWindow(&dialog, "en-recording.png");
  }
  {
    CHelpWindow window;
    // Even for a page that does not exist, neither what the browser shows nor the title may be
    // Japanese.
    window.Show(QStringLiteral("/no/such/VXP.en.html"), CHelpWindow::HH_DISPLAY_TOPIC);
    EXPECT_FALSE(HasJapanese(window.Browser()->toPlainText()));
    EXPECT_FALSE(HasJapanese(window.windowTitle()));
  }
  bool asked = false;
  // The replace question is modal, so it is inspected from the event loop it runs; rejecting it
  // ends the question.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    asked = true;
    CheckEnglishWindow(dialog, "en-replace.png");
    dialog->reject();
  });
  vx::AskReplaceQuestion(frame_, QStringLiteral("/a/VX_A0001.wav"), QStringLiteral("/b/VX_A0001.wav"));
  EXPECT_TRUE(asked);
}

// --- the command line ---

TEST(CommandLineLanguageTest, MessagesFollowTheDesktopLanguage) {
  // Gives the child process a settings store of its own, with no stored language choice to
  // override the desktop.
  AppTestEnv env;
  const struct {
    const char* language;
    const char* expected;
  } cases[] = {{"en_US", "--transfer takes A, B, S or all (not \"X\") (see vxp --help)"},
               {"ja", "--transfer に指定できるのは A、B、S または all です (\"X\" は指定できません) "
                      "(vxp --help を参照してください)"}};
  for (const auto& c : cases) {
    QProcess vxp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LANGUAGE decides before every other variable, so it alone picks the language of the
    // messages.
    environment.insert(QStringLiteral("LANGUAGE"), QLatin1String(c.language));
    vxp.setProcessEnvironment(environment);
    // "X" is not a valid folder for --transfer, so the program stops with a usage message.
    vxp.start(QStringLiteral(VX_TEST_VXP), {QStringLiteral("--transfer"), QStringLiteral("X")});
    ASSERT_TRUE(vxp.waitForFinished(20000));
    // Exit code 2 marks the usage error; the text is searched with contains because stderr may
    // hold more than this one line.
    EXPECT_EQ(vxp.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(vxp.readAllStandardError()).contains(QString::fromUtf8(c.expected)))
        << c.language;
  }
}

}  // namespace
