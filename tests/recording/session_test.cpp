// The recording session without its window: the clock driven by the
// thread's ticks, the space checks of one recording, and the name a start
// takes or gives back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "recordingsession.h"
#include "stringids.h"

namespace {

using vx::rec::RecordingSession;

// The rows show that Tick adds one second only once the accumulator reaches 1000 ms (999 adds
// nothing, 1085 adds one) and carries seconds into minutes and minutes into hours. It returns true
// where the carry lands on minute 0, 10 or 20, and false at minutes 1 and 11.
TEST(RecordingSessionClock, TicksAdvanceWholeSecondsAndCallForTheFreeTimeEveryTenMinutes) {
  const struct {
    const char* what;
    int h, m, s;
    std::uintptr_t accumulatorMs;
    int wantH, wantM, wantS;
    bool freeTimeDue;
  } cases[] = {
      {"less than a second counts nothing", 0, 0, 5, 999, 0, 0, 5, false},
      {"a second", 0, 0, 5, 1000, 0, 0, 6, false},
      {"a second with some over", 0, 3, 7, 1085, 0, 3, 8, false},
      {"a minute that is no tenth", 0, 0, 59, 1000, 0, 1, 0, false},
      {"the tenth minute", 0, 9, 59, 1000, 0, 10, 0, true},
      {"the hour is a tenth minute too", 0, 59, 59, 1000, 1, 0, 0, true},
      {"a tenth minute in the second hour", 1, 19, 59, 1040, 1, 20, 0, true},
      {"the eleventh minute", 0, 10, 59, 1000, 0, 11, 0, false},
  };
  for (const auto& c : cases) {
    // Each row uses a fresh session whose clock fields are set directly, so no earlier tick
    // carries over.
    RecordingSession session;
    session.elapsedHours = c.h;
    session.elapsedMinutes = c.m;
    session.elapsedSeconds = c.s;
    EXPECT_EQ(session.Tick(c.accumulatorMs), c.freeTimeDue) << c.what;
    EXPECT_EQ(session.elapsedHours, c.wantH) << c.what;
    EXPECT_EQ(session.elapsedMinutes, c.wantM) << c.what;
    EXPECT_EQ(session.elapsedSeconds, c.wantS) << c.what;
    // ElapsedText(true) formats the session's clock, and ElapsedText(false) gives the zero text
    // whatever the clock holds.
    EXPECT_EQ(session.ElapsedText(true), vx::rec::ElapsedText(c.wantH, c.wantM, c.wantS)) << c.what;
    EXPECT_EQ(session.ElapsedText(false), vx::rec::ElapsedText(0, 0, 0)) << c.what;
  }
}

TEST(RecordingSessionSpace, OneRecordingWarnsOnceEachAndAsksForTheStopOnce) {
  RecordingSession session;
  session.Begin(QStringLiteral("take"));
  // StartSpaceChecks takes the radio index and sets the rate the checks use.
  session.StartSpaceChecks(0);  // HQ
  const std::uint64_t perSecond = vx::rec::QualityOfRadio(0).bytesPerSecond;
  // left(s) is the free space that leaves s seconds at HQ above kSpaceMargin.
  const auto left = [perSecond](std::uint64_t seconds) { return vx::rec::kSpaceMargin + seconds * perSecond; };
  const struct {
    const char* what;
    std::optional<std::uint64_t> free;
    bool notices;
    bool ok;
    std::optional<int> notice;
    bool stop;
  } steps[] = {
      {"plenty of room", left(3600), true, true, std::nullopt, false},
      {"unreadable: no go, nothing said", std::nullopt, true, false, std::nullopt, false},
      {"five minutes left, checked quietly", left(290), false, true, std::nullopt, false},
      {"the five-minute warning counts as given", left(280), true, true, std::nullopt, false},
      {"three minutes left", left(170), true, true, vx::rec::kNoticeThreeMinutes, false},
      {"thirty seconds left", left(20), true, true, vx::rec::kNoticeThirtySeconds, false},
      {"full, checked quietly: the notice and the stop still", vx::rec::kSpaceMargin - 1, false, false,
       vx::rec::kNoticeDiskFull, true},
      {"full again before the stop ran: nothing more", vx::rec::kSpaceMargin - 1, true, false, std::nullopt, false},
  };
  // The steps share one session, so each check sees the warnings recorded by the ones before. With
  // `notices` false, crossing the five-minute mark still marks that warning as given, so 280 s
  // says nothing. A full disk returns its notice and the stop even when checked quietly, but only
  // the first time.
  for (const auto& step : steps) {
    const vx::rec::SpaceCheck check = session.CheckSpace(step.free, step.notices);
    EXPECT_EQ(check.ok, step.ok) << step.what;
    EXPECT_EQ(check.notice, step.notice) << step.what;
    EXPECT_EQ(check.stop, step.stop) << step.what;
  }
  // All four warning bits are set once the steps are done.
  EXPECT_EQ(session.warningsGiven, 0x1111);

  // The next recording starts with no warning given and may be stopped again.
  session.Begin(QStringLiteral("next"));
  session.StartSpaceChecks(2);  // LP
  EXPECT_EQ(session.warningsGiven, 0);
  EXPECT_EQ(session.rate(), vx::rec::QualityOfRadio(2).bytesPerSecond);
  const vx::rec::SpaceCheck full = session.CheckSpace(0, false);
  EXPECT_TRUE(full.stop);
  EXPECT_EQ(full.notice, vx::rec::kNoticeDiskFull);
}

TEST(RecordingSessionNames, RefusalsAndARefusedStartGivesTheNameBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  RecordingSession session;
  // NameRefusal and Begin both look for names in recordingFolder.
  session.recordingFolder = dir.path();
  QFile taken(dir.filePath(QStringLiteral("taken.wav")));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.close();
  ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(dir.filePath(QStringLiteral("dangling.wav"))).constData()),
            0);
  // A refusal of 0 means the name is accepted. The empty name and names whose entry exists, with
  // or without ".wav", are refused. "taken.WAV" passes because it becomes taken.WAV.wav.
  const struct {
    const char* name;
    int refusal;
  } cases[] = {
      {"", vx::ids::IDS_ENTER_FILE_NAME},
      {"taken", vx::ids::IDS_FILE_EXISTS},
      {"taken.wav", vx::ids::IDS_FILE_EXISTS},
      {"dangling", vx::ids::IDS_FILE_EXISTS},  // a link is someone's entry, wherever it points
      {"fresh", 0},
      {"taken.WAV", 0},  // ".wav" is added: another file
  };
  for (const auto& c : cases) {
    EXPECT_EQ(session.NameRefusal(QString::fromUtf8(c.name)), c.refusal) << c.name;
  }

  // Begin stores the name with ".wav" added and builds filePath inside recordingFolder.
  session.Begin(QStringLiteral("first"));
  EXPECT_EQ(session.recordingFileName, QStringLiteral("first.wav"));
  EXPECT_EQ(session.filePath, dir.filePath(QStringLiteral("first.wav")));
  session.Begin(QStringLiteral("second.wav"));
  EXPECT_EQ(session.recordingFileName, QStringLiteral("second.wav"));
  // Refuse puts back the name from the Begin before, here first.wav, and ForgetName then clears
  // it.
  session.Refuse();
  EXPECT_EQ(session.recordingFileName, QStringLiteral("first.wav"));
  session.ForgetName();
  EXPECT_TRUE(session.recordingFileName.isEmpty());
}

}  // namespace
