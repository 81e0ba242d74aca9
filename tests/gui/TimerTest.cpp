// Countdown timers in a running scene on the stepped UI clock, calling real
// Lua handlers.
#include "qzgui/base/QZTimer.h"
#include "qzgui/base/QZUIClock.h"
#include "tests/gui/support/QZGuiTest.h"

using QZGUI::QZTimer;

namespace {

class TimerTest : public guitest::QZGuiTest {
 protected:
  // A timer in the scene whose handlers count their calls and note the
  // seconds they got.
  QZTimer* makeTimer(int total, float interval) {
    luaRun("changed = 0; completed = 0; lastDt = -1");
    QZTimer* t = QZTimer::create(total, interval);
    t->registerChangedHandler(luaHandler("function(dt) changed = changed + 1; lastDt = dt end"));
    t->registerCompletedHandler(luaHandler("function(dt) completed = completed + 1 end"));
    scene()->addChild(t);
    return t;
  }
  double changed() { return luaNumber("changed"); }
  double completed() { return luaNumber("completed"); }
};

}  // namespace

TEST_F(TimerTest, CountsEveryIntervalAndCompletesOnce) {
  QZTimer* t = makeTimer(3, 1.0f);
  EXPECT_FALSE(t->getIsRunning());
  t->start();
  EXPECT_TRUE(t->getIsRunning());
  EXPECT_EQ(t->getLastTime(), clock());
  frame(1000);
  EXPECT_EQ(t->getCurCount(), 1);
  EXPECT_EQ(changed(), 1);
  EXPECT_DOUBLE_EQ(luaNumber("lastDt"), 1.0);  // the tick's seconds
  frame(1000);
  frame(1000);
  EXPECT_EQ(changed(), 2);
  EXPECT_EQ(completed(), 1);
  EXPECT_FALSE(t->getIsRunning());
  EXPECT_EQ(t->getCurCount(), 0);
  frames(3, 1000);
  EXPECT_EQ(changed(), 2);
  EXPECT_EQ(completed(), 1);
}

TEST_F(TimerTest, ALateTickCountsTheIntervalsThatPassedRounded) {
  QZTimer* t = makeTimer(10, 1.0f);
  t->start();
  struct Step {
    uint32_t lateBy;  // UI-clock ms since the last tick
    int count;
  } steps[] = {{2600, 3}, {1400, 4}, {1500, 6}, {1499, 7}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.lateBy);
    // The scheduler's frame is one interval; the UI clock says how late.
    setClock(t->getLastTime() + s.lateBy - 1000);
    frame(1000);
    EXPECT_EQ(t->getCurCount(), s.count);
    EXPECT_EQ(t->getLastTime(), clock());
  }
  EXPECT_EQ(changed(), 4);
}

TEST_F(TimerTest, PassTimeRoundsToTheNearestInterval) {
  QZTimer* t = makeTimer(10, 2.0f);
  t->start();
  uint32_t start = clock();
  struct Case {
    uint32_t after;
    int passed;
  } cases[] = {{0, 0}, {999, 0}, {1000, 1}, {2999, 1}, {3000, 2}};
  for (const Case& c : cases) {
    setClock(start + c.after);
    EXPECT_EQ(t->getPassTime(), c.passed) << c.after;
  }
  EXPECT_EQ(t->getCurCount(), 0);  // reading changes nothing
  EXPECT_EQ(t->getLastTime(), start);
}

TEST_F(TimerTest, PauseKeepsTheCountAndResumeCountsByWallTime) {
  QZTimer* t = makeTimer(10, 1.0f);
  t->start();
  frame(1000);
  ASSERT_EQ(t->getCurCount(), 1);
  t->pause();
  EXPECT_FALSE(t->getIsRunning());
  frames(3, 1000);
  EXPECT_EQ(t->getCurCount(), 1);
  t->stop();  // a paused timer is not running: unchanged
  EXPECT_EQ(t->getCurCount(), 1);
  t->resume();
  EXPECT_TRUE(t->getIsRunning());
  frame(1000);
  EXPECT_EQ(t->getCurCount(), 5);  // four seconds since the last tick
}

TEST_F(TimerTest, RestartResetsARunningTimerButNotAPausedOne) {
  QZTimer* t = makeTimer(10, 1.0f);
  t->start();
  frames(2, 1000);
  ASSERT_EQ(t->getCurCount(), 2);
  t->restart(5);
  EXPECT_EQ(t->getCurCount(), 0);
  EXPECT_EQ(t->getTotalCount(), 5);
  EXPECT_EQ(t->getLastTime(), clock());
  frames(2, 1000);
  EXPECT_EQ(t->getCurCount(), 2);

  t->pause();
  frames(2, 1000);
  t->restart(4);
  EXPECT_TRUE(t->getIsRunning());
  EXPECT_EQ(t->getCurCount(), 2);
  EXPECT_EQ(t->getLastTime(), clock());
  frames(2, 1000);  // the count reaches the new total
  EXPECT_EQ(completed(), 1);
  EXPECT_FALSE(t->getIsRunning());

  // A paused timer restarted with more intervals than it was first
  // scheduled for runs them all.
  QZTimer* shorter = makeTimer(2, 1.0f);
  shorter->start();
  shorter->pause();
  shorter->restart(5);
  frames(5, 1000);
  EXPECT_EQ(completed(), 1);
  EXPECT_EQ(changed(), 4);
}

TEST_F(TimerTest, ZeroAndNegativeIntervalsCountOnePerTick) {
  for (float interval : {0.0f, -1.0f}) {
    SCOPED_TRACE(interval);
    QZTimer* t = makeTimer(3, interval);
    t->start();
    EXPECT_EQ(t->getPassTime(), 1);
    frame(16);
    EXPECT_EQ(t->getCurCount(), 1);
    frames(2, 16);
    EXPECT_EQ(changed(), 2);
    EXPECT_EQ(completed(), 1);
    t->removeFromParent();
  }
}

TEST_F(TimerTest, ReplacedAndDestroyedHandlersAreDropped) {
  QZTimer* t = QZTimer::create(2, 1.0f);
  t->retain();
  int first = luaHandler("function() end");
  int second = luaHandler("function() end");
  int done = luaHandler("function() end");
  t->registerChangedHandler(first);
  t->registerChangedHandler(second);
  t->registerCompletedHandler(done);
  EXPECT_FALSE(luaHandlerAlive(first));
  EXPECT_TRUE(luaHandlerAlive(second));
  t->registerChangedHandler(second);  // the same id again stays
  EXPECT_TRUE(luaHandlerAlive(second));
  t->release();
  frame();
  EXPECT_FALSE(luaHandlerAlive(second));
  EXPECT_FALSE(luaHandlerAlive(done));
}
