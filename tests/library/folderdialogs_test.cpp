// The new-folder dialog (folder and file mode) and the move-to-folder dialog,
// driven offscreen through their widgets, with screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <utility>

#include "appstate.h"
#include "datetimetext.h"
#include "foldername.h"
#include "messagebox.h"
#include "messagestore.h"
#include "movetofolderdlg.h"
#include "newfolderdialog.h"
#include "qtwavefiles.h"
#include "shellfileop.h"
#include "stringids.h"
#include "stringtable.h"
#include "treectrlex.h"

namespace {

// Loads a text from the string table by id, so expectations follow the table rather than fixed
// text.
QString S(int id) { return vx::LoadString(id); }

// Types `text` into `edit`: key presses for ASCII, an input-method style
// insertion for other characters (as a Japanese input method commits them).
void Type(QLineEdit* edit, const QString& text) {
  // Key clicks pass through the edit's event handling, so its character filter sees them as typed.
  // Other characters are inserted directly because toLatin1 cannot make a key of them.
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(edit, c.toLatin1());
    } else {
      edit->insert(QString(c));
    }
  }
}

// Each test works on a message store created in a fresh temporary folder, with fixed folders, a
// user folder and a Schedule folder. Schedule holds one valid date name, two impossible dates (30
// and 31 February) and two names that are not eight digits.
class FolderDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLocale_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    ASSERT_TRUE(dir_.isValid());
    root_ = dir_.path() + QStringLiteral("/Message");
    store_.SetRoot(root_);
    ASSERT_TRUE(store_.CreateOnDisk());
    for (const char* folder : {"/FolderA/Sub", "/FolderB", "/Recording/Memo", "/Projects", "/Schedule/20010619",
                               "/Schedule/20010230", "/Schedule/20010231", "/Schedule/2001061",
                               "/Schedule/2001061a"}) {
      ASSERT_TRUE(QDir().mkpath(root_ + QLatin1String(folder)));
    }
    // The fixed folders' display names come from the string table, so reserved-name checks and
    // tree texts below compare against the same strings.
    app_.install.messageRoot = root_;
    app_.folders.folderAName = S(vx::ids::IDS_FOLDER_A);
    app_.folders.folderBName = S(vx::ids::IDS_FOLDER_B);
    app_.folders.folderSName = S(vx::ids::IDS_FOLDER_S);
    app_.folders.recordingName = S(vx::ids::IDS_RECORDING_FOLDER);
    // Every message box request is recorded and answered Ok at once, so no modal box waits for a
    // user and each test can count and compare messages; TearDown removes the responder.
    vx::SetMessageResponder([this](const vx::MessageRequest& request) {
      messages_.push_back(request.text);
      return vx::MessageResult::Ok;
    });
  }
  void TearDown() override {
    vx::SetMessageResponder({});
    QLocale::setDefault(savedLocale_);
  }
  static QString Save(QWidget& widget, const char* name) {
    // Grabs the widget's current rendering into the test output folder; no test checks the saved
    // image.
    const QString path = QStringLiteral(VX_TEST_OUTPUT_DIR) + QLatin1Char('/') + QLatin1String(name);
    widget.grab().save(path);
    return path;
  }
  static QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) {
    // Returns the first direct child whose column 0 text is exactly this, or null; grandchildren
    // are not searched.
    for (int i = 0; i < parent->childCount(); ++i) {
      if (parent->child(i)->text(0) == text) return parent->child(i);
    }
    return nullptr;
  }

  QLocale savedLocale_;
  QTemporaryDir dir_;
  QString root_;
  vx::MessageStore store_;
  AppState app_;
  std::vector<QString> messages_;
};

