// The receive parse over the receive ring, fed with server packets framed
// by the fixture server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "NetTestUtil.h"

using nettest::Bytes;
using nettest::TestParser;
using qztest::QZTestGameServer;

namespace {

// A parser with a session key, like after the handshake.
struct ParserFixture : ::testing::Test {
  ParserFixture() { p.setSalts(0x12345678u, 0x12345678u ^ 0x77777777u); }
  uint32_t key() { return p.encrypt().get_key(); }
  Bytes frame(const Bytes& body) { return QZTestGameServer::frame(body, key()); }
  // Every message the parser gives now, in order.
  std::vector<Bytes> drain() {
    std::vector<Bytes> out;
    // A dropped packet ends a call without a message; the next call goes on.
    for (int i = 0, misses = 0; i < 1000 && misses < 8; ++i) {
      QZStreamBuffer* m = p.peekMsg();
      if (!m) {
        ++misses;
        continue;
      }
      out.push_back(nettest::body_of(m));
      p.clearMsg(QZNetParser::RECV_TYPE);
    }
    return out;
  }
  TestParser p;
};

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& b : parts) out.insert(out.end(), b.begin(), b.end());
  return out;
}

TEST_F(ParserFixture, MessagesComeOutWholeAndInOrder) {
  Bytes a = {0, 1, 'a', 'b', 'c'};
  Bytes b = {4, 2};
  Bytes empty;
  // Two packets and an empty body in one receive.
  p.feed(concat({frame(a), frame(b), frame(empty)}));
  std::vector<Bytes> got = drain();
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(a, got[0]);
  EXPECT_EQ(b, got[1]);
  EXPECT_TRUE(got[2].empty());
  EXPECT_TRUE(drain().empty());
}

TEST_F(ParserFixture, PacketSplitIntoSingleBytesIsReturnedOnce) {
  Bytes body(300, 0);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7);
  Bytes packet = frame(body);
  int returned = 0;
  for (size_t i = 0; i < packet.size(); ++i) {
    p.feed(Bytes(1, packet[i]));
    std::vector<Bytes> got = drain();
    if (i + 1 < packet.size()) {
      ASSERT_TRUE(got.empty()) << "returned early at byte " << i;
    } else {
      ASSERT_EQ(1u, got.size());
      EXPECT_EQ(body, got[0]);
      ++returned;
    }
  }
  EXPECT_EQ(1, returned);
}

TEST_F(ParserFixture, StrayBytesAreSkipped) {
  Bytes msg = {9, 9, 1};
  struct Case {
    const char* what;
    Bytes stray;
  } cases[] = {
      {"even count", {1, 2, 3, 4}},
      {"odd count", {1, 2, 3}},
      {"a lone first marker byte", {0xEE}},
      {"first marker byte twice", {0x00, 0xEE, 0xEE}},
      {"second marker byte first", {0xCC, 0xCC, 0xEE}},
      {"the rest of a server answer", Bytes(11, 0xA5)},
  };
  for (const Case& c : cases) {
    p.feed(concat({c.stray, frame(msg), {0x31}, frame(msg)}));
    std::vector<Bytes> got = drain();
    ASSERT_EQ(2u, got.size()) << c.what;
    EXPECT_EQ(msg, got[0]) << c.what;
    EXPECT_EQ(msg, got[1]) << c.what;
  }
}

TEST_F(ParserFixture, HandedOutMessageIsLeftAlone) {
  p.feed(concat({frame({1, 2, 3, 4}), frame({5})}));
  QZStreamBuffer* m = p.peekMsg();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(1, m->readUnsignedChar());  // reading advances through the frozen buffer
  EXPECT_EQ(nullptr, p.peekMsg());      // still handed out: untouched
  EXPECT_EQ(3, m->get_data_size());
  p.clearMsg(2);  // does nothing
  EXPECT_EQ(3, m->get_data_size());
  p.clearMsg(QZNetParser::RECV_TYPE);
  QZStreamBuffer* next = p.peekMsg();
  ASSERT_NE(nullptr, next);
  EXPECT_EQ(Bytes({5}), nettest::body_of(next));
  p.clearMsg(QZNetParser::RECV_TYPE);
  // The memory that reading advanced over is back.
  EXPECT_GE(m->get_buffer_size(), QZNetParser::DEF_MESSAGE_SIZE);
}

TEST_F(ParserFixture, IncomingCheckDropsBadPacketsOnly) {
  p.enableCrevasse(true);
  Bytes good = {0, 5, 'o', 'k'};
  Bytes badBody = frame({0, 6, 'x'});
  badBody.back() ^= 0x01;
  Bytes badHeader = frame({0, 7});
  badHeader[10] ^= 0x40;  // reserved bytes count in the header check
  Bytes wrongKey = QZTestGameServer::frame({0, 8}, key() ^ 0x00010000u);
  p.feed(concat({badBody, frame(good), badHeader, wrongKey, frame(good)}));
  std::vector<Bytes> got = drain();
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(good, got[0]);
  EXPECT_EQ(good, got[1]);

  // Without the incoming check, reserved bytes the server set are ignored.
  p.enableCrevasse(false);
  Bytes odd = frame({3, 3});
  odd[12] = 0x99;
  p.feed(odd);
  EXPECT_EQ(1u, drain().size());
}

