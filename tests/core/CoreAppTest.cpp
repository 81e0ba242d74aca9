// The application core's frame: time, message pump (messages from the
// loopback game server), tickers, atlas release, then events; the global
// schedule driving it; socket states reaching the bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qznet/QZNetParser.h"
#include "tests/core/TestCoreApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestGameServer.h"
#include "tests/support/TempDir.h"

using qztest::FrameLog;
using qztest::TestCoreApp;

namespace {

struct LogTicker : ITicker {
  LogTicker(FrameLog* l, const char* n) : log(l), name(n) {}
  void onTick(uint32_t now) override {
    log->add(name, now);
    if (postEvent) theQZEventDispatcher.pushEvent(static_cast<uint32_t>(QZ_LOCAL_POSCHANGED));
  }
  FrameLog* log;
  const char* name;
  bool postEvent = false;
};

FrameLog* s_releaseLog = nullptr;
int s_releases = 0;
void releaseSprites() {
  ++s_releases;
  if (s_releaseLog) s_releaseLog->add("release", g_pCoreApp->getTime());
}

void logEvent(const EVENT* e, void* ud) {
  std::string args;
  for (const std::string& a : e->m_vArgs) args += (args.empty() ? "" : ",") + a;
  static_cast<FrameLog*>(ud)->add("event " + std::to_string(e->m_pDefine->m_nID) + "(" + args + ")",
                                  g_pCoreApp->getTime());
}

class CoreAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The core starts the logger with "log.txt" in the writable folder.
    engine::FileUtils::sharedFileUtils()->setWritablePath(writable.path());
    qztest::steppedNow() = 100000;
    QZTimeSystem::setClockForTest(qztest::steppedClock);
    g_nNextReleaseSpriteTick = 0;
    s_releases = 0;
    s_releaseLog = &log;
    QZCoreApp::setSpriteReleaseFn(releaseSprites);
  }
  void TearDown() override {
    QZCoreApp::setSpriteReleaseFn(nullptr);
    s_releaseLog = nullptr;
    QZTimeSystem::setClockForTest(nullptr);
    for (int i = 0; i < g_nCoreEventTableCount; ++i) g_CoreEventTable[i].m_vHandlers.clear();
  }
  QZTempDir writable{"qzcore_app"};
  FrameLog log;
};

