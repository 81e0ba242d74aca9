// The socket wrapper over real sockets: socket pairs and loopback TCP.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qznet/QZSock.h"
#include "qznet/QZTcpClient.h"
#include "tests/support/HighDescriptors.h"
#include "tests/support/QZTestGameServer.h"

namespace {

// Two connected stream sockets; the first wrapped in a QZSock.
struct Pair {
  // Only a non-fatal expectation can stand here, because a fatal assertion returns from its
  // function and does not compile in a constructor.
  Pair() {
    int fds[2];
    EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    // Pair hands the first descriptor to sock and leaves it alone from then on; its destructor
    // closes the peer end only.
    sock.attachSock(static_cast<unsigned>(fds[0]));
    peer = fds[1];
  }
  ~Pair() {
    if (peer >= 0) ::close(peer);
  }
  void write(const std::string& s) {
    // A short write counts as a failure too. The fatal assertion leaves only this helper, so the
    // calling test runs on.
    ASSERT_EQ(static_cast<ssize_t>(s.size()), ::write(peer, s.data(), s.size()));
  }
  void closePeer() {
    ::close(peer);
    // Without the reset the destructor would close the same number a second time, when it may
    // already belong to another descriptor.
    peer = -1;
  }
  QZSock sock;
  int peer = -1;
};

TEST(QZSockTest, AddressTextForms) {
  struct Case {
    const char* text;
    unsigned number;
  } cases[] = {
      {"192.168.1.20", (192u << 24) | (168u << 16) | (1u << 8) | 20u},
      {"10.1", (10u << 24) | (1u << 16)},
      {"1.2.3.4.5", 0},
      {"300.1.1.1", (44u << 24) | (1u << 16) | (1u << 8) | 1u},  // each field cut to 8 bits
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.number, QZSock::StringToIP4(c.text)) << c.text;

  // Stored form (as in a socket address): first field in the lowest byte.
  const unsigned loopbackStored = 0x0100007Fu;
  EXPECT_EQ("127.0.0.1", QZSock::IP4ToString(loopbackStored));
  // The two conversions use opposite byte orders. The text gives 0x7F000001, whose lowest byte, 1,
  // is printed first, so a round trip reverses the address.
  EXPECT_EQ("1.0.0.127", QZSock::IP4ToString(QZSock::StringToIP4("127.0.0.1")));
}

TEST(QZSockTest, ReadLineCases) {
  {
    Pair p;
    // The line end is taken off both the text and the count, so five bytes up to the line feed
    // give 3.
    p.write("abc\r\nrest");
    char buf[32];
    EXPECT_EQ(3, p.sock.readLine(buf, sizeof(buf)));
    EXPECT_STREQ("abc", buf);
  }
  {
    Pair p;
    p.write("abcdef");
    char buf[4];
    // Three characters and the terminator fill the four bytes. The call has to return there, since
    // no line end was sent and the peer is still open.
    EXPECT_EQ(3, p.sock.readLine(buf, 4));
    EXPECT_STREQ("abc", buf);
  }
  {
    Pair p;
    p.write("\r\n");
    char buf[8];
    EXPECT_EQ(0, p.sock.readLine(buf, sizeof(buf)));  // never reaches before the start
    EXPECT_STREQ("", buf);
  }
  {
    Pair p;
    p.closePeer();
    char buf[8];
    // A closed peer with nothing sent gives 0, the same result as the empty line above, so a
    // caller cannot tell the two apart by it.
    EXPECT_EQ(0, p.sock.readLine(buf, sizeof(buf)));
  }
}

TEST(QZSockTest, ReceiveResults) {
  Pair p;
  // On a blocking socket the first receive below would wait for data that nobody has sent yet.
  ASSERT_TRUE(p.sock.setBlockMode(false));
  char buf[8];
  // The results differ from those of the system's recv(): 0 means that nothing is waiting, and the
  // end of the stream is -1.
  EXPECT_EQ(0, p.sock.recvData(buf, sizeof(buf), 0));  // nothing waiting
  p.write("xy");
  EXPECT_EQ(2, p.sock.recvData(buf, sizeof(buf), 0));
  p.closePeer();
  EXPECT_EQ(-1, p.sock.recvData(buf, sizeof(buf), 0));  // peer closed
  QZSock none;
  EXPECT_EQ(-1, none.recvData(buf, sizeof(buf), 0));
  EXPECT_EQ(-1, none.sendData("x", 1, 0));
}

TEST(QZSockTest, SendToClosedPeerFailsWithoutSignal) {
  // With the default action a SIGPIPE would end the test program.
  struct sigaction old;
  struct sigaction dfl;
  memset(&dfl, 0, sizeof(dfl));
  dfl.sa_handler = SIG_DFL;
  // The previous action is kept in old and put back at the end. Only non-fatal checks lie between,
  // so a failed one cannot skip the restore.
  sigaction(SIGPIPE, &dfl, &old);
  Pair p;
  p.closePeer();
  std::vector<char> data(1 << 16, 'z');
  int r = 0;
  // Sends 65,536 bytes at most four times and stops at the first negative result, so r holds the
  // outcome of the last try.
  for (int i = 0; i < 4 && r >= 0; ++i)
    r = p.sock.sendData(data.data(), static_cast<long>(data.size()), 0);
  EXPECT_EQ(-1, r);
  sigaction(SIGPIPE, &old, nullptr);
}

TEST(QZSockTest, HandleLifeCycle) {
  QZSock s;
  EXPECT_FALSE(s.isOpen());
  ASSERT_TRUE(s.createSock(SOCK_TYPE_TCP));
  unsigned h = s.getHandle();
  EXPECT_FALSE(s.createSock(SOCK_TYPE_UDP));  // keeps the open one
  EXPECT_EQ(h, s.getHandle());
  EXPECT_FALSE(s.isUDP());
  EXPECT_NO_THROW(s.closeSock());  // never connected
  EXPECT_FALSE(s.isOpen());
  EXPECT_NO_THROW(s.closeSock());

  QZSock u;
  ASSERT_TRUE(u.createSock(SOCK_TYPE_UDP));
  EXPECT_TRUE(u.isUDP());
  // Detaching passes ownership to the caller: the wrapper counts as closed, and the test has to
  // close the raw descriptor itself.
  unsigned raw = u.detatchSock();
  EXPECT_FALSE(u.isOpen());
  ::close(static_cast<int>(raw));
}

TEST(QZSockTest, TimeOutOptions) {
  QZSock s;
  EXPECT_EQ(-1, s.setTimeOut(5000, 5000, 0));  // no socket
  ASSERT_TRUE(s.createSock(SOCK_TYPE_TCP));
  // A negative third argument is refused even on an open socket.
  EXPECT_EQ(-1, s.setTimeOut(5000, 5000, -1));
  EXPECT_EQ(0, s.setTimeOut(5000, 5000, 0));
  timeval tv;
  socklen_t len = sizeof(tv);
  // Reads the option back from the system, which shows that the arguments are milliseconds: 5000
  // arrives as 5 whole seconds.
  ASSERT_EQ(0, getsockopt(static_cast<int>(s.getHandle()), SOL_SOCKET, SO_RCVTIMEO, &tv, &len));
  EXPECT_EQ(5, tv.tv_sec);
  EXPECT_GT(s.getRecvBufferSize(), 0);
  EXPECT_TRUE(QZSock::isNoMoreFds(EMFILE));
  errno = EMFILE;
  EXPECT_FALSE(QZSock::isNoMoreFds(0));  // looks at its argument only
}

TEST(QZSockTest, LocalAddresses) {
  std::vector<std::string> list;
  QZSock::getLocalIPList(list);
  EXPECT_LE(list.size(), 16u);
  bool loopback = false;
  for (const std::string& ip : list) loopback |= ip == "127.0.0.1";
  EXPECT_TRUE(loopback);
  EXPECT_FALSE(QZSock::getLocalIP().empty());
}

TEST(QZSockTest, ConnectWithTimeOut) {
  qztest::QZTestGameServer server;
  ASSERT_TRUE(server.start());

  QZSock s;
  ASSERT_TRUE(s.createSock(SOCK_TYPE_TCP));
  ASSERT_TRUE(s.connectServer("127.0.0.1", server.port(), 3));
  EXPECT_TRUE(s.isBlockMode());  // the mode it had before
  std::string ip;
  unsigned short port = 0;
  ASSERT_TRUE(s.getPeerAddr(ip, port));
  EXPECT_EQ("127.0.0.1", ip);
  // The port comes back in the same byte order as the number used for connecting.
  EXPECT_EQ(server.port(), port);
  EXPECT_TRUE(s.isWriteable(1, 0));
  // This is the stored form, with 127 in the lowest byte, and not the order that StringToIP4
  // returns.
  EXPECT_EQ(0x0100007Fu, QZSock::getIP4(s.getHandle()));

  // Nothing listens any more: refused.
  server.setRefuse(true);
  QZSock r;
  ASSERT_TRUE(r.createSock(SOCK_TYPE_TCP));
  EXPECT_FALSE(r.connectServer("127.0.0.1", server.port(), 3));

  // Names that fail without asking a name server.
  for (const char* bad : {"", "bad host name"}) {
    QZSock b;
    ASSERT_TRUE(b.createSock(SOCK_TYPE_TCP));
    EXPECT_FALSE(b.connectServer(bad, server.port(), 3)) << bad;
    // A failed name lookup also closes the socket, so a caller has to create it again before
    // another try.
    EXPECT_FALSE(b.isOpen());
    char out[16];
    EXPECT_FALSE(QZSock::parseDNS(bad, out));
  }
  // Sixteen bytes hold the longest dotted address, 15 characters, and its terminator.
  char out[16];
  ASSERT_TRUE(QZSock::parseDNS("127.0.0.1", out));
  EXPECT_STREQ("127.0.0.1", out);
}

TEST(QZSockTest, LongHostNameIsRefusedNotCut) {
  // The callbacks do nothing, as the test only stores and reads back the host name and never
  // connects.
  struct Client : QZTcpClient {
    void onSendData() override {}
    void onRecvData() override {}
    void onKeepAlive() override {}
    void onError(int) override {}
  } client;
  // One character more than the longest name accepted below, 127. The host stays empty and does
  // not hold the first 127 characters.
  std::string longName(128, 'a');
  client.setServerInfo(longName.c_str(), 4000);
  EXPECT_STREQ("", client.getHost());
  std::string fits(127, 'b');
  client.setServerInfo(fits.c_str(), 4000);
  EXPECT_EQ(fits, client.getHost());
  // A null name clears the host stored just before.
  client.setServerInfo(nullptr, 4000);
  EXPECT_STREQ("", client.getHost());
}

// Readiness waits and the timed connect on sockets whose numbers lie above
// the 1,024 descriptors a select() set can hold: the process holds that many
// descriptors already, so new sockets get such numbers.
TEST(QZSockTest, DescriptorsAboveTheSelectSetSize) {
  qztest::QZTestGameServer server;  // its listener keeps a low number
  ASSERT_TRUE(server.start());
  QZHighDescriptors high;
  // A reason to skip is looked at first; an error without such a reason fails the test.
  if (!high.skipReason().empty()) GTEST_SKIP() << high.skipReason();
  ASSERT_TRUE(high.error().empty()) << high.error();

  {
    Pair p;
    // Checks the precondition: on a low number the rest would pass without reaching the case under
    // test.
    ASSERT_GT(p.sock.getHandle(), 1024u);
    EXPECT_FALSE(p.sock.isReadable(0, 0));
    EXPECT_TRUE(p.sock.isWriteable(1, 0));
    // Both flags start opposite to the expected values, so the call has to write both of them.
    bool readable = true;
    bool writable = false;
    EXPECT_EQ(1, p.sock.waitReadOrWrite(1000, &readable, &writable));
    EXPECT_FALSE(readable);
    EXPECT_TRUE(writable);
    p.write("x");
    EXPECT_TRUE(p.sock.isReadable(1, 0));
    // The result is 1 again, although the socket is now readable as well as writable: it does not
    // add up the two conditions.
    EXPECT_EQ(1, p.sock.waitReadOrWrite(1000, &readable, &writable));
    EXPECT_TRUE(readable);
  }
  {
    QZSock s;
    ASSERT_TRUE(s.createSock(SOCK_TYPE_TCP));
    ASSERT_GT(s.getHandle(), 1024u);
    EXPECT_TRUE(s.connectServer("127.0.0.1", server.port(), 3));
    EXPECT_TRUE(s.isWriteable(1, 0));
    // The server's own count confirms that the connection arrived.
    EXPECT_TRUE(server.waitConnections(1, 5000));
  }
}

}  // namespace