// The folder name check of label editing: the first of the ten characters
// in their order is named; the semicolon is not among them; empty is refused.
TEST_F(FolderDialogsTest, FolderNameCheckNamesTheFirstForbiddenCharacter) {
  const struct {
    const char* name;
    const char* message;  // null: valid
  } cases[] = {
      {"", "\x01"},       {"a,b", ","},     {"a|b\\c", "\\"},  {"x*y?", "*"},   {"q\"<", "\""},
      {"a/b:c", "/"},      {"tab:", ":"},    {"a>b<", "<"},     {"a;b", nullptr}, {"ﾒﾓ 2001.06", nullptr},
  };
  // The named character follows the checker's own order, not the string's: in "a|b\\c" the
  // backslash is named though '|' comes first, and in "a>b<" '<' is named before '>'. "a;b" and
  // the half-width katakana name with a space and a period pass.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    // With show false, the same verdict comes back without any message.
    EXPECT_EQ(CheckFolderName(QString::fromUtf8(c.name), false), c.message == nullptr);
    EXPECT_TRUE(messages_.empty()) << "nothing shown without show";
    EXPECT_EQ(CheckFolderName(QString::fromUtf8(c.name), true), c.message == nullptr);
    if (c.message == nullptr) {
      EXPECT_TRUE(messages_.empty());
    } else if (c.name[0] == '\0') {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0], S(vx::ids::IDS_FOLDER_NAME_EMPTY));
    } else {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0], S(vx::ids::IDS_FOLDER_NAME_BAD_CHAR) + QString::fromUtf8(c.message));
    }
  }
}

// Typing: forbidden characters go at once, with message 61775; the period
// only in file mode.
TEST_F(FolderDialogsTest, ForbiddenCharactersAreRemovedWhileTyping) {
  const struct {
    bool fileMode;
    const char* typed;
    const char* left;
    bool message;
  } cases[] = {
      {false, "a,b", "ab", true},    {true, "a.b", "ab", true},     {false, "a.b", "a.b", false},
      {false, "x;y", "xy", true},    {true, "<a>|b?", "ab", true},  {false, "ﾒﾓ 1", "ﾒﾓ 1", false},
      {false, "a\\b/c:d*e\"f", "abcdef", true},
  };
  // Each case types into a fresh dialog, so no text or message carries over. Folder mode keeps the
  // period but drops the semicolon, although CheckFolderName accepts ';'; file mode drops the
  // period too. Only the first message is compared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    messages_.clear();
    CNewFolderDialog dialog;
    dialog.fileMode = c.fileMode;
    dialog.parentPath = root_ + QStringLiteral("/FolderA");
    dialog.show();
    Type(dialog.nameEdit(), QString::fromUtf8(c.typed));
    EXPECT_EQ(dialog.nameEdit()->text(), QString::fromUtf8(c.left));
    EXPECT_EQ(!messages_.empty(), c.message);
    if (c.message) {
      EXPECT_EQ(messages_.front(), S(vx::ids::IDS_BAD_CHARACTERS));
    }
  }
  // The typing filter's two sets differ only by the period.
  EXPECT_EQ(CNewFolderDialog::ForbiddenCharacters(false), QStringLiteral("\\/:,;*?\"<>|"));
  EXPECT_EQ(CNewFolderDialog::ForbiddenCharacters(true), QStringLiteral("\\/:,.;*?\"<>|"));
}