TEST_F(CoreAppTest, FrameOrderWithServerMessages) {
  qztest::QZTestGameServer server;
  ASSERT_TRUE(server.start());
  TestCoreApp app(&log);
  theQZEventDispatcher.registerEventHandler(QZ_SOCKET_STATE_CHANGE, logEvent, &log);
  ASSERT_TRUE(app.initial("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitHandshakes(1, 10000));
  // Run frames until the verified state (3) has come through the bus
  // (bounded by a generous ceiling: a loaded machine may be slow).
  bool verified = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!verified && std::chrono::steady_clock::now() < deadline) {
    app.frame(10);
    for (const std::string& l : log.lines) verified |= l.rfind("event 5(3)", 0) == 0;
    if (!verified) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(verified);
  theQZEventDispatcher.unregisterEventHandler(QZ_SOCKET_STATE_CHANGE, logEvent, &log);

  LogTicker a(&log, "tick a"), b(&log, "tick b");
  b.postEvent = true;
  app.addTicker(&a);
  app.addTicker(nullptr);
  app.addTicker(&b);
  theQZEventDispatcher.registerEventHandler(QZ_LOCAL_POSCHANGED, logEvent, &log);

  // Three messages in one write: an empty body between two others.
  qztest::Bytes all = server.frame({0, 7, 1, 2, 3});
  qztest::Bytes empty = server.frame({});
  qztest::Bytes last = server.frame({35, 1, 9});
  all.insert(all.end(), empty.begin(), empty.end());
  all.insert(all.end(), last.begin(), last.end());
  ASSERT_TRUE(server.sendRaw(all));

  size_t before = app.messages.size();
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (app.messages.size() == before && std::chrono::steady_clock::now() < deadline) {
    log.lines.clear();
    g_nNextReleaseSpriteTick = 0;  // so the frame that pumps the messages also releases
    app.frame(10);
    if (app.messages.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(app.messages.size(), before + 2);  // the empty body is not handed over
  EXPECT_EQ(app.messages[before].category, 0);
  EXPECT_EQ(app.messages[before].subId, 7);
  EXPECT_EQ(app.messages[before].size, 5);
  EXPECT_EQ(app.messages[before + 1].category, 35);
  EXPECT_EQ(app.messages[before + 1].size, 3);

  const std::string t = std::to_string(app.getTime());
  EXPECT_EQ(log.lines, std::vector<std::string>({"msg 0.7@" + t, "msg 35.1@" + t, "tick a@" + t,
                                                 "tick b@" + t, "release@" + t, "event 0()@" + t}));
  app.delTicker(&a);
  app.delTicker(&b);
}

// Every message the frame handles makes the server send another, which has
// arrived before the handler returns: each frame still ends, with the
// messages received before it began.
TEST_F(CoreAppTest, AFrameHandlesTheMessagesReceivedBeforeItNotThoseArrivingMeanwhile) {
  struct FloodApp : TestCoreApp {
    void onServerMessage(QZStreamBuffer* pMsg) override {
      TestCoreApp::onServerMessage(pMsg);
      if (sent >= 50) return;  // bounded, should the frame not end
      ++sent;
      const uint32_t before = QZNetParser::getRecvDataSize();
      ASSERT_TRUE(server->sendPacket({9, static_cast<uint8_t>(sent)}));
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (QZNetParser::getRecvDataSize() - before < 18 &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    qztest::QZTestGameServer* server = nullptr;
    int sent = 0;
  };
  qztest::QZTestGameServer server;
  ASSERT_TRUE(server.start());
  FloodApp app;
  app.server = &server;
  ASSERT_TRUE(app.initial("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitHandshakes(1, 10000));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (QZNetParser::shareInstance()->getCurNetworkState() != NET_STATE_VERIFIED &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));

  const uint32_t before = QZNetParser::getRecvDataSize();
  ASSERT_TRUE(server.sendPacket({9, 0}));
  while (QZNetParser::getRecvDataSize() - before < 18 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (size_t frame = 1; frame <= 3; ++frame) {
    app.frame(10);
    ASSERT_EQ(frame, app.messages.size());
    EXPECT_EQ(static_cast<int>(frame) - 1, app.messages.back().subId);
  }
}

TEST_F(CoreAppTest, AtlasReleaseOnFirstFrameThenEveryTwoSecondsAcrossTheWrap) {
  TestCoreApp app;
  app.frame(16);
  EXPECT_EQ(s_releases, 1);  // the first frame always releases
  app.frame(1999);
  EXPECT_EQ(s_releases, 1);
  app.frame(2);  // 2001 ms after the release
  EXPECT_EQ(s_releases, 2);

  // Started close to the wrap of the millisecond clock.
  qztest::steppedNow() = 0xFFFFFC00u;
  g_nNextReleaseSpriteTick = 0;
  app.frame(0);
  EXPECT_EQ(s_releases, 3);
  app.frame(0x100);  // still before the wrapped threshold
  EXPECT_EQ(s_releases, 3);
  app.frame(2000 - 0x100 + 1);  // past 0, 2001 ms after the release
  EXPECT_EQ(s_releases, 4);

  // A frame without tickers or messages still ticks the clock.
  uint32_t ticks = app.getTimeSystem()->getTickCount();
  app.frame(5);
  EXPECT_EQ(app.getTimeSystem()->getTickCount(), ticks + 1);
}

// A service that failed to construct is passed over by every frame, with one
// log line for it in the life of the process; the rest of the frame runs.
TEST_F(CoreAppTest, FramesSkipServicesThatFailedToConstruct) {
  struct BrokenApp : TestCoreApp {
    explicit BrokenApp(FrameLog* l) : TestCoreApp(l) {
      delete m_pTimeSystem;
      m_pTimeSystem = nullptr;
      m_pNetParser = nullptr;
      m_pDispatcher = nullptr;
    }
  };
  QZLogCapture cap;
  BrokenApp app(&log);
  LogTicker ticker(&log, "tick");
  app.addTicker(&ticker);
  for (int i = 0; i < 3; ++i) app.frame(10);

  EXPECT_EQ(app.getTime(), 0u);
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "tick@0"), 3) << log.lines.size();
  EXPECT_EQ(s_releases, 1);  // the first frame; the clock stands still at 0 after it
  EXPECT_FALSE(app.initial("127.0.0.1", 1));
  for (const char* what : {"time system", "network client", "event dispatcher"})
    EXPECT_EQ(cap.count("ANDROID_E", std::string(" ... QZCoreApp frame without ") + what), 1)
        << what;
  app.delTicker(&ticker);
}

TEST_F(CoreAppTest, TickersAndFlags) {
  s_releaseLog = nullptr;
  TestCoreApp app;
  LogTicker a(&log, "a"), b(&log, "b");
  app.addTicker(&a);
  app.addTicker(&b);
  app.addTicker(&a);
  app.frame(1);
  EXPECT_EQ(log.lines.size(), 3u);
  log.lines.clear();
  app.delTicker(&a);
  app.delTicker(nullptr);
  app.frame(1);
  EXPECT_EQ(log.lines, std::vector<std::string>({"b@" + std::to_string(app.getTime())}));
  app.delTicker(&b);

  EXPECT_TRUE(app.getShowName());
  EXPECT_TRUE(app.getShowSkillEffect());
  app.setShowName(false);
  app.setShowSkillEffect(false);
  EXPECT_FALSE(app.getShowName());
  EXPECT_FALSE(app.getShowSkillEffect());
  app.setShowName(true);
  app.setShowSkillEffect(true);
}

TEST_F(CoreAppTest, InitialAnswersTheClientStartNotTheConnection) {
  uint16_t closedPort;
  {
    qztest::QZTestGameServer gone;
    ASSERT_TRUE(gone.start());
    closedPort = gone.port();
  }
  TestCoreApp app;
  // Connecting is the network thread's business: nothing listens, yet the
  // client started.
  EXPECT_TRUE(app.initial("127.0.0.1", closedPort));
  app.frame(10);
}

TEST_F(CoreAppTest, ThrottledEventsTwoFramesApart) {
  s_releaseLog = nullptr;
  TestCoreApp app;
  theQZEventDispatcher.registerEventHandler(QZ_MAP_NEED_LOAD, logEvent, &log);
  theQZEventDispatcher.pushEvent(static_cast<uint32_t>(QZ_MAP_NEED_LOAD), 1, 2);
  theQZEventDispatcher.pushEvent(static_cast<uint32_t>(QZ_MAP_NEED_LOAD), 3, 4);
  std::vector<size_t> perFrame;
  for (int f = 1; f <= 5; ++f) {
    size_t n = log.lines.size();
    app.frame(16);
    perFrame.push_back(log.lines.size() - n);
  }
  EXPECT_EQ(perFrame, std::vector<size_t>({0, 1, 0, 1, 0}));
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].substr(0, 13), "event 3(1,2)@");
  EXPECT_EQ(log.lines[1].substr(0, 13), "event 3(3,4)@");
}

TEST_F(CoreAppTest, GlobalScheduleRunsTheFrame) {
  engine::Scheduler* scheduler = engine::Director::sharedDirector()->getScheduler();
  TestCoreApp app;
  ASSERT_NE(QZGlobalSchedule::m_pSchedule, nullptr);
  uint32_t ticks = app.getTimeSystem()->getTickCount();
  scheduler->update(0.025f);
  EXPECT_EQ(app.getTimeSystem()->getTickCount(), ticks + 1);
  g_pCoreApp = nullptr;  // frames before the application is stored do nothing
  scheduler->update(0.025f);
  EXPECT_EQ(app.getTimeSystem()->getTickCount(), ticks + 1);
  g_pCoreApp = &app;
}

}  // namespace
