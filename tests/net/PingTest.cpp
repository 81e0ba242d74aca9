// The ping utility over a raw ICMP socket on loopback.
#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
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

// A ping whose request stays in flight until its thread is told to stop,
// noting whether its target changed under it meanwhile.
class HeldPing : public QZPing {
 public:
  int doPing() override {
    std::string host = getHost();
    m_bInFlight = true;
    QZThread* self = QZThread::get_tls_value();
    nettest::wait_for([&] { return self->is_interrupted(); }, nettest::kWaitMs);
    if (host != getHost()) m_bChangedUnderneath = true;
    return 0;
  }
  std::atomic<bool> m_bInFlight{false};
  std::atomic<bool> m_bChangedUnderneath{false};
};

TEST(QZPingTest, StartPingEndsTheRunningPingBeforeItChangesTheTarget) {
  if (!raw_sockets_allowed()) GTEST_SKIP() << "raw sockets not permitted here";
  HeldPing ping;
  ASSERT_TRUE(ping.Init());
  ping.startPing(100, "127.0.0.1");
  ASSERT_TRUE(nettest::wait_for([&] { return ping.m_bInFlight.load(); }, nettest::kWaitMs));
  ping.m_bInFlight = false;
  ping.startPing(100, "127.0.0.2");
  EXPECT_FALSE(ping.m_bChangedUnderneath.load());
  ASSERT_TRUE(nettest::wait_for([&] { return ping.m_bInFlight.load(); }, nettest::kWaitMs));
  EXPECT_STREQ("127.0.0.2", ping.getHost());
  ping.Close();
}

TEST(QZNetStateTest, AlwaysUsable) {
  QZNetState state;
  EXPECT_TRUE(state.isInternetConnected());
  EXPECT_TRUE(state.isNetworkAlive());
  EXPECT_EQ(0, state.getNetState());
  state.printState();
}

}  // namespace
