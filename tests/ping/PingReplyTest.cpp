// The ping's reply reader on crafted datagrams, handed over through a local
// datagram pair as a raw ICMP socket would hand them over.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "qznet/QZPing.h"

namespace {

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
    size_t cut;  // when not 0: the datagram ends this many bytes before the tick's end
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
