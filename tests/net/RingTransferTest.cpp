// Transfers between the network ring and a real socket pair, at the ring's
// wrap-around positions.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "qznet/QZNetCycleBuffer.h"
#include "qznet/QZSock.h"

namespace {

// Opens the ring's positions, flags and storage to the tests, so a transfer can start at a chosen
// wrap position without earlier traffic.
class Ring : public QZNetCycleBuffer {
 public:
  Ring(int size, QZMutex* lock) : QZNetCycleBuffer(size, lock) {}
  // Nothing is checked here: equal positions can mean empty or full, so the caller's flags must
  // say which.
  void place(int read, int write, bool empty, bool full) {
    m_nReadPos = read;
    m_nWritePos = write;
    m_bEmpty = empty;
    m_bFull = full;
  }
  // Byte i holds 'a' + i, so in a 16-byte ring the letters a to p show which index each sent byte
  // came from.
  void fillStorage() {
    for (int i = 0; i < m_nBufSize; ++i) m_pBuf[i] = static_cast<char>('a' + i);
  }
  char at(int i) const { return m_pBuf[i]; }
  int readPos() const { return m_nReadPos; }
  int writePos() const { return m_nWritePos; }
};

struct RingFixture : ::testing::Test {
  RingFixture() : ring(16, &lock) {
    int fds[2];
    EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    sock.attachSock(static_cast<unsigned>(fds[0]));
    peer = fds[1];
  }
  ~RingFixture() override {
    if (peer >= 0) ::close(peer);
  }
  // Does not block: with nothing waiting it returns an empty string instead of hanging the test.
  std::string peerRead() {
    char buf[64];
    ssize_t n = ::recv(peer, buf, sizeof(buf), MSG_DONTWAIT);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }
  void peerWrite(const std::string& s) {
    ASSERT_EQ(static_cast<ssize_t>(s.size()), ::send(peer, s.data(), s.size(), 0));
  }

  // Declared before ring, which takes its address, so it is built first and destroyed after it.
  QZMutex lock;
  Ring ring;
  QZSock sock;
  int peer = -1;
};

TEST_F(RingFixture, SendFullRingFromTheMiddleInOrder) {
  ring.fillStorage();
  // Full with both positions at 10: indices 10 to 15 (k to p) must go out before 0 to 9 (a to j).
  ring.place(10, 10, false, true);
  EXPECT_EQ(16, ring.send_to(&sock, 4096));
  EXPECT_EQ("klmnopabcdefghij", peerRead());
  EXPECT_TRUE(ring.empty());
  EXPECT_FALSE(ring.full());
  EXPECT_EQ(0u, ring.length());
}

TEST_F(RingFixture, SendIsCutAtMax) {
  ring.fillStorage();
  ring.place(12, 6, false, false);  // 4 bytes at the end, 6 at the start
  // The cut falls inside the end piece: 12 to 14 go out, leaving index 15 and the six at the
  // start.
  EXPECT_EQ(3, ring.send_to(&sock, 3));
  EXPECT_EQ("mno", peerRead());
  EXPECT_EQ(7u, ring.length());
  EXPECT_EQ(7, ring.send_to(&sock, 4096));
  EXPECT_EQ("pabcdef", peerRead());
  EXPECT_TRUE(ring.empty());
}

TEST_F(RingFixture, ReceiveIntoEmptyRingAtTheEnd) {
  // Position 16 is one past the last index, so the first byte received must land at 0.
  ring.place(16, 16, true, false);
  peerWrite("hello");
  EXPECT_EQ(5, ring.read_from(&sock, 4096));
  EXPECT_EQ('h', ring.at(0));
  EXPECT_EQ(5u, ring.length());
  char out[8] = {0};
  EXPECT_EQ(5, ring.read(out, 8));
  EXPECT_STREQ("hello", out);
}

TEST_F(RingFixture, ReceiveFillsBothGapsThenStops) {
  ring.place(6, 12, false, false);  // 6 bytes held; room: 4 at the end, 6 at the start
  // Twelve bytes for ten free places: 0 to 3 fill indices 12 to 15, 4 to 9 fill 0 to 5, and AB
  // stays in the socket.
  peerWrite("0123456789AB");
  EXPECT_EQ(10, ring.read_from(&sock, 4096));
  EXPECT_TRUE(ring.full());
  EXPECT_EQ(16u, ring.length());
  EXPECT_EQ('0', ring.at(12));
  EXPECT_EQ('4', ring.at(0));
  // A full ring leaves the socket unread.
  EXPECT_EQ(0, ring.read_from(&sock, 4096));
  char rest[4];
  EXPECT_EQ(2, ::recv(static_cast<int>(sock.getHandle()), rest, sizeof(rest), MSG_DONTWAIT));
}

TEST_F(RingFixture, PeerGoneGivesMinusOne) {
  ring.fillStorage();
  ring.place(0, 5, false, false);
  ::close(peer);
  // Keeps the fixture's destructor from closing the descriptor a second time.
  peer = -1;
  EXPECT_EQ(-1, ring.read_from(&sock, 4096));
  EXPECT_EQ(-1, ring.send_to(&sock, 4096));
  EXPECT_EQ(5u, ring.length());  // nothing counted as sent
}

}  // namespace
