// The time axis rules, the zoom slider by file length, the scan steps, the
// volume mapping and the time texts: tables of cases on the logic alone.
#include <gtest/gtest.h>

#include <ostream>

#include "appstate.h"
#include "timeaxis.h"
#include "playbackids.h"
#include "transportrules.h"

// Lets gtest print a failing QString as quoted text rather than as raw bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

constexpr int kAxisLeft = 10;
// The slider maximum is the width minus 2, so 302 pixels give 300 steps, and positions map at
// 45000 ms / 300 = 150 ms a step.
constexpr int kAxisWidth = 302;  // 300 slider steps

struct IntervalCase {
  uint32_t span;
  uint32_t interval;
  bool half;
};

TEST(TimeAxisTickInterval, FirstRowWhoseBoundTheSpanDoesNotExceed) {
  const IntervalCase cases[] = {
      {0, 500, true},                    // a span of 0 falls in the first row
      {2'000, 500, true},                // bound included
      {2'001, 1'000, false},
      {6'000, 1'000, false},
      {30'000, 5'000, false},
      {45'000, 10'000, false},           // the 45 s file
      {60'000, 10'000, false},
      {60'001, 30'000, false},
      {360'000, 60'000, false},
      {600'000, 300'000, false},         // the last ten-minute window of a 20 min file
      {1'800'000, 300'000, false},
      {3'600'000, 600'000, false},
      {7'200'000, 1'800'000, false},
      {21'600'000, 3'600'000, false},
      {108'000'000, 18'000'000, false},
      {216'000'000, 36'000'000, false},
      {216'000'001, 108'000'000, false}, // longer: 30 h
  };
  for (const IntervalCase& c : cases) {
    // Starts as the opposite of the expected flag, so the check below fails unless TickInterval
    // really writes `half`.
    bool half = !c.half;
    EXPECT_EQ(CTimeAxis::TickInterval(c.span, &half), c.interval) << "span " << c.span;
    EXPECT_EQ(half, c.half) << "span " << c.span;
  }
}

struct ZoomCase {
  uint32_t lengthMs;
  int maximum;                 // range 1 ... maximum (0: 0 ... 0, disabled)
  // Index 0 is never read; the loop compares positions 1 ... maximum only.
  std::array<int, 6> scales;   // scale at positions 1 ... maximum
};

TEST(TimeAxisZoomSlider, RangeAndScalesByLength) {
  const ZoomCase cases[] = {
      {45'000, 0, {}},
      {60'999, 0, {}},                                   // 60 whole seconds: not longer than a minute
      {61'000, 2, {0, 1, 2}},
      {600'999, 2, {0, 1, 2}},
      {601'000, 3, {0, 1, 3, 2}},
      {1'200'000, 3, {0, 1, 3, 2}},                      // the 20 min file
      {1'801'000, 4, {0, 1, 4, 3, 2}},
      {3'600'999, 4, {0, 1, 4, 3, 2}},
      {3'601'000, 5, {0, 1, 5, 4, 3, 2}},
      {7'200'000, 5, {0, 1, 5, 4, 3, 2}},
  };
  for (const ZoomCase& c : cases) {
    const ZoomSliderSetup setup = CTimeAxis::SetupZoomSlider(c.lengthMs);
    EXPECT_EQ(setup.maximum, c.maximum) << c.lengthMs;
    EXPECT_EQ(setup.minimum, c.maximum == 0 ? 0 : 1) << c.lengthMs;
    EXPECT_EQ(setup.enabled(), c.maximum != 0) << c.lengthMs;
    for (int p = 1; p <= c.maximum; ++p) {
      EXPECT_EQ(CTimeAxis::ScaleFromSlider(setup, p), c.scales[static_cast<std::size_t>(p)])
          << c.lengthMs << " position " << p;
      // Each scale must map back to its own position, so the mapping must have no two positions
      // with the same scale.
      EXPECT_EQ(CTimeAxis::SliderFromScale(setup, c.scales[static_cast<std::size_t>(p)]), p);
    }
    EXPECT_EQ(CTimeAxis::ScaleFromSlider(setup, 0), 0) << "position 0 changes nothing";
    // One past the maximum is out of range and, like 0, gives scale 0.
    EXPECT_EQ(CTimeAxis::ScaleFromSlider(setup, c.maximum + 1), 0);
  }
}

class TimeAxisTest : public ::testing::Test {
 protected:
  void SetUp() override { axis_.SetGeometry(kAxisLeft, kAxisWidth); }
  AppState app_;
  // Refers to app_.timeAxis, so app_ must stay declared before axis_ to be built first.
  CTimeAxis axis_{app_.timeAxis};
};

TEST_F(TimeAxisTest, FortyFiveSecondsStaysAtFullScaleWithTicksEveryTwoSeconds) {
  axis_.LoadFile(45'000);
  EXPECT_EQ(app_.timeAxis.timeAxisScale, kScaleFull);
  EXPECT_EQ(axis_.windowStart, 0u);
  EXPECT_EQ(axis_.windowSpan, 45'000u);
  EXPECT_EQ(axis_.majorInterval, 10'000u);
  EXPECT_EQ(axis_.tickCount, 23);  // 0, 2, ... 44 s
  EXPECT_EQ(axis_.labelCount, 5);  // 4 whole intervals, and 5 s left over exceeds a 2 s tick
  EXPECT_EQ(axis_.sliderMax, kAxisWidth - 2);
  // Tick i at left + i x (2000 x 300 / 45000) pixels (accumulated, so a
  // pixel's rounding either way).
  for (int i = 0; i < axis_.tickCount; ++i) {
    // Spacing is 2000 * 300 / 45000 = 13.33 px, so tick 1 lands at 10 + 13 and tick 3 at 10 + 40.
    EXPECT_NEAR(axis_.tickX[static_cast<std::size_t>(i)], kAxisLeft + i * (2000.0 * 300 / 45000), 1.0)
        << "tick " << i;
  }
  EXPECT_EQ(axis_.tickX[1], kAxisLeft + 13);
  EXPECT_EQ(axis_.labels[0], QStringLiteral("0.00"));
  // Labels fall at the 10 s major interval: 10000 ms is shown as "0.10", 0 minutes and 10 seconds.
  EXPECT_EQ(axis_.labels[1], QStringLiteral("0.10"));
  EXPECT_EQ(axis_.labels[4], QStringLiteral("0.40"));
  EXPECT_FALSE(CTimeAxis::SetupZoomSlider(45'000).enabled());
}

TEST_F(TimeAxisTest, TwentyMinutesAtTheTenMinuteScale) {
  axis_.LoadFile(1'200'000);
  app_.timeAxis.timeAxisScale = kScaleTenMinutes;

  // Page 0 (0-10 min): a full window.
  axis_.position = 300'000;
  axis_.SyncPage(150);
  EXPECT_EQ(app_.timeAxis.timeAxisPage, 0);
  EXPECT_EQ(app_.timeAxis.timeAxisLastPage, 0);
  EXPECT_EQ(axis_.windowStart, 0u);
  EXPECT_EQ(axis_.windowSpan, 600'000u);
  // A tick every 20 s over 600 s gives 31 ticks, 300 / 30 = 10 px apart; labels every 100 s read
  // 00.00, 01.40, ... 08.20.
  EXPECT_EQ(axis_.tickCount, 31);
  EXPECT_EQ(axis_.labelCount, 6);
  EXPECT_EQ(axis_.majorInterval, 100'000u);
  for (int i = 0; i <= 30; ++i) {
    EXPECT_EQ(axis_.tickX[static_cast<std::size_t>(i)], kAxisLeft + i * 300 / 30);
  }
  const char* page0[] = {"00.00", "01.40", "03.20", "05.00", "06.40", "08.20"};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(axis_.labels[static_cast<std::size_t>(k)], QLatin1String(page0[k]));

  // 10,000 ms before the end: page 1, the last, shortened window.
  axis_.position = 1'190'000;
  axis_.SyncPage(150);
  EXPECT_EQ(app_.timeAxis.timeAxisPage, 1);
  EXPECT_EQ(app_.timeAxis.timeAxisLastPage, 1);
  EXPECT_EQ(axis_.windowStart, 600'000u);
  EXPECT_EQ(axis_.windowSpan, 600'000u);
  EXPECT_EQ(axis_.majorInterval, 300'000u);  // TickInterval(600,000)
  EXPECT_EQ(axis_.tickCount, 10);            // a tick every minute
  EXPECT_EQ(axis_.labelCount, 2);            // a label every 5 min
  EXPECT_EQ(axis_.labels[0], QStringLiteral("10.00"));
  EXPECT_EQ(axis_.labels[1], QStringLiteral("15.00"));
  // (1190000 - 600000) * 300 / 600000 = 295: the slider counts from the start of the page's
  // window.
  EXPECT_EQ(axis_.PositionToSlider(1'190'000), (1'190'000 - 600'000) * 300 / 600'000);
}

struct BoundaryCase {
  const char* what;
  uint32_t position;
  int slider;  // -1: the slider's maximum
  int page;
};

// The instant 600000 ms is both the end of page 0 and the start of page 1; the slider value passed
// to SyncPage decides which.
TEST_F(TimeAxisTest, BoundaryInstantAtTheTenMinuteScale) {
  const BoundaryCase cases[] = {
      {"600,000 ms, thumb at the right end: the end of page 0", 600'000, -1, 0},
      {"600,000 ms, thumb at 0: the start of page 1", 600'000, 0, 1},
      {"599,999 ms, thumb at the right end", 599'999, -1, 0},
      {"the length, thumb at the right end: the end of the last page", 1'200'000, -1, 1},
      {"the length, thumb at 0: the earlier window as well", 1'200'000, 0, 1},
      {"0 ms", 0, 0, 0},
  };
  axis_.LoadFile(1'200'000);
  app_.timeAxis.timeAxisScale = kScaleTenMinutes;
  for (const BoundaryCase& c : cases) {
    axis_.position = c.position;
    // -1 in the table stands for the slider maximum, which is known only after LoadFile.
    axis_.SyncPage(c.slider < 0 ? axis_.sliderMax : c.slider);
    EXPECT_EQ(app_.timeAxis.timeAxisPage, c.page) << c.what;
  }
  // At the end of page 0 the thumb stands at its right end.
  axis_.position = 600'000;
  axis_.SyncPage(axis_.sliderMax);
  EXPECT_EQ(axis_.SliderToPosition(axis_.sliderMax), 600'000u);
}

struct MappingCase {
  uint32_t ms;
  int slider;
};

TEST_F(TimeAxisTest, PositionAndSliderMapBothWays) {
  axis_.LoadFile(45'000);
  const MappingCase cases[] = {{0, 0}, {150, 1}, {22'500, 150}, {44'999, 299}, {45'000, 300}};
  for (const MappingCase& c : cases) {
    // Truncating: 44999 * 300 / 45000 = 299.99 gives 299, and only the full length reaches 300.
    EXPECT_EQ(axis_.PositionToSlider(c.ms), c.slider) << c.ms;
  }
  EXPECT_EQ(axis_.SliderToPosition(0), 0u);
  EXPECT_EQ(axis_.SliderToPosition(150), 22'500u);
  EXPECT_EQ(axis_.SliderToPosition(300), 45'000u);
  // A zero-length file still gets one tick and one label, with a slider range of 0 ... 0.
  axis_.LoadFile(0);
  EXPECT_EQ(axis_.sliderMax, 0);
  EXPECT_EQ(axis_.PositionToSlider(0), 0);
  EXPECT_EQ(axis_.SliderToPosition(0), 0u);
  EXPECT_EQ(axis_.tickCount, 1);
  EXPECT_EQ(axis_.labelCount, 1);
}

TEST_F(TimeAxisTest, PageStepsShowTheNextWindowToItsEndAndThePreviousFromItsStart) {
  axis_.LoadFile(1'800'000);  // 30 min
  app_.timeAxis.timeAxisScale = kScaleTenMinutes;
  axis_.position = 100'000;
  axis_.SyncPage(50);
  uint32_t next = 0;
  ASSERT_TRUE(axis_.PageStep(axis_.sliderMax, next));
  // From page 0 (0 to 600000) the forward step shows the next window up to its end: 0 + 2 *
  // 600000.
  EXPECT_EQ(next, 1'200'000u);  // window start + 2 spans
  axis_.position = next;
  axis_.SyncPage(axis_.sliderMax);
  EXPECT_EQ(app_.timeAxis.timeAxisPage, 1);
  EXPECT_EQ(axis_.SliderToPosition(axis_.sliderMax), 1'200'000u);
  ASSERT_TRUE(axis_.PageStep(axis_.sliderMax, next));
  // From page 1 the step would be 600000 + 2 * 600000 = 1800000, here exactly the length, which is
  // the limit.
  EXPECT_EQ(next, 1'800'000u);  // not beyond the length
  ASSERT_TRUE(axis_.PageStep(0, next));
  EXPECT_EQ(next, 0u);          // from page 1 back to the start of page 0
  axis_.position = 0;
  axis_.SyncPage(0);
  EXPECT_FALSE(axis_.PageStep(0, next)) << "the first window has no previous one";
  app_.timeAxis.timeAxisScale = kScaleFull;
  // Layout is run after the scale changes so the window is the whole file, where PageStep has
  // nothing to step to.
  axis_.Layout();
  EXPECT_FALSE(axis_.PageStep(axis_.sliderMax, next)) << "full scale has no pages";
}

TEST_F(TimeAxisTest, LoadingAFileReturnsToFullScale) {
  axis_.LoadFile(1'200'000);
  app_.timeAxis.timeAxisScale = kScaleOneMinute;
  axis_.position = 700'000;
  axis_.SyncPage(10);
  // 700000 ms at the one-minute scale is 11.67 windows, so it falls in page 11.
  EXPECT_EQ(app_.timeAxis.timeAxisPage, 11);
  axis_.LoadFile(1'300'000);
  EXPECT_EQ(app_.timeAxis.timeAxisScale, kScaleFull);
  EXPECT_EQ(app_.timeAxis.timeAxisPage, 0);
  EXPECT_EQ(axis_.position, 0u);
  EXPECT_EQ(axis_.windowSpan, 1'300'000u);
}

struct LabelCase {
  uint32_t ms;
  uint32_t fileLength;
  const char* text;
};

// The cases show the hour part once the file is an hour long (3600000 ms gives "0:00.00"); a
// 599999 ms file keeps one minute digit, while the 20 min file in the page test shows "00.00".
TEST(TimeAxisLabels, HoursAndTwoDigitMinutesOnlyForLongFiles) {
  const LabelCase cases[] = {
      {3'930'000, 7'200'000, "1:05.30"},  // two-hour file
      {600'000, 1'200'000, "10.00"},      // twenty-minute file
      {150'000, 300'000, "2.30"},         // five-minute file
      {0, 3'600'000, "0:00.00"},          // exactly one hour long
      {5'000, 599'999, "0.05"},
  };
  for (const LabelCase& c : cases) {
    EXPECT_EQ(CTimeAxis::LabelText(c.ms, c.fileLength), QLatin1String(c.text)) << c.ms;
  }
}

// Trace: 600 * 1.2 = 720, 864, then 1036.8 is cut to 1036; 7686 * 1.2 = 9223, which is past 8000,
// so 9223 * 1.04 = 9591.9 becomes 9591.
TEST(TransportRules, ScanStepsGrowByAFifthUpToEightSecondsThenByFourPercent) {
  const uint32_t expected[] = {600, 720, 864, 1036, 1243, 1491, 1789, 2146, 2575, 3090,
                               3708, 4449, 5338, 6405, 7686, 9223, 9591, 9974};
  uint32_t step = expected[0];
  for (std::size_t i = 1; i < std::size(expected); ++i) {
    step = vx::play::NextScanStep(step);
    EXPECT_EQ(step, expected[i]) << "tick " << i;
  }
  EXPECT_EQ(vx::play::NextScanStep(8000), 9600u) << "8,000 ms still grows by a fifth";
  EXPECT_EQ(vx::play::NextScanStep(8001), 8321u);
}

struct VolumeCase {
  int position;
  uint16_t amplitude;
};

// The cases fit an amplitude of (16 - position) * 4369, with 4369 = 65535 / 15: position 7 gives 9
// * 4369 = 39321.
TEST(TransportRules, VolumeSliderAndAmplitudeMapBothWays) {
  const VolumeCase cases[] = {{1, 65535}, {7, 39321}, {9, 30583}, {15, 4369}, {16, 0}};
  for (const VolumeCase& c : cases) {
    EXPECT_EQ(vx::play::AmplitudeOfVolumePosition(c.position), c.amplitude) << c.position;
    EXPECT_EQ(vx::play::VolumePositionOfAmplitude(c.amplitude), c.position) << c.amplitude;
  }
  for (int p = 1; p <= 16; ++p) {
    EXPECT_EQ(vx::play::VolumePositionOfAmplitude(vx::play::AmplitudeOfVolumePosition(p)), p);
  }
  // 32768 / 4369 = 7.5 steps maps to position 9, and 4368 (just under one step) to 16, as if the
  // step count were cut down.
  EXPECT_EQ(vx::play::VolumePositionOfAmplitude(32768), 9) << "level 8";
  EXPECT_EQ(vx::play::VolumePositionOfAmplitude(4368), 16);
}

TEST(TransportRules, PageTimerSpeedsUpWhileHeld) {
  // Index 0 is unused because count starts at 1; the first tick has period 0, then it is 800 ms
  // for two ticks, halving every two ticks down to 100.
  const int expected[] = {0, 800, 800, 400, 400, 200, 200, 100, 100};
  for (int count = 1; count <= 8; ++count) {
    EXPECT_EQ(vx::play::PageTimerPeriod(count), expected[count]) << "tick " << count;
  }
}

TEST(TransportRules, PlayTimeTexts) {
  // The argument is in seconds: 3909 = 1 h 5 min 9 s. Minutes and seconds always have two digits,
  // and hours grow to "10H" as needed.
  EXPECT_EQ(vx::play::PlayTimeText(0), QStringLiteral("0H00M00S"));
  EXPECT_EQ(vx::play::PlayTimeText(3909), QStringLiteral("1H05M09S"));
  EXPECT_EQ(vx::play::PlayTimeText(45), QStringLiteral("0H00M45S"));
  EXPECT_EQ(vx::play::PlayTimeText(36000 + 59), QStringLiteral("10H00M59S"));
}

}  // namespace