// OK in folder mode: empty, reserved (exact letter case) and existing names
// are refused with their messages; a free name closes with it.
TEST_F(FolderDialogsTest, OkRulesOfTheFolderAndFileModes) {
  const struct {
    bool fileMode;
    const char* initial;
    const char* typed;
    int refusal;  // 0: closes with OK
  } cases[] = {
      {false, "", "", vx::ids::IDS_FOLDER_NAME_EMPTY},
      {false, "", "A ﾌｫﾙﾀﾞｰ", vx::ids::IDS_RESERVED_FOLDER_NAME},
      {false, "", "ﾚｺｰﾃﾞｨﾝｸﾞ", vx::ids::IDS_RESERVED_FOLDER_NAME},
      {false, "", "a ﾌｫﾙﾀﾞｰ", 0},  // another letter case is no reserved name
      {false, "", "Sub", vx::ids::IDS_FOLDER_NAME_EXISTS},
      {false, "", "x.wav", vx::ids::IDS_FOLDER_NAME_EXISTS},  // a file of that name
      {false, "", "New", 0},
      {true, "x", "x", 0},                                  // unchanged: no check
      {true, "x", "", 0},                                   // empty: closes, name unchanged
      {true, "x", "Sub", vx::ids::IDS_FILE_NAME_EXISTS},
      {true, "x", "y", 0},
  };
  // x.wav makes the folder-mode name "x.wav" collide with a file, and makes "x" taken in file mode
  // with the .wav extension below.
  ASSERT_TRUE(QFile(root_ + QStringLiteral("/FolderA/x.wav")).open(QIODevice::WriteOnly));
  // Each case sets the initial name, replaces the field's text at once with setText and clicks OK.
  // A refusal shows exactly one message and leaves the dialog open.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fileMode ? "file mode: " : "folder mode: ") + c.typed);
    messages_.clear();
    CNewFolderDialog dialog;
    dialog.fileMode = c.fileMode;
    dialog.parentPath = root_ + QStringLiteral("/FolderA");
    dialog.name = QString::fromUtf8(c.initial);
    // The reserved names are the four display names, compared in their exact letter case.
    dialog.reservedNames = {app_.folders.folderAName, app_.folders.folderBName, app_.folders.folderSName, app_.folders.recordingName};
    dialog.show();
    dialog.nameEdit()->setText(QString::fromUtf8(c.typed));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    if (c.refusal == 0) {
      EXPECT_TRUE(messages_.empty());
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      // In file mode an empty field closes with the initial name, so that name is expected there.
      const QString expected = c.fileMode && c.typed[0] == '\0' ? QString::fromUtf8(c.initial) : QString::fromUtf8(c.typed);
      EXPECT_EQ(dialog.name, expected);
    } else {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0], S(c.refusal));
      EXPECT_TRUE(dialog.isVisible());
    }
  }
  // A file keeps its extension: the name it would take is the one that must be free.
  const struct {
    const char* extension;
    const char* typed;
    int refusal;
  } extensionCases[] = {{".wav", "x", vx::ids::IDS_FILE_NAME_EXISTS}, {".dss", "x", 0}, {".wav", "Sub", 0}};
  // CheckName returns the refusing message id, or 0 when the name is free. The typed name plus the
  // extension is what must be free: "x" with .wav is taken, with .dss free, and "Sub" with .wav is
  // free although a folder Sub exists.
  for (const auto& c : extensionCases) {
    CNewFolderDialog dialog;
    dialog.fileMode = true;
    dialog.parentPath = root_ + QStringLiteral("/FolderA");
    dialog.name = QStringLiteral("y");
    dialog.extension = QLatin1String(c.extension);
    EXPECT_EQ(dialog.CheckName(QLatin1String(c.typed)), c.refusal) << c.typed << c.extension;
  }
}

TEST_F(FolderDialogsTest, FileModeShowsItsTextsAndTheNameAndScreenshots) {
  // Folder mode shows fixed Japanese texts and an empty field. File mode shows the rename caption
  // and label from the string table, with the given name already in the field.
  CNewFolderDialog folder;
  folder.parentPath = root_;
  folder.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&folder));
  EXPECT_EQ(folder.windowTitle(), QStringLiteral("新規ﾌｫﾙﾀﾞｰの作成"));
  EXPECT_EQ(folder.label()->text(), QStringLiteral("新規ﾌｫﾙﾀﾞｰ名："));
  EXPECT_TRUE(folder.nameEdit()->text().isEmpty());
  Type(folder.nameEdit(), QStringLiteral("会議ﾒﾓ"));
  Save(folder, "newfolder_dialog.png");

  CNewFolderDialog file;
  file.fileMode = true;
  file.parentPath = root_;
  file.name = QStringLiteral("VX_A0001");
  file.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&file));
  EXPECT_EQ(file.windowTitle(), S(vx::ids::IDS_RENAME_FILE_CAPTION));
  EXPECT_EQ(file.label()->text(), S(vx::ids::IDS_RENAME_FILE_LABEL));
  EXPECT_EQ(file.nameEdit()->text(), QStringLiteral("VX_A0001"));
  EXPECT_EQ(file.okButton()->text(), QStringLiteral("OK"));
  Save(file, "renamefile_dialog.png");
}

