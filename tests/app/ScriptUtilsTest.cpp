// The scripts' number, byte and digest helpers, as tables of cases.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qzgame/app/QZScriptUtils.h"
#include "tests/support/LogCapture.h"

namespace {

// Runs the helpers over fixed inputs and expected results, and checks the digest against OpenSSL.
// The field helpers treat a byte string as one row of bits, starting at the lowest bit of byte 0;
// a field of a given width and index begins at bit width times index and may cross into the next
// byte. A width outside 1 to 8 or a field that ends past the string reads as 0, and a write then
// returns 0 and changes nothing.
TEST(ScriptUtilsTest, ColourSplitsIntoItsThreeLowBytes) {
  EXPECT_EQ(toColor3B(0x123456), engine::Color3B(0x12, 0x34, 0x56));
  // The top byte, 0xFF here, is dropped.
  EXPECT_EQ(toColor3B(static_cast<int>(0xFFABCDEFu)), engine::Color3B(0xAB, 0xCD, 0xEF));
  EXPECT_EQ(toColor3B(0), engine::Color3B(0, 0, 0));
}

TEST(ScriptUtilsTest, ShiftsAtEveryBoundaryCount) {
  struct Case {
    int value, count, left, right;
  };
  // Counts are taken modulo 256, so 257 shifts by 1 and -256 by 0. From 32 to 255 every bit is
  // shifted out: left gives 0, right gives 0 or, for a negative value, -1.
  const Case cases[] = {
      {1, 0, 1, 1},
      {1, 31, static_cast<int>(0x80000000u), 0},
      {1, 32, 0, 0},
      {1, 255, 0, 0},
      {1, 256, 1, 1},
      {1, 257, 2, 0},
      {-8, 40, 0, -1},
      {8, 40, 0, 0},
      {-8, 31, 0, -1},
      {-8, 1, -16, -4},
      {0x40000000, 1, static_cast<int>(0x80000000u), 0x20000000},
      {5, -1, 0, 0},  // -1 mod 256 is 255
      {-1, -256, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bitLeft(c.value, c.count), c.left) << c.value << " << " << c.count;
    EXPECT_EQ(bitRight(c.value, c.count), c.right) << c.value << " >> " << c.count;
  }
  EXPECT_EQ(bitAnd(12, 10), 8);
  EXPECT_EQ(bitOr(12, 10), 14);
  EXPECT_EQ(bitNot(0), -1);
  EXPECT_EQ(bitNot(0x7FFFFFFF), static_cast<int>(0x80000000u));
}

TEST(ScriptUtilsTest, FieldsReadAcrossOneAndTwoBytes) {
  // Read as one number this is 0x01B4, bits 1 1011 0100. Width 3 from the low end gives 100, 110,
  // 110, or 4, 6, 6.
  const unsigned char bytes[] = {0xB4, 0x01};
  struct Case {
    unsigned int width, index;
    unsigned char expected;
  };
  // clang-format off
  const Case cases[] = {
      {3, 0, 4}, {3, 1, 6}, {3, 2, 6}, {3, 3, 0}, {3, 4, 0},
      {3, 5, 0},                                  // ends past the string
      {8, 0, 0xB4}, {8, 1, 0x01}, {8, 2, 0},
      {1, 2, 1}, {1, 8, 1}, {1, 15, 0}, {1, 16, 0},
      {0, 0, 0}, {9, 0, 0},                       // widths outside 1..8
      {5, 1, 0x0D},                               // bits 5..9: 101 from byte 0, 01 from byte 1
      {3, 0x55555556u, 0}, {8, 0x20000000u, 0},   // the first bit wraps to 2 or 0 in 32 bits
      {7, 0xFFFFFFFFu, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The wrapping cases would show here: 3 times 0x55555556 wraps to bit 2, where the field holds
    // 5, not the expected 0.
    EXPECT_EQ(getStringBit(bytes, sizeof bytes, c.width, c.index), c.expected)
        << "width " << c.width << " index " << c.index;
  }
}

TEST(ScriptUtilsTest, FieldWritesTouchOnlyTheirBits) {
  struct Case {
    std::vector<unsigned char> before;
    unsigned int width, index;
    unsigned char value;
    int result;
    std::vector<unsigned char> after;
  };
  // In the straddling case bits 6 to 8 are replaced: 0x01B4 without them is 0x0034, and a 1 at bit
  // 6 makes it 0x0074, so byte 1 loses its only set bit.
  const Case cases[] = {
      {{0x00, 0x00}, 8, 1, 0xAB, 1, {0x00, 0xAB}},
      {{0x0F}, 4, 1, 0x0A, 1, {0xAF}},           // high half of the only byte
      {{0xFF}, 2, 1, 7, 1, {0xFF}},              // 7 stores 3
      {{0x00}, 2, 1, 7, 1, {0x0C}},              // neighbours unchanged
      {{0xB4, 0x01}, 3, 2, 1, 1, {0x74, 0x00}},  // straddles both bytes
      {{0xB4, 0x01}, 3, 5, 7, 0, {0xB4, 0x01}},  // past the end
      {{0x11}, 0, 0, 1, 0, {0x11}},
      {{0x11}, 9, 0, 1, 0, {0x11}},
      {{0x11, 0x22}, 3, 0x55555556u, 7, 0, {0x11, 0x22}},
      {{0x11, 0x22}, 8, 0xFFFFFFFFu, 7, 0, {0x11, 0x22}},
  };
  for (const Case& c : cases) {
    // Exactly sized heap copies, so ASan sees a write past the end.
    std::vector<unsigned char> bytes(c.before);
    EXPECT_EQ(setStringBit(bytes.data(), bytes.size(), c.width, c.index, c.value), c.result)
        << "width " << c.width << " index " << c.index;
    // Compared for refused writes too, where the bytes must be as before.
    EXPECT_EQ(bytes, c.after) << "width " << c.width << " index " << c.index;
  }
}

TEST(ScriptUtilsTest, AHugeIndexReadsAndWritesNothing) {
  auto bytes = std::make_unique<unsigned char[]>(3);
  std::memset(bytes.get(), 0x5A, 3);
  for (unsigned int width = 1; width <= 8; ++width) {
    // The last index puts the first bit just below the 32 bit limit, so only the end of the field
    // wraps: for width 8 it starts at 0xFFFFFFF8 and adding 8 gives 0.
    for (unsigned int index : {0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFFu / width}) {
      EXPECT_EQ(getStringBit(bytes.get(), 3, width, index), 0);
      EXPECT_EQ(setStringBit(bytes.get(), 3, width, index, 0xFF), 0);
    }
  }
  EXPECT_EQ(bytes[0], 0x5A);
  EXPECT_EQ(bytes[2], 0x5A);
}

TEST(ScriptUtilsTest, DataToStringKeepsZeroBytes) {
  const char four[] = {'a', '\0', 'b', '\0'};
  // The length is given on both sides, because a plain C string would stop at the first zero byte.
  EXPECT_EQ(dataToString(four, 4), std::string(four, 4));
  EXPECT_EQ(dataToString(four, 0), "");
  EXPECT_EQ(dataToString(nullptr, 4), "");
  QZLogCapture log;
  EXPECT_EQ(dataToString(four, -1), "");
  EXPECT_TRUE(log.contains("", "negative length -1"));
}

TEST(ScriptUtilsTest, Md5MatchesOpenSsl) {
  // The last text starts with a zero byte, so its length is passed explicitly.
  const std::string texts[] = {
      "", "a", "abc", "message digest", std::string(1000, 'x'), std::string("\0\x01\xFF", 3)};
  for (const std::string& t : texts) {
    unsigned char raw[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    ASSERT_EQ(EVP_Digest(t.data(), t.size(), raw, &n, EVP_md5(), nullptr), 1);
    // Two digits for each of the 16 bytes and the closing zero. Each snprintf overwrites the zero
    // left by the one before.
    char hex[33];
    for (unsigned int i = 0; i < 16; ++i) snprintf(hex + 2 * i, 3, "%02x", raw[i]);
    EXPECT_EQ(toMD5(t.data(), static_cast<int>(t.size())), std::string(hex)) << t.size();
  }
  EXPECT_EQ(toMD5("abc", 0), "d41d8cd98f00b204e9800998ecf8427e");
  // Null counts as empty whatever the length says, so this is the digest of no bytes, as in the
  // line above.
  EXPECT_EQ(toMD5(nullptr, 5), "d41d8cd98f00b204e9800998ecf8427e");
  BreakPoint("nothing happens");
}

}  // namespace
