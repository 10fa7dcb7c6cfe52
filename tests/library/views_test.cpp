// The folder tree and the file list, hosted in a small window of their own and
// driven offscreen through their real widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>
#include <QDirIterator>
#include <memory>
#include <random>

#include "appstate.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "dictationtreeview.h"
#include "dssmaker.h"
#include "filelistmodel.h"
#include "folderlabel.h"
#include "guitesttools.h"
#include "headerctrlex.h"
#include "listviewex.h"
#include "messagebox.h"
#include "qtwavefiles.h"
#include "settings.h"
#include "settingskeys.h"
#include "stringids.h"
#include "stringtable.h"
#include "treectrlex.h"
#include "windowmessages.h"

namespace {

using Kind = CDictationTreeView::ItemKind;
using vx::testing::VoiceFile;
using vx::testing::WaveBytes;

// Stands for the recorder tree: a pane that can hold the focus and records
// the window messages it receives, and kSelectionMoved for each time the
// folder tree tells it that it took the selection.
class MessageSink : public QWidget {
 public:
  // Pushed into messages by the connection made in SetUp, so one vector keeps both the window
  // messages and each selection hand-over, in the order they came.
  static constexpr int kSelectionMoved = -1;
  std::vector<int> messages;
  // Every event whose type is QEvent::User or above is taken as a window message: its number is
  // recorded and the event is accepted. All other events go on to QWidget, so focus, painting and
  // layout work as usual.
  bool event(QEvent* e) override {
    if (e->type() >= QEvent::User) {
      messages.push_back(vx::MessageOf(e->type()));
      return true;
    }
    return QWidget::event(e);
  }
};

// Each test gets a fresh store on disk and a fresh window: a splitter holding the folder tree, the
// file list and a focusable MessageSink pane. SetUp leaves folder A selected, with its three files
// listed and sorted by name, descending.
class ViewsTest : public ::testing::Test {
 protected:
  // The order matters. The locale is set before the tree builds its date texts, the message
  // responder is installed before any view can ask a question, and the settings file is removed
  // before app_.list.Load so the column layout starts from defaults.
  void SetUp() override {
    savedLocale_ = QLocale();
    // The Japanese short date gives the "yyyy/MM/dd" texts that the date folder assertions below
    // expect, for example "2001/05/06" for 20010506.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    ASSERT_TRUE(store_.isValid());
    // The store root is a subfolder of the temporary directory, so a test can check that the root
    // itself still exists after a delete.
    root_ = store_.path() + QStringLiteral("/Message");
    // The empty entry creates the root itself. Under Schedule, "notes" is not a date, and 20010230
    // names a day that is not in the calendar, so the tree's handling of both can be checked.
    for (const char* folder : {"", "/Recording", "/Recording/Memo", "/FolderA", "/FolderA/Sub", "/FolderB",
                               "/Schedule", "/Schedule/20010506", "/Schedule/20010230", "/Schedule/notes",
                               "/Projects"}) {
      ASSERT_TRUE(QDir().mkpath(root_ + QLatin1String(folder)));
    }
    // Folder A: names, dates, lengths and qualities in different orders.
    Write("FolderA/VX_A0003.wav", VoiceFile(0, 2001, 5, 6, 9, 5, 0, 600));     // 0H10M00S
    // The lower-case name shows that name sorting ignores case: ascending gives vx_a0001,
    // VX_A0002, VX_A0003, although a byte order would put 'v' after 'V'.
    Write("FolderA/vx_a0001.wav", VoiceFile(1, 2003, 1, 2, 22, 0, 0, 35));     // 0H00M35S
    // Recording dates 2001, 2003 and 2002 and lengths 600, 35 and 125 seconds give three different
    // orders, one per sortable column.
    Write("FolderA/VX_A0002.wav", VoiceFile(2, 2002, 7, 8, 10, 30, 0, 125));     // 0H02M05S
    // messages_ is a member, but it is cleared here so that nothing from an earlier run of the
    // fixture can leak into a test.
    messages_.clear();
    // Each message box the code would show is answered here: its text is recorded, and the current
    // answer_ is returned. A test sets answer_ to No or Yes before the call that asks.
    vx::SetMessageResponder([this](const vx::MessageRequest& request) {
      messages_.push_back(request.text);
      return answer_;
    });

    QFile::remove(vx::UserSettingsPath());  // every test starts from the default settings
    app_.install.messageRoot = root_;
    // The list settings and the folder names are loaded before the document and the views are
    // built from app_.Library().
    app_.list.Load();
    app_.folders.LoadNames();
    doc_ = std::make_unique<CDictationDoc>(app_.Library());
    window_ = std::make_unique<QSplitter>();
    // Both views are parented to window_, so window_.reset() deletes them; after that, tree_ and
    // list_ dangle.
    tree_ = new CDictationTreeView(app_.Library(), *doc_, window_.get());
    list_ = new CDictationListView(app_.Library(), *doc_, window_.get());
    window_->addWidget(tree_);
    window_->addWidget(list_);
    // The tree is given the list before the window is shown, because showing the window selects a
    // folder and fills the list.
    tree_->SetListView(list_);
    recorderTree_ = new MessageSink;
    recorderTree_->setFocusPolicy(Qt::StrongFocus);
    window_->addWidget(recorderTree_);
    // The tree's hand-over signal is recorded on the sink as kSelectionMoved, so a test can check
    // that exactly one hand-over came per click.
    QObject::connect(tree_, &CDictationTreeView::treeSelectionMoved, recorderTree_,
                     [this] { recorderTree_->messages.push_back(MessageSink::kSelectionMoved); });
    list_->SetFolderTree(tree_);
    list_->SetRecorderTree(recorderTree_);
    window_->resize(900, 400);
    // Showing the window builds the tree, selects folder A and sorts the list.
    window_->show();  // builds the tree (initial selection: folder A) and sorts the list
    // The window is made active so that key clicks and window shortcuts reach the focused widget.
    QApplication::setActiveWindow(window_.get());
    QCoreApplication::processEvents();
  }
  // The window and its views are destroyed before the document they were built with. The responder
  // and the default locale are then restored, so that no later test inherits them.
  void TearDown() override {
    window_.reset();
    doc_.reset();
    vx::SetMessageResponder({});
    QLocale::setDefault(savedLocale_);
  }