// The move dialog's own tree: fixed folders with their display names, user
// folders, date folders as dates (30 and 31 February rolled to 1 March),
// the date folder's path by its name on disk, OK refused on the root and the
// tray, and the move itself.
TEST_F(FolderDialogsTest, MoveToFolderDialogTreePathsOkRuleAndMove) {
  // The dialog builds its own tree from the folder names and the store created in SetUp.
  CMoveToFolderDlg dialog(app_.folders, store_);
  dialog.resize(260, 330);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), S(vx::ids::IDS_MOVE_TO_FOLDER_CAPTION));
  EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("OK"));
  EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("ｷｬﾝｾﾙ"));
  QTreeWidgetItem* root = dialog.RootItem();
  QTreeWidgetItem* tray = dialog.TrayItem();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(root->text(0), S(vx::ids::IDS_VOICE_FOLDERS));
  EXPECT_EQ(tray->text(0), S(vx::ids::IDS_TRANSFER_TRAY));
  EXPECT_TRUE(root->isExpanded());
  EXPECT_TRUE(tray->isExpanded());
  ASSERT_NE(Child(root, app_.folders.recordingName), nullptr);
  EXPECT_NE(Child(Child(root, app_.folders.recordingName), QStringLiteral("Memo")), nullptr);
  // Fixed folders appear under the tray by display name, so "FolderA" as text is absent, while the
  // user folder Projects keeps its own name.
  QTreeWidgetItem* a = Child(tray, app_.folders.folderAName);
  QTreeWidgetItem* b = Child(tray, app_.folders.folderBName);
  QTreeWidgetItem* schedule = Child(tray, app_.folders.folderSName);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(schedule, nullptr);
  EXPECT_NE(Child(tray, QStringLiteral("Projects")), nullptr);
  EXPECT_EQ(Child(tray, QStringLiteral("FolderA")), nullptr);

  const DateTimeFormatter dates;
  // Expected texts use the same formatter as the dialog, so they follow the locale. 20010619 shows
  // as 19 June 2001, and 20010230 and 20010231 both roll over to 1 March, hence two march entries;
  // both lists are sorted because tree order is not under test.
  const QString june = dates.FormatDate(QDate(2001, 6, 19));
  const QString march = dates.FormatDate(QDate(2001, 3, 1));
  QStringList shown;
  for (int i = 0; i < schedule->childCount(); ++i) shown << schedule->child(i)->text(0);
  shown.sort();
  QStringList expected = {june, march, march};
  expected.sort();
  EXPECT_EQ(shown, expected);  // the seven-digit and lettered names are not shown
  EXPECT_EQ(dialog.DateFolders().size(), 3);
  for (const _FOLDERSINFO& info : dialog.DateFolders()) {
    // ItemPath of a date folder uses its name on disk, not the date text shown.
    EXPECT_EQ(dialog.ItemPath(info.item), root_ + QStringLiteral("/Schedule/") + info.folderName);
  }
  EXPECT_EQ(dialog.ItemPath(Child(a, QStringLiteral("Sub"))), root_ + QStringLiteral("/FolderA/Sub"));
  // ItemForPath matches regardless of letter case: "FOLDERA/sub" finds the Sub item.
  EXPECT_EQ(dialog.ItemForPath(root, root_ + QStringLiteral("/FOLDERA/sub")), Child(a, QStringLiteral("Sub")));
  schedule->setExpanded(true);
  a->setExpanded(true);
  Save(dialog, "movetofolder_dialog.png");

  // Nothing, the root, the tray: refused, the dialog stays.
  for (QTreeWidgetItem* item : {static_cast<QTreeWidgetItem*>(nullptr), root, tray}) {
    messages_.clear();
    if (item != nullptr) dialog.tree()->setCurrentItem(item);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], S(vx::ids::IDS_SELECT_DESTINATION));
    EXPECT_TRUE(dialog.isVisible());
  }
  messages_.clear();
  QTreeWidget* tree = dialog.tree();
  // scrollToItem makes b visible, so its rectangle lies inside the viewport for the click.
  tree->scrollToItem(b);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(b).center());
  QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The accepted destination is FolderB's path on disk, not its display name.
  EXPECT_EQ(dialog.destinationPath, root_ + QStringLiteral("/FolderB"));

  // MoveFiles: the progress window's move, asking before a name is replaced.
  for (const char* name : {"/FolderA/1.wav", "/FolderA/2.wav", "/FolderB/2.wav"}) {
    // Each file holds its own path as text, so a kept copy can be told apart after the move.
    QFile file(root_ + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(name);
  }
  int asked = 0;
  // Only 2.wav already exists in FolderB, so the responder is asked once, and it answers Skip
  // without "for all".
  vx::SetReplaceResponder([&asked](const QString&, const QString&) {
    ++asked;
    return vx::ReplaceAnswer{vx::ReplaceChoice::Skip, false};
  });
  EXPECT_TRUE(dialog.MoveFiles({root_ + QStringLiteral("/FolderA/1.wav"), root_ + QStringLiteral("/FolderA/2.wav")},
                               &dialog));
  vx::SetReplaceResponder({});
  // Skip leaves FolderA/2.wav in place and FolderB/2.wav with its own contents, while 1.wav
  // reaches FolderB; MoveFiles still returns true.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(QFile::exists(root_ + QStringLiteral("/FolderB/1.wav")));
  EXPECT_TRUE(QFile::exists(root_ + QStringLiteral("/FolderA/2.wav")));
  QFile kept(root_ + QStringLiteral("/FolderB/2.wav"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("/FolderB/2.wav"));
}

// The replace question as the user sees it: the file name, the size and date
// of both files, four answers and "for all"; closing it without an answer
// cancels.
TEST_F(FolderDialogsTest, ReplaceQuestionOffersFourAnswersAndForAll) {
  QString details;
  const auto answerWith = [&details](const QString& button, bool forAll) {
    // The zero-delay timer is queued before AskReplaceQuestion and runs inside the question's
    // modal loop. It polls up to 200 times 10 ms for the modal widget, reads the details label,
    // sets the checkbox and then presses the button whose text matches, or with an empty button
    // saves a screenshot and closes the window.
    QTimer::singleShot(0, [&details, button, forAll] {
      QWidget* dialog = nullptr;
      for (int i = 0; i < 200 && dialog == nullptr; ++i) {
        dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) QTest::qWait(10);
      }
      // ASSERT_NE here only returns from the timer's lambda, so the test's own expectations on the
      // answer then fail.
      ASSERT_NE(dialog, nullptr);
      auto* label = dialog->findChild<QLabel*>(QStringLiteral("replaceDetails"));
      details = label != nullptr && label->isVisible() ? label->text() : QStringLiteral("(none shown)");
      dialog->findChild<QCheckBox*>()->setChecked(forAll);
      if (button.isEmpty()) {
        Save(*dialog, "replace_question.png");
        dialog->close();
        return;
      }
      for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == button) QTest::mouseClick(b, Qt::LeftButton);
      }
    });
  };
  const QString target = root_ + QStringLiteral("/FolderB/VX_A0001.wav");
  const QString source = dir_.path() + QStringLiteral("/VX_A0001.wav");
  // The existing size is expected through QLocale's number format, while 678 is given as it is
  // because three digits need no grouping. The two modification times lie far apart, so each
  // details line can be matched.
  ASSERT_TRUE(vx::testing::WriteFile(target, QByteArray(12345, 'k')));
  ASSERT_TRUE(vx::testing::WriteFile(source, QByteArray(678, 'n')));
  const QDateTime kept(QDate(2024, 5, 1), QTime(9, 15));
  const QDateTime coming(QDate(2025, 12, 17), QTime(16, 40));
  for (const auto& [path, when] : {std::pair{target, kept}, std::pair{source, coming}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  }
  const DateTimeFormatter dates;
  const auto facts = [&dates](int id, const QString& size, const QDateTime& when) {
    // Builds one details line: the existing- or incoming-file message filled with the formatted
    // size and the date and time, with seconds given as 0.
    return vx::FormatMessage(S(id), {vx::FormatMessage(S(vx::ids::IDS_SIZE_BYTES), size),
                                     QString::fromStdString(dates.FormatDateTime(when.date(), when.time().hour(),
                                                                                 when.time().minute(), 0))});
  };
  answerWith(S(vx::ids::IDS_KEEP_BOTH_BUTTON), true);
  vx::ReplaceAnswer answer = vx::AskReplaceQuestion(nullptr, source, target);
  EXPECT_EQ(answer.choice, vx::ReplaceChoice::KeepBoth);
  EXPECT_TRUE(answer.forAll);
  // The details list the existing file first, then the incoming one, joined by a newline.
  EXPECT_EQ(details, facts(vx::ids::IDS_REPLACE_EXISTING, QLocale().toString(12345), kept) + QLatin1Char('\n') +
                         facts(vx::ids::IDS_REPLACE_INCOMING, QStringLiteral("678"), coming));
  answerWith(S(vx::ids::IDS_REPLACE_BUTTON), false);
  // The second and third questions use a source path that does not exist; only the answer is
  // checked there.
  answer = vx::AskReplaceQuestion(nullptr, QStringLiteral("/x/VX_A0001.wav"), target);
  EXPECT_EQ(answer.choice, vx::ReplaceChoice::Replace);
  EXPECT_FALSE(answer.forAll);
  // Closing without a button gives Cancel, and forAll comes back false although the box was
  // checked.
  answerWith(QString(), true);
  answer = vx::AskReplaceQuestion(nullptr, QStringLiteral("/x/VX_A0001.wav"), target);
  EXPECT_EQ(answer.choice, vx::ReplaceChoice::Cancel);
  EXPECT_FALSE(answer.forAll);
}

}  // namespace
