// The client messages as the loopback game server receives them through the
// real connection: every body byte for byte, the failure line of each
// message while the connection is down, and the collect throttle on the
// stepped application clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qznet/QZNetParser.h"
#include "qzgame/world/QZMsgSender.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestGameServer.h"
#include "tests/worldsupport/WorldFixture.h"

using qztest::Bytes;

namespace {

constexpr int kWaitMs = 10000;

bool waitFor(const std::function<bool()>& cond) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!cond() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return cond();
}

// One operation of the composer with the body it must produce.
struct Case {
  const char* name;
  std::function<void()> send;
  Bytes body;
};

// The eight failure texts, one per operation.
const char* const kFailures[] = {
    "QZMsgSender:sendMove pushMsg failure.",
    "QZMsgSender:sendTurn pushMsg failure.",
    "QZMsgSender:sendUseSkill pushMsg failure.",
    "QZMsgSender:sendSyncSkillCD pushMsg failure.",
    "QZMsgSender:sendNormalHit pushMsg failure.",
    "QZMsgSender:sendCollect pushMsg failure.",
    "QZMsgSender:sendPickupDropItem pushMsg failure.",
    "QZMsgSender:sendTalkToNPC pushMsg failure.",
};

class MsgSender : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    QZMsgSender::resetCollectThrottleForTest();
    QZTcpClient::emitReconnect();
    parser()->enablePulse(false);  // no keep-alive packets among the messages
    ASSERT_TRUE(server.start());
  }
  void TearDown() override {
    WorldFixture::TearDown();  // the application closes the connection
    parser()->enablePulse(true);
    server.stop();
  }
  static QZNetParser* parser() { return QZNetParser::shareInstance(); }

  void connect() {
    ASSERT_TRUE(m_pApp->initial("127.0.0.1", server.port()));
    ASSERT_TRUE(waitFor([] { return parser()->getCurNetworkState() == NET_STATE_VERIFIED; }));
    ASSERT_TRUE(server.waitHandshakes(1, kWaitMs));
  }
  // Application time now (the time system reads it on the next frame).
  void setAppTime(uint32_t t) {
    worldtest::appClock() = t;
    m_pApp->frame(0);
  }
  void advanceAppTime(uint32_t ms) { m_pApp->frame(ms); }

  // The bodies of the first n client packets, each verified by the server.
  std::vector<Bytes> received(size_t n) {
    EXPECT_TRUE(server.waitPackets(n, kWaitMs));
    std::vector<Bytes> bodies;
    for (const qztest::ReceivedPacket& p : server.packets()) {
      EXPECT_TRUE(p.marker_ok && p.header_ok && p.body_ok);
      bodies.push_back(p.body);
    }
    return bodies;
  }

  qztest::QZTestGameServer server;
};

TEST_F(MsgSender, EveryBodyByteForByte) {
  connect();
  setAppTime(0x0A0B0C0D);
  const std::vector<Case> cases = {
      {"walk",
       [] { QZMsgSender::sendMove(0, 0x0102, 0x0304, 5); },
       {1, 1, 0x02, 0x01, 0x04, 0x03, 5, 0, 0x0D, 0x0C, 0x0B, 0x0A}},
      {"run",
       [] { QZMsgSender::sendMove(7, 65535, 0, 3); },
       {1, 2, 0xFF, 0xFF, 0, 0, 3, 0, 0x0D, 0x0C, 0x0B, 0x0A}},
      {"turn", [] { QZMsgSender::sendTurn(6); }, {1, 4, 6}},
      {"use skill",
       [] { QZMsgSender::sendUseSkill(-2, 0x8877665544332211ull, -1, 300, 7); },
       {5, 2, 0xFE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0xFF, 0xFF, 0x2C, 0x01,
        7}},
      {"use skill on a cell",
       [] { QZMsgSender::sendUseSkill(1201, 0, 4, 5, 0); },
       {5, 2, 0xB1, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 5, 0, 0}},
      {"sync cooldown", [] { QZMsgSender::sendSyncSkillCD(0x1234); }, {5, 4, 0x34, 0x12}},
      {"normal hit",
       [] { QZMsgSender::sendNormalHit(0x0000000100000002ull); },
       {5, 6, 2, 0, 0, 0, 1, 0, 0, 0}},
      {"collect",
       [] { QZMsgSender::sendCollect(0xF0E0D0C0B0A09080ull, 12, -3, 2); },
       {5, 8, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 12, 0, 0xFD, 0xFF, 2}},
      {"pick up",
       [] { QZMsgSender::sendPickupDropItem(0xDEADBEEF); },
       {15, 9, 0xEF, 0xBE, 0xAD, 0xDE}},
      {"talk",
       [] { QZMsgSender::sendTalkToNPC(0x0102030405060708ull, ""); },
       {0, 5, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}},
      {"talk with a name",
       [] { QZMsgSender::sendTalkToNPC(9, "ab"); },
       {0, 5, 9, 0, 0, 0, 0, 0, 0, 0, 2, 0, 'a', 'b', 0}},
  };
  QZLogCapture log;
  for (const Case& c : cases) c.send();
  std::vector<Bytes> bodies = received(cases.size());
  ASSERT_EQ(bodies.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(bodies[i], cases[i].body) << cases[i].name;
  EXPECT_EQ(log.count("", "pushMsg failure"), 0);
}

TEST_F(MsgSender, NameTooLongForItsRecordSendsNothing) {
  connect();
  QZLogCapture log;
  QZMsgSender::sendTalkToNPC(3, std::string(70000, 'n'));
  QZMsgSender::sendTurn(1);  // the next message is the first the server sees
  std::vector<Bytes> bodies = received(1);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0], (Bytes{1, 4, 1}));
  EXPECT_EQ(log.count("ANDROID_E", "QZMsgSender:sendTalkToNPC pushMsg failure."), 1);
}

