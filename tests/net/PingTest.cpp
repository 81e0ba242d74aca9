// The ping utility over a raw ICMP socket on loopback.
#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NetTestUtil.h"
#include "qznet/QZPing.h"

namespace {

bool raw_sockets_allowed() {
  int s = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (s < 0) return !(errno == EPERM || errno == EACCES);
  ::close(s);
  return true;
}

TEST(QZPingTest, ChecksumOfKnownWords) {
  // RFC 1071's example words 0001 f203 f4f5 f6f7 sum to ddf2 (ones' complement 220d).
  unsigned char words[8] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
  unsigned short sum = QZPing::in_checksum(reinterpret_cast<unsigned short*>(words), 8);
  unsigned char out[2];
  memcpy(out, &sum, 2);
  EXPECT_EQ(0x22, out[0]);
  EXPECT_EQ(0x0D, out[1]);
  // An odd last byte counts by itself.
  unsigned char odd[3] = {0x00, 0x01, 0x02};
  unsigned short s2 = QZPing::in_checksum(reinterpret_cast<unsigned short*>(odd), 3);
  EXPECT_EQ(static_cast<unsigned short>(~(0x0100 + 0x0002)), s2);
}

TEST(QZPingTest, PingLoopbackAndRefusedTargets) {
  QZPing ping;
  ASSERT_TRUE(ping.Init());

  // Targets that cannot be used start no thread.
  ping.startPing(1, "bad host name");
  EXPECT_FALSE(ping.isRunning());
  std::string longName(128, 'h');
  EXPECT_FALSE(ping.createTarget(longName.c_str()));
  EXPECT_FALSE(ping.createTarget(nullptr));

  if (!raw_sockets_allowed()) GTEST_SKIP() << "raw sockets not permitted here";
  ping.startPing(2, "127.0.0.1");
  ASSERT_TRUE(nettest::wait_for([&] { return ping.getReplyCount() >= 2; }, nettest::kWaitMs));
  ping.stopPing();
  EXPECT_EQ(2u, ping.getReplyCount());  // our own requests on the raw socket do not count
  ping.Close();
}

TEST(QZNetStateTest, AlwaysUsable) {
  QZNetState state;
  EXPECT_TRUE(state.isInternetConnected());
  EXPECT_TRUE(state.isNetworkAlive());
  EXPECT_EQ(0, state.getNetState());
  state.printState();
}

// One datagram per case through a local datagram pair: only an echo reply
// (type 0, code 0) to the last request (identifier and sequence 0 before any
// request) counts, behind an IPv4 header of the length its first byte gives;
// nothing is read beyond what arrived.
TEST(QZPingTest, ReplyRulesOnCraftedDatagrams) {
  struct Case {
    const char* what;
    unsigned char versionIhl;  // first header byte
    size_t ipLen;              // header bytes actually placed before the ICMP part
    unsigned char type, code;
    unsigned short id, seq;
    size_t cut;                // when not 0: the datagram ends this many bytes before the tick's end
    bool counts;
  };
  const Case cases[] = {
      {"reply, 20-byte header", 0x45, 20, 0, 0, 0, 0, 0, true},
      {"reply, 24-byte header with options", 0x46, 24, 0, 0, 0, 0, 0, true},
      {"reply, 60-byte header", 0x4F, 60, 0, 0, 0, 0, 0, true},
      {"header length read from the header, not assumed", 0x46, 20, 0, 0, 0, 0, 0, false},
      {"our own request", 0x45, 20, 8, 0, 0, 0, 0, false},
      {"reply with another code", 0x45, 20, 0, 1, 0, 0, 0, false},
      {"another identifier", 0x45, 20, 0, 0, 7, 0, 0, false},
      {"another sequence", 0x45, 20, 0, 0, 0, 9, 0, false},
      {"header length below 20", 0x44, 20, 0, 0, 0, 0, 0, false},
      {"not IPv4", 0x65, 20, 0, 0, 0, 0, 0, false},
      {"tick cut short", 0x45, 20, 0, 0, 0, 0, 1, false},
      {"ICMP part missing", 0x45, 20, 0, 0, 0, 0, 13, false},
      {"shorter than an IPv4 header", 0x45, 20, 0, 0, 0, 0, 20, false},
  };
  QZPing ping;
  for (const Case& c : cases) {
    int sv[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_DGRAM, 0, sv)) << c.what;
    unsigned char d[128] = {};
    d[0] = c.versionIhl;
    d[8] = 64;  // time to live
    unsigned char* icmp = d + c.ipLen;
    icmp[0] = c.type;
    icmp[1] = c.code;
    memcpy(icmp + 4, &c.id, 2);
    memcpy(icmp + 6, &c.seq, 2);
    const uint32_t tick = 0x01020304u;
    for (int i = 0; i < 4; ++i) icmp[9 + i] = static_cast<unsigned char>(tick >> (8 * i));
    const size_t full = c.ipLen + 13 + QZPing::DATA_SIZE;
    const size_t len = c.cut ? c.ipLen + 13 - c.cut : full;
    ASSERT_EQ(static_cast<ssize_t>(len), ::send(sv[1], d, len, 0)) << c.what;
    unsigned char ttl = 99;
    const unsigned got = ping.recvEchoReply(static_cast<unsigned>(sv[0]), nullptr, &ttl);
    EXPECT_EQ(c.counts ? tick : 0u, got) << c.what;
    EXPECT_EQ(c.counts ? 64 : 0, ttl) << c.what;
    ::close(sv[0]);
    ::close(sv[1]);
  }
}

}  // namespace
