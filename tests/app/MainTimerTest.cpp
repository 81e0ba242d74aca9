// The half-second script timer on the stepped application clock and the
// engine's scheduler, calling real Lua handlers.
#include <algorithm>
#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "qzgame/app/QZMainTimer.h"
#include "tests/gui/support/QZGuiTest.h"
#include "tests/worldsupport/WorldTestApp.h"

namespace {

class MainTimerTest : public guitest::QZGuiTest {
 protected:
  void SetUp() override {
    guitest::QZGuiTest::SetUp();
    m_pApp.reset(new worldtest::WorldTestApp());
    luaRun("log = '' now = 0");
  }
  void TearDown() override {
    QZMainTimer::destroyInstance();
    m_pApp.reset();
    guitest::QZGuiTest::TearDown();
  }
  QZMainTimer* timer() { return QZMainTimer::getInstance(); }
  // A handler that appends "name=count@ms," to `log`.
  int recorder(const char* name) {
    return luaHandler(std::string("function(n) log = log .. '") + name +
                      "=' .. n .. '@' .. now .. ',' end");
  }
  // The application clock and then the engine moved on by ms.
  void step(uint32_t ms = 500) {
    m_nNow += ms;
    luaRun("now = " + std::to_string(m_nNow));
    m_pApp->frame(ms);
    frame(ms);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  std::string log() { return luaString("log"); }

  std::unique_ptr<worldtest::WorldTestApp> m_pApp;
  uint32_t m_nNow = 0;
};

TEST_F(MainTimerTest, CallsByPeriodAndCount) {
  struct Case {
    float seconds;
    int count;
    const char* expected;
  } cases[] = {
      {1.0f, 3, "h=2@1000,h=1@2000,h=0@3000,"},
      {0.75f, 2, "h=1@500,h=0@1000,"},           // 1.5 half-seconds: an interval of 1
      {0.5f, 0, "h=-1@500,"},                    // no calls left still calls once
      {0.25f, 3, "h=2@500,h=1@1000,h=0@1500,"},  // under half a second: 1, not 0
      {0.0f, 1, "h=0@500,"},
      {-3.0f, 1, "h=0@500,"},
      {1e30f, 2, ""},  // saturates instead of overflowing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    luaRun("log = ''");
    m_nNow = 0;
    const int h = recorder("h");
    timer()->registerScriptHandler(h, c.seconds, c.count);
    steps(8);
    EXPECT_EQ(log(), c.expected);
    if (c.seconds < 1e29f) {
      EXPECT_EQ(timer()->findEntry(h), nullptr);
      EXPECT_FALSE(luaHandlerAlive(h));  // released with its entry
    }
    QZMainTimer::destroyInstance();
    EXPECT_FALSE(luaHandlerAlive(h));
  }
}

TEST_F(MainTimerTest, RegisteringReplacesAndIdZeroIsIgnored) {
  timer()->registerScriptHandler(0, 1.0f, 3);
  EXPECT_EQ(timer()->entryCount(), 0u);
  const int h = recorder("h");
  timer()->registerScriptHandler(h, 1.0f, 3);
  step();
  timer()->registerScriptHandler(h, 0.5f, 1);
  steps(4);
  EXPECT_EQ(log(), "h=0@1000,");
  EXPECT_EQ(timer()->entryCount(), 0u);
}

TEST_F(MainTimerTest, UnregisteringADueEntryLetsItsCallHappen) {
  const int h = recorder("h");
  const int other = recorder("o");
  timer()->registerScriptHandler(h, 0.5f, 5);
  timer()->registerScriptHandler(other, 2.0f, 5);
  step();
  timer()->unregisterScriptHandler(h);
  EXPECT_NE(timer()->findEntry(h), nullptr);
  step();
  EXPECT_EQ(log(), "h=4@500,h=3@1000,");
  EXPECT_EQ(timer()->findEntry(h), nullptr);
  EXPECT_FALSE(luaHandlerAlive(h));
  EXPECT_TRUE(luaHandlerAlive(other));
  // Unregistered and registered again before the tick: it stays.
  timer()->unregisterScriptHandler(other);
  timer()->registerScriptHandler(other, 0.5f, 2);
  steps(3);
  EXPECT_EQ(log(), "h=4@500,h=3@1000,o=1@1500,o=0@2000,");
  // The destructor releases what is left.
  const int last = recorder("l");
  timer()->registerScriptHandler(last, 5.0f, 2);
  QZMainTimer::destroyInstance();
  EXPECT_FALSE(luaHandlerAlive(last));
}

TEST_F(MainTimerTest, AHandlerMayRegisterDuringATick) {
  static int s_later = 0;
  const int first = luaHandler("function(n) log = log .. 'a,' registerLater() end");
  s_later = recorder("b");
  ASSERT_GT(s_later, first);
  lua_register(L(), "registerLater", [](lua_State*) -> int {
    QZMainTimer::getInstance()->registerScriptHandler(s_later, 0.5f, 1);
    return 0;
  });
  timer()->registerScriptHandler(first, 0.5f, 1);
  step();
  EXPECT_EQ(log(), "a,");  // visited in the same tick, due one interval on
  EXPECT_NE(timer()->findEntry(s_later), nullptr);
  step();
  EXPECT_EQ(log(), "a,b=0@1000,");
  EXPECT_EQ(timer()->entryCount(), 0u);
}

TEST_F(MainTimerTest, AStallCallsOnceAndMovesTheDueTimePastNow) {
  const int h = recorder("h");
  timer()->registerScriptHandler(h, 1.0f, 100);
  steps(2);
  EXPECT_EQ(log(), "h=99@1000,");
  step(10000);  // one wake-up after ten seconds
  EXPECT_EQ(log(), "h=99@1000,h=89@11000,");
  step();
  step();
  step();
  EXPECT_EQ(log(), "h=99@1000,h=89@11000,h=88@12000,");
}

TEST_F(MainTimerTest, ManyRegistrationsDoNotGrowTheScriptRegistry) {
  int highest = 0;
  for (int round = 0; round < 3; ++round) {
    int top = 0;
    for (int i = 0; i < 300; ++i) {
      const int h = luaHandler("function(n) end");
      top = std::max(top, h);
      timer()->registerScriptHandler(h, 0.5f, 1);
    }
    step();
    EXPECT_EQ(timer()->entryCount(), 0u);
    if (round == 0) highest = top;
    EXPECT_LE(top, highest) << round;  // the ids are reused
  }
}

}  // namespace
