/*
 * Checks CRC-16, CRC-32 and MD5 against fixed check values and against a second way to reach the
 * same result. CRC-32 is compared with a bit-by-bit computation, and MD5 fed in pieces with MD5
 * over the whole block. A context normally goes through MD5Init, MD5Update calls and MD5Final in
 * that order; the last two tests also leave that order on purpose. Null input, empty input and
 * concurrent use are covered as well.
 */
#include "common/encrypt/CRC32.h"
#include "common/encrypt/crc16.h"
#include "common/encrypt/md5.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kCheck[] = "123456789";

TEST(Crc16, KermitCheckValueAndEmptyBlock) {
  EXPECT_EQ(crc_16_calc(kCheck, 9), 0x2189u);
  EXPECT_EQ(crc_16_calc(kCheck, 0), 0u);
  // A single byte 0x01 under CRC-16/KERMIT.
  const unsigned char one = 1;
  EXPECT_EQ(crc_16_calc(&one, 1), 0x1189u);
}

TEST(Crc16, ReflectKeepsOnlyTheLowBits) {
  // Bit 0 moves to bit width - 1, so 1 in 8 bits becomes 0x80.
  EXPECT_EQ(crc_bit_reflect(1, 8), 0x80u);
  EXPECT_EQ(crc_bit_reflect(1, 16), 0x8000u);
  EXPECT_EQ(crc_bit_reflect(0xFF01, 8), 0x80u);
  EXPECT_EQ(CRC32::reflect(1, 32), 0x80000000u);
}

TEST(Crc16, ConcurrentFirstUseAgrees) {
  // Every thread races into the lazy table build; all must see the full table.
  std::vector<std::thread> threads;
  // Sized before the threads start, so each one writes its own element and needs no lock.
  std::vector<uint32_t> results(8);
  for (size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&results, t] { results[t] = crc_16_calc(kCheck, 9); });
  for (auto& th : threads) th.join();
  for (uint32_t r : results) EXPECT_EQ(r, 0x2189u);
}

TEST(Crc32, CheckValueAndEmptyBlock) {
  EXPECT_EQ(calc_crc32(kCheck, 9), 0xCBF43926u);
  EXPECT_EQ(calc_crc32(kCheck, 0), 0u);
  EXPECT_EQ(CRC32::instance(), CRC32::instance());
  const char fox[] = "The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(calc_crc32(fox, sizeof(fox) - 1), 0x414FA339u);
  // Null data gives the same 0 as an empty block, even with a length of 9.
  EXPECT_EQ(calc_crc32(nullptr, 9), 0u);
}

// The textbook bit-at-a-time CRC-32, independent of any table.
uint32_t bitwise_crc32(const unsigned char* p, size_t n) {
  // Starting from all ones and inverting at the end makes an empty block give 0.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // The lowest bit goes first, so the register shifts right and uses the polynomial in its
    // bit-reversed form.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

TEST(Crc32, MatchesTheBitwiseDefinitionAtEveryLengthAndAlignment) {
  // The library's word-at-a-time paths start and end on varying boundaries.
  std::vector<unsigned char> data(1 << 16);
  // A fixed seed gives the same data on each run; the top byte is used because the low bits of
  // such a generator repeat quickly.
  uint32_t x = 0x12345678u;
  for (unsigned char& b : data)
    b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 24);
  for (size_t offset = 0; offset < 8; ++offset)
    for (size_t n = 0; n <= 300; ++n)
      ASSERT_EQ(calc_crc32(data.data() + offset, static_cast<unsigned>(n)),
                bitwise_crc32(data.data() + offset, n))
          << "offset " << offset << " length " << n;
  EXPECT_EQ(calc_crc32(data.data(), static_cast<unsigned>(data.size())),
            bitwise_crc32(data.data(), data.size()));
}

struct Md5Case {
  std::string input;
  const char* digest;
};

TEST(Md5, Rfc1321TestSuite) {
  const Md5Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Md5Case& c : cases) {
    char out[40];
    // A digest takes 32 characters and a terminator, indexes 0 to 32; the filler behind them
    // reveals a longer write.
    std::memset(out, 'x', sizeof(out));
    EXPECT_EQ(MD5Encode(out, c.input.data(), static_cast<unsigned>(c.input.size())), out);
    EXPECT_STREQ(out, c.digest) << "input \"" << c.input << "\"";
    EXPECT_EQ(out[33], 'x');  // nothing written after the terminator
  }
  // Many blocks: the million "a" of the published test vectors.
  const std::string million(1000000, 'a');
  char out[33];
  EXPECT_STREQ(MD5Encode(out, million.data(), static_cast<unsigned>(million.size())),
               "7707d6ae4e027c70eea2a935c2296f21");
  // Null data counts as an empty message despite the length 5, with the same digest as the first
  // case above.
  EXPECT_STREQ(MD5Encode(out, nullptr, 5), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, PiecewiseUpdatesMatchOneBlockAndContextIsWiped) {
  // 1,000 bytes cover every buffer fill state, fed in uneven pieces.
  std::vector<unsigned char> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + 3);

  char whole[33] = {};
  MD5Encode(whole, data.data(), static_cast<unsigned>(data.size()));

  MD5Context ctx;
  MD5Init(&ctx);
  size_t pos = 0;
  // The sizes run 1, 4, 13, 40, 50, 9 and so on, 71 at most, so some pieces end inside a 64-byte
  // block and others cross its end.
  for (unsigned piece = 1; pos < data.size(); piece = piece * 3 % 71 + 1) {
    const size_t n = std::min<size_t>(piece, data.size() - pos);
    MD5Update(&ctx, data.data() + pos, static_cast<unsigned>(n));
    pos += n;
  }
  char parts[33] = {};
  MD5Final(parts, &ctx);
  EXPECT_STREQ(parts, whole);

  // Read before the MD5Init below, which puts the context in use again.
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(&ctx);
  for (size_t i = 0; i < sizeof(ctx); ++i) ASSERT_EQ(raw[i], 0) << "context byte " << i;

  // A finished context starts again; starting a context in use drops its
  // message so far.
  MD5Init(&ctx);
  MD5Update(&ctx, "zzz", 3);
  MD5Init(&ctx);
  MD5Update(&ctx, "abc", 3);
  MD5Final(parts, &ctx);
  EXPECT_STREQ(parts, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, UnstartedContextGivesZerosAndAnError) {
  QZLogCapture capture;
  MD5Context ctx;
  // Without MD5Init the update has no effect, and MD5Final writes 32 zero characters and logs an
  // error instead of giving a digest.
  MD5Update(&ctx, "abc", 3);
  char out[33] = {};
  MD5Final(out, &ctx);
  EXPECT_STREQ(out, "00000000000000000000000000000000");
  EXPECT_TRUE(capture.contains("ANDROID_E", "MD5Final"));

  // A context dropped unfinished releases what it holds (LeakSanitizer).
  MD5Context dropped;
  MD5Init(&dropped);
  MD5Update(&dropped, "abc", 3);
}

}  // namespace