  // ASSERT inside a void helper only returns from the helper, and the calling test goes on; gtest
  // still records the failure.
  void Write(const char* relative, const vx::testing::WaveLayout& layout) {
    ASSERT_TRUE(vx::testing::WriteWave(root_ + QLatin1Char('/') + QLatin1String(relative), layout));
  }
  // This looks at direct children only and returns the first child whose column-0 text matches, or
  // nullptr. When two children share a text, only the first is found.
  QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; i < parent->childCount(); ++i) {
      if (parent->child(i)->text(0) == text) return parent->child(i);
    }
    return nullptr;
  }
  // The texts come in the tree's own order. Callers sort them when that order is the directory's
  // and not a fixed one.
  QStringList Children(QTreeWidgetItem* parent) {
    QStringList texts;
    for (int i = 0; i < parent->childCount(); ++i) texts << parent->child(i)->text(0);
    return texts;
  }
  // The item is scrolled into view first, because visualItemRect gives an empty rect for an item
  // that is not on screen, and the click would miss.
  void Click(QTreeWidgetItem* item) {
    CTreeCtrlEx* tree = tree_->tree();
    tree->scrollToItem(item);
    // The click goes to the viewport at the item's centre, so it passes through the tree's real
    // mouse handling and not through a setter.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  }
  void ClickHeader(int section) {
    CHeaderCtrlEx* header = list_->headerControl();
    // sectionViewportPosition already takes horizontal scrolling into account, so x is the middle
    // of the section where it is currently drawn.
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  }
  // The texts of column `column`, top to bottom.
  QStringList Column(int column) {
    QStringList texts;
    // CellText gives the text the list shows for that cell, so the sort checks compare what a user
    // sees.
    for (int row = 0; row < list_->model()->rowCount(); ++row) texts << list_->model()->CellText(row, column);
    return texts;
  }
  QStringList Titles() {
    QStringList titles;
    for (int i = 0; i < list_->model()->columnCount(); ++i) {
      // These are the header texts in visual position order. After a column is dragged, they show
      // the new order.
      titles << list_->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return titles;
  }
  // This resolves a string id through the same table the views use, so the expectations follow the
  // active translation.
  static QString S(int id) { return vx::LoadString(id); }

  QLocale savedLocale_;
  // The temporary directory and everything the tests create in it are removed when the fixture is
  // destroyed.
  QTemporaryDir store_;
  QString root_;
  AppState app_;
  std::unique_ptr<CDictationDoc> doc_;
  std::unique_ptr<QSplitter> window_;
  CDictationTreeView* tree_ = nullptr;
  CDictationListView* list_ = nullptr;
  MessageSink* recorderTree_ = nullptr;
  // This holds the text of every message box, in order, since the last clear.
  std::vector<QString> messages_;
  // Every question is answered Yes unless a test changes this before the call that asks.
  vx::MessageResult answer_ = vx::MessageResult::Yes;
};

TEST_F(ViewsTest, TreeShowsTheStoreWithFixedFoldersDateFoldersAndUserFolders) {
  QTreeWidgetItem* top = tree_->FixedItem(Kind::Top);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->text(0), S(vx::ids::IDS_VOICE_FOLDERS));
  // The top item has just two children: the tray and the recording folder. Folders A, B and S and
  // the user folders hang under the tray, as the next assertion shows.
  EXPECT_EQ(Children(top), QStringList({S(vx::ids::IDS_TRANSFER_TRAY), S(vx::ids::IDS_RECORDING_FOLDER)}));
  QTreeWidgetItem* tray = tree_->FixedItem(Kind::Tray);
  // The fixed folders on disk are not repeated as user folders under the tray.
  EXPECT_EQ(Children(tray), QStringList({S(vx::ids::IDS_FOLDER_A), S(vx::ids::IDS_FOLDER_B),
                                         S(vx::ids::IDS_FOLDER_S), QStringLiteral("Projects")}));
  // Folder A and the recording folder list their own subfolders; Sub and Memo are the only ones
  // made in SetUp.
  EXPECT_EQ(Children(tree_->FixedItem(Kind::FolderA)), QStringList({QStringLiteral("Sub")}));
  EXPECT_EQ(Children(tree_->FixedItem(Kind::Recording)), QStringList({QStringLiteral("Memo")}));
  QStringList dates = Children(tree_->FixedItem(Kind::Schedule));
  dates.sort();  // directory order
  // "notes" does not appear, so a name under Schedule that does not parse as a date gets no item.
  EXPECT_EQ(dates, QStringList({QStringLiteral("2001/03/01"), QStringLiteral("2001/05/06")}));
  EXPECT_EQ(tree_->DateFolders().size(), 2);
  EXPECT_EQ(CTreeCtrlEx::IconIdOf(top), 164);
  EXPECT_EQ(CTreeCtrlEx::IconIdOf(tree_->FixedItem(Kind::Schedule)->child(0)), 1193);
  EXPECT_EQ(CTreeCtrlEx::IconIdOf(Child(tray, QStringLiteral("Projects"))), 1187);

  // Item path and item for path agree for every item.
  QTreeWidgetItem* schedule = tree_->FixedItem(Kind::Schedule);
  QTreeWidgetItem* leapDay = Child(schedule, QStringLiteral("2001/03/01"));
  // Both the top item and the tray map to the store root, so several items can share one path,
  // while each path still resolves to a single item.
  const struct {
    QTreeWidgetItem* item;
    QString path;
  } cases[] = {
      {top, root_},
      {tray, root_},
      {tree_->FixedItem(Kind::Recording), root_ + QStringLiteral("/Recording")},
      {Child(tree_->FixedItem(Kind::Recording), QStringLiteral("Memo")), root_ + QStringLiteral("/Recording/Memo")},
      {tree_->FixedItem(Kind::FolderA), root_ + QStringLiteral("/FolderA")},
      {Child(tree_->FixedItem(Kind::FolderA), QStringLiteral("Sub")), root_ + QStringLiteral("/FolderA/Sub")},
      {tree_->FixedItem(Kind::FolderB), root_ + QStringLiteral("/FolderB")},
      {schedule, root_ + QStringLiteral("/Schedule")},
      {leapDay, root_ + QStringLiteral("/Schedule/20010230")},
      {Child(tray, QStringLiteral("Projects")), root_ + QStringLiteral("/Projects")},
  };
  // ASSERT_NE stops the test here if Child found no item, before ItemPath would be called on
  // nullptr.
  for (const auto& c : cases) {
    ASSERT_NE(c.item, nullptr) << c.path.toStdString();
    EXPECT_EQ(tree_->ItemPath(c.item), c.path);
  }
  // cases[5] is the Sub item under folder A.
  EXPECT_EQ(tree_->ItemForPath(root_ + QStringLiteral("/FolderA/Sub")), cases[5].item);
  // Paths are compared as the file system compares them: with regard to case.
  EXPECT_EQ(tree_->ItemForPath(root_ + QStringLiteral("/FolderA/sub")), top);
  // A fixed item's subfolder is found by path even though its parent's text is a translated label,
  // not the name on disk.
  EXPECT_EQ(tree_->ItemForPath(root_ + QStringLiteral("/Recording/Memo")), cases[3].item);
  EXPECT_EQ(tree_->ItemForPath(root_ + QStringLiteral("/Schedule/20010230")), leapDay);
  EXPECT_EQ(tree_->ItemForPath(root_ + QStringLiteral("/FolderB")), tree_->FixedItem(Kind::FolderB));
  // A path with no item, whether its folder is gone or spelled in a different case, resolves to
  // the top item and not to nullptr.
  EXPECT_EQ(tree_->ItemForPath(root_ + QStringLiteral("/FolderA/Gone")), top);
}

