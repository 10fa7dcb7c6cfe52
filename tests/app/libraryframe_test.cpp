// The message library's commands and drops in the running program: dragging
// rows onto the folder tree, copy and paste, delete, rename file, move to
// folder, the sort submenu and a file handed over by a later start.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <memory>

#include <sys/stat.h>

#include "activeview.h"
#include "apptestenv.h"
#include "guitesttools.h"
#include "qtwavefiles.h"
#include "commandids.h"
#include "commands.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "dssmaker.h"
#include "filedrop.h"
#include "handedoverfile.h"
#include "ownermimedata.h"
#include "filelistmodel.h"
#include "librarycommands.h"
#include "listviewex.h"
#include "movetofolderdlg.h"
#include "newfolderdialog.h"
#include "shellfileop.h"
#include "stringids.h"
#include "stringtable.h"
#include "treectrlex.h"
#include "views.h"
#include "windowmessages.h"

namespace {

using Kind = CDictationTreeView::ItemKind;

using vx::testing::DropOnItem;

// The program with three voice files in folder A and an empty folder B.
class LibraryFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    root_ = env_.root() + QStringLiteral("/data/Brightwell/Voxtide/Message");
    for (const char* folder : {"/FolderA/Sub", "/FolderB", "/Recording", "/Schedule"}) {
      ASSERT_TRUE(QDir().mkpath(root_ + QLatin1String(folder)));
    }
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) WriteFile(QStringLiteral("/FolderA/") + QLatin1String(name), name);
    WriteFile(QStringLiteral("/FolderA/Sub/inner.wav"), "inner");
    StartProgram();
    tree_ = qobject_cast<CDictationTreeView*>(frame_->FolderTree());
    list_ = qobject_cast<CDictationListView*>(frame_->FileList());
    ASSERT_NE(tree_, nullptr);
    ASSERT_NE(list_, nullptr);
    ASSERT_EQ(app_->install.messageRoot, root_);
    for (int i = 0; i < 100 && list_->model()->rowCount() != 3; ++i) QTest::qWait(20);
    ASSERT_EQ(list_->model()->rowCount(), 3);
    tracker_ = frame_->findChild<ActiveViewTracker*>(QStringLiteral("activeViewTracker"));
    ASSERT_NE(tracker_, nullptr);
  }
  void TearDown() override {
    vx::SetReplaceResponder({});
    QGuiApplication::clipboard()->clear();
    FrameTest::TearDown();
  }
  void WriteFile(const QString& relative, const QByteArray& bytes) {
    QFile file(root_ + relative);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QStringList Files(const char* folder) {
    return QDir(root_ + QLatin1String(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  // Selects the rows of `names` in the list and makes the list the active view.
  void SelectRows(const QStringList& names) {
    tracker_->SetActive(list_);
    list_->setFocus();
    QItemSelectionModel* selection = list_->listControl()->selectionModel();
    selection->clearSelection();
    for (const QString& name : names) {
      const int row = list_->model()->RowOfName(name, Qt::CaseSensitive);
      ASSERT_GE(row, 0) << name.toStdString();
      selection->select(list_->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
      selection->setCurrentIndex(list_->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  void SelectFolder(QTreeWidgetItem* item) {
    CTreeCtrlEx* tree = tree_->tree();
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    tracker_->SetActive(tree_);
  }
  bool Enabled(int id) {
    frame_->Commands().Update(id);
    return frame_->Commands().Action(id)->isEnabled();
  }
  // Runs `answer` on the next modal dialog of type T once it is shown.
  template <typename T>
  void AnswerDialog(std::function<void(T*)> answer) {
    QTimer::singleShot(0, frame_, [answer] {
      T* dialog = nullptr;
      for (int i = 0; i < 200 && dialog == nullptr; ++i) {
        dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr) QTest::qWait(10);
      }
      ASSERT_NE(dialog, nullptr);
      answer(dialog);
    });
  }

  // Runs "move to folder" on the selection, choosing folder B in its dialog.
  void MoveSelectionToFolderB() {
    AnswerDialog<CMoveToFolderDlg>([](CMoveToFolderDlg* dialog) {
      QTreeWidgetItem* tray = dialog->TrayItem();
      for (int i = 0; i < tray->childCount(); ++i) {
        if (tray->child(i)->text(0) == vx::LoadString(vx::ids::IDS_FOLDER_B)) dialog->tree()->setCurrentItem(tray->child(i));
      }
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    frame_->Commands().Execute(vx::cmd::ID_MOVE_TO_FOLDER);
  }

  QString root_;
  CDictationTreeView* tree_ = nullptr;
  CDictationListView* list_ = nullptr;
  ActiveViewTracker* tracker_ = nullptr;
};

// Rows dragged onto folder B move there; with Ctrl they are copied; the top
// item and the tray take nothing.
TEST_F(LibraryFrameTest, DraggedRowsDroppedOnFolderBMoveAndWithCtrlCopy) {
  CTreeCtrlEx* tree = tree_->tree();
  QTreeWidgetItem* folderB = tree_->FixedItem(Kind::FolderB);
  SelectRows({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
  std::unique_ptr<QMimeData> rows(list_->CreateDragData());
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->urls().size(), 2);
  QStringList dragged = vx::ListFromPathList(frame_->Document()->dragSourceList);
  dragged.sort();
  EXPECT_EQ(dragged.join(QLatin1Char('|')).toStdString(),
            (root_ + QStringLiteral("/FolderA/a.wav|") + root_ + QStringLiteral("/FolderA/b.wav")).toStdString());

  EXPECT_EQ(DropOnItem(tree, tree_->FixedItem(Kind::Top), rows.get(), Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(DropOnItem(tree, tree_->FixedItem(Kind::Tray), rows.get(), Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(Files("/FolderA").size(), 3);

  EXPECT_NE(DropOnItem(tree, folderB, rows.get(), Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(Files("/FolderA"), QStringList({QStringLiteral("c.wav")}));
  EXPECT_EQ(Files("/FolderB"), QStringList({QStringLiteral("a.wav"), QStringLiteral("b.wav")}));
  EXPECT_EQ(list_->model()->rowCount(), 1) << "the list shows what folder A holds now";
  EXPECT_TRUE(frame_->Document()->dragSourceList.isEmpty());

  SelectRows({QStringLiteral("c.wav")});
  std::unique_ptr<QMimeData> row(list_->CreateDragData());
  EXPECT_NE(DropOnItem(tree, folderB, row.get(), Qt::ControlModifier), Qt::IgnoreAction);
  EXPECT_EQ(Files("/FolderA"), QStringList({QStringLiteral("c.wav")}));
  EXPECT_EQ(Files("/FolderB"), QStringList({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")}));

  // The same file again: the question comes, and Skip keeps B's copy.
  int asked = 0;
  vx::SetReplaceResponder([&asked](const QString&, const QString&) {
    ++asked;
    return vx::ReplaceAnswer{vx::ReplaceChoice::Skip, false};
  });
  WriteFile(QStringLiteral("/FolderB/c.wav"), "B's own");
  EXPECT_NE(DropOnItem(tree, folderB, row.get(), Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(asked, 1);
  QFile kept(root_ + QStringLiteral("/FolderB/c.wav"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("B's own"));
  EXPECT_TRUE(QFile::exists(root_ + QStringLiteral("/FolderA/c.wav")));

  // Files from a file manager: a text file is not taken.
  QMimeData text;
  text.setData(QStringLiteral("text/uri-list"), "file:///etc/hostname\r\n");
  EXPECT_EQ(DropOnItem(tree, folderB, &text, Qt::NoModifier), Qt::IgnoreAction);
}

// Copy puts the selected files on the clipboard with the copy effect; paste
// copies them into the current folder; files a file manager cut are moved;
// with no current folder nothing is copied but the list is refreshed.
TEST_F(LibraryFrameTest, CopyPasteAndCutFilesFromAFileManager) {
  SelectRows({QStringLiteral("a.wav"), QStringLiteral("c.wav")});
  ASSERT_TRUE(Enabled(vx::cmd::ID_EDIT_COPY));
  frame_->Commands().Execute(vx::cmd::ID_EDIT_COPY);
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(clip, nullptr);
  // The selected files in the list's order, as file URLs after "copy".
  QStringList selected;
  list_->SelectedPaths(selected);
  ASSERT_EQ(selected.size(), 2);
  EXPECT_EQ(clip->data(QStringLiteral("x-special/gnome-copied-files")).toStdString(),
            ("copy\nfile://" + QFile::encodeName(selected[0]) + "\nfile://" + QFile::encodeName(selected[1])).toStdString());
  EXPECT_TRUE(Enabled(vx::cmd::ID_EDIT_PASTE));

  // The tree active: the list's current file is what goes.
  tracker_->SetActive(tree_);
  QString current;
  ASSERT_TRUE(frame_->GetCurrentFilePath(current));
  ASSERT_TRUE(Enabled(vx::cmd::ID_EDIT_COPY));
  frame_->Commands().Execute(vx::cmd::ID_EDIT_COPY);
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/uri-list")).toStdString(),
            ("file://" + QFile::encodeName(current) + "\r\n").toStdString());
  SelectRows({QStringLiteral("a.wav"), QStringLiteral("c.wav")});
  frame_->Commands().Execute(vx::cmd::ID_EDIT_COPY);

  SelectFolder(tree_->FixedItem(Kind::FolderB));
  ASSERT_EQ(app_->selection.folderPath(), root_ + QStringLiteral("/FolderB"));
  frame_->Commands().Execute(vx::cmd::ID_EDIT_PASTE);  // routed through the tree to the list
  EXPECT_EQ(Files("/FolderB"), QStringList({QStringLiteral("a.wav"), QStringLiteral("c.wav")}));
  EXPECT_EQ(Files("/FolderA").size(), 3);
  EXPECT_EQ(list_->model()->rowCount(), 2);

  // A file manager's cut from outside the store: moved in, once.
  const QString desktop = env_.root() + QStringLiteral("/Desktop");
  ASSERT_TRUE(QDir().mkpath(desktop));
  QFile outside(desktop + QStringLiteral("/memo.WAV"));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.close();
  auto* cut = new QMimeData;
  cut->setData(QStringLiteral("x-special/gnome-copied-files"),
               "cut\nfile://" + QFile::encodeName(desktop) + "/memo.WAV\nfile://" + QFile::encodeName(desktop) + "/notes.txt");
  QGuiApplication::clipboard()->setMimeData(cut);
  frame_->Commands().Execute(vx::cmd::ID_EDIT_PASTE);
  EXPECT_FALSE(QFile::exists(desktop + QStringLiteral("/memo.WAV")));
  EXPECT_TRUE(QFile::exists(root_ + QStringLiteral("/FolderB/memo.WAV")));

  // The top item: no current folder, nothing copied, the list refreshed.
  vx::PutFilesOnClipboard({root_ + QStringLiteral("/FolderA/a.wav")}, vx::kDropEffectCopy);
  SelectFolder(tree_->FixedItem(Kind::FolderA));
  ASSERT_EQ(list_->model()->rowCount(), 3);
  app_->selection.SetFolderPath(QString());  // as the top item leaves it
  list_->Paste();
  EXPECT_EQ(list_->model()->rowCount(), 0) << "the list was rebuilt";
  EXPECT_EQ(Files("/FolderA").size(), 3);
  EXPECT_EQ(QDir(root_).entryList(QDir::Files).size(), 0);

  // Not while the recorder tree made the selection.
  app_->selection.SetActiveTree(ActiveTree::Recorder);
  EXPECT_FALSE(Enabled(vx::cmd::ID_EDIT_PASTE));
  EXPECT_FALSE(Enabled(vx::cmd::ID_EDIT_COPY));
  EXPECT_FALSE(Enabled(vx::cmd::ID_MOVE_TO_FOLDER));
  EXPECT_FALSE(Enabled(vx::cmd::ID_EDIT_SELECT_ALL));
}

// A file manager cut files and lists the KDE form of the cut, but cannot
// deliver it: the GNOME form still tells the cut. Ctrl+V and the edit menu's
// item run the one paste command under its one enabling rule, asked when the
// key is pressed or the menu opens: the state the last idle update left
// (here from before the clipboard got the files) decides neither.
TEST_F(LibraryFrameTest, ACutWhoseKdeFormCannotBeReadIsMovedByKeyAndByMenu) {
  using Owner = vx::test::OwnerMimeData;
  const QString desktop = env_.root() + QStringLiteral("/Desktop");
  ASSERT_TRUE(QDir().mkpath(desktop));
  for (const char* name : {"/memo1.wav", "/memo2.wav"}) {
    QFile file(desktop + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const auto cutOf = [&desktop](const char* name, Owner::Fault kdeFault) {
    const QByteArray url = QUrl::fromLocalFile(desktop + QLatin1Char('/') + QLatin1String(name)).toEncoded();
    return new Owner({{"text/uri-list", url + "\r\n"},
                      {"x-special/gnome-copied-files", "cut\n" + url},
                      {"application/x-kde-cutselection", {}, kdeFault}});
  };
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
  SelectFolder(tree_->FixedItem(Kind::FolderB));
  ASSERT_EQ(app_->selection.folderPath(), root_ + QStringLiteral("/FolderB"));
  tree_->tree()->setFocus();

  // By key: the clipboard had nothing at the last update.
  QGuiApplication::clipboard()->clear();
  frame_->Commands().UpdateAll();
  ASSERT_FALSE(frame_->Commands().Action(vx::cmd::ID_EDIT_PASTE)->isEnabled());
  QGuiApplication::clipboard()->setMimeData(cutOf("memo1.wav", Owner::kRefused));
  QTest::keyClick(tree_->tree(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Files("/FolderB"), QStringList({QStringLiteral("memo1.wav")})) << "Ctrl+V pasted nothing";
  EXPECT_FALSE(QFile::exists(desktop + QStringLiteral("/memo1.wav"))) << "the cut file was copied";

  // By the edit menu, the KDE form delivered empty.
  QGuiApplication::clipboard()->setMimeData(cutOf("memo2.wav", Owner::kEmpty));
  QMenu* edit = frame_->Commands().Popup(vx::MenuPopup::Edit);
  ASSERT_NE(edit, nullptr);
  emit edit->aboutToShow();
  QAction* paste = frame_->Commands().Action(vx::cmd::ID_EDIT_PASTE);
  ASSERT_TRUE(edit->actions().contains(paste));
  ASSERT_TRUE(paste->isEnabled());
  paste->trigger();
  EXPECT_EQ(Files("/FolderB"), QStringList({QStringLiteral("memo1.wav"), QStringLiteral("memo2.wav")}));
  EXPECT_FALSE(QFile::exists(desktop + QStringLiteral("/memo2.wav"))) << "the cut file was copied";
}

// A paste that pastes nothing says why in the status bar, after the list's
// refresh (whose file count would otherwise stand there).
TEST_F(LibraryFrameTest, APasteThatPastesNothingSaysWhy) {
  using Owner = vx::test::OwnerMimeData;
  const QString desktop = env_.root() + QStringLiteral("/Desktop");
  ASSERT_TRUE(QDir().mkpath(desktop));
  for (const char* name : {"/notes.txt", "/song.mp3", "/memo.wav"}) {
    QFile file(desktop + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QByteArray dir = QUrl::fromLocalFile(desktop).toEncoded();
  SelectFolder(tree_->FixedItem(Kind::FolderB));
  const struct {
    const char* what;
    std::vector<Owner::Target> clipboard;
    bool folder;     // a folder is selected
    int reason;      // the text the status bar shows
  } cases[] = {
      {"no voice files", {{"text/uri-list", dir + "/notes.txt\r\n" + dir + "/song.mp3\r\n"}}, true,
       vx::ids::IDS_PASTE_NO_VOICE_FILES},
      {"no voice files, cut", {{"x-special/gnome-copied-files", "cut\n" + dir + "/notes.txt"}}, true,
       vx::ids::IDS_PASTE_NO_VOICE_FILES},
      {"files of another computer only", {{"text/uri-list", "http://host/a.wav\r\nfile://host/b.wav\r\n"}}, true,
       vx::ids::IDS_PASTE_NO_FILES},
      {"the list cannot be read", {{"text/uri-list", {}, Owner::kRefused}}, true, vx::ids::IDS_PASTE_NO_FILES},
      {"no folder to paste into", {{"text/uri-list", dir + "/memo.wav\r\n"}}, false, vx::ids::IDS_PASTE_NO_FOLDER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectFolder(tree_->FixedItem(Kind::FolderB));
    if (!c.folder) app_->selection.SetFolderPath(QString());  // as the top item leaves it
    QGuiApplication::clipboard()->setMimeData(new Owner(c.clipboard));
    ASSERT_TRUE(Enabled(vx::cmd::ID_EDIT_PASTE));
    frame_->Commands().Execute(vx::cmd::ID_EDIT_PASTE);
    QTest::qWait(20);  // idle processing puts the status text up again
    EXPECT_EQ(frame_->StatusPane()->text(), vx::LoadString(c.reason));
    EXPECT_TRUE(Files("/FolderB").isEmpty());
  }

  // A voice file among them: it is pasted and the count shows.
  SelectFolder(tree_->FixedItem(Kind::FolderA));
  SelectFolder(tree_->FixedItem(Kind::FolderB));
  ASSERT_EQ(app_->selection.folderPath(), root_ + QStringLiteral("/FolderB"));
  QGuiApplication::clipboard()->setMimeData(new Owner({{"text/uri-list", dir + "/notes.txt\r\n" + dir + "/memo.wav\r\n"}}));
  frame_->Commands().Execute(vx::cmd::ID_EDIT_PASTE);
  QTest::qWait(20);
  EXPECT_EQ(Files("/FolderB"), QStringList({QStringLiteral("memo.wav")}));
  EXPECT_EQ(frame_->StatusPane()->text(), vx::LoadString(vx::ids::IDS_STATUS_FILE_COUNT).replace(QStringLiteral("%d"), QStringLiteral("1")));
}

// What the README says the file list's context menu does is what its items do.
TEST_F(LibraryFrameTest, TheReadmeSaysWhatTheListsContextMenuDoes) {
  QFile file(QStringLiteral(VX_TEST_README));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString readme = QString::fromUtf8(file.readAll()).simplified();
  const QString subject = QStringLiteral("file list's context menu");
  const qsizetype at = readme.indexOf(subject);
  ASSERT_GE(at, 0) << "the README does not speak of the file list's context menu";
  QString clause = readme.mid(at + subject.size());
  clause = clause.left(clause.indexOf(QRegularExpression(QStringLiteral("[.;]"))));

  SelectRows({QStringLiteral("a.wav")});
  std::unique_ptr<QMenu> menu = list_->CreateContextMenu();
  ASSERT_NE(menu, nullptr);
  QList<int> items;
  for (QAction* action : menu->actions()) items << action->data().toInt();
  const struct {
    int id;
    const char* verb;
  } commands[] = {{vx::cmd::ID_RENAME_FILE, "renames"}, {vx::cmd::ID_MOVE_TO_FOLDER, "moves"},
                  {vx::cmd::ID_EDIT_CLEAR, "deletes"},  {vx::cmd::ID_EDIT_COPY, "copies"},
                  {vx::cmd::ID_EDIT_PASTE, "pastes"}};
  for (const auto& c : commands) {
    EXPECT_EQ(clause.contains(QLatin1String(c.verb)), items.contains(c.id))
        << "\"" << clause.toStdString() << "\" and \"" << c.verb << "\"";
  }
}

// "vxp -O FILE" while the program runs: the running window shows the file's
// folder and selects the file, as a first start with -O does. The path is
// another process's word: only an existing regular file is taken, no link is
// followed, and a store folder that leads out of the store is refused.
TEST_F(LibraryFrameTest, AFileHandedOverByALaterStartIsShownAndSelected) {
  WriteFile(QStringLiteral("/FolderB/x.wav"), "x");
  WriteFile(QStringLiteral("/FolderB/y.wav"), "y");
  ASSERT_EQ(app_->selection.folderPath(), root_ + QStringLiteral("/FolderA"));

  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("VOXTIDE_AUDIO_DEVICE"), QStringLiteral("null"));
  second.setProcessEnvironment(environment);
  second.start(QStringLiteral(VX_TEST_VXP), {QStringLiteral("-O"), root_ + QStringLiteral("/FolderB/y.wav")});
  ASSERT_TRUE(second.waitForStarted(5000));
  QElapsedTimer clock;
  clock.start();
  while (second.state() != QProcess::NotRunning && clock.elapsed() < 10000) QTest::qWait(20);
  ASSERT_EQ(second.state(), QProcess::NotRunning);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(QTest::qWaitFor([this] { return app_->selection.fileName() == QStringLiteral("y.wav"); }, 3000))
      << "the running window did not take the file";
  EXPECT_EQ(app_->selection.folderPath(), root_ + QStringLiteral("/FolderB"));
  EXPECT_EQ(tree_->tree()->currentItem(), tree_->FixedItem(Kind::FolderB));
  EXPECT_EQ(list_->model()->rowCount(), 2);
  EXPECT_EQ(list_->SelectedPathList(), QStringList({root_ + QStringLiteral("/FolderB/y.wav")}));
  EXPECT_TRUE(frame_->windowTitle().contains(QStringLiteral("y.wav"))) << frame_->windowTitle().toStdString();

  // What is refused leaves the window as it is.
  const QString outside = env_.root() + QStringLiteral("/outside");
  ASSERT_TRUE(QDir().mkpath(outside));
  QFile(outside + QStringLiteral("/o.wav")).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QFile::link(outside, root_ + QStringLiteral("/FolderA/out")));
  ASSERT_TRUE(QFile::link(root_ + QStringLiteral("/FolderB/x.wav"), root_ + QStringLiteral("/FolderB/link.wav")));
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/o.wav"), root_ + QStringLiteral("/FolderB/away.wav")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(root_ + QStringLiteral("/FolderB/fifo.wav")).constData(), 0600), 0);
  const struct {
    const char* what;
    QString path;
  } refused[] = {
      {"a link to a file of the store", root_ + QStringLiteral("/FolderB/link.wav")},
      {"a link out of the store", root_ + QStringLiteral("/FolderB/away.wav")},
      {"a store folder that is a link out of it", root_ + QStringLiteral("/FolderA/out/o.wav")},
      {"a folder", root_ + QStringLiteral("/FolderA/Sub")},
      {"a FIFO", root_ + QStringLiteral("/FolderB/fifo.wav")},
      {"no such file", root_ + QStringLiteral("/FolderB/z.wav")},
      {"a relative path", QStringLiteral("FolderB/x.wav")},
      {"a path with ..", root_ + QStringLiteral("/FolderA/../FolderB/x.wav")},
      {"a NUL inside", root_ + QStringLiteral("/FolderB/x.wav") + QChar(0) + QStringLiteral("x")},
      {"nothing", QString()},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(vx::app::OpenHandedOverFile(*frame_, *app_, r.path));
    EXPECT_EQ(app_->selection.folderPath(), root_ + QStringLiteral("/FolderB"));
    EXPECT_EQ(app_->selection.fileName(), QStringLiteral("y.wav"));
  }

  // A file of the selected folder made since it was listed is found too.
  WriteFile(QStringLiteral("/FolderB/new.wav"), "n");
  EXPECT_TRUE(vx::app::OpenHandedOverFile(*frame_, *app_, root_ + QStringLiteral("/FolderB/new.wav")));
  EXPECT_EQ(list_->SelectedPathList(), QStringList({root_ + QStringLiteral("/FolderB/new.wav")}));

  // Outside the store: the folder is listed, as a first start shows it.
  EXPECT_TRUE(vx::app::OpenHandedOverFile(*frame_, *app_, outside + QStringLiteral("/o.wav")));
  EXPECT_EQ(app_->selection.folderPath(), outside);
  EXPECT_EQ(list_->SelectedPathList(), QStringList({outside + QStringLiteral("/o.wav")}));

  // Not while a modal window is open: the user is in the middle of something.
  QDialog modal(frame_);
  QTimer::singleShot(0, &modal, [&] {
    EXPECT_FALSE(vx::app::OpenHandedOverFile(*frame_, *app_, root_ + QStringLiteral("/FolderB/x.wav")));
    modal.reject();
  });
  modal.exec();
  EXPECT_EQ(app_->selection.fileName(), QStringLiteral("o.wav"));
}

// The delete command: with the tree focused its folder goes (after the
// tree's question), with the list focused the selected files (after the
// confirmation); the list is rescanned and the status shows the count.
TEST_F(LibraryFrameTest, DeleteCommandDeletesTheTreesFolderOrTheListsFiles) {
  QTreeWidgetItem* sub = nullptr;
  QTreeWidgetItem* folderA = tree_->FixedItem(Kind::FolderA);
  for (int i = 0; i < folderA->childCount(); ++i) {
    if (folderA->child(i)->text(0) == QStringLiteral("Sub")) sub = folderA->child(i);
  }
  ASSERT_NE(sub, nullptr);
  SelectFolder(sub);
  ASSERT_TRUE(Enabled(vx::cmd::ID_EDIT_CLEAR));
  env_.answer = vx::MessageResult::Yes;
  env_.messages.clear();
  frame_->Commands().Execute(vx::cmd::ID_EDIT_CLEAR);
  EXPECT_FALSE(QFileInfo::exists(root_ + QStringLiteral("/FolderA/Sub")));
  EXPECT_EQ(Files("/FolderA").size(), 3) << "the tree's folder only";
  ASSERT_FALSE(env_.messages.empty());
  EXPECT_EQ(env_.messages[0].text,
            vx::FormatMessage(vx::LoadCountedString(vx::ids::IDS_DELETE_FOLDER_FILES, 1), QStringLiteral("Sub")));

  // A fixed folder selected: nothing is deleted.
  SelectFolder(folderA);
  frame_->Commands().Execute(vx::cmd::ID_EDIT_CLEAR);
  EXPECT_TRUE(QFileInfo(root_ + QStringLiteral("/FolderA")).isDir());
  EXPECT_EQ(Files("/FolderA").size(), 3);

  SelectRows({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
  env_.messages.clear();
  env_.answer = vx::MessageResult::No;
  frame_->Commands().Execute(vx::cmd::ID_EDIT_CLEAR);
  EXPECT_EQ(Files("/FolderA").size(), 3) << "No keeps the files";
  ASSERT_EQ(env_.messages.size(), 1u);
  EXPECT_EQ(env_.messages[0].buttons, vx::MessageButtons::YesNo);

  SelectRows({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
  env_.answer = vx::MessageResult::Yes;
  frame_->Commands().Execute(vx::cmd::ID_EDIT_CLEAR);
  EXPECT_EQ(Files("/FolderA"), QStringList({QStringLiteral("c.wav")}));
  EXPECT_EQ(list_->model()->rowCount(), 1);
  EXPECT_EQ(app_->statusText, QStringLiteral("全部で1件あります。"));

  // Not while a recorder folder is listed.
  frame_->Document()->recorderMode = true;
  EXPECT_FALSE(Enabled(vx::cmd::ID_EDIT_CLEAR));
  frame_->Document()->recorderMode = false;
}

// Rename file: the dialog in file mode shows the name without its
// extension, and the file keeps its own extension (a .dss stays a .dss). A
// name that is taken is refused in the dialog with the reason and what to do,
// the dialog staying open; a rename that still fails says why.
TEST_F(LibraryFrameTest, RenameFileKeepsItsExtensionAndSaysWhyItFails) {
  vx::testing::DssRecipe recipe;
  ASSERT_TRUE(vx::testing::WriteFileBytes((root_ + QStringLiteral("/FolderA/d.dss")).toStdString(),
                                          vx::testing::MakeDss(recipe, vx::testing::MakeSpFrames(30, 3))));
  list_->Refresh();
  ASSERT_EQ(list_->model()->rowCount(), 4);
  // Renames the one selected row by typing `typed` and pressing OK; what the
  // dialog showed first, and whether it was still open after OK (then it is
  // cancelled).
  const auto rename = [this](const QString& row, const QString& typed, QString* shown = nullptr) {
    SelectRows({row});
    EXPECT_TRUE(Enabled(vx::cmd::ID_RENAME_FILE));
    bool stayedOpen = false;
    AnswerDialog<CNewFolderDialog>([&](CNewFolderDialog* dialog) {
      if (shown != nullptr) *shown = dialog->nameEdit()->text();
      dialog->nameEdit()->setText(typed);
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
      stayedOpen = dialog->isVisible();
      if (stayedOpen) dialog->reject();
    });
    frame_->Commands().Execute(vx::cmd::ID_RENAME_FILE);
    return stayedOpen;
  };
  const struct {
    const char* row;
    const char* typed;
    const char* shown;
    QStringList after;
  } cases[] = {
      {"b.wav", "Meeting", "b", {"Meeting.wav", "a.wav", "c.wav", "d.dss"}},
      {"d.dss", "Interview", "d", {"Interview.dss", "Meeting.wav", "a.wav", "c.wav"}},
      {"Interview.dss", "a", "Interview", {"Meeting.wav", "a.dss", "a.wav", "c.wav"}},  // a.wav is another file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    QString shown;
    EXPECT_FALSE(rename(QLatin1String(c.row), QLatin1String(c.typed), &shown));
    EXPECT_EQ(shown, QLatin1String(c.shown));
    EXPECT_EQ(Files("/FolderA"), c.after);
    EXPECT_EQ(list_->model()->rowCount(), 4);
  }
  EXPECT_EQ(list_->model()->RowOfName(QStringLiteral("Interview.wav"), Qt::CaseSensitive), -1);
  QFile moved(root_ + QStringLiteral("/FolderA/a.dss"));
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.read(4), QByteArray("\x02" "dss", 4)) << "still the recording";

  // A taken name: the dialog says why and stays open; nothing is renamed.
  env_.messages.clear();
  EXPECT_TRUE(rename(QStringLiteral("a.wav"), QStringLiteral("c")));
  ASSERT_EQ(env_.messages.size(), 1u);
  EXPECT_EQ(env_.messages[0].text, vx::LoadString(vx::ids::IDS_FILE_NAME_EXISTS));
  EXPECT_TRUE(env_.messages[0].text.contains(QLatin1Char('\n'))) << "a reason and a hint";
  QFile c(root_ + QStringLiteral("/FolderA/c.wav"));
  ASSERT_TRUE(c.open(QIODevice::ReadOnly));
  EXPECT_EQ(c.readAll(), QByteArray("c.wav")) << "never replaced";
  EXPECT_TRUE(QFile::exists(root_ + QStringLiteral("/FolderA/a.wav")));

  // The file went away while the dialog was open: the failure says why.
  env_.messages.clear();
  SelectRows({QStringLiteral("a.wav")});
  AnswerDialog<CNewFolderDialog>([this](CNewFolderDialog* dialog) {
    ASSERT_TRUE(QFile::remove(root_ + QStringLiteral("/FolderA/a.wav")));
    dialog->nameEdit()->setText(QStringLiteral("Gone"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
  });
  frame_->Commands().Execute(vx::cmd::ID_RENAME_FILE);
  ASSERT_EQ(env_.messages.size(), 1u);
  EXPECT_EQ(env_.messages[0].text, vx::LoadString(vx::ids::IDS_RENAME_FILE_FAILED) + QLatin1Char('\n') +
                                       vx::LoadString(vx::ids::IDS_RENAME_FILE_GONE));
  EXPECT_FALSE(QFile::exists(root_ + QStringLiteral("/FolderA/Gone.wav")));

  SelectRows({QStringLiteral("Meeting.wav"), QStringLiteral("c.wav")});
  EXPECT_FALSE(Enabled(vx::cmd::ID_RENAME_FILE)) << "only one row";
}

// Move to folder: the dialog picks folder B; the files move and their rows go.
TEST_F(LibraryFrameTest, MoveToFolderMovesTheSelectedFilesAndDropsTheirRows) {
  SelectRows({QStringLiteral("a.wav"), QStringLiteral("c.wav")});
  ASSERT_TRUE(Enabled(vx::cmd::ID_MOVE_TO_FOLDER));
  MoveSelectionToFolderB();
  EXPECT_EQ(Files("/FolderB"), QStringList({QStringLiteral("a.wav"), QStringLiteral("c.wav")}));
  EXPECT_EQ(Files("/FolderA"), QStringList({QStringLiteral("b.wav")}));
  EXPECT_EQ(list_->model()->rowCount(), 1);

  // Cancel changes nothing.
  SelectRows({QStringLiteral("b.wav")});
  AnswerDialog<CMoveToFolderDlg>([](CMoveToFolderDlg* dialog) { dialog->reject(); });
  frame_->Commands().Execute(vx::cmd::ID_MOVE_TO_FOLDER);
  EXPECT_EQ(Files("/FolderA"), QStringList({QStringLiteral("b.wav")}));
}

// Moving the loaded file away releases it: the first file left is loaded in
// its place, and the title and the count follow; with nothing left, nothing
// is loaded.
TEST_F(LibraryFrameTest, MovingTheLoadedFileAwayLoadsWhatIsLeftAndCountsIt) {
  tracker_->SetActive(list_);
  list_->SelectRow(list_->model()->RowOfName(QStringLiteral("b.wav"), Qt::CaseSensitive));
  ASSERT_EQ(app_->selection.fileName(), QStringLiteral("b.wav"));
  MoveSelectionToFolderB();
  ASSERT_EQ(Files("/FolderB"), QStringList({QStringLiteral("b.wav")}));
  EXPECT_NE(app_->selection.fileName(), QStringLiteral("b.wav"));
  EXPECT_TRUE(app_->selection.fileName() == QStringLiteral("a.wav") ||
              app_->selection.fileName() == QStringLiteral("c.wav"));
  EXPECT_FALSE(frame_->windowTitle().contains(QStringLiteral("b.wav"))) << frame_->windowTitle().toStdString();
  EXPECT_TRUE(frame_->windowTitle().contains(app_->selection.fileName())) << frame_->windowTitle().toStdString();
  EXPECT_EQ(app_->statusText, QStringLiteral("全部で2件あります。"));

  SelectRows({QStringLiteral("a.wav"), QStringLiteral("c.wav")});
  MoveSelectionToFolderB();
  EXPECT_EQ(list_->model()->rowCount(), 0);
  EXPECT_TRUE(app_->selection.fileName().isEmpty());
  EXPECT_EQ(app_->statusText, QStringLiteral("全部で0件あります。"));
}

// Files that come and go in the shown folder by another program's hand
// appear and vanish in the list by themselves; the selected and loaded file
// stays as long as it is there, and when it goes the list loads another.
TEST_F(LibraryFrameTest, TheListFollowsChangesMadeOutsideTheProgram) {
  tracker_->SetActive(list_);
  list_->SelectRow(list_->model()->RowOfName(QStringLiteral("b.wav"), Qt::CaseSensitive));
  ASSERT_EQ(app_->selection.fileName(), QStringLiteral("b.wav"));
  const auto listed = [this] {
    QStringList names;
    for (int row = 0; row < list_->model()->rowCount(); ++row) names << list_->model()->RecordAt(row)->FileNameText();
    names.sort();
    return names;
  };
  const auto selectedNames = [this] {
    QStringList names;
    for (const QModelIndex& index : list_->listControl()->selectionModel()->selectedRows()) {
      names << list_->model()->RecordAt(index.row())->FileNameText();
    }
    return names;
  };
  const struct {
    const char* step;
    std::function<bool()> change;
    QStringList expected;
    const char* loaded;  // the loaded file afterwards ("" any file that is listed)
  } steps[] = {
      {"a file comes", [&] { return QFile::copy(root_ + "/FolderA/a.wav", root_ + "/FolderA/d.wav"); },
       {"a.wav", "b.wav", "c.wav", "d.wav"}, "b.wav"},
      {"another file goes", [&] { return QFile::remove(root_ + "/FolderA/a.wav"); }, {"b.wav", "c.wav", "d.wav"}, "b.wav"},
      {"a file is renamed", [&] { return QFile::rename(root_ + "/FolderA/c.wav", root_ + "/FolderA/e.wav"); },
       {"b.wav", "d.wav", "e.wav"}, "b.wav"},
      {"the loaded file goes", [&] { return QFile::remove(root_ + "/FolderA/b.wav"); }, {"d.wav", "e.wav"}, ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    ASSERT_TRUE(step.change());
    ASSERT_TRUE(vx::testing::WaitFor([&] { return listed() == step.expected; }, 5000)) << listed().join(' ').toStdString();
    const QString loaded = app_->selection.fileName();
    if (*step.loaded != '\0') {
      EXPECT_EQ(loaded, QLatin1String(step.loaded));
      EXPECT_EQ(selectedNames(), QStringList{loaded}) << "the selection is kept";
    } else {
      EXPECT_TRUE(step.expected.contains(loaded)) << loaded.toStdString();
    }
    EXPECT_EQ(app_->statusText, QStringLiteral("全部で%1件あります。").arg(step.expected.size()));
  }
  // A folder no longer shown is no longer followed.
  SelectFolder(tree_->FixedItem(Kind::FolderB));
  EXPECT_EQ(list_->WatchedFolder(), root_ + QStringLiteral("/FolderB"));
}

// New Folder (Ctrl+N, Edit menu) makes a folder in the current folder also
// while the file list has the focus; with no current folder it is greyed.
TEST_F(LibraryFrameTest, NewFolderActsOnTheCurrentFolderWhereverTheFocusIs) {
  SelectFolder(tree_->FixedItem(Kind::FolderB));
  SelectRows({});
  ASSERT_EQ(tracker_->Active(), list_);
  ASSERT_TRUE(Enabled(vx::cmd::ID_NEW_FOLDER));
  bool asked = false;
  AnswerDialog<CNewFolderDialog>([&asked](CNewFolderDialog* dialog) {
    asked = true;
    dialog->nameEdit()->setText(QStringLiteral("Minutes"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
  });
  frame_->Commands().Execute(vx::cmd::ID_NEW_FOLDER);
  EXPECT_TRUE(asked) << "the command asked for the folder's name";
  EXPECT_TRUE(QFileInfo(root_ + QStringLiteral("/FolderB/Minutes")).isDir());

  tree_->tree()->clearSelection();
  tracker_->SetActive(list_);
  EXPECT_FALSE(Enabled(vx::cmd::ID_NEW_FOLDER)) << "no current folder: nothing to make it in";
}

// Select all focuses the list and selects every row.
TEST_F(LibraryFrameTest, SelectAllSelectsEveryRowOfTheList) {
  SelectFolder(tree_->FixedItem(Kind::FolderA));
  ASSERT_TRUE(Enabled(vx::cmd::ID_EDIT_SELECT_ALL));
  list_->listControl()->selectionModel()->clear();  // no current row either
  frame_->Commands().Execute(vx::cmd::ID_EDIT_SELECT_ALL);
  EXPECT_EQ(tracker_->Active(), list_);
  EXPECT_EQ(list_->listControl()->currentIndex().row(), 0);
  EXPECT_EQ(list_->SelectedPathList().size(), 3);
  // Closing: the state stays as it was.
  app_->closing = 1;
  frame_->Document()->fileCount = 0;
  EXPECT_TRUE(Enabled(vx::cmd::ID_EDIT_SELECT_ALL));
  app_->closing = 0;
  EXPECT_FALSE(Enabled(vx::cmd::ID_EDIT_SELECT_ALL));
  frame_->Document()->fileCount = 3;
}

// While the window closes, the commands that keep their state keep it; the
// others still follow their rule.
TEST_F(LibraryFrameTest, EnablingWhileClosingFollowsEachCommandsRule) {
  const struct {
    int id;
    bool keeps;
  } commands[] = {{vx::cmd::ID_EDIT_SELECT_ALL, true}, {vx::cmd::ID_EDIT_COPY, true},
                  {vx::cmd::ID_EDIT_PASTE, true},      {vx::cmd::ID_MOVE_TO_FOLDER, true},
                  {vx::cmd::ID_RENAME_FILE, false},    {vx::cmd::ID_EDIT_CLEAR, false}};
  SelectRows({QStringLiteral("a.wav")});
  app_->selection.SetActiveTree(ActiveTree::Recorder);  // every rule says "disabled" now
  app_->closing = 1;
  for (const auto& c : commands) {
    SCOPED_TRACE(c.id);
    frame_->Commands().Action(c.id)->setEnabled(true);
    EXPECT_EQ(Enabled(c.id), c.keeps);
  }
  app_->closing = 0;
  for (const auto& c : commands) EXPECT_FALSE(Enabled(c.id)) << c.id;
  app_->selection.SetActiveTree(ActiveTree::Folders);
}

// The sort submenu: in the view menu at position 4, one item per visible
// column with its title, a check at the sort column, greyed for a recorder folder.
TEST_F(LibraryFrameTest, SortSubmenuMatchesTheColumns) {
  QMenu* view = frame_->Commands().Popup(vx::MenuPopup::View);
  ASSERT_NE(view, nullptr);
  emit view->aboutToShow();
  QMenu* sort = vx::app::SortSubmenu(*frame_);
  ASSERT_NE(sort, nullptr);
  EXPECT_EQ(view->actions().indexOf(sort->menuAction()), 4);
  EXPECT_EQ(sort->title(), QStringLiteral("並べ替え"));
  ASSERT_EQ(sort->actions().size(), 5);
  for (int i = 0; i < 5; ++i) {
    QAction* item = sort->actions().at(i);
    EXPECT_EQ(item->text(), app_->list.columnNames[static_cast<std::size_t>(i)]);
    EXPECT_EQ(item->isChecked(), i == list_->SortState().column);
    EXPECT_TRUE(item->isEnabled());
  }
  sort->actions().at(2)->trigger();
  EXPECT_EQ(list_->SortState().column, 2);
  emit view->aboutToShow();  // opened again: rebuilt, not added to
  ASSERT_EQ(sort->actions().size(), 5);
  EXPECT_TRUE(sort->actions().at(2)->isChecked());
  EXPECT_FALSE(sort->actions().at(0)->isChecked());

  app_->list.visibleCount = 3;
  emit view->aboutToShow();
  EXPECT_EQ(sort->actions().size(), 3);
  app_->list.visibleCount = 5;

  app_->selection.SetFolderKind(FolderKind::Recorder);
  app_->selection.SetActiveTree(ActiveTree::Recorder);
  emit view->aboutToShow();
  for (QAction* item : sort->actions()) EXPECT_FALSE(item->isEnabled());
}

}  // namespace

namespace {

// The restore message brings a minimised window back, except while the
// direct recording window is open.
TEST_F(FrameTest, RestoreWindowRestoresUnlessTheRecordingWindowIsOpen) {
  QWidget recording;
  frame_->recordingWindow = &recording;
  frame_->showMinimized();
  QTest::qWait(50);
  ASSERT_TRUE(frame_->isMinimized());
  vx::SendWindowMessage(frame_, WM_USER_RESTORE_WINDOW);
  EXPECT_TRUE(frame_->isMinimized());
  frame_->recordingWindow = nullptr;
  vx::SendWindowMessage(frame_, WM_USER_RESTORE_WINDOW);
  EXPECT_FALSE(frame_->isMinimized());
  EXPECT_TRUE(frame_->isVisible());

  // A window in use is not pulled to the front by a recorder's arrival (which
  // would take the focus from the program in use), only by a second start.
  QWidget other;
  other.show();
  other.activateWindow();
  QApplication::setActiveWindow(&other);
  ASSERT_EQ(QApplication::activeWindow(), &other);
  vx::SendWindowMessage(frame_, WM_USER_RESTORE_WINDOW);
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activeWindow(), &other) << "a recorder's arrival took the focus";
  vx::SendWindowMessage(frame_, WM_USER_RESTORE_WINDOW, kRestoreFromSecondStart);
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activeWindow(), frame_) << "a second start must bring the window forward";

  // A maximised window minimised comes back maximised.
  frame_->showMaximized();
  QTest::qWait(50);
  frame_->showMinimized();
  QTest::qWait(50);
  vx::SendWindowMessage(frame_, WM_USER_RESTORE_WINDOW);
  QTest::qWait(50);
  EXPECT_TRUE(frame_->isMaximized());
}

}  // namespace
