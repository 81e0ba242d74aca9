// The whole connection over loopback TCP against the fixture server:
// handshake, states, packets both ways, loss, reconnect and keep-alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "NetTestUtil.h"
#include "tests/support/LogCapture.h"

using nettest::Bytes;
using nettest::kWaitMs;
using nettest::StateLog;
using nettest::TestParser;
using nettest::wait_for;
using qztest::QZTestGameServer;

namespace {

std::atomic<uint32_t> g_tick{0};
uint32_t fake_tick() {
  return g_tick.load();
}

struct ConnectionFixture : ::testing::Test {
  void SetUp() override {
    StateLog::clear();
    QZTcpClient::emitReconnect();
    ASSERT_TRUE(server.start());
    p.m_pNetCallback = StateLog::callback;
    p.setTimingForTest(nullptr, 100);  // back-off of 10..50 ms
    p.setServerInfo("127.0.0.1", server.port());
  }
  void TearDown() override { p.cleanup(); }

  bool waitState(int state, int ms = kWaitMs) {
    return wait_for([&] { return p.getCurNetworkState() == state; }, ms);
  }
  void connect() {
    ASSERT_EQ(0, p.startup());
    ASSERT_TRUE(waitState(NET_STATE_VERIFIED));
    ASSERT_TRUE(server.waitHandshakes(1, kWaitMs));
  }
  bool push(const Bytes& body) {
    QZStreamBuffer* m = nettest::make_msg(body);
    bool ok = p.pushMsg(m);
    m->release();
    return ok;
  }
  std::vector<Bytes> collect(size_t n, int ms) {
    std::vector<Bytes> out;
    wait_for(
        [&] {
          while (out.size() < n) {
            QZStreamBuffer* m = p.peekMsg();
            if (!m) break;
            out.push_back(nettest::body_of(m));
            p.clearMsg(QZNetParser::RECV_TYPE);
          }
          return out.size() >= n;
        },
        ms);
    return out;
  }

  QZTestGameServer server;
  TestParser p;
};

TEST_F(ConnectionFixture, HandshakeOverSingleByteWritesThenPacketsBothWays) {
  QZLogCapture log;
  server.setSplitHandshake(true, 15);
  connect();
  EXPECT_EQ(1, server.handshakes());
  // Anyone reading the log could derive the key from the salts.
  EXPECT_TRUE(log.contains("", "key_crc"));
  for (uint32_t salt : {server.clientSalt(), server.serverSalt()}) {
    ASSERT_NE(0u, salt);
    char hex[16];
    snprintf(hex, sizeof(hex), "%x", salt);
    EXPECT_FALSE(log.contains("", std::to_string(salt))) << salt;
    EXPECT_FALSE(log.contains("", hex)) << hex;
  }
  EXPECT_EQ(0, server.badKeyChecks());
  std::vector<int> states = StateLog::get();
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ((std::vector<int>{1, 2, 3}), std::vector<int>(states.begin(), states.begin() + 3));

  // Client to server: each header checks against the expected counter.
  ASSERT_TRUE(push({0, 1, 'a'}));
  ASSERT_TRUE(push({0, 2, 'b', 'c'}));
  ASSERT_TRUE(server.waitPackets(2, kWaitMs));
  std::vector<qztest::ReceivedPacket> got = server.packets();
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(got[i].marker_ok && got[i].header_ok && got[i].body_ok) << i;
    EXPECT_EQ(i, got[i].counter);
  }
  EXPECT_EQ(Bytes({0, 2, 'b', 'c'}), got[1].body);

  // Server to client: two packets in one write, then one split into bytes,
  // stray bytes and an empty body.
  Bytes two = server.frame({7, 1});
  Bytes second = server.frame({7, 2, 9});
  two.insert(two.end(), second.begin(), second.end());
  ASSERT_TRUE(server.sendRaw(two));
  ASSERT_TRUE(server.sendPacket({7, 3, 1, 2, 3}, true));
  ASSERT_TRUE(server.sendRaw({0x01, 0x02, 0x03}));
  ASSERT_TRUE(server.sendPacket({}));
  std::vector<Bytes> msgs = collect(4, kWaitMs);
  ASSERT_EQ(4u, msgs.size());
  EXPECT_EQ(Bytes({7, 1}), msgs[0]);
  EXPECT_EQ(Bytes({7, 2, 9}), msgs[1]);
  EXPECT_EQ(Bytes({7, 3, 1, 2, 3}), msgs[2]);
  EXPECT_TRUE(msgs[3].empty());
  EXPECT_EQ("127.0.0.1", std::string(p.getLocalIP()));
}