TEST_F(ViewsTest, SelectingFoldersSetsTheCurrentFolderAndFillsTheList) {
  // The initial selection is folder A; a saved sort column 0 starts descending.
  EXPECT_EQ(tree_->CurrentItem(), tree_->FixedItem(Kind::FolderA));
  EXPECT_EQ(app_.selection.folderPath(), root_ + QStringLiteral("/FolderA"));
  EXPECT_EQ(app_.selection.folderKind(), FolderKind::FolderA);
  // fileCount follows the number of rows in the list for the current folder.
  EXPECT_EQ(doc_->fileCount, 3);
  // The sort is descending by name and ignores case, so the order is 0003, 0002, 0001.
  EXPECT_EQ(Column(0), QStringList({QStringLiteral("VX_A0003.wav"), QStringLiteral("VX_A0002.wav"),
                                    QStringLiteral("vx_a0001.wav")}));
  // After filling the list, row 0 is selected, and the selection reports its file name.
  EXPECT_EQ(app_.selection.fileName(), QStringLiteral("VX_A0003.wav"));  // row 0 selected
  // With a file selected, the document title is the full path of that file.
  EXPECT_EQ(doc_->GetTitle(), root_ + QStringLiteral("/FolderA/VX_A0003.wav"));

  const QString tray = S(vx::ids::IDS_TRANSFER_TRAY);
  const QString voice = S(vx::ids::IDS_VOICE_FOLDERS);
  const QString sep = QStringLiteral("/");
  // The display path runs from a top-level label down to the item: folders under the tray start
  // with the tray's name, while the recording folder and the user folders start with the top
  // item's name.
  const struct {
    QTreeWidgetItem* item;
    QString path;
    int kind;
    QString display;
    int rows;
  } cases[] = {
      {tree_->FixedItem(Kind::FolderB), root_ + QStringLiteral("/FolderB"), 2, tray + sep + S(vx::ids::IDS_FOLDER_B), 0},
      {Child(tree_->FixedItem(Kind::FolderA), QStringLiteral("Sub")), root_ + QStringLiteral("/FolderA/Sub"), 10,
       tray + sep + S(vx::ids::IDS_FOLDER_A) + sep + QStringLiteral("Sub"), 0},
      {Child(tree_->FixedItem(Kind::Recording), QStringLiteral("Memo")), root_ + QStringLiteral("/Recording/Memo"), 10,
       voice + sep + S(vx::ids::IDS_RECORDING_FOLDER) + sep + QStringLiteral("Memo"), 0},
      {Child(tree_->FixedItem(Kind::Tray), QStringLiteral("Projects")), root_ + QStringLiteral("/Projects"), 10,
       voice + sep + tray + sep + QStringLiteral("Projects"), 0},
      {tree_->FixedItem(Kind::Top), QString(), 0, voice, 0},
      {tree_->FixedItem(Kind::FolderA), root_ + QStringLiteral("/FolderA"), 1, tray + sep + S(vx::ids::IDS_FOLDER_A), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display.toStdString());
    // The sink is cleared on each pass, so the check below sees only the messages caused by this
    // one click.
    recorderTree_->messages.clear();
    Click(c.item);
    EXPECT_EQ(tree_->CurrentItem(), c.item);
    EXPECT_EQ(app_.selection.folderPath(), c.path);
    EXPECT_EQ(static_cast<int>(app_.selection.folderKind()), c.kind);
    EXPECT_EQ(doc_->displayPath, c.display);
    EXPECT_EQ(list_->model()->rowCount(), c.rows);
    EXPECT_EQ(doc_->fileCount, c.rows);
    // Each click on a PC folder tells the recorder tree, once, that the folder tree took the
    // selection.
    EXPECT_EQ(recorderTree_->messages, std::vector<int>({MessageSink::kSelectionMoved}));
    // With an empty list, no file is selected and the title falls back to the display path of the
    // folder.
    if (c.rows == 0) {
      EXPECT_TRUE(app_.selection.fileName().isEmpty());
      EXPECT_EQ(doc_->GetTitle(), c.display);
    }
  }
}

TEST_F(ViewsTest, HeaderClicksSortByEachColumnAndReverse) {
  CHeaderCtrlEx* header = list_->headerControl();
  // The saved default sorts position 0, descending, and the arrow shows this before any click.
  EXPECT_EQ(header->SortArrowSection(), 0);
  EXPECT_TRUE(header->SortArrowDescending());
  const QStringList byNameUp = {QStringLiteral("vx_a0001.wav"), QStringLiteral("VX_A0002.wav"),
                                QStringLiteral("VX_A0003.wav")};
  // By recording date: VX_A0003 (2001), VX_A0002 (2002), vx_a0001 (2003).
  const QStringList byRecDateUp = {QStringLiteral("VX_A0003.wav"), QStringLiteral("VX_A0002.wav"),
                                   QStringLiteral("vx_a0001.wav")};
  const QStringList byLengthUp = {QStringLiteral("vx_a0001.wav"), QStringLiteral("VX_A0002.wav"),
                                  QStringLiteral("VX_A0003.wav")};  // 0H00M35S, 0H02M05S, 0H10M00S
  const QStringList byQualityUp = {QStringLiteral("vx_a0001.wav"), QStringLiteral("VX_A0003.wav"),
                                   QStringLiteral("VX_A0002.wav")};  // 8kHz, 11kHz, 22kHz: by rate, not text
  // The list is taken by value, so the reversed copy leaves the original unchanged for later rows
  // of the table.
  auto reversed = [](QStringList list) {
    std::reverse(list.begin(), list.end());
    return list;
  };
  // A click on the section already sorted flips the direction, and a click on another section
  // starts ascending. The last row goes back to section 3 after section 4 and gets ascending
  // again: a section does not keep its earlier direction.
  const struct {
    int section;
    QStringList names;
    bool descending;
  } clicks[] = {
      {0, byNameUp, false},    {0, reversed(byNameUp), true},    {1, byRecDateUp, false},
      {1, reversed(byRecDateUp), true}, {3, byLengthUp, false},  {4, byQualityUp, false},
      {4, reversed(byQualityUp), true}, {3, byLengthUp, false},
  };
  for (const auto& c : clicks) {
    ClickHeader(c.section);
    EXPECT_EQ(Column(0), c.names) << "section " << c.section;
    EXPECT_EQ(list_->SortState().column, c.section);
    EXPECT_EQ(list_->SortState().descending, c.descending);
    EXPECT_EQ(header->SortArrowSection(), c.section);
    EXPECT_EQ(header->SortArrowDescending(), c.descending);
    // Each click also stores the sort column in the list settings, which are written out when the
    // list is destroyed.
    EXPECT_EQ(app_.list.sortColumn, c.section);
  }
}

