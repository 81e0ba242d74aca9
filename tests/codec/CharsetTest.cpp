/*
 * Checks the character set conversions against fixed byte strings and code points: GBK through its
 * lookup table, UTF-8, UTF-16 and UTF-32, for single characters, sized buffers and terminated
 * texts. The usual path is a first call with a null output that only counts, a second that
 * converts into a buffer of known size, and a conversion back to the starting text. Buffers are
 * prefilled with marker values or cut to the exact size, so a missing terminator or a write too
 * far shows up. Broken and cut input gets its own cases, because the converters answer it
 * differently: some stop, some substitute U+FFFD, some refuse the whole text.
 */
#include "common/utils/unicode_help.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// As an unsigned length this is 0xFFFFFFFF, which the converters take as "read up to the
// terminating zero" instead of a byte count.
const unsigned kWhole = static_cast<unsigned>(-1);

// Takes an explicit length because the output buffers compared with it need not end in a zero.
std::string bytes(const char* p, size_t n) {
  return std::string(p, n);
}

// The table has one row of 190 entries for each lead byte 0x81 to 0xFE: trails 0x40 to 0xFE
// without 0x7F. 126 rows of 190 give 23940. The index is (lead - 0x81) * 190 + (trail - 0x40),
// less 1 for trails above 0x7F to close the gap.
TEST(Gbk, TableShapeAndValidPairs) {
  EXPECT_EQ(g_uUnicodeSize, 23940u);
  struct {
    unsigned char lead, trail;
    bool valid;
  } cases[] = {
      {0xB0, 0xA1, true},  {0x81, 0x40, true},  {0xFE, 0xFE, true},
      {0x81, 0x80, true},  {0x80, 0xA1, false}, {0xFF, 0xA1, false},
      {0xB0, 0x7F, false}, {0xB0, 0x3F, false}, {0xB0, 0xFF, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_valid_gb2312(c.lead, c.trail), c.valid)
        << std::hex << int(c.lead) << " " << int(c.trail);
  // First and last entries, the skipped trail 0x7F, and the user-defined
  // areas in the Private Use Area as code page 936 maps them.
  EXPECT_EQ(g_uUnicodeTable[0], 0x4E02);                                        // 81 40
  EXPECT_EQ(g_uUnicodeTable[(0xAA - 0x81) * 190 + (0xA1 - 0x40) - 1], 0xE000);  // AA A1
  // Leads AA to AF with trails A1 to FE hold 6 * 94 = 564 codes, so the second area starts 0x234
  // after U+E000.
  EXPECT_EQ(g_uUnicodeTable[(0xF8 - 0x81) * 190 + (0xA1 - 0x40) - 1], 0xE234);  // F8 A1
  // The area before it, leads F8 to FE, holds 7 * 94 = 658 codes: 0xE234 + 0x292 = 0xE4C6.
  EXPECT_EQ(g_uUnicodeTable[(0xA1 - 0x81) * 190 + 0], 0xE4C6);                  // A1 40
  // The unassigned codes outside those areas follow on from U+E766.
  EXPECT_EQ(g_uUnicodeTable[(0xA2 - 0x81) * 190 + (0xAB - 0x40) - 1], 0xE766);  // A2 AB
  // Trail 0x50 lies below the gap at 0x7F, so no 1 is taken off here: 125 * 190 + 16 = 23766.
  EXPECT_EQ(g_uUnicodeTable[(0xFE - 0x81) * 190 + (0x50 - 0x40)], 0xE815);      // FE 50
  // Every code has its own code point, so each maps back to itself.
  std::vector<bool> seen(0x10000);
  for (unsigned k = 0; k < g_uUnicodeSize; ++k) {
    ASSERT_FALSE(seen[g_uUnicodeTable[k]]) << k;
    seen[g_uUnicodeTable[k]] = true;
  }
}

// One text in both forms. The same type serves both directions, with either member as the input
// and the other as the expected result.
struct GbkCase {
  std::string gbk;
  std::vector<wchar_t> wide;
};

TEST(Gbk, ToWideCharacters) {
  const GbkCase cases[] = {
      {"\xB0\xA1", {0x554A}},                  // the first GB2312 hanzi
      {"\xC4\xE3\xBA\xC3", {0x4F60, 0x597D}},  // two hanzi
      {"a\xA8\xA6z", {'a', 0x00E9, 'z'}},      // a pinyin letter between ASCII
      {"\x80", {0x80}},                        // a stray byte stands for itself
      {"x\xB0", {'x', 0xB0}},                  // a lead in the last position
      {"\xB0\x7F", {0xB0, 0x7F}},              // not a pair
      {"\xA1\x40", {0xE4C6}},                  // a user-defined code
  };
  for (const GbkCase& c : cases) {
    const unsigned len = static_cast<unsigned>(c.gbk.size());
    // A null output with capacity 0 must give the same count as the real conversion below, since
    // callers size their buffers by it.
    EXPECT_EQ(gb2312_to_unicode(c.gbk.data(), len, nullptr, 0), c.wide.size());
    // Two spare characters give the converter room to write too much, so the marker behind the
    // result can reveal it.
    std::vector<wchar_t> out(c.wide.size() + 2, L'#');
    EXPECT_EQ(gb2312_to_unicode(c.gbk.data(), len, out.data(), static_cast<unsigned>(out.size())),
              c.wide.size());
    EXPECT_EQ(std::vector<wchar_t>(out.begin(), out.begin() + c.wide.size()), c.wide) << c.gbk;
    // With an explicit length no terminator is added; a caller who needs one must write it.
    EXPECT_EQ(out[c.wide.size()], L'#');
  }
  // Length -1 converts the terminator too; a capacity stops early.
  wchar_t out[4] = {9, 9, 9, 9};
  // The literal is split because a hex escape takes every hex digit that follows: "\xA1a" would be
  // read as one escape. The count of 3 is the hanzi, the letter and the zero.
  EXPECT_EQ(gb2312_to_unicode("\xB0\xA1"
                              "a",
                              kWhole, out, 4),
            3u);
  EXPECT_EQ(out[2], 0);
  // Five characters are available, counting the zero, but the result is the number stored, not the
  // number needed.
  EXPECT_EQ(gb2312_to_unicode("\xB0\xA1"
                              "abc",
                              kWhole, out, 2),
            2u);
  EXPECT_EQ(out[1], L'a');
}

// The reverse direction. A character without a GBK code is dropped without a substitute, so the
// output can be shorter than the input and even empty.
TEST(Gbk, FromWideCharacters) {
  const GbkCase cases[] = {
      {"\xB0\xA1", {0x554A}},
      {"\xA8\xA6", {0x00E9}},
      {"a\xC4\xE3\xBA\xC3", {'a', 0x4F60, 0x597D}},
      {"\xAA\xA1", {0xE000}},
      {"", {0x00C0}},  // not in the table: skipped
      {"ab", {'a', 0x00C0, 'b'}},
      {"\xB0\xA1", {0x1554A}},  // only the low 16 bits count
  };
  for (const GbkCase& c : cases) {
    const unsigned n = static_cast<unsigned>(c.wide.size());
    // The counting pass has to leave out skipped characters as well: {'a', 0x00C0, 'b'} counts as
    // 2.
    EXPECT_EQ(unicode_to_gb2312(c.wide.data(), n, nullptr, 0), c.gbk.size());
    char out[16];
    std::memset(out, '#', sizeof(out));
    const unsigned got = unicode_to_gb2312(c.wide.data(), n, out, sizeof(out));
    EXPECT_EQ(bytes(out, got), c.gbk);
    // As in the other direction, nothing is written behind the last converted byte.
    EXPECT_EQ(out[got], '#');
  }
  // A character that does not fit stops the conversion.
  const wchar_t two[] = {0x554A, 0x554A};
  char out[3] = {};
  // Two hanzi need 4 bytes. With 3 the second one is left out whole, so the output never ends in
  // half a pair here.
  EXPECT_EQ(unicode_to_gb2312(two, 2, out, 3), 2u);
  // Table entries map back to their own code.
  for (unsigned k = 0; k < g_uUnicodeSize; k += 97) {
    // A step of 97 samples 247 entries, and as it shares no factor with the row length of 190, the
    // samples fall on changing trail bytes.
    const wchar_t w = g_uUnicodeTable[k];
    char gbk[2];
    ASSERT_EQ(unicode_to_gb2312(&w, 1, gbk, 2), 2u);
    wchar_t back = 0;
    gb2312_to_unicode(gbk, 2, &back, 1);
    ASSERT_EQ(back, w) << k;
  }
}

// The log line names the character in hex and decimal, then its index in the input: 0 for the lone
// character, 1 when it stands behind an 'a'.
TEST(Gbk, SkippedCharactersAreLogged) {
  QZLogCapture capture;
  const wchar_t c0 = 0xC0;
  char out[4] = {};
  EXPECT_EQ(unicode_to_gb2312(&c0, 1, out, sizeof(out)), 0u);
  EXPECT_TRUE(capture.contains("ANDROID_W", " ... CHAR c0(192) 0(0) invalid,skipped"));

  // utf8_to_gbk counts first and converts second: each such character twice.
  capture.clear();
  char* gbk = utf8_to_gbk(
      "a\xC3\x80"
      "b",
      -1);
  ASSERT_NE(gbk, nullptr);
  EXPECT_STREQ(gbk, "ab");
  // The returned text belongs to the caller and is released with free, not delete.
  free(gbk);
  EXPECT_EQ(capture.count("ANDROID_W", " ... CHAR c0(192) 1(1) invalid,skipped"), 2);
}

TEST(Gbk, WholeTextConversions) {
  struct {
    const char* gbk;
    const char* utf8;
  } cases[] = {
      {"\xB0\xA1", "\xE5\x95\x8A"},
      {"\xC4\xE3\xBA\xC3, world", "\xE4\xBD\xA0\xE5\xA5\xBD, world"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The round trip starts from GBK, and the second conversion reads the first one's result, so
    // both buffers are freed only after the last comparison.
    char* utf8 = gbk_to_utf8(c.gbk, -1);
    ASSERT_NE(utf8, nullptr);
    EXPECT_STREQ(utf8, c.utf8);
    char* gbk = utf8_to_gbk(utf8, -1);
    ASSERT_NE(gbk, nullptr);
    EXPECT_STREQ(gbk, c.gbk);
    free(gbk);
    free(utf8);
  }
  // An explicit length stops there and the result is still terminated.
  char* part = gbk_to_utf8("\xB0\xA1\xB0\xA1", 2);
  ASSERT_NE(part, nullptr);
  EXPECT_STREQ(part, "\xE5\x95\x8A");
  free(part);
  // Null input gives null, while the empty text above gives an allocated empty string, so the two
  // stay distinguishable.
  EXPECT_EQ(gbk_to_utf8(nullptr, -1), nullptr);
  EXPECT_EQ(utf8_to_gbk(nullptr, -1), nullptr);
}

struct Utf8Case {
  std::string utf8;
  std::vector<wchar_t> wide;
};

TEST(Utf8, ToAndFromWideCharacters) {
  const Utf8Case cases[] = {
      {"A", {'A'}},
      {"\xC3\xA9", {0xE9}},
      {"\xDF\xBF", {0x7FF}},
      {"\xE4\xB8\xAD", {0x4E2D}},
      {"a\xEF\xBF\xBF"
       "b",
       {'a', 0xFFFF, 'b'}},
  };
  for (const Utf8Case& c : cases) {
    const unsigned len = static_cast<unsigned>(c.utf8.size());
    // One element more than the code points: unlike the GBK converter, this one adds a zero, which
    // it does not include in its count.
    std::vector<wchar_t> wide(c.wide.size() + 1, L'#');
    EXPECT_EQ(utf8_to_unicode(c.utf8.data(), len, wide.data(), static_cast<unsigned>(wide.size())),
              c.wide.size());
    EXPECT_EQ(wide.back(), 0);  // the zero behind the code points
    wide.pop_back();
    EXPECT_EQ(wide, c.wide);

    char back[16];
    const unsigned n =
        unicode_to_utf8(c.wide.data(), static_cast<unsigned>(c.wide.size()), back, sizeof(back));
    EXPECT_EQ(bytes(back, n), c.utf8);
    EXPECT_EQ(back[n], 0);
    EXPECT_EQ(unicode_to_utf8(c.wide.data(), static_cast<unsigned>(c.wide.size()), nullptr, 0),
              c.utf8.size());
  }
}

// A sequence cut off by the end of the input is not replaced by U+FFFD. The sized converters stop
// in front of it, and the others report failure.
TEST(Utf8, CutSequencesNeverStepPastTheEnd) {
  // Exact-size heap copies without a terminator: ASan flags any overread.
  const std::string cuts[] = {"\xE4", "\xE4\xB8", "a\xC3", "ab\xE4\xB8"};
  for (const std::string& cut : cuts) {
    std::vector<char> exact(cut.begin(), cut.end());
    wchar_t out[8] = {};
    const unsigned n = utf8_to_unicode(exact.data(), static_cast<unsigned>(exact.size()), out, 8);
    // Only ASCII stands before the cut lead byte, so its byte index equals the number of
    // characters converted: 2 for "ab\xE4\xB8".
    EXPECT_EQ(n, cut.find_first_of("\xC3\xE4"));
    int count = 8;
    // The count is the capacity on the way in; even in counting mode a cut sequence makes the call
    // fail with -1.
    EXPECT_EQ(UTF82UniCode(exact.data(), static_cast<int>(exact.size()), nullptr, &count), -1);
    uint16_t units[8];
    uint32_t length = static_cast<uint32_t>(exact.size());
    uint32_t outCount = 0;
    utf8_to_utf16(exact.data(), &length, units, &outCount);
    // The length comes back as the number of bytes consumed. The cut sequence is left out of it,
    // so a caller can tell where the unread bytes begin.
    EXPECT_EQ(length, cut.find_first_of("\xC3\xE4"));
  }
  // With length -1 the terminator ends a cut sequence: it is never taken
  // as a continuation byte, and nothing behind it is read.
  const char inside[] = "x\xE4\xB8\0\xAD\xAD";
  wchar_t out[8];
  // A nonzero fill, so that the zero expected in out[1] must have been written by the call.
  std::memset(out, 0x55, sizeof(out));
  EXPECT_EQ(utf8_to_unicode(inside, kWhole, out, 8), 1u);
  EXPECT_EQ(out[0], L'x');
  EXPECT_EQ(out[1], 0);
  int count = 8;
  EXPECT_EQ(UTF82UniCode(inside, -1, nullptr, &count), -1);
  EXPECT_EQ(utf8_to_utf32("\xE4\xB8", nullptr), 0);
  // The valid "ok" in front does not count: a text with a cut sequence gives 0 as a whole.
  EXPECT_EQ(utf8_str_To_utf16_str("ok\xF0\x9F", nullptr), 0);
  EXPECT_FALSE(is_utf8_string("\xE4\xB8"));
}

TEST(Utf8, ABrokenSequenceEndsAtTheByteThatDoesNotContinueIt) {
  // The broken sequence gives one U+FFFD; the byte that broke it is read
  // afresh. Exact-size copies without a terminator.
  const struct {
    // Some literals are split in front of 'A' because it is a hex digit and would otherwise join
    // the escape.
    std::string utf8;
    std::vector<wchar_t> wide;
  } cases[] = {
      {"\xC3"
       "A",
       {0xFFFD, 'A'}},
      {"\xE4\xB8"
       "A",
       {0xFFFD, 'A'}},
      {"\xE4"
       "A\xC3\xA9",
       {0xFFFD, 'A', 0xE9}},
      {"\xC3\xC3\xA9", {0xFFFD, 0xE9}},
      {"x\xE4\xE4\xB8\xAD", {'x', 0xFFFD, 0x4E2D}},
  };
  for (const auto& c : cases) {
    const std::vector<char> exact(c.utf8.begin(), c.utf8.end());
    const unsigned n = static_cast<unsigned>(exact.size());
    EXPECT_EQ(utf8_to_unicode(exact.data(), n, nullptr, 0), c.wide.size());
    // There is no room for the closing zero this time; the full count must still come back,
    // without a write past the end.
    std::vector<wchar_t> wide(c.wide.size());
    ASSERT_EQ(utf8_to_unicode(exact.data(), n, wide.data(), static_cast<unsigned>(wide.size())),
              c.wide.size());
    EXPECT_EQ(wide, c.wide);

    // One unit per input byte is enough, as no case here yields more units than it has bytes.
    std::vector<uint16_t> units(exact.size());
    uint32_t length = n, count = 0;
    utf8_to_utf16(exact.data(), &length, units.data(), &count);
    // Unlike a sequence cut by the end of the input, one broken in the middle is consumed, so the
    // whole length is reported.
    EXPECT_EQ(length, n);
    EXPECT_EQ(std::vector<wchar_t>(units.begin(), units.begin() + count), c.wide);

    // The counting and converting decoder refuses the text as a bad sequence.
    int chars = 8;
    EXPECT_EQ(UTF82UniCode(exact.data(), static_cast<int>(n), nullptr, &chars), -1);
  }
}

// The test answers whether a text shows itself to be UTF-8, not merely whether it could be: plain
// ASCII and the empty text give false, as at least one multi-byte sequence is needed. One stray
// byte after a good sequence also makes it false.
TEST(Utf8, ValidityTest) {
  struct {
    const char* text;
    bool utf8;
  } cases[] = {
      {"plain ascii", false},     {"\xE4\xB8\xAD", true}, {"\xE4\xB8", false},
      {"a\xC3\xA9", true},        {"\xA9", false},        {"\xC3\xA9\xA9", false},
      {"\xF0\x9F\x98\x80", true}, {"\xC3(", false},       {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_utf8_string(c.text), c.utf8) << c.text;
  EXPECT_FALSE(is_utf8_string(nullptr));
}

// The result is the number of bytes read or written, with 0 for failure. For "\xC3\xA9" the low
// bits join as (0x03 << 6) | 0x29 = 0xE9. Forms of 5 and 6 bytes are covered too, so codes reach
// up to 31 bits.
TEST(SingleCodePoints, Utf8AndUtf32) {
  struct {
    const char* utf8;
    int len;
    uint32_t code;
  } cases[] = {
      {"A", 1, 'A'},
      {"\xC3\xA9", 2, 0xE9},
      {"\xE5\x95\x8A", 3, 0x554A},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xF8\x88\x80\x80\x80", 5, 0x200000},
      {"\xFC\x84\x80\x80\x80\x80", 6, 0x4000000},
      {"\xC0\x80", 2, 0},  // overlong forms are accepted
  };
  for (const auto& c : cases) {
    // A value that no case expects, so a call that stores nothing is noticed, even where the code
    // is 0.
    uint32_t code = 0xDEAD;
    EXPECT_EQ(utf8_to_utf32(c.utf8, &code), c.len) << c.utf8;
    EXPECT_EQ(code, c.code);
    // The overlong zero cannot make the trip back to its two bytes, and as a string a zero byte
    // would look empty.
    if (c.code != 0) {
      char out[8] = {};
      EXPECT_EQ(utf32_to_utf8(c.code, out), c.len);
      EXPECT_STREQ(out, c.utf8);
    }
  }
  // Continuation bytes in the lead position, two bytes that start no sequence, and a lead followed
  // by a byte that does not continue it.
  const char* bad[] = {"\x80", "\xBF", "\xFE", "\xFF", "\xC3\x28"};
  for (const char* b : bad) {
    uint32_t code;
    EXPECT_EQ(utf8_to_utf32(b, &code), 0) << std::hex << int((unsigned char)b[0]);
  }
  EXPECT_EQ(utf8_to_utf32(nullptr, nullptr), 0);
  // A null output only asks for the length. 31 bits is the limit, and one more gives 0.
  EXPECT_EQ(utf32_to_utf8(0x7FFFFFFF, nullptr), 6);
  EXPECT_EQ(utf32_to_utf8(0x80000000, nullptr), 0);
}

TEST(SingleCodePoints, Utf16) {
  uint16_t u[2] = {};
  // 0x1F600 - 0x10000 = 0xF600; its upper bits 0x3D go into 0xD83D and its low ten bits 0x200 into
  // 0xDE00.
  EXPECT_EQ(utf32_to_utf16(0x1F600, u), 2);
  EXPECT_EQ(u[0], 0xD83D);
  EXPECT_EQ(u[1], 0xDE00);
  EXPECT_EQ(utf32_to_utf16(0xFFFF, u), 1);
  // 0xEFFFF still becomes a pair, but 0xF0000 is refused with 0, so the result must be checked
  // before the units are used.
  EXPECT_EQ(utf32_to_utf16(0xEFFFF, u), 2);
  EXPECT_EQ(utf32_to_utf16(0xF0000, u), 0);

  // Each case holds two units, because a high surrogate makes the decoder look at the unit behind
  // it. A surrogate without its partner gives 0.
  struct {
    std::vector<uint16_t> units;
    int len;
    uint32_t code;
  } cases[] = {
      {{0x0041, 0}, 1, 0x41}, {{0xD83D, 0xDE00}, 2, 0x1F600}, {{0xDE00, 0}, 0, 0},
      {{0xD83D, 0}, 0, 0},    {{0xD83D, 0x0041}, 0, 0},
  };
  for (const auto& c : cases) {
    uint32_t code = 0;
    EXPECT_EQ(utf16_to_utf32(c.units.data(), &code), c.len);
    if (c.len) {
      EXPECT_EQ(code, c.code);
    }
  }
  EXPECT_EQ(utf16_to_utf32(nullptr, nullptr), 0);
}

TEST(WholeStrings, Utf8AndUtf16) {
  const char text[] = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
  // Five units, since the last character takes a surrogate pair; the terminator is not counted, so
  // a buffer needs one more.
  EXPECT_EQ(utf8_str_To_utf16_str(text, nullptr), 5);
  uint16_t units[8];
  // Filled with nonzero bytes so that the comparison below, which includes the final 0, proves the
  // terminator was written.
  std::memset(units, 0xFF, sizeof(units));
  ASSERT_EQ(utf8_str_To_utf16_str(text, units), 5);
  const uint16_t expected[] = {'a', 0xE9, 0x4E2D, 0xD83D, 0xDE00, 0};
  EXPECT_EQ(std::memcmp(units, expected, sizeof(expected)), 0);

  char back[16];
  // 1 + 2 + 3 + 4 bytes: the surrogate pair is joined back into a single 4-byte sequence.
  EXPECT_EQ(utf16_str_to_utf8_str(units, nullptr), 10);
  ASSERT_EQ(utf16_str_to_utf8_str(units, back), 10);
  EXPECT_STREQ(back, text);

  // A failing text writes nothing but the terminator, so a buffer sized by
  // the counting pass (0 units + 1) holds it.
  std::vector<uint16_t> one(1, 0xFFFF);
  // A good character stands in front of the cut one, so a converter that wrote as it went would
  // overrun the single unit.
  EXPECT_EQ(utf8_str_To_utf16_str("\xF0\x9F\x98\x80\xE4\xB8", nullptr), 0);
  EXPECT_EQ(utf8_str_To_utf16_str("\xF0\x9F\x98\x80\xE4\xB8", one.data()), 0);
  EXPECT_EQ(one[0], 0);
  const uint16_t lone[] = {'a', 'b', 0xDC00, 0};
  std::vector<char> oneByte(1, 'x');
  EXPECT_EQ(utf16_str_to_utf8_str(lone, oneByte.data()), 0);
  EXPECT_EQ(oneByte[0], 0);
  EXPECT_EQ(utf8_str_To_utf16_str("\xC3(", units), 0);
}

TEST(Buffers, Utf8ToUtf16AndBack) {
  QZLogCapture capture;
  const char text[] = "a\xDF\xBF\xE4\xB8\xAD\xF0z";  // 0xF0 is skipped, with a debug line
  // Both numbers work in two directions: the length goes in as bytes available and comes back as
  // bytes consumed, while the count is purely a result.
  uint32_t length = sizeof(text) - 1;
  uint16_t units[16];
  uint32_t count = 0;
  EXPECT_EQ(utf8_to_utf16(text, &length, units, &count), 4);
  EXPECT_EQ(length, sizeof(text) - 1);
  const uint16_t expected[] = {'a', 0x7FF, 0x4E2D, 'z'};
  EXPECT_EQ(std::memcmp(units, expected, sizeof(expected)), 0);
  EXPECT_EQ(capture.count("ANDROID_D", " ... utf8_to_utf16() error!/n"), 1);

  // This length is in bytes, not units. The three units 0x7FF, 0x4E2D and 'z' become 2 + 3 + 1 = 6
  // bytes.
  uint32_t byteLength = 3 * 2;
  char out[16] = {};
  int outCount = 0;
  EXPECT_EQ(utf16_to_utf8(expected + 1, &byteLength, out, &outCount), 6);
  EXPECT_EQ(outCount, 6);
  EXPECT_EQ(bytes(out, 6), "\xDF\xBF\xE4\xB8\xADz");
  // An odd trailing byte is not consumed.
  byteLength = 3;
  EXPECT_EQ(utf16_to_utf8(expected, &byteLength, out, &outCount), 1);
  EXPECT_EQ(byteLength, 2u);
}

// The return value is 0 when everything was converted, 1 when the output was too small and -1 for
// input it refuses.
TEST(Buffers, Utf82UniCodeModes) {
  const char text[] = "a\xC3\xA9\xE4\xB8\xAD";
  int count = 0;
  EXPECT_EQ(UTF82UniCode(text, 6, nullptr, &count), 0);
  EXPECT_EQ(count, 3);

  wchar_t out[4] = {};
  // The count is capacity before the call and characters stored after it, so it has to be set
  // again each time.
  count = 2;
  EXPECT_EQ(UTF82UniCode(text, 6, out, &count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(out[1], 0xE9);
  count = 3;
  EXPECT_EQ(UTF82UniCode(text, 6, out, &count), 0);
  EXPECT_EQ(out[2], 0x4E2D);
  count = 4;
  // Room is not the reason for this failure: 4-byte sequences are refused.
  EXPECT_EQ(UTF82UniCode("\xF0\x9F\x98\x80", 4, out, &count), -1);
  EXPECT_EQ(UTF82UniCode("\x80", 1, nullptr, &count), -1);
}

TEST(Buffers, UniCode2Utf8Modes) {
  const uint32_t codes[] = {'a', 0x100, 0x7FF, 0x800, 0x1F600};
  int length = 0;
  EXPECT_EQ(UniCode2UTF8(codes, 5, nullptr, &length), 0);
  EXPECT_EQ(length, 1 + 2 + 2 + 3 + 3);  // 0x1F600 counts by its low 16 bits (0xF600)

  char out[16] = {};
  // Here too the length is capacity going in and bytes written coming out.
  length = sizeof(out);
  EXPECT_EQ(UniCode2UTF8(codes, 3, out, &length), 0);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(bytes(out, 5), "a\xC4\x80\xDF\xBF");

  length = 4;  // 'a' and U+0100 fit, U+07FF does not
  // The third character needs 2 bytes and only 1 is left, so it is not split; the length reports
  // the 3 bytes stored.
  EXPECT_EQ(UniCode2UTF8(codes, 3, out, &length), 1);
  EXPECT_EQ(length, 3);
}

}  // namespace