TEST_F(MsgSender, WhileDownEachMessageLogsItsFailureOnce) {
  connect();
  QZMsgSender::sendTurn(2);
  ASSERT_EQ(received(1).size(), 1u);
  server.stop();
  ASSERT_TRUE(waitFor([] { return parser()->getCurNetworkState() != NET_STATE_VERIFIED; }));

  QZLogCapture log;
  QZMsgSender::sendMove(1, 1, 2, 3);
  QZMsgSender::sendTurn(4);
  QZMsgSender::sendUseSkill(5, 6, 7, 8, 1);
  QZMsgSender::sendSyncSkillCD(9);
  QZMsgSender::sendNormalHit(10);
  QZMsgSender::sendCollect(11, 1, 1, 1);
  QZMsgSender::sendPickupDropItem(12);
  QZMsgSender::sendTalkToNPC(13, "");
  for (const char* text : kFailures) {
    EXPECT_EQ(log.count("ANDROID_E", std::string(" ... ") + text), 1) << text;
  }
  // The failed collect still holds back a repeat, silently.
  log.clear();
  advanceAppTime(1000);
  QZMsgSender::sendCollect(11, 1, 1, 1);
  EXPECT_EQ(log.count("", "sendCollect"), 0);
  advanceAppTime(3001);
  QZMsgSender::sendCollect(11, 1, 1, 1);
  EXPECT_EQ(log.count("", "sendCollect pushMsg failure."), 1);
  EXPECT_EQ(server.packets().size(), 1u);
}

TEST_F(MsgSender, CollectRepeatsForOneTargetWaitFourSeconds) {
  connect();
  struct Step {
    uint32_t advance;  // application ms before the collect
    uint64_t target;
    bool sent;
  };
  const Step steps[] = {
      {0, 7, true},      // first collect of 7
      {3999, 7, false},  // 3999 ms later
      {1, 7, false},     // 4000 ms: still inside the window
      {1, 7, true},      // 4001 ms after the first
      {0, 8, true},      // another target in the same millisecond
      {0, 7, true},      // and back: the window follows the last target
      {0, 7, false},    {2000, 8, true},
  };
  setAppTime(50000);
  std::vector<uint64_t> expected;
  for (const Step& s : steps) {
    advanceAppTime(s.advance);
    QZMsgSender::sendCollect(s.target, 3, 4, 5);
    if (s.sent) expected.push_back(s.target);
  }
  // Across the wrap of the 32-bit clock: a window that ended before the wrap
  // does not hold back a collect after it.
  setAppTime(0xFFFFFFFFu - 5000);
  QZMsgSender::sendCollect(9, 0, 0, 0);
  expected.push_back(9);
  advanceAppTime(3000);
  QZMsgSender::sendCollect(9, 0, 0, 0);  // within the window
  advanceAppTime(3000);                  // the clock wrapped, 6000 ms after
  QZMsgSender::sendCollect(9, 0, 0, 0);
  expected.push_back(9);
  advanceAppTime(3999);  // a window that began just after the wrap
  QZMsgSender::sendCollect(9, 0, 0, 0);

  // A last message behind them: anything held back wrongly would come first.
  QZMsgSender::sendTurn(3);
  std::vector<Bytes> bodies = received(expected.size() + 1);
  ASSERT_EQ(bodies.size(), expected.size() + 1);
  EXPECT_EQ(bodies.back(), (Bytes{1, 4, 3}));
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(bodies[i].size(), 15u);
    uint64_t id = 0;
    for (int b = 7; b >= 0; --b) id = (id << 8) | bodies[i][2 + b];
    EXPECT_EQ(id, expected[i]) << i;
  }
}

}  // namespace