TEST_F(ViewsTest, DraggingAHeaderMovesTheColumnWithItsFieldWidthAndSortState) {
  CHeaderCtrlEx* header = list_->headerControl();
  // The click makes length, at position 3, the sort column, so the drag below can show the sort
  // column shifting with the other columns.
  ClickHeader(3);  // sort by length, ascending
  const QStringList titlesBefore = Titles();
  std::array<int, 5> widths{};
  for (int i = 0; i < 5; ++i) widths[static_cast<std::size_t>(i)] = header->sectionSize(i);
  // These are the quality cells before the drag. After it, they must be found in column 0.
  const QStringList qualities = Column(4);

  // Drag the quality header (position 4) onto the left edge of position 0,
  // through the top-level window as the window system delivers it (grabs and
  // all), so that where the events land is the application's own routing.
  QWindow* window = window_->windowHandle();
  ASSERT_NE(window, nullptr);
  // Tree, list and recorder pane get 200, 650 and 50 pixels, wide enough for all five header
  // sections to be on screen, so the drag's start and end points exist.
  window_->setSizes({200, 650, 50});  // every header item in sight
  QCoreApplication::processEvents();
  // This maps a point in the header viewport to the top-level window's coordinates, where the
  // window system events are delivered.
  auto inWindow = [&](const QPoint& viewportPoint) { return header->viewport()->mapTo(window_.get(), viewportPoint); };
  // The drag starts in the middle of the quality section, at position 4.
  const QPoint from(header->sectionViewportPosition(4) + header->sectionSize(4) / 2, header->height() / 2);
  // The drop point, 5 pixels from the left edge of the header, lies in the left half of position
  // 0, so the expected drop position is 0.
  const QPoint to(5, header->height() / 2);
  // Events as the window system hands them to the top-level window (QTest's
  // window moves carry no buttons, which the widgets drop without tracking).
  auto send = [window](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(window->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
  };
  send(QEvent::MouseButtonPress, inWindow(from), Qt::LeftButton, Qt::LeftButton);
  // The mouse moves left in 40-pixel steps, starting 10 pixels left of the press point, while the
  // button stays held.
  for (int x = from.x() - 10; x > to.x(); x -= 40) {
    send(QEvent::MouseMove, inWindow(QPoint(x, from.y())), Qt::NoButton, Qt::LeftButton);
    // The marker is checked only once the pointer is more than 20 pixels from the press, past the
    // point where a drag can start.
    if (x < from.x() - 20) {
      // DropPositionAt takes a content coordinate, so the viewport x has the header's scroll
      // offset added to it.
      EXPECT_EQ(header->MarkerPosition(), header->DropPositionAt(x + header->offset())) << "the marker follows";
    }
  }
  send(QEvent::MouseMove, inWindow(to), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(header->MarkerPosition(), 0);
  send(QEvent::MouseButtonRelease, inWindow(to), Qt::LeftButton, Qt::NoButton);
  // A drag that keeps the grab after release would send every later click to the header.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the mouse is still grabbed after the drag";

  // The dragged column lands first, and positions 0 to 3 each move one place to the right.
  EXPECT_EQ(Titles(), QStringList({titlesBefore[4], titlesBefore[0], titlesBefore[1], titlesBefore[2], titlesBefore[3]}));
  EXPECT_EQ(app_.list.columnNames[0], titlesBefore[4]);
  // The field order stored in the settings follows the visual order.
  EXPECT_EQ(app_.list.columnFields, (std::array<int32_t, 5>{COL_QUALITY, COL_NAME, COL_RECDATE, COL_XFERDATE, COL_LENGTH}));
  // Each width travels with its column: the new position 0 has the old width of position 4, and
  // position 1 has the old width of position 0.
  EXPECT_EQ(header->sectionSize(0), widths[4]);
  EXPECT_EQ(header->sectionSize(1), widths[0]);
  EXPECT_EQ(Column(0), qualities);       // the cells moved with their column
  // Length was at position 3 and the drop in front of it pushed it to 4; the sort column follows
  // the column, not the position.
  EXPECT_EQ(list_->SortState().column, 4);  // the length column shifted right by one
  EXPECT_EQ(header->SortArrowSection(), 4);

  // The window still hears the mouse: a click on folder B selects it.
  CTreeCtrlEx* tree = tree_->tree();
  QTreeWidgetItem* folderB = tree_->FixedItem(Kind::FolderB);
  const QPoint b = tree->viewport()->mapTo(window_.get(), tree->visualItemRect(folderB).center());
  send(QEvent::MouseButtonPress, b, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(tree_->CurrentItem(), folderB);
  // Folder A is selected again, so that the list holds its three files once more for the sort
  // below.
  Click(tree_->FixedItem(Kind::FolderA));

  // Sorting by position 0 now sorts by quality (8, 11, 22 kHz).
  ClickHeader(0);
  EXPECT_EQ(Column(1), QStringList({QStringLiteral("vx_a0001.wav"), QStringLiteral("VX_A0003.wav"),
                                    QStringLiteral("VX_A0002.wav")}));
  EXPECT_EQ(header->SortArrowSection(), 0);

  // Moving the sorted column itself: the sort column goes with it.
  list_->MoveColumn(0, 3);
  EXPECT_EQ(list_->SortState().column, 2);
  EXPECT_EQ(app_.list.columnFields, (std::array<int32_t, 5>{COL_NAME, COL_RECDATE, COL_QUALITY, COL_XFERDATE, COL_LENGTH}));
  // A drop on the column's own place or just after it changes nothing.
  list_->MoveColumn(1, 2);
  list_->MoveColumn(1, 1);
  EXPECT_EQ(app_.list.columnFields, (std::array<int32_t, 5>{COL_NAME, COL_RECDATE, COL_QUALITY, COL_XFERDATE, COL_LENGTH}));

  // Titles and widths are written when the list goes.
  window_.reset();
  const auto settings = vx::UserSettings();
  settings->beginGroup(QString::fromLatin1(vx::settings::kListViewSection));
  // The keys are numbered by visual position from 0: quality now stands at position 2, so its
  // title and width are stored under Column2.
  EXPECT_EQ(settings->value(QStringLiteral("Column2Name")).toString(), titlesBefore[4]);
  EXPECT_EQ(settings->value(QStringLiteral("Column2Width")).toInt(), widths[4]);
  EXPECT_EQ(settings->value(QStringLiteral("SortColumn")).toInt(), 2);
}

TEST_F(ViewsTest, SummaryLayoutWhileTheRecorderTreeSelectsAndBack) {
  // The widths are set while the five-column layout is shown, so that the test can check which of
  // them the summary layout keeps and which it restores.
  list_->listControl()->setColumnWidth(0, 150);
  list_->listControl()->setColumnWidth(1, 90);
  list_->listControl()->setColumnWidth(4, 70);
  // These three calls set the selection the way the recorder tree does when it selects a recorder
  // folder.
  app_.selection.SetFolderKind(FolderKind::Recorder);  // what the recorder tree sets for folder A of a recorder
  app_.selection.SetRecorderFolderCode(RecorderFolder::A);
  app_.selection.SetFolderPath(QStringLiteral("recorder/DSS_FLDA"));
  recorderTree_->setFocus();  // the recorder tree is the active view now
  // The folder tree is told that the recorder tree took the selection. It clears its own selection
  // and switches the list to the summary layout.
  tree_->OnSelectionMovedToRecorder();  // the recorder tree took the selection
  EXPECT_EQ(app_.selection.activeTree(), ActiveTree::Recorder);

  EXPECT_TRUE(doc_->recorderMode);
  EXPECT_TRUE(list_->IsSummaryLayout());
  EXPECT_EQ(tree_->CurrentItem(), nullptr);
  EXPECT_TRUE(tree_->tree()->selectedItems().isEmpty());
  // The summary layout has two columns and keeps the widths that columns 0 and 1 had in the
  // five-column layout.
  EXPECT_EQ(Titles(), QStringList({S(vx::ids::IDS_SUMMARY_FOLDER_COLUMN), S(vx::ids::IDS_SUMMARY_COUNT_COLUMN)}));
  EXPECT_EQ(list_->ColumnWidth(0), 150);
  EXPECT_EQ(list_->ColumnWidth(1), 90);
  // Without a recorder session nothing can be counted, so fileCount is -1 and no row is shown.
  EXPECT_EQ(doc_->fileCount, -1);  // no recorder session: nothing to show
  EXPECT_EQ(list_->model()->rowCount(), 0);
  // The summary layout offers no context menu.
  EXPECT_EQ(list_->CreateContextMenu(), nullptr);
  // This width is set during the summary layout. The check after the switch back shows that column
  // 0 keeps it in the five-column layout.
  list_->listControl()->setColumnWidth(0, 160);

  // Clicking a PC folder again restores the five columns and their widths.
  Click(tree_->FixedItem(Kind::FolderA));
  EXPECT_EQ(app_.selection.activeTree(), ActiveTree::Folders);
  EXPECT_FALSE(doc_->recorderMode);
  EXPECT_FALSE(list_->IsSummaryLayout());
  EXPECT_EQ(Titles().size(), 5);
  // Column 0 keeps the width set in the summary layout, 160. Columns 1 and 4 keep the widths set
  // before it, 90 and 70.
  EXPECT_EQ(list_->headerControl()->sectionSize(0), 160);
  EXPECT_EQ(list_->headerControl()->sectionSize(1), 90);
  EXPECT_EQ(list_->headerControl()->sectionSize(4), 70);
  EXPECT_EQ(list_->model()->rowCount(), 3);
}

TEST_F(ViewsTest, RefreshKeepsTheRememberedRowWithinTheList) {
  // All five files share one recording time and one length, so only the name tells them apart.
  for (const char* name : {"FolderB/b1.wav", "FolderB/b2.wav", "FolderB/b3.wav", "FolderB/b4.wav", "FolderB/b5.wav"}) {
    Write(name, VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1));
  }
  Click(tree_->FixedItem(Kind::FolderB));
  // Position 0 was sorted descending, so this click makes it ascending: b1 to b5 in rows 0 to 4.
  ClickHeader(0);  // ascending by name
  CListViewEx* view = list_->listControl();
  // The click lands on the cell in column 1 of row 4, which selects b5.wav and makes the list
  // remember row 4.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(list_->model()->index(4, 1)).center());
  EXPECT_EQ(app_.selection.fileName(), QStringLiteral("b5.wav"));
  EXPECT_EQ(list_->RememberedRow(), 4);

  ASSERT_TRUE(QFile::remove(root_ + QStringLiteral("/FolderB/b5.wav")));
  // The remembered row, 4, is past the end of the four rows left, so it is clamped to 3, and
  // b4.wav is selected.
  list_->Refresh();
  EXPECT_EQ(list_->model()->rowCount(), 4);
  EXPECT_EQ(app_.selection.fileName(), QStringLiteral("b4.wav"));
  EXPECT_TRUE(view->selectionModel()->isRowSelected(3, QModelIndex()));

  for (const char* name : {"b1.wav", "b2.wav", "b3.wav", "b4.wav"}) {
    ASSERT_TRUE(QFile::remove(root_ + QStringLiteral("/FolderB/") + QLatin1String(name)));
  }
  // With no rows left, nothing is selected, no file name is set, and the remembered row goes back
  // to 0.
  list_->Refresh();
  EXPECT_EQ(list_->model()->rowCount(), 0);
  EXPECT_FALSE(list_->HasSelection());
  EXPECT_TRUE(app_.selection.fileName().isEmpty());
  EXPECT_EQ(list_->RememberedRow(), 0);
}

TEST_F(ViewsTest, RenamingFoldersByLabelEditing) {
  QTreeWidgetItem* projects = Child(tree_->FixedItem(Kind::Tray), QStringLiteral("Projects"));
  // This uses EXPECT and an early return, not ASSERT, so that one failed rename is reported while
  // the test goes on with the next case.
  auto rename = [this](QTreeWidgetItem* item, const QString& text) {
    tree_->SetContextItem(item);
    EXPECT_TRUE(tree_->RenameFolder());
    auto* editor = tree_->tree()->findChild<QLineEdit*>();
    EXPECT_NE(editor, nullptr);
    if (editor == nullptr) return;
    // The editor limits a folder name to 20 characters.
    EXPECT_EQ(editor->maxLength(), 20);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The rename is applied in response to a posted message, so the events are processed before
    // the result is checked.
    QCoreApplication::processEvents();  // the posted label-changed message
    // The closed editor is deleted now. Otherwise the next findChild could return the old, hidden
    // editor instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor
  };

  // A user folder is renamed on disk.
  rename(projects, QStringLiteral("Plans"));
  EXPECT_EQ(projects->text(0), QStringLiteral("Plans"));
  EXPECT_TRUE(QFileInfo(root_ + QStringLiteral("/Plans")).isDir());
  EXPECT_FALSE(QFileInfo::exists(root_ + QStringLiteral("/Projects")));
  // A rename that succeeds shows no message.
  EXPECT_TRUE(messages_.empty());

  // The current name of folder B is reserved.
  rename(projects, S(vx::ids::IDS_FOLDER_B));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], S(vx::ids::IDS_RESERVED_FOLDER_NAME));
  EXPECT_EQ(projects->text(0), QStringLiteral("Plans"));
  messages_.clear();
  rename(projects, QStringLiteral("a,b"));
  ASSERT_EQ(messages_.size(), 1u);
  // The message for a refused character ends with that character, here ",".
  EXPECT_EQ(messages_[0], S(vx::ids::IDS_FOLDER_NAME_BAD_CHAR) + QStringLiteral(","));
  messages_.clear();

  // Folder A changes only its display name; its files are still listed.
  QTreeWidgetItem* folderA = tree_->FixedItem(Kind::FolderA);
  // For folder A, a rename changes only the label, which is stored in the settings. The folder on
  // disk and the item's path stay as they were.
  rename(folderA, QStringLiteral("Dictations"));
  EXPECT_EQ(folderA->text(0), QStringLiteral("Dictations"));
  EXPECT_EQ(app_.folders.folderAName, QStringLiteral("Dictations"));
  EXPECT_TRUE(QFileInfo(root_ + QStringLiteral("/FolderA")).isDir());
  EXPECT_EQ(tree_->ItemPath(folderA), root_ + QStringLiteral("/FolderA"));
  EXPECT_EQ(vx::ReadUserString(vx::settings::kTreeViewSection, vx::settings::kFolderAName, QString()),
            QStringLiteral("Dictations"));
  // Selecting another folder and then folder A again shows that the list still reads the files
  // from FolderA on disk.
  Click(tree_->FixedItem(Kind::FolderB));
  Click(folderA);
  EXPECT_EQ(list_->model()->rowCount(), 3);

  // Fixed items other than the tray and date folders only: the tray and date folders refuse.
  tree_->SetContextItem(tree_->FixedItem(Kind::Tray));
  EXPECT_FALSE(tree_->RenameFolder());
  tree_->SetContextItem(tree_->FixedItem(Kind::Schedule)->child(0));
  EXPECT_FALSE(tree_->RenameFolder());
}

