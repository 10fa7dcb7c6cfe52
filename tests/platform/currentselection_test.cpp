// The current selection tells its listeners once per real change.
#include <gtest/gtest.h>

#include <functional>

#include "currentselection.h"

namespace {

// One row per property of the selection: setInitial must set the value a newly built selection
// already holds (empty string, 0, None or 255 as listed), setOther a different value, and
// holdsOther checks that the getter reports that different value.
struct SetterCase {
  const char* name;
  std::function<void(CurrentSelection&)> setInitial;  // the value a new selection holds
  std::function<void(CurrentSelection&)> setOther;
  std::function<bool(const CurrentSelection&)> holdsOther;
};

// Each row runs the same sequence: initial value (no signal), other value (one), other again
// (still one), back to initial (two). A setter that emits on every call, or only on the first
// change, fails at a different step.
TEST(CurrentSelectionTest, ChangedIsEmittedOncePerRealChange) {
  // The lambdas capture path and name by reference, so both must outlive the cases array;
  // declaring them first in this scope ensures that.
  const QString path = QStringLiteral("/store/Message/A");
  const QString name = QStringLiteral("QL730001.wav");
  const SetterCase cases[] = {
      {"folderPath", [](CurrentSelection& s) { s.SetFolderPath(QString()); },
       [&](CurrentSelection& s) { s.SetFolderPath(path); },
       [&](const CurrentSelection& s) { return s.folderPath() == path; }},
      {"fileName", [](CurrentSelection& s) { s.SetFileName(QString()); },
       [&](CurrentSelection& s) { s.SetFileName(name); },
       [&](const CurrentSelection& s) { return s.fileName() == name; }},
      {"fileNumber", [](CurrentSelection& s) { s.SetFileNumber(0); }, [](CurrentSelection& s) { s.SetFileNumber(7); },
       [](const CurrentSelection& s) { return s.fileNumber() == 7; }},
      {"folderKind", [](CurrentSelection& s) { s.SetFolderKind(FolderKind::None); },
       [](CurrentSelection& s) { s.SetFolderKind(FolderKind::Recorder); },
       [](const CurrentSelection& s) { return s.folderKind() == FolderKind::Recorder; }},
      {"recorderItem", [](CurrentSelection& s) { s.SetRecorderItem(255); },
       [](CurrentSelection& s) { s.SetRecorderItem(2); },
       [](const CurrentSelection& s) { return s.recorderItem() == 2; }},
      {"activeTree", [](CurrentSelection& s) { s.SetActiveTree(ActiveTree::None); },
       [](CurrentSelection& s) { s.SetActiveTree(ActiveTree::Recorder); },
       [](const CurrentSelection& s) { return s.activeTree() == ActiveTree::Recorder; }},
      {"recorderFolderCode", [](CurrentSelection& s) { s.SetRecorderFolderCode(RecorderFolder::None); },
       [](CurrentSelection& s) { s.SetRecorderFolderCode(RecorderFolder::S); },
       [](const CurrentSelection& s) { return s.recorderFolderCode() == RecorderFolder::S; }},
      {"recorderName", [](CurrentSelection& s) { s.SetRecorderName(QString()); },
       [](CurrentSelection& s) { s.SetRecorderName(QStringLiteral("QL-73")); },
       [](const CurrentSelection& s) { return s.recorderName() == QStringLiteral("QL-73"); }},
  };
  // Every row gets its own selection and counter, so a signal from one property cannot be counted
  // against another.
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentSelection selection;
    int changes = 0;
    // A functor connected without a context object is called directly in the emitting thread, so
    // changes is already updated when the setter returns and can be checked on the next line.
    QObject::connect(&selection, &CurrentSelection::changed, [&changes] { ++changes; });

    c.setInitial(selection);
    EXPECT_EQ(changes, 0) << "setting the value it already holds";
    c.setOther(selection);
    EXPECT_TRUE(c.holdsOther(selection));
    EXPECT_EQ(changes, 1);
    // Repeating the value now held checks that the setter compares before it emits.
    c.setOther(selection);
    EXPECT_EQ(changes, 1) << "the same value again";
    // Going back counts as a change, which shows the comparison is against the current value and
    // not against the value a new selection started with.
    c.setInitial(selection);
    EXPECT_FALSE(c.holdsOther(selection));
    EXPECT_EQ(changes, 2) << "back to the first value is a change";
  }
}

}  // namespace
