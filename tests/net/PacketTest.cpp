// Salts, session key and packet framing, checked against the fixture
// server's own verifier.
#include <gtest/gtest.h>

#include <set>

#include "NetTestUtil.h"
#include "qznet/Encrypt.h"
#include "qznet/QZNetConfig.h"

using nettest::Bytes;
using nettest::TestParser;

namespace {

// What the server does with a client packet: unscramble bytes 4..7, check
// the header against the expected counter and the body against its CRC.
struct Verdict {
  bool marker, header, body;
  uint16_t length;
};

Verdict verify(const Bytes& packet, uint32_t key, uint16_t counter) {
  Verdict v{false, false, false, 0};
  if (packet.size() < 16) return v;
  Bytes h(packet.begin(), packet.begin() + 16);
  v.marker = h[0] == 0xEE && h[1] == 0xCC;
  v.length = static_cast<uint16_t>(h[2] | (h[3] << 8));
  for (int i = 0; i < 4; ++i) h[4 + i] ^= static_cast<uint8_t>(key >> (8 * i));
  uint16_t check = static_cast<uint16_t>(h[6] | (h[7] << 8));
  h[6] = static_cast<uint8_t>(counter);
  h[7] = static_cast<uint8_t>(counter >> 8);
  v.header = qztest::crc16_kermit(h.data(), 16) == check;
  uint16_t bodyCheck = static_cast<uint16_t>(h[4] | (h[5] << 8));
  v.body = packet.size() == 16u + v.length &&
           qztest::crc16_kermit(packet.data() + 16, v.length) == bodyCheck;
  return v;
}

TEST(EncryptTest, SaltsAndKey) {
  Encrypt e;
  EXPECT_EQ(0u, e.get_self_salt());
  EXPECT_EQ(0u, e.get_key());
  char block[4] = {1, 2, 3, 4};
  EXPECT_FALSE(e.encode(block, 4, block));  // no key: unchanged
  EXPECT_EQ(1, block[0]);

  e.set_self_salt(0x11111111u);
  e.set_self_salt(0);  // keeps the previous salt
  EXPECT_EQ(0x11111111u, e.get_self_salt());
  e.set_target_salt(0x2222AAAAu);
  EXPECT_EQ(qztest::derive_session_key(0x11111111u, 0x2222AAAAu), e.get_key());
  EXPECT_EQ(((0x11111111u ^ 0x2222AAAAu) + 0x11111111u + QZNET::kSessionKeyAddend), e.get_key());

  // The key check is the CRC-16 of the key's little-endian bytes.
  uint8_t k[4];
  for (int i = 0; i < 4; ++i) k[i] = static_cast<uint8_t>(e.get_key() >> (8 * i));
  EXPECT_EQ(qztest::crc16_kermit(k, 4), e.get_key_crc());

  // encode XORs k0..k3 in turn and is its own inverse.
  char data[6] = {0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(e.encode(data, 6, data));
  EXPECT_EQ(static_cast<char>(k[0]), data[0]);
  EXPECT_EQ(static_cast<char>(k[3]), data[3]);
  EXPECT_EQ(static_cast<char>(k[1]), data[5]);
  ASSERT_TRUE(e.decode(data, 6, data));
  EXPECT_EQ(0, data[5]);

  // Without a salt of its own, the record draws one first.
  Encrypt fresh;
  fresh.set_target_salt(7);
  EXPECT_NE(0u, fresh.get_self_salt());
  EXPECT_TRUE(fresh.has_key());
}

TEST(EncryptTest, CounterWrapsAndSaltsAreNeverZero) {
  Encrypt e;
  for (int i = 0; i < 65536; ++i) e.increase_check_sum();
  EXPECT_EQ(0, e.get_check_sum());
  e.increase_check_sum();
  EXPECT_EQ(1, e.get_check_sum());

  std::set<uint32_t> seen;
  for (int i = 0; i < 1000; ++i) {
    uint32_t s = Encrypt::genSalt();
    ASSERT_NE(0u, s);
    seen.insert(s);
  }
  EXPECT_GT(seen.size(), 990u);  // drawn from the system's random source
}

TEST(FramingTest, EmptyBodyHeaderVerifies) {
  TestParser p;
  p.setSalts(0xCAFEF00Du, 0x0BADBEEFu);
  const uint32_t key = p.encrypt().get_key();
  Bytes packet(16, 0);
  ASSERT_TRUE(p.encryptPacket(reinterpret_cast<char*>(packet.data()), 16));
  Verdict v = verify(packet, key, 0);
  EXPECT_TRUE(v.marker);
  EXPECT_EQ(0, v.length);
  EXPECT_TRUE(v.header);
  EXPECT_TRUE(v.body);
  EXPECT_EQ(Bytes(8, 0), Bytes(packet.begin() + 8, packet.end()));  // reserved bytes stay zero
  EXPECT_EQ(1, p.encrypt().get_check_sum());

  // Unscrambled when there is no key yet.
  TestParser noKey;
  Bytes plain(16, 0);
  ASSERT_TRUE(noKey.encryptPacket(reinterpret_cast<char*>(plain.data()), 16));
  EXPECT_TRUE(verify(plain, 0, 0).header);
}

TEST(FramingTest, KeepAlivePacketAndCounterSequence) {
  TestParser p;
  p.setSalts(0x01020304u, 0xA0B0C0D0u);
  const uint32_t key = p.encrypt().get_key();
  p.setState(NET_STATE_VERIFIED);

  QZStreamBuffer* msg = nettest::make_msg({0x00, 0x07, 'h', 'i'});
  ASSERT_TRUE(p.pushMsg(msg));
  EXPECT_EQ(4, msg->get_data_size());  // the caller keeps its body
  msg->release();
  p.keepAlive();

  Bytes sent = p.takeSent();
  ASSERT_EQ(16u + 4u + 16u + 6u, sent.size());
  Bytes first(sent.begin(), sent.begin() + 20);
  Bytes pulse(sent.begin() + 20, sent.end());
  Verdict v1 = verify(first, key, 0);
  EXPECT_TRUE(v1.marker && v1.header && v1.body);
  Verdict v2 = verify(pulse, key, 1);
  EXPECT_TRUE(v2.marker && v2.header && v2.body);
  EXPECT_EQ(0x06, pulse[2]);
  EXPECT_EQ(0x00, pulse[3]);
  EXPECT_EQ(0xFF, pulse[16]);
  EXPECT_EQ(0x80, pulse[17]);
  // A counter the server does not expect fails its check.
  EXPECT_FALSE(verify(pulse, key, 0).header);
}

TEST(FramingTest, PushRefusals) {
  TestParser p;
  QZStreamBuffer* msg = nettest::make_msg({1, 2, 3});
  EXPECT_FALSE(p.pushMsg(nullptr));
  // Down, or not yet through the handshake: the packet would be lost.
  for (unsigned state : {0u, 1u, 4u, 5u}) {
    p.setState(state);
    EXPECT_FALSE(p.pushMsg(msg)) << state;
  }
  EXPECT_EQ(0, p.sendRingLength());
  p.setState(NET_STATE_KEYED);
  EXPECT_TRUE(p.pushMsg(msg));
  p.takeSent();

  p.setState(NET_STATE_VERIFIED);
  QZStreamBuffer* empty = nettest::make_msg({});
  EXPECT_FALSE(p.pushMsg(empty));
  QZStreamBuffer* huge = nettest::make_msg(Bytes(65536, 0x55));
  EXPECT_FALSE(p.pushMsg(huge));

  // Fill the ring until a packet no longer fits: refused whole, counter kept.
  QZStreamBuffer* big = nettest::make_msg(Bytes(30000, 0x42));
  EXPECT_TRUE(p.pushMsg(big));
  EXPECT_TRUE(p.pushMsg(big));
  uint16_t counter = p.encrypt().get_check_sum();
  int before = p.sendRingLength();
  EXPECT_FALSE(p.pushMsg(big));
  EXPECT_EQ(before, p.sendRingLength());
  EXPECT_EQ(counter, p.encrypt().get_check_sum());

  for (QZStreamBuffer* b : {msg, empty, huge, big}) b->release();
}

}  // namespace