TEST_F(ViewsTest, CreatingAndDeletingFolders) {
  QTreeWidgetItem* folderB = tree_->FixedItem(Kind::FolderB);
  // These are the prompt's answers in turn: empty, a reserved name, a name with a refused
  // character, and finally a valid name. Each refused name brings one message, and the prompt is
  // asked again.
  std::vector<QString> answers = {QString(), S(vx::ids::IDS_FOLDER_A), QStringLiteral("x;y"), QStringLiteral("New")};
  // Once the answers run out, the prompt returns nullopt, which CreateFolder takes as cancel.
  tree_->SetFolderNamePrompt([&answers](QWidget*, const QString&) -> std::optional<QString> {
    if (answers.empty()) return std::nullopt;
    const QString next = answers.front();
    answers.erase(answers.begin());
    return next;
  });
  tree_->SetContextItem(folderB);
  tree_->CreateFolder();
  EXPECT_EQ(messages_, std::vector<QString>({S(vx::ids::IDS_FOLDER_NAME_EMPTY), S(vx::ids::IDS_RESERVED_FOLDER_NAME),
                                             S(vx::ids::IDS_FOLDER_NAME_BAD_CHAR) + QStringLiteral(";")}));
  EXPECT_TRUE(QFileInfo(root_ + QStringLiteral("/FolderB/New")).isDir());
  QTreeWidgetItem* created = Child(folderB, QStringLiteral("New"));
  ASSERT_NE(created, nullptr);
  // The parent is expanded so that the new folder can be seen.
  EXPECT_TRUE(folderB->isExpanded());
  messages_.clear();

  // Delete a folder with files and subfolders: the question counts the files
  // at every depth; No keeps it, Yes removes it all.
  ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/FolderB/New/Inner/Deep")));
  Write("FolderB/New/Inner/x.wav", VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1));
  Write("FolderB/New/Inner/Deep/y.wav", VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1));
  Write("FolderB/New/z.wav", VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1));
  tree_->SetContextItem(folderB);
  // The prompt has no answers left, so this call is cancelled and creates nothing.
  tree_->CreateFolder();  // answers ran out: cancelled
  // The folders made directly on disk get items only after a rebuild; New then has one child,
  // Inner.
  tree_->Build();         // the tree shows what is on disk now
  QTreeWidgetItem* item = Child(tree_->FixedItem(Kind::FolderB), QStringLiteral("New"));
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->childCount(), 1);

  // With No, the question is asked and nothing is removed.
  answer_ = vx::MessageResult::No;
  tree_->SetContextItem(item);
  tree_->DeleteFolder();
  ASSERT_EQ(messages_.size(), 1u);
  // The count is given to the counted string, which picks the text for 3 files, and the folder
  // name is then put into it.
  EXPECT_EQ(messages_[0],
            vx::FormatMessage(vx::LoadCountedString(vx::ids::IDS_DELETE_FOLDER_FILES, 3), QStringLiteral("New")));
  EXPECT_TRUE(messages_[0].contains(QStringLiteral(" 3 "))) << messages_[0].toStdString();
  EXPECT_TRUE(QFileInfo::exists(root_ + QStringLiteral("/FolderB/New/Inner/x.wav")));

  answer_ = vx::MessageResult::Yes;
  // Inner is selected, so the current folder lies inside the one being deleted, and the selection
  // has to move out of it.
  Click(item->child(0));  // the folder being deleted is the one listed
  tree_->SetContextItem(item);
  tree_->DeleteFolder();
  EXPECT_FALSE(QFileInfo::exists(root_ + QStringLiteral("/FolderB/New")));
  EXPECT_EQ(Child(tree_->FixedItem(Kind::FolderB), QStringLiteral("New")), nullptr);
  // The two messages are the earlier question answered No and this one answered Yes; no error was
  // shown.
  EXPECT_EQ(messages_.size(), 2u);  // the question only
  EXPECT_NE(tree_->CurrentItem(), nullptr);
  // After the delete, the selection rests on an item whose folder still exists.
  EXPECT_TRUE(QFileInfo(app_.selection.folderPath()).isDir());

  // Fixed folders are never deleted.
  tree_->SetContextItem(tree_->FixedItem(Kind::FolderA));
  tree_->DeleteFolder();
  EXPECT_TRUE(QFileInfo(root_ + QStringLiteral("/FolderA")).isDir());
}