// Whole packets of the old connection still come out, checked with its key,
// ahead of the new one's; the packet the drop cut is dropped. Also when the
// parse already stands inside the cut packet, and over two connections that
// end before the game reads.
TEST_F(ParserFixture, NewConnectionKeepsWholePacketsAndDropsTheCutOne) {
  p.enableCrevasse(true);
  Bytes a = {0, 1, 'a'}, b = {0, 2, 'b'}, c = {0, 3, 'c'}, d = {0, 4, 'd'};
  Bytes cut = frame(Bytes(100, 0x11));
  cut.resize(16 + 40);  // the connection dropped here

  p.feed(concat({frame(a), cut}));
  ASSERT_EQ(std::vector<Bytes>{a}, drain());  // the parse now waits inside the cut body
  p.newConnection();                          // the network thread's mark on connect
  p.setSalts(0x0BADF00Du, 0x0BADF00Du ^ 0x31415926u);
  p.feed(concat({frame(b), cut}));
  p.newConnection();
  p.setSalts(0x600DCAFEu, 0x600DCAFEu ^ 0x27182818u);
  p.feed(frame(c));
  p.newConnection();
  p.setSalts(0x12345678u, 0x12345678u ^ 0x77777777u);
  p.feed(frame(d));
  EXPECT_EQ((std::vector<Bytes>{b, c, d}), drain());
}

// A frame's pump takes the messages that had arrived when it started; one
// whose last bytes came later waits for the next mark.
TEST_F(ParserFixture, MessagesUpToAMarkLeaveLaterArrivals) {
  Bytes a = {0, 1, 'a'}, b = {0, 2, 'b', 'b'};
  Bytes fb = frame(b);
  p.feed(concat({frame(a), Bytes(fb.begin(), fb.begin() + 10)}));
  const uint64_t mark = p.receivedMark();
  p.feed(concat({Bytes(fb.begin() + 10, fb.end()), frame(a)}));
  QZStreamBuffer* m = p.peekMsgBefore(mark);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(a, nettest::body_of(m));
  p.clearMsg(QZNetParser::RECV_TYPE);
  EXPECT_EQ(nullptr, p.peekMsgBefore(mark));
  EXPECT_EQ(nullptr, p.peekMsgBefore(mark));
  EXPECT_EQ((std::vector<Bytes>{b, a}), drain());
}

TEST_F(ParserFixture, LargestBodiesPassThroughTheRing) {
  // A body larger than the ring's free room arrives in parts.
  Bytes body(60000, 0);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i ^ (i >> 8));
  Bytes packet = frame(body);
  size_t off = 0;
  std::vector<Bytes> got;
  while (off < packet.size()) {
    size_t n = std::min<size_t>(5000, packet.size() - off);
    ASSERT_EQ(static_cast<int>(n), p.feed(Bytes(packet.begin() + off, packet.begin() + off + n)));
    off += n;
    for (Bytes& b : drain()) got.push_back(std::move(b));
  }
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(body, got[0]);
}

// The network thread's change of the session key on a new connection, under
// the handshake's lock, held open for a while.
class KeyChangingParser : public TestParser {
 public:
  void changeKeySlowly(uint32_t self, uint32_t target, std::atomic<bool>* started) {
    QZAutoLock push(&m_PushLock);
    m_Encrypt.reset();
    *started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_Encrypt.set_self_salt(self);
    m_Encrypt.set_target_salt(target);
  }
};

TEST(ParserKeyTest, IncomingCheckSeesAKeyChangeWhole) {
  KeyChangingParser p;
  p.setSalts(0x11111111u, 0x22222222u);
  p.enableCrevasse(true);
  Encrypt next;
  next.set_self_salt(0x33333333u);
  next.set_target_salt(0x44444444u);
  Bytes body = {0, 5, 'k', 'e', 'y'};
  p.feed(QZTestGameServer::frame(body, next.get_key()));

  std::atomic<bool> started{false};
  std::thread net([&] { p.changeKeySlowly(0x33333333u, 0x44444444u, &started); });
  ASSERT_TRUE(nettest::wait_for([&] { return started.load(); }, nettest::kWaitMs));
  // The check takes the key once the change is done, never half of it.
  QZStreamBuffer* m = p.peekMsg();
  net.join();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(body, nettest::body_of(m));
  p.clearMsg(QZNetParser::RECV_TYPE);
}

}  // namespace
