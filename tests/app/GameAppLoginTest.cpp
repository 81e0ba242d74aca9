// The login step against the loopback game server: the body decoded by the
// peer, the digest checked against OpenSSL's MD5; no connection gives 0; a
// name too long for its length field gives 0; no log line shows the name
// or the password.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "qzgame/app/QZGameApp.h"
#include "qznet/QZNetParser.h"
#include "tests/app/GameAppEnv.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestGameServer.h"

namespace {

constexpr const char* kName = "wolfrider";
constexpr const char* kPassword = "Hunter-2;pass";

// Each snprintf writes two digits and a zero byte that the next call overwrites. The last zero
// lands in aHex[32], hence 33 characters for 16 bytes.
std::string md5Hex(const std::string& s) {
  unsigned char aDigest[EVP_MAX_MD_SIZE];
  unsigned int nLen = 0;
  EVP_Digest(s.data(), s.size(), aDigest, &nLen, EVP_md5(), nullptr);
  char aHex[33];
  for (int i = 0; i < 16; ++i) std::snprintf(aHex + 2 * i, 3, "%02x", aDigest[i]);
  return std::string(aHex, 32);
}

// The login body as the server reads it.
struct Login {
  int category = -1, subId = -1;
  std::string name, digest;
  int32_t span = 0, sid = 0;
  size_t size = 0;
  // True only when each field was read and the last one ended exactly at the end of the body.
  bool whole = false;
};

Login decode(const qztest::Bytes& b) {
  Login l;
  l.size = b.size();
  size_t at = 0;
  auto u16 = [&](uint16_t& v) {
    if (at + 2 > b.size()) return false;
    // The low byte comes first: 02 00 reads as 2.
    v = uint16_t(b[at] | (b[at + 1] << 8));
    at += 2;
    return true;
  };
  auto text = [&](std::string& s) {
    uint16_t n = 0;
    // A text is a 16-bit length, its bytes and a zero byte that the length does not count; "ab"
    // takes 2 + 2 + 1 = 5 bytes. The size check comes before b[at + n] is read.
    if (!u16(n) || at + n + 1 > b.size() || b[at + n] != 0) return false;
    s.assign(reinterpret_cast<const char*>(&b[at]), n);
    at += n + 1;
    return true;
  };
  auto i32 = [&](int32_t& v) {
    if (at + 4 > b.size()) return false;
    uint32_t u = 0;
    std::memcpy(&u, &b[at], 4);
    v = int32_t(u);
    at += 4;
    return true;
  };
  if (b.size() < 2) return l;
  l.category = b[0];
  l.subId = b[1];
  at = 2;
  // The chain reads the fields in wire order and stops at the first that fails. The last test
  // turns down trailing bytes.
  l.whole = text(l.name) && text(l.digest) && i32(l.span) && i32(l.sid) && at == b.size();
  return l;
}

// The digest counts as a secret too, so a log line that shows only the password's MD5 is also
// found.
bool showsSecret(const QZLogCapture& capture) {
  for (const QZLogCapture::Line& line : capture.lines())
    if (line.text.find(kName) != std::string::npos ||
        line.text.find(kPassword) != std::string::npos ||
        line.text.find(md5Hex(kPassword)) != std::string::npos)
      return true;
  return false;
}

}  // namespace

TEST(GameAppLogin, WithoutAConnectionNothingIsSent) {
  // Drops a connection that an earlier test may have left, since the parser is shared by the whole
  // process.
  QZNetParser::shareInstance()->cleanup();
  QZLogCapture capture;
  EXPECT_EQ(apptest::app()->sendLoginInfoMsg(kName, kPassword), 0);
  // Without any line captured, the check for secrets below would pass on nothing.
  EXPECT_FALSE(capture.lines().empty());
  EXPECT_FALSE(showsSecret(capture));
}

TEST(GameAppLogin, ThePeerReadsNameDigestAndServer) {
  qztest::QZTestGameServer server;
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(apptest::connect(server.port()));
  // Script numbers are cut toward zero and saturated.
  ASSERT_TRUE(apptest::lua("QZGlobalData_ServerSpanID = 12.9; QZGlobalData_ServerSid = -1e12"));

  QZLogCapture capture;
  EXPECT_EQ(apptest::app()->sendLoginInfoMsg(kName, kPassword), 1);
  EXPECT_EQ(apptest::app()->sendLoginInfoMsg("ab", ""), 1);
  // 70,000 bytes do not fit the 16-bit length: nothing is sent.
  const std::string sLong = std::string(70000, 'n') + kName;
  // The long name ends in kName, so a log line that printed its tail would be caught by
  // showsSecret.
  EXPECT_EQ(apptest::app()->sendLoginInfoMsg(sLong.c_str(), kPassword), 0);
  EXPECT_TRUE(capture.contains("", "login message not sent"));
  EXPECT_TRUE(capture.contains("", "send login message."));
  EXPECT_FALSE(showsSecret(capture));

  // Three logins were tried, but only two packets may arrive. The exact count below also shows
  // that the refused one left nothing on the wire.
  ASSERT_TRUE(server.waitPackets(2, 10000));
  const std::vector<qztest::ReceivedPacket> vPackets = server.packets();
  ASSERT_EQ(vPackets.size(), 2u);
  const Login first = decode(vPackets[0].body);
  EXPECT_TRUE(vPackets[0].body_ok);
  EXPECT_TRUE(first.whole);
  EXPECT_EQ(first.category, 255);
  EXPECT_EQ(first.subId, 1);
  EXPECT_EQ(first.name, kName);
  EXPECT_EQ(first.digest, md5Hex(kPassword));
  EXPECT_EQ(first.span, 12);
  EXPECT_EQ(first.sid, INT32_MIN);
  // Category and sub id, the name with its length and zero byte, the digest's length, 32 digits
  // with a zero byte, and two 32-bit numbers: 2 + 2 + 9 + 1 + 2 + 33 + 8 = 57.
  EXPECT_EQ(first.size, 2 + 2 + std::strlen(kName) + 1 + 2 + 33 + 8);
  const Login second = decode(vPackets[1].body);
  EXPECT_TRUE(second.whole);
  EXPECT_EQ(second.name, "ab");
  // An empty password is sent as an empty digest, not as the MD5 of an empty text.
  EXPECT_EQ(second.digest, "");
  // 2 for the ids, 5 for "ab", 3 for the empty digest and 8 for the two numbers.
  EXPECT_EQ(second.size, 18u);

  apptest::disconnect();
  server.stop();
}