TEST_F(ViewsTest, ContextMenuCommandsFollowTheItemKind) {
  QTreeWidgetItem* dateFolder = tree_->FixedItem(Kind::Schedule)->child(0);
  QTreeWidgetItem* user = Child(tree_->FixedItem(Kind::Tray), QStringLiteral("Projects"));
  // The menu always has the same three commands in the same order; only which of them are enabled
  // depends on the kind of item.
  const struct {
    QTreeWidgetItem* item;
    bool create, rename, remove;
  } cases[] = {
      {tree_->FixedItem(Kind::Tray), true, false, false},
      {tree_->FixedItem(Kind::Recording), true, true, false},
      {tree_->FixedItem(Kind::FolderA), true, true, false},
      {tree_->FixedItem(Kind::Schedule), false, true, false},
      {dateFolder, false, false, true},
      {user, true, true, true},
  };
  for (const auto& c : cases) {
    // The menu is built directly for the item, without opening it, so the test can read its
    // actions.
    std::unique_ptr<QMenu> menu = tree_->CreateContextMenu(c.item);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    SCOPED_TRACE(c.item->text(0).toStdString());
    EXPECT_EQ(actions[0]->data().toInt(), 32929);
    EXPECT_EQ(actions[0]->isEnabled(), c.create);
    EXPECT_EQ(actions[1]->data().toInt(), 32931);
    EXPECT_EQ(actions[1]->isEnabled(), c.rename);
    EXPECT_EQ(actions[2]->data().toInt(), 32930);
    EXPECT_EQ(actions[2]->isEnabled(), c.remove);
  }
}

TEST_F(ViewsTest, ARightClickNamesTheContextItemWithoutSelectingIt) {
  QWindow* window = window_->windowHandle();
  ASSERT_NE(window, nullptr);
  CTreeCtrlEx* tree = tree_->tree();
  QTreeWidgetItem* folderA = tree_->FixedItem(Kind::FolderA);
  QTreeWidgetItem* folderB = tree_->FixedItem(Kind::FolderB);
  ASSERT_EQ(tree_->CurrentItem(), folderA);
  const QPoint at = tree->viewport()->mapTo(window_.get(), tree->visualItemRect(folderB).center());
  // The context menu that opens is closed as soon as it shows.
  QTimer::singleShot(0, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  // The right press and release are sent through the QWindow, like real input, to show that they
  // do not move the selection.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), QPointF(window->mapToGlobal(at)), Qt::RightButton,
                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
  }
  // The context-menu event carries the item's centre in viewport coordinates and the matching
  // global position.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, tree->visualItemRect(folderB).center(), window->mapToGlobal(at));
  // A second timer is needed, because the first one fired during the mouse events.
  QTimer::singleShot(0, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  QCoreApplication::sendEvent(tree->viewport(), &menu);
  // The right click names folder B as the context item. The current item, the folder path and the
  // selected items all stay on folder A.
  EXPECT_EQ(tree_->ContextItem(), folderB);
  EXPECT_EQ(tree_->CurrentItem(), folderA) << "a right click changed the selection";
  EXPECT_EQ(app_.selection.folderPath(), root_ + QStringLiteral("/FolderA"));
  EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{folderA});
}

