// Dragging rows out of the file list with the mouse: a press on a row and a
// move start the platform's drag, which carries the selected files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include "apptestenv.h"
#include "dictationlistview.h"
#include "dictationdoc.h"
#include "dictationtreeview.h"
#include "filelistmodel.h"
#include "listviewex.h"
#include "treectrlex.h"

namespace {

class ListDragTest : public FrameTest {
 protected:
  void SetUp() override {
    root_ = env_.root() + QStringLiteral("/data/Brightwell/Voxtide/Message");
    for (const char* folder : {"/FolderA", "/FolderB"}) ASSERT_TRUE(QDir().mkpath(root_ + QLatin1String(folder)));
    for (const char* name : {"a.wav", "b.wav"}) {
      QFile file(root_ + QStringLiteral("/FolderA/") + QLatin1String(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(name);
    }
    StartProgram();
    tree_ = qobject_cast<CDictationTreeView*>(frame_->FolderTree());
    list_ = qobject_cast<CDictationListView*>(frame_->FileList());
    ASSERT_NE(tree_, nullptr);
    ASSERT_NE(list_, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return list_->model()->rowCount() == 2; }, 3000));
  }
  QStringList Files(const char* folder) const {
    return QDir(root_ + QLatin1String(folder)).entryList(QDir::Files, QDir::Name);
  }

  QString root_;
  CDictationTreeView* tree_ = nullptr;
  CDictationListView* list_ = nullptr;
};

// The offscreen platform ends every drag at once without a drop (the drop on
// the folder tree is tested with the data the list makes); what is seen here
// is that the mouse starts the drag and that it carries the selected files.
TEST_F(ListDragTest, PressingOnARowAndMovingStartsADragOfTheSelectedFiles) {
  CListViewEx* view = list_->listControl();
  const int row = list_->model()->RowOfName(QStringLiteral("a.wav"), Qt::CaseSensitive);
  ASSERT_GE(row, 0);
  const QPoint start = view->visualRect(list_->model()->index(row, 0)).center();
  ASSERT_EQ(view->findChild<QDrag*>(), nullptr);

  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
  // Moves with the button held, as the window system sends them; the first
  // stays within the drag distance.
  for (const QPoint step : {QPoint(1, 0), QPoint(40, 10)}) {
    const QPoint at = start + step;
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
  }
  auto* drag = view->findChild<QDrag*>();
  ASSERT_NE(drag, nullptr) << "no drag was started";
  QStringList carried;
  for (const QUrl& url : drag->mimeData()->urls()) carried << url.toLocalFile();
  EXPECT_EQ(carried, QStringList({root_ + QStringLiteral("/FolderA/a.wav")}));
  // Out of the store the files are copied: a move only when the user asks
  // for it (Shift), so a file manager on the same disk does not take them.
  EXPECT_EQ(drag->defaultAction(), Qt::CopyAction);
  EXPECT_EQ(drag->supportedActions(), Qt::CopyAction | Qt::MoveAction);
  EXPECT_TRUE(frame_->Document()->dragSourceList.isEmpty()) << "emptied after the drag";
  EXPECT_EQ(Files("/FolderA").size(), 2) << "a drag without a drop changes nothing";
}

}  // namespace
