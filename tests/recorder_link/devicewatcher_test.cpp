// The device watcher reports when the configured card folder appears, loses its
// identity file and disappears.
#include <QSignalSpy>
#include <QTest>

#include "devicewatcher.h"
#include "guitesttools.h"
#include "linkfixture.h"

namespace {

TEST_F(LinkTest, WatcherReportsCardComingAndGoing) {
  // The card lives two levels below a folder that exists: neither level exists yet.
  card_ = root_ + "/stick/card";
  qputenv("VOXTIDE_CARD", QByteArray::fromStdString(card_));
  vx::DeviceWatcher watcher;
  EXPECT_EQ(watcher.cardLocation(), QString::fromStdString(card_));
  QSignalSpy spy(&watcher, &vx::DeviceWatcher::deviceNodesChanged);
  auto changes = [&] { return spy.count(); };

  std::filesystem::create_directories(root_ + "/stick");
  QTest::qWait(300);
  EXPECT_EQ(changes(), 0) << "a folder without a card is no change";

  ASSERT_EQ(RunCardTool({"create", card_, "--id", "TESTCARD"}).status(), 0);
  ASSERT_TRUE(vx::testing::WaitFor([&] { return (changes()) == (1); }, 5000));

  ASSERT_EQ(RunCardTool({"unplug", card_}).status(), 0);
  ASSERT_TRUE(vx::testing::WaitFor([&] { return (changes()) == (2); }, 5000));
  ASSERT_EQ(RunCardTool({"plug", card_}).status(), 0);
  ASSERT_TRUE(vx::testing::WaitFor([&] { return (changes()) == (3); }, 5000));

  std::filesystem::remove_all(root_ + "/stick");
  ASSERT_TRUE(vx::testing::WaitFor([&] { return (changes()) == (4); }, 5000));
  QTest::qWait(300);
  EXPECT_EQ(changes(), 4) << "one report per change";
}

}  // namespace