TEST_F(ConnectionFixture, DropMidPacketThenReconnectDeliversNoCorruptMessage) {
  p.enableCrevasse(true);
  connect();
  Bytes cut = server.frame(Bytes(200, 0x5C));
  cut.resize(16 + 50);
  // The traffic count is process-wide: wait for these bytes in particular.
  const uint32_t before = QZNetParser::getRecvDataSize();
  ASSERT_TRUE(server.sendRaw(cut));
  ASSERT_TRUE(
      wait_for([&] { return QZNetParser::getRecvDataSize() - before >= cut.size(); }, kWaitMs));
  EXPECT_TRUE(collect(1, 100).empty());  // parse now waits inside the cut body
  server.dropConnection();

  // Lost after verification: state 5, then an automatic reconnect.
  ASSERT_TRUE(server.waitHandshakes(2, kWaitMs));
  ASSERT_TRUE(waitState(NET_STATE_VERIFIED));
  std::vector<int> states = StateLog::get();
  EXPECT_NE(states.end(), std::find(states.begin(), states.end(), NET_STATE_DROPPED));

  Bytes fresh = {0, 42, 'f', 'r', 'e', 's', 'h'};
  ASSERT_TRUE(server.sendPacket(fresh));
  std::vector<Bytes> msgs = collect(1, kWaitMs);
  ASSERT_EQ(1u, msgs.size());
  EXPECT_EQ(fresh, msgs[0]);
  EXPECT_TRUE(collect(1, 100).empty());

  // The packet counter starts over with the new session.
  server.clearPackets();
  ASSERT_TRUE(push({1, 1}));
  ASSERT_TRUE(server.waitPackets(1, kWaitMs));
  EXPECT_EQ(0, server.packets()[0].counter);
  EXPECT_TRUE(server.packets()[0].header_ok);
}