TEST_F(ViewsTest, TheDeleteKeyNeverLeavesTheTree) {
  int deletes = 0;
  // The action belongs to the window, with Delete as its shortcut, so that the key fires it from
  // any child widget that does not take the key itself.
  QAction deleteFiles(window_.get());
  deleteFiles.setShortcut(QKeySequence(Qt::Key_Delete));
  window_->addAction(&deleteFiles);
  QObject::connect(&deleteFiles, &QAction::triggered, [&deletes] { ++deletes; });

  list_->listControl()->setFocus();
  QTest::keyClick(list_->listControl(), Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);  // the shortcut works elsewhere in the window
  tree_->tree()->setFocus();
  // In the tree the Delete key does not reach the window's shortcut, and it does not change the
  // tree's selection either.
  QTest::keyClick(tree_->tree(), Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(tree_->CurrentItem(), tree_->FixedItem(Kind::FolderA));
}

TEST_F(ViewsTest, AddDateFolderCreatesAndShowsTheDate) {
  // The name is an eight-digit date. The item shows it in the locale's date format, "2002/01/15"
  // under the Japanese default.
  EXPECT_TRUE(tree_->AddDateFolder(QStringLiteral("20020115")));
  EXPECT_TRUE(QFileInfo(root_ + QStringLiteral("/Schedule/20020115")).isDir());
  QTreeWidgetItem* item = Child(tree_->FixedItem(Kind::Schedule), QStringLiteral("2002/01/15"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(tree_->ItemPath(item), root_ + QStringLiteral("/Schedule/20020115"));
  // AddDateFolder returns false for a folder that exists already and for a name that is not a
  // date.
  EXPECT_FALSE(tree_->AddDateFolder(QStringLiteral("20020115")));  // exists already
  EXPECT_FALSE(tree_->AddDateFolder(QStringLiteral("../x")));
  // Two date folders from SetUp plus the new one make 3.
  EXPECT_EQ(tree_->DateFolders().size(), 3);
}

// A date folder made on disk by someone else (a transfer) is shown when it is
// reported, once, and only where date folders belong.
TEST_F(ViewsTest, ShowDateFolderShowsAReportedDateFolderOnlyInTheScheduleFolder) {
  // Schedule/20020116 is made on disk, as another program would make it, without going through the
  // tree.
  const QString made = root_ + QStringLiteral("/Schedule/20020116");
  ASSERT_TRUE(QDir().mkdir(made));
  ASSERT_TRUE(QDir().mkdir(root_ + QStringLiteral("/FolderA/20020117")));
  const int before = static_cast<int>(tree_->DateFolders().size());
  const struct {
    QString path;
    bool shown;
  } cases[] = {
      {made + QStringLiteral("/"), true},
      {made, false},  // shown already
      {root_ + QStringLiteral("/FolderA/20020117"), false},
      {root_ + QStringLiteral("/Schedule/2002011"), false},
      {root_ + QStringLiteral("/Schedule/../20020118"), false},
      {QStringLiteral("20020119"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tree_->ShowDateFolder(c.path), c.shown) << c.path.toStdString();
  }
  QTreeWidgetItem* item = Child(tree_->FixedItem(Kind::Schedule), QStringLiteral("2002/01/16"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(tree_->ItemPath(item), made);
  EXPECT_EQ(tree_->ItemForPath(made), item);
  // Of all the cases, only the first added an item.
  EXPECT_EQ(static_cast<int>(tree_->DateFolders().size()), before + 1);
}

// Date folders stand in the order of their dates, whatever their text: a
// locale whose short date starts with the month would put "12/17/25" before
// "5/10/24" as text. The names on disk stay as they are.
TEST_F(ViewsTest, DateFoldersStandInTheOrderOfTheirDates) {
  // The US short date starts with the month, so sorting by text would put the date folders out of
  // order. TearDown restores the saved default locale.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  for (const char* name : {"20250105", "20251217", "20261219", "20240510"}) {
    ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/Schedule/") + QLatin1String(name)));
  }
  tree_->Build();
  QTreeWidgetItem* schedule = tree_->FixedItem(Kind::Schedule);
  // Names are read from each item's path on disk, not from its text, so the order checked is that
  // of the dates.
  const auto names = [&] {
    QStringList list;
    for (int i = 0; i < schedule->childCount(); ++i) list << QFileInfo(tree_->ItemPath(schedule->child(i))).fileName();
    return list;
  };
  schedule->setExpanded(false);
  // Folding and unfolding Schedule makes the tree sort its children again, here by date.
  schedule->setExpanded(true);  // the tree sorts what it opens
  // 20010230 is 2 March 2001.
  EXPECT_EQ(names(), QStringList({"20010230", "20010506", "20240510", "20250105", "20251217", "20261219"}));
  EXPECT_EQ(schedule->child(5)->text(0), vx::DateFolderText(QDate(2026, 12, 19)));
  // A date folder added later is placed by its date, between 20250105 and 20251217.
  ASSERT_TRUE(tree_->AddDateFolder(QStringLiteral("20250601")));
  EXPECT_EQ(names(),
            QStringList({"20010230", "20010506", "20240510", "20250105", "20250601", "20251217", "20261219"}));
}

// A .dss dropped from the file manager onto a store folder is converted into
// a voice file there, through the tree's own drop handling; the .dss stays
// where it was, also when the drop moves.
TEST_F(ViewsTest, ADssDroppedOnAFolderIsConvertedAndStaysWhereItWas) {
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  const QString dss = outside.path() + QStringLiteral("/DS000009.DSS");
  vx::testing::DssRecipe recipe;
  ASSERT_TRUE(vx::testing::WriteFileBytes(dss.toStdString(),
                                          vx::testing::MakeDss(recipe, vx::testing::MakeSpFrames(60, 7))));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(dss)});
  CTreeCtrlEx* tree = tree_->tree();
  QTreeWidgetItem* folderB = tree_->FixedItem(Kind::FolderB);
  // The drop goes through the tree's own drag-and-drop handling. Any action other than ignore
  // means it was accepted.
  EXPECT_NE(vx::testing::DropOnItem(tree, folderB, &mime, Qt::NoModifier), Qt::IgnoreAction);
  // Hidden files are listed as well, so the check also shows that the conversion left nothing else
  // in FolderB.
  EXPECT_EQ(QDir(root_ + QStringLiteral("/FolderB")).entryList(QDir::Files | QDir::Hidden),
            QStringList({QStringLiteral("DS000009.wav")}));
  EXPECT_TRUE(QFileInfo::exists(dss)) << "the recording itself stays";
  // Selecting folder B fills the list from disk, and it shows the converted file.
  Click(folderB);
  ASSERT_EQ(list_->model()->rowCount(), 1);
  EXPECT_EQ(list_->model()->RecordAt(0)->FileNameText(), QStringLiteral("DS000009.wav"));
}

// --- the store's folders are items by kind and path, never by their texts ---

class StoreSafetyTest : public ViewsTest {
 protected:
  // Creates `name` under `parent` through the name prompt; the new item.
  QTreeWidgetItem* Create(QTreeWidgetItem* parent, const QString& name) {
    // The prompt answers once and then cancels, so a refused name ends the creation instead of
    // asking again. Create then returns whatever child carries that text, or nullptr.
    tree_->SetFolderNamePrompt([name, asked = false](QWidget*, const QString&) mutable -> std::optional<QString> {
      if (asked) return std::nullopt;
      asked = true;
      return name;
    });
    tree_->SetContextItem(parent);
    tree_->CreateFolder();
    return Child(parent, name);
  }
  void Rename(QTreeWidgetItem* item, const QString& text) {
    tree_->SetContextItem(item);
    // ASSERT here only returns from the helper, but it marks the test failed if the item cannot be
    // renamed or no editor opens.
    ASSERT_TRUE(tree_->RenameFolder());
    auto* editor = tree_->tree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void Delete(QTreeWidgetItem* item) {
    // Each delete is answered Yes, so only the kind of the item can stop it.
    answer_ = vx::MessageResult::Yes;
    tree_->SetContextItem(item);
    tree_->DeleteFolder();
  }
  Kind KindOf(const QTreeWidgetItem* item) const { return tree_->KindOf(item); }
  // The path is taken relative to the store root.
  bool Exists(const char* relative) { return QFileInfo::exists(root_ + QLatin1Char('/') + QString::fromUtf8(relative)); }
};

TEST_F(StoreSafetyTest, DeletingAFolderNamedLikeTheTopItemOrTheTrayDeletesOnlyThatFolder) {
  QTreeWidgetItem* tray = tree_->FixedItem(Kind::Tray);
  // User folders named like the top item and like the tray must map to their own folders and not
  // to the store root, which the labels of those two items also stand for.
  for (const QString& name : {S(vx::ids::IDS_VOICE_FOLDERS), S(vx::ids::IDS_TRANSFER_TRAY)}) {
    SCOPED_TRACE(name.toStdString());
    QTreeWidgetItem* item = Create(tray, name);
    ASSERT_NE(item, nullptr);
    // The new item's path is its own folder under the root, not the root that the labelled items
    // share.
    EXPECT_EQ(tree_->ItemPath(item), root_ + QLatin1Char('/') + name);
    ASSERT_TRUE(vx::testing::WriteFile(root_ + QLatin1Char('/') + name + QStringLiteral("/inside.wav"),
                                     WaveBytes(VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1))));
    // The doomed folder is selected first, so that the delete also has to move the selection.
    Click(item);
    EXPECT_EQ(app_.selection.folderPath(), root_ + QLatin1Char('/') + name);
    Delete(item);
    EXPECT_FALSE(QFileInfo::exists(root_ + QLatin1Char('/') + name));
    EXPECT_EQ(Child(tray, name), nullptr);
    // If the label were taken for the root, deleting this folder would have removed the whole
    // store, folder A included.
    EXPECT_TRUE(Exists("FolderA/VX_A0003.wav")) << "the store was wiped";
    EXPECT_TRUE(QFileInfo(root_).isDir());
    EXPECT_NE(tree_->FixedItem(Kind::FolderA), nullptr);
  }
}

TEST_F(StoreSafetyTest, AFixedLabelEqualToAUserFolderNameNeverMapsOneOntoTheOther) {
  QTreeWidgetItem* folderA = tree_->FixedItem(Kind::FolderA);
  // After the rename, folder A and the user folder Projects carry the same text under the tray.
  Rename(folderA, QStringLiteral("Projects"));
  ASSERT_EQ(folderA->text(0), QStringLiteral("Projects"));
  QTreeWidgetItem* projects = nullptr;
  // The user folder is the other child of the tray with that text; folder A is skipped by pointer.
  for (QTreeWidgetItem* item : {tree_->FixedItem(Kind::Tray)}) {
    for (int i = 0; i < item->childCount(); ++i) {
      if (item->child(i) != folderA && item->child(i)->text(0) == QStringLiteral("Projects")) projects = item->child(i);
    }
  }
  ASSERT_NE(projects, nullptr);
  EXPECT_EQ(tree_->ItemPath(projects), root_ + QStringLiteral("/Projects"));
  EXPECT_EQ(tree_->ItemPath(folderA), root_ + QStringLiteral("/FolderA"));

  // At the next start both are there, each with its own folder.
  tree_->Build();
  int named = 0;
  QTreeWidgetItem* tray = tree_->FixedItem(Kind::Tray);
  for (int i = 0; i < tray->childCount(); ++i) named += tray->child(i)->text(0) == QStringLiteral("Projects");
  EXPECT_EQ(named, 2) << "the user folder was hidden behind the label";

  for (int i = 0; i < tray->childCount(); ++i) {
    // The user folder is picked by its kind, not by its text, because the two texts are equal.
    if (KindOf(tray->child(i)) == Kind::UserFolder) projects = tray->child(i);
  }
  Delete(projects);
  EXPECT_FALSE(Exists("Projects"));
  EXPECT_TRUE(Exists("FolderA/VX_A0003.wav")) << "deleting the user folder deleted folder A";
  EXPECT_TRUE(Exists("FolderA/Sub"));
}

TEST_F(StoreSafetyTest, ALinkedUserFolderIsDeletedAsALinkAndLoopsDoNotHangTheTree) {
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  ASSERT_TRUE(QDir().mkpath(elsewhere.path() + QStringLiteral("/keep")));
  ASSERT_TRUE(vx::testing::WriteFile(elsewhere.path() + QStringLiteral("/keep/a.wav"), WaveBytes(VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1))));
  // A link out of the store made by hand is not shown; one into the store is,
  // and the loops end the walk.
  ASSERT_TRUE(QFile::link(elsewhere.path(), root_ + QStringLiteral("/Away")));
  // A link to a folder inside the store is shown. Projects/Again points back to Projects, and
  // FolderB/Here points to its own folder, so the rebuild must stop at these loops instead of
  // walking on forever.
  ASSERT_TRUE(QFile::link(root_ + QStringLiteral("/FolderA/Sub"), root_ + QStringLiteral("/Projects/ToSub")));
  ASSERT_TRUE(QFile::link(root_ + QStringLiteral("/Projects"), root_ + QStringLiteral("/Projects/Again")));
  ASSERT_TRUE(QFile::link(QStringLiteral("."), root_ + QStringLiteral("/FolderB/Here")));
  tree_->Build();
  QTreeWidgetItem* tray = tree_->FixedItem(Kind::Tray);
  EXPECT_EQ(Child(tray, QStringLiteral("Away")), nullptr);
  QTreeWidgetItem* projects = Child(tray, QStringLiteral("Projects"));
  ASSERT_NE(projects, nullptr);
  QTreeWidgetItem* toSub = Child(projects, QStringLiteral("ToSub"));
  ASSERT_NE(toSub, nullptr);
  // Deleting the item removes only the link; the folder it points to stays.
  Delete(toSub);
  EXPECT_FALSE(QFileInfo(root_ + QStringLiteral("/Projects/ToSub")).isSymLink());
  EXPECT_TRUE(QFileInfo(root_ + QStringLiteral("/FolderA/Sub")).isDir()) << "the link's target was deleted";

  // The folder holding a link out of the store: the link goes, its target
  // stays, and the question counts no file of it.
  ASSERT_TRUE(QFile::link(elsewhere.path(), root_ + QStringLiteral("/Projects/Out")));
  messages_.clear();
  Delete(projects);
  // The question is the plain one, without a count: no file behind the link is counted.
  EXPECT_EQ(messages_, std::vector<QString>({vx::FormatMessage(S(vx::ids::IDS_DELETE_FOLDER_QUESTION), QStringLiteral("Projects"))}));
  EXPECT_FALSE(Exists("Projects"));
  EXPECT_TRUE(QFile::exists(elsewhere.path() + QStringLiteral("/keep/a.wav")));
}

TEST_F(StoreSafetyTest, RenamingOntoAnExistingSiblingIsRefusedAndCaseMatters) {
  ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/Empty")));
  // folderb differs from FolderB only in case. On a file system that tells case apart, it is a
  // separate user folder and gets its own item.
  ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/folderb/inner")));
  tree_->Build();
  QTreeWidgetItem* tray = tree_->FixedItem(Kind::Tray);
  EXPECT_NE(Child(tray, QStringLiteral("folderb")), nullptr) << "a folder differing from FolderB in case is hidden";
  QTreeWidgetItem* projects = Child(tray, QStringLiteral("Projects"));
  ASSERT_NE(projects, nullptr);
  Write("Projects/p.wav", VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1));
  messages_.clear();
  // A rename onto an existing sibling is refused with one message. Nothing moves, and the two
  // folders are not merged.
  Rename(projects, QStringLiteral("Empty"));
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(projects->text(0), QStringLiteral("Projects"));
  EXPECT_TRUE(Exists("Empty"));
  EXPECT_TRUE(Exists("Projects/p.wav"));
  EXPECT_FALSE(Exists("Empty/p.wav"));
}

TEST_F(StoreSafetyTest, RandomTreeOperationsKeepEveryItemInsideTheStoreAndLoseNoFile) {
  // The candidate names include every fixed label, the on-disk name FolderA and an existing user
  // folder, to try to make an item point outside its own folder.
  const QStringList names = {S(vx::ids::IDS_VOICE_FOLDERS), S(vx::ids::IDS_TRANSFER_TRAY), S(vx::ids::IDS_FOLDER_A),
                             S(vx::ids::IDS_FOLDER_B), S(vx::ids::IDS_RECORDING_FOLDER), QStringLiteral("Projects"),
                             QStringLiteral("FolderA"), QStringLiteral("p"), QStringLiteral("q")};
  // The files are counted by walking the store without following links, so a file reachable
  // through a link is neither counted twice nor counted as lost.
  auto allFiles = [this] {
    QStringList files;
    QDirIterator it(root_, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
  };
  // A fixed seed makes every run take the same 60 steps, so a failing step can be reproduced.
  std::mt19937 random(1216);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 60; ++step) {
    std::vector<QTreeWidgetItem*> items;
    // The tree is walked depth first, and every item is checked: its path must lie inside the
    // store, and its folder must exist on disk.
    std::vector<QTreeWidgetItem*> stack{tree_->FixedItem(Kind::Top)};
    while (!stack.empty()) {
      QTreeWidgetItem* item = stack.back();
      stack.pop_back();
      items.push_back(item);
      const QString path = tree_->ItemPath(item);
      ASSERT_TRUE(path == root_ || path.startsWith(root_ + QLatin1Char('/'))) << path.toStdString();
      ASSERT_TRUE(QFileInfo(path).isDir()) << "step " << step << ": " << path.toStdString();
      for (int i = 0; i < item->childCount(); ++i) stack.push_back(item->child(i));
    }
    // A random item is chosen among all items, fixed ones included, so that refused operations get
    // exercised as well.
    QTreeWidgetItem* item = items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
    const QString name = names[pick(names.size())];
    const QStringList before = allFiles();
    QString deleted;
    switch (pick(3)) {
      case 0:
        // Each operation is tried only where the static rule for that item kind allows it, as the
        // context menu would.
        if (CDictationTreeView::CanCreateFolderIn(KindOf(item))) {
          if (QTreeWidgetItem* created = Create(item, name)) {
            // Every new folder gets a file, so that later deletes and renames have something to
            // lose.
            ASSERT_TRUE(vx::testing::WriteFile(tree_->ItemPath(created) + QStringLiteral("/f.wav"),
                                             WaveBytes(VoiceFile(0, 2001, 1, 1, 1, 1, 1, 1))));
          }
        }
        break;
      case 1:
        if (CDictationTreeView::CanRenameFolder(KindOf(item))) Rename(item, name);
        break;
      case 2:
        if (CDictationTreeView::CanDeleteFolder(KindOf(item))) {
          // The path is recorded before the delete, so that the files under it count as deleted
          // and not as lost.
          deleted = tree_->ItemPath(item);
          Delete(item);
        }
        break;
    }
    const QStringList after = allFiles();
    int lost = 0;
    for (const QString& file : before) {
      // A file counts as lost when it is gone and did not lie under the deleted folder.
      if (!after.contains(file) && (deleted.isEmpty() || !file.startsWith(deleted + QLatin1Char('/')))) ++lost;
    }
    // A rename moves files to new paths; anything else must keep them all.
    ASSERT_TRUE(lost == 0 || after.size() == before.size()) << "step " << step;
    // The first file of folder A has to survive every step.
    ASSERT_TRUE(Exists("FolderA/VX_A0003.wav")) << "step " << step;
  }
}

}  // namespace