// A server that sends and closes at once: every complete packet it sent
// reaches the game, in order and before anything of the next connection,
// under the key of the connection it came on; a packet cut by the close does
// not. Also when the packets fill the receive ring more than once.
TEST_F(ConnectionFixture, PacketsSentJustBeforeTheServerClosesArriveBeforeTheNextConnection) {
  p.enableCrevasse(true);
  connect();
  for (int count : {5, 150}) {
    SCOPED_TRACE(count);
    const int handshakes = server.handshakes();
    Bytes all;
    std::vector<Bytes> sent;
    for (int i = 0; i < count; ++i) {
      Bytes body(count > 10 ? 1000 : 3, static_cast<uint8_t>(i));
      body[0] = 8;
      sent.push_back(body);
      Bytes one = server.frame(body);
      all.insert(all.end(), one.begin(), one.end());
    }
    Bytes cut = server.frame(Bytes(300, 0x5C));
    all.insert(all.end(), cut.begin(), cut.begin() + 16 + 100);
    // The last bytes go before the close.
    std::thread sender([&] {
      server.sendRaw(all);
      server.dropConnection();
    });
    if (count <= 10) {
      // The game reads nothing until the next connection is verified.
      sender.join();
      ASSERT_TRUE(server.waitHandshakes(handshakes + 1, kWaitMs));
      ASSERT_TRUE(waitState(NET_STATE_VERIFIED));
    }
    std::vector<Bytes> msgs = collect(sent.size(), kWaitMs);
    if (sender.joinable()) sender.join();
    ASSERT_TRUE(server.waitHandshakes(handshakes + 1, kWaitMs));
    ASSERT_TRUE(waitState(NET_STATE_VERIFIED));
    Bytes fresh = {0, 42, static_cast<uint8_t>(count)};
    ASSERT_TRUE(server.sendPacket(fresh));
    std::vector<Bytes> more = collect(1, kWaitMs);
    msgs.insert(msgs.end(), more.begin(), more.end());
    sent.push_back(fresh);
    ASSERT_EQ(sent.size(), msgs.size());
    for (size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(sent[i], msgs[i]) << i;
    EXPECT_TRUE(collect(1, 100).empty());
  }
}

// The owner's cleanup ends the session: what it left unread does not reach
// the game in the next one, which starts with a fresh connect.
TEST_F(ConnectionFixture, UnreadPacketsOfACleanedUpSessionStayBehind) {
  connect();
  const uint32_t before = QZNetParser::getRecvDataSize();
  Bytes old = server.frame({0, 1, 'o', 'l', 'd'});
  ASSERT_TRUE(server.sendRaw(old));
  ASSERT_TRUE(
      wait_for([&] { return QZNetParser::getRecvDataSize() - before >= old.size(); }, kWaitMs));
  p.cleanup();
  const int handshakes = server.handshakes();
  connect();
  ASSERT_TRUE(server.waitHandshakes(handshakes + 1, kWaitMs));
  Bytes fresh = {0, 2, 'n', 'e', 'w'};
  ASSERT_TRUE(server.sendPacket(fresh));
  std::vector<Bytes> msgs = collect(1, kWaitMs);
  ASSERT_EQ(1u, msgs.size());
  EXPECT_EQ(fresh, msgs[0]);
  EXPECT_TRUE(collect(1, 100).empty());
}

TEST_F(ConnectionFixture, ReconnectBacksOffGivesUpAndResumesOnRequest) {
  connect();
  server.setRefuse(true);
  server.dropConnection();
  ASSERT_TRUE(waitState(NET_STATE_DROPPED));
  EXPECT_FALSE(push({1, 2}));

  // Five failed attempts, then no more until emitReconnect.
  ASSERT_TRUE(wait_for(
      [] { return QZTcpClient::getReconnectCount() >= QZTcpClient::MAX_RECONNECTS; }, kWaitMs));
  size_t reports = StateLog::get().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(reports, StateLog::get().size());
  EXPECT_EQ(QZTcpClient::MAX_RECONNECTS, QZTcpClient::getReconnectCount());
  std::vector<int> states = StateLog::get();
  EXPECT_GE(std::count(states.begin(), states.end(), NET_STATE_DROPPED),
            QZTcpClient::MAX_RECONNECTS + 1);

  ASSERT_TRUE(server.setRefuse(false));
  QZTcpClient::emitReconnect();
  ASSERT_TRUE(server.waitHandshakes(2, kWaitMs));
  ASSERT_TRUE(waitState(NET_STATE_VERIFIED));
  EXPECT_EQ(0, QZTcpClient::getReconnectCount());
  EXPECT_TRUE(push({1, 3}));
}

TEST_F(ConnectionFixture, LostBeforeVerificationWaitsForTheOwner) {
  server.setSilent(true);
  ASSERT_EQ(0, p.startup());
  ASSERT_TRUE(waitState(NET_STATE_CONNECTED));
  EXPECT_FALSE(push({1}));  // not through the handshake
  // The client is up once the kernel has queued the connection; the server
  // can only drop it once it has taken it.
  ASSERT_TRUE(server.waitConnections(1, kWaitMs));
  server.dropConnection();
  ASSERT_TRUE(waitState(NET_STATE_LOST));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(NET_STATE_LOST, p.getCurNetworkState());
  EXPECT_EQ(1, server.connections());
  EXPECT_FALSE(push({1}));

  // The owner reconnects from its own thread; the network thread does it.
  server.setSilent(false);
  EXPECT_TRUE(p.connectAgain());
  ASSERT_TRUE(waitState(NET_STATE_VERIFIED));
  // Verified means the key check is queued; the server counts it once read.
  ASSERT_TRUE(server.waitHandshakes(1, kWaitMs));
  EXPECT_EQ(1, server.handshakes());
  EXPECT_TRUE(push({1, 4}));
}

TEST_F(ConnectionFixture, ConnectAgainOnALiveConnectionStartsANewOne) {
  connect();
  ASSERT_TRUE(push({2, 1}));
  ASSERT_TRUE(server.waitPackets(1, kWaitMs));
  StateLog::clear();

  EXPECT_TRUE(p.connectAgain());
  // A new TCP connection and a new handshake, not a salt down the old stream.
  ASSERT_TRUE(server.waitConnections(2, kWaitMs));
  ASSERT_TRUE(server.waitHandshakes(2, kWaitMs));
  ASSERT_TRUE(waitState(NET_STATE_VERIFIED));
  EXPECT_EQ(0, server.badKeyChecks());
  std::vector<int> states = StateLog::get();
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ((std::vector<int>{1, 2, 3}), std::vector<int>(states.begin(), states.begin() + 3));

  server.clearPackets();
  ASSERT_TRUE(push({2, 2}));
  ASSERT_TRUE(server.waitPackets(1, kWaitMs));
  EXPECT_EQ(0, server.packets()[0].counter);
  EXPECT_TRUE(server.packets()[0].header_ok && server.packets()[0].body_ok);
}

TEST_F(ConnectionFixture, NoServerKeyInTimeTakesTheReconnectPath) {
  g_tick = 5000;
  p.setTimingForTest(fake_tick, 100);
  server.setSilent(true);
  ASSERT_EQ(0, p.startup());
  ASSERT_TRUE(waitState(NET_STATE_CONNECTED));
  ASSERT_TRUE(server.waitConnections(1, kWaitMs));
  EXPECT_FALSE(push({1}));

  g_tick = g_tick + (QZTcpClient::HANDSHAKE_MS - 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(NET_STATE_CONNECTED, p.getCurNetworkState());  // not before its time
  EXPECT_EQ(1, server.connections());

  // The salt of this connection stays unanswered; the next one is answered.
  server.setSilent(false);
  g_tick = g_tick + 1;
  ASSERT_TRUE(server.waitConnections(2, kWaitMs));
  ASSERT_TRUE(server.waitHandshakes(1, kWaitMs));
  ASSERT_TRUE(waitState(NET_STATE_VERIFIED));
  std::vector<int> states = StateLog::get();
  EXPECT_EQ((std::vector<int>{1, 5, 1, 2, 3}), std::vector<int>(states.begin(), states.end()));
  EXPECT_EQ(0, QZTcpClient::getReconnectCount());
  EXPECT_TRUE(push({1, 6}));
}

TEST_F(ConnectionFixture, KeepAliveAfterQuietMinuteAcrossTickWrap) {
  g_tick = 0xFFFFFFFFu - 1000;
  p.setTimingForTest(fake_tick, 100);
  connect();
  // Incoming data moves the keep-alive mark.
  ASSERT_TRUE(server.sendPacket({5, 5}));
  ASSERT_EQ(1u, collect(1, kWaitMs).size());
  server.clearPackets();

  g_tick = g_tick + (QZTcpClient::KEEPALIVE_MS - 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(0u, server.packets().size());

  g_tick = g_tick + 1;  // now a full minute since the last data, across the wrap
  ASSERT_TRUE(server.waitPackets(1, kWaitMs));
  qztest::ReceivedPacket pulse = server.packets()[0];
  EXPECT_TRUE(pulse.header_ok && pulse.body_ok);
  ASSERT_EQ(6u, pulse.body.size());
  EXPECT_EQ(0xFF, pulse.body[0]);
  EXPECT_EQ(0x80, pulse.body[1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(1u, server.packets().size());  // once per quiet minute
}

TEST_F(ConnectionFixture, BurstBeyondTheReceiveRingArrivesWholeWhenTheGameReadsLate) {
  connect();
  // Over three rings' worth while the game reads nothing: the network thread
  // stops reading while the ring is full and goes on once there is room.
  const int kPackets = 200;
  Bytes burst;
  for (int i = 0; i < kPackets; ++i) {
    Bytes body(1000, static_cast<uint8_t>(i));
    body[0] = 9;
    Bytes one = server.frame(body);
    burst.insert(burst.end(), one.begin(), one.end());
  }
  const uint32_t before = QZNetParser::getRecvDataSize();
  std::thread sender([&] { server.sendRaw(burst); });
  EXPECT_TRUE(wait_for(
      [&] {
        return QZNetParser::getRecvDataSize() - before >=
               static_cast<uint32_t>(QZNetParser::DEF_RECV_BUFFER_SIZE);
      },
      kWaitMs));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<Bytes> msgs = collect(kPackets, kWaitMs);
  sender.join();
  ASSERT_EQ(static_cast<size_t>(kPackets), msgs.size());
  for (int i = 0; i < kPackets; ++i) {
    ASSERT_EQ(1000u, msgs[i].size()) << i;
    EXPECT_EQ(static_cast<uint8_t>(i), msgs[i][999]) << i;
  }
  // Sending still works after the stall.
  ASSERT_TRUE(push({1, 5}));
  ASSERT_TRUE(server.waitPackets(1, kWaitMs));
}

TEST_F(ConnectionFixture, FirstConnectRefusedEndsTheThread) {
  server.setRefuse(true);
  ASSERT_EQ(0, p.startup());
  ASSERT_TRUE(wait_for([] { return !StateLog::get().empty(); }, kWaitMs));
  EXPECT_EQ(std::vector<int>{NET_STATE_IDLE}, StateLog::get());
  EXPECT_EQ(NET_STATE_IDLE, p.getCurNetworkState());

  // A new startup starts it again.
  ASSERT_TRUE(server.setRefuse(false));
  ASSERT_EQ(0, p.startup());
  ASSERT_TRUE(waitState(NET_STATE_VERIFIED));
}

}  // namespace
