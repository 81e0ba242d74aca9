/*
 * Checks the general helpers: rounded allocation, bit and power-of-two arithmetic, hex text,
 * formatted and trimmed C strings, replacement, reversible scrambling and comment stripping.
 * Results of format_string and the wide-character conversions are heap memory freed here with
 * free, while replace_string returns its input pointer or a buffer of the calling thread. Input
 * too long for replace_string or string_decrypt is expected to be refused with a logged warning,
 * which a QZLogCapture makes visible.
 */
#include "common/utils/util.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

TEST(Util, AllocatorsRoundToFourAndRefuseBadSizes) {
  void* p = qz_calloc(5, 4);
  ASSERT_NE(p, nullptr);
  std::memset(p, 1, 32);  // 8 elements of 4 bytes are there (ASan checks)
  std::free(p);
  // Sizes go up to a multiple of 4: 5 becomes 8, and 9 becomes 12 below. The writes fill the
  // rounded size, so a memory checker would report a block that is too small.
  p = qz_malloc(5);
  std::memset(p, 0, 8);
  p = qz_realloc(p, 9);
  std::memset(p, 0, 12);
  std::free(p);
  // A negative size is refused before it can turn into a huge unsigned one.
  EXPECT_EQ(qz_malloc(-1), nullptr);
  EXPECT_EQ(qz_calloc(-1, 4), nullptr);
  EXPECT_EQ(calc_align(13, 8), 16);
  EXPECT_EQ(calc_align(16, 8), 16);
  EXPECT_EQ(calc_align(1, 128), 128);
}

TEST(Util, Numbers) {
  EXPECT_DOUBLE_EQ(qz_round(2.345, 2), 2.35);
  // Halves round away from zero on both sides.
  EXPECT_DOUBLE_EQ(qz_round(-2.345, 2), -2.35);
  EXPECT_DOUBLE_EQ(qz_round(1.5, 0), 2.0);
  EXPECT_DOUBLE_EQ(qz_round(1.2, 0), 1.0);

  // Zero counts as a power of two but not of four. A power of four has its single bit at an even
  // position: 16 has bit 4, 8 has bit 3.
  struct {
    int v;
    bool p2, p4;
  } powers[] = {{0, true, false},  {1, true, true},    {2, true, false},      {4, true, true},
                {6, false, false}, {8, true, false},   {16, true, true},      {24, false, false},
                {64, true, true},  {-4, false, false}, {1 << 30, true, true}, {3, false, false}};
  for (const auto& c : powers) {
    EXPECT_EQ(is_power2(c.v), c.p2) << c.v;
    EXPECT_EQ(is_power4(c.v), c.p4) << c.v;
  }
  // 6 lies midway between 4 and 8 and goes up; 5 is nearer to 4.
  EXPECT_EQ(near_pow2(6), 8);
  EXPECT_EQ(near_pow2(5), 4);
  EXPECT_EQ(near_pow2(16), 16);
  EXPECT_EQ(next_pow2(17), 32);
  EXPECT_EQ(next_pow2(0), 0);
  // The next power would be 2^31, which an int cannot hold, so the result is 0.
  EXPECT_EQ(next_pow2((1 << 30) + 1), 0);
  EXPECT_EQ(pre_pow2(17), 16);
  EXPECT_EQ(pre_pow2(0), 0);
  EXPECT_EQ(pre_pow2(0x7FFFFFFF), 1 << 30);
  EXPECT_EQ(static_cast<unsigned>(reverse_int(0x12345678)), 0x78563412u);
  EXPECT_EQ(reverse_int(0x0000FF00), 0x00FF0000);
  EXPECT_EQ(reverse_char(0x01), 0x80);
  // reverse_int swaps bytes, but reverse_char mirrors bits: 11000100 becomes 00100011.
  EXPECT_EQ(reverse_char(0xC4), 0x23);
  for (unsigned v : {0u, 1u, 2u, 255u, 0x80000000u, 0xFFFFFFFFu, 123456789u})
    EXPECT_EQ(gray_to_bin(bin_to_gray(v)), v);
  EXPECT_FALSE(is_big_endian());
  // In C++ -3 % 2 is -1, so a comparison of the remainder with 1 would miss negative odd numbers.
  EXPECT_TRUE(is_odd_number(-3));
}

TEST(Util, HexText) {
  EXPECT_EQ(V2H(11), 'B');
  EXPECT_EQ(V2H(16), '0');
  EXPECT_EQ(H2B("fF"), 0xFF);
  EXPECT_EQ(H2W("1A2b"), 0x1A2B);
  EXPECT_EQ(H2DW("DEADBEEF"), 0xDEADBEEFu);
  char out[8] = {0};
  // The length -1 stands for the whole text. Conversion ends at the first pair that is not hex, so
  // the digits after "zz" are not reached.
  EXPECT_EQ(HEX2BIN("0a1Bzz44", static_cast<unsigned>(-1), out, sizeof out), 2u);
  EXPECT_EQ(static_cast<unsigned char>(out[1]), 0x1B);
  // Eight digits would make 4 bytes; the output size of 3 cuts this short.
  EXPECT_EQ(HEX2BIN("00112233", 8, out, 3), 3u);
  const char data[3] = {'\x00', '\xAB', '\x7F'};
  char hex[7] = {0};
  bin_to_hex(hex, data, 3);
  EXPECT_STREQ(hex, "00AB7F");
  char back[3];
  hex_to_bin(back, hex, 6);
  EXPECT_EQ(std::memcmp(back, data, 3), 0);
  // A length of -1 reads to the end, 2 takes "20" from "2024", and 100 still ends with the text.
  // Letters or a 0x prefix select base 16, so "1A" is 26 while "12" stays 12.
  struct {
    const char* text;
    int length;
    unsigned value;
  } numbers[] = {{"0x1A", -1, 26}, {"1A", -1, 26},  {"1a", -1, 26}, {"12", -1, 12},
                 {"ff", -1, 255},  {"2024", 2, 20}, {"  7", -1, 7}, {"99999", 100, 99999}};
  for (const auto& n : numbers) EXPECT_EQ(atoix(n.text, n.length), n.value) << n.text;
}

TEST(Util, FormattedText) {
  char buf[8];
  strcpy_var(buf, sizeof buf, "%s", "abcdefghij");
  EXPECT_STREQ(buf, "abcdef");  // size - 2 characters
  std::strcpy(buf, "ab");
  // The limit counts what is already there: 2 characters leave room for 4 more of the 6.
  strcat_var(buf, sizeof buf, "%d", 12345678);
  EXPECT_STREQ(buf, "ab1234");
  std::strcpy(buf, "abcdefg");
  // With 7 characters the text is already over the limit, and it is left alone instead of being
  // cut.
  strcat_var(buf, sizeof buf, "x");
  EXPECT_STREQ(buf, "abcdefg");

  char* f = format_string("%d-%s", 7, "x");
  EXPECT_STREQ(f, "7-x");
  std::free(f);
  // A null format still gives a heap string, which the caller has to free.
  f = format_string(nullptr);
  EXPECT_STREQ(f, "");
  std::free(f);

  char num[32];
  float_to_str(num, sizeof num, 1.5);
  EXPECT_STREQ(num, "1.5");
  float_to_str(num, sizeof num, 2.0);
  EXPECT_STREQ(num, "2");
  EXPECT_TRUE(is_all_digit("-123", 3));
  EXPECT_FALSE(is_all_digit("12a", 3));
  EXPECT_FALSE(is_all_digit("", 0));

  // Blanks go outside quotes and stay inside them. The work is done in place, so the argument must
  // be a writable array.
  char spaced[] = "a b 'c d' \"e f\" g";
  EXPECT_STREQ(trim_space(spaced), "ab'c d'\"e f\"g");
  char right[] = "ab  ";
  rigth_trim(right, 4);
  EXPECT_STREQ(right, "ab");
  char blank[] = "   ";
  rigth_trim(blank, 3);
  EXPECT_STREQ(blank, "");
  EXPECT_STREQ(left_trim("  \tx y", 6), "x y");
  EXPECT_EQ(get_token_count("a,b,c", ','), 3);
  EXPECT_EQ(get_token_count(nullptr, ','), 0);
  EXPECT_EQ(get_token_count("abcd", 0), 4);

  char* narrow = wchar_to_char(L"abc");
  EXPECT_STREQ(narrow, "abc");
  std::free(narrow);
  wchar_t* wide = char_to_wchar("xy");
  EXPECT_EQ(std::wstring(wide), L"xy");
  std::free(wide);
  EXPECT_EQ(wchar_to_char(L""), nullptr);
}

TEST(Util, ReplaceStringRefusesResultsOverTheBuffer) {
  EXPECT_STREQ(replace_string("a-b-c", "-", "+="), "a+=b+=c");
  const char* same = "abc";
  // Without a match the input pointer itself comes back, so the result must not be freed.
  EXPECT_EQ(replace_string(same, "x", "y"), same);
  EXPECT_EQ(replace_string(same, "", "y"), same);
  EXPECT_STREQ(replace_string("aaa", "a", "aa"), "aaaaaa");

  std::string many(2000, 'a');
  QZLogCapture capture;
  EXPECT_EQ(std::strlen(replace_string(many.c_str(), "a", "bb")), 4000u);  // fits
  EXPECT_FALSE(capture.contains("ANDROID_W", "replace_string"));
  std::string more(2100, 'a');
  // The result would need 4200 characters. It is refused by returning the input pointer, and the
  // warning is the one sign that nothing was replaced.
  EXPECT_EQ(replace_string(more.c_str(), "a", "bb"), more.c_str());
  EXPECT_TRUE(capture.contains("ANDROID_W", "replace_string"));
}

TEST(Util, ReplaceStringBuffersBelongToTheirThread) {
  const char* mine = replace_string("x1", "1", "main");
  std::string other;
  // The result is copied inside the thread, because its buffer belongs to that thread. With a
  // shared buffer, mine would now read "xthread".
  std::thread([&] { other = replace_string("x1", "1", "thread"); }).join();
  EXPECT_STREQ(mine, "xmain");
  EXPECT_EQ(other, "xthread");
}

TEST(Util, ScramblerRoundTrips) {
  const char* cases[][2] = {{"hello world", "key"},
                            {"short", "a much longer key than the text"},
                            {"kkkkeeeyyy", "key"},  // characters equal to the key's
                            {"odd", "k"},
                            {"", "k"}};
  for (const auto& c : cases) {
    char enc[64], dec[64];
    string_encrypt(enc, c[0], c[1]);
    // The scrambled text is itself a C string: a zero byte in it would shorten it here and cut off
    // the decrypted text.
    EXPECT_EQ(std::strlen(enc), std::strlen(c[0]));
    string_decrypt(dec, enc, c[1]);
    EXPECT_STREQ(dec, c[0]);
  }
  char out[16];
  string_encrypt(out, "plain", "");
  EXPECT_STREQ(out, "plain");
  string_decrypt(out, "plain", "");
  EXPECT_STREQ(out, "plain");

  QZLogCapture capture;
  std::string big(300, 'z');
  char wide[400];
  // The old content shows that a refused call empties the output instead of leaving it as it was.
  std::strcpy(wide, "junk");
  string_decrypt(wide, big.c_str(), "k");
  EXPECT_STREQ(wide, "");
  EXPECT_TRUE(capture.contains("ANDROID_W", "string_decrypt"));
}

TEST(Util, SkipRemarkDropsCommentsOutsideStrings) {
  QZTempDir dir;
  const std::string src = dir.write("in.txt",
                                    "a = 1; // note\n"
                                    "b = \"// kept\"; /* gone */c\n"
                                    "d = '\"'; // x\n");
  const std::string dst = dir.file("out.txt");
  ASSERT_EQ(skip_remark(src.c_str(), dst.c_str()), 0);
  // The block comment leaves a blank in its place, and a line comment keeps its newline. The
  // double quote in single quotes opens no string, otherwise the remark after it would survive.
  EXPECT_EQ(QZTempDir::read(dst), " a = 1; \nb = \"// kept\";  c\nd = '\"'; \n");
  EXPECT_EQ(skip_remark(dir.file("missing").c_str(), dst.c_str()), -1);
}

TEST(Util, CaseAndSeparators) {
  char t[] = "AbC-9";
  EXPECT_STREQ(str_to_lower(t), "abc-9");
  EXPECT_STREQ(str_to_upper(t), "ABC-9");
  char p[] = "a\\b\\c";
  // The separators change in place and the same pointer is returned, so a literal could not be
  // passed.
  EXPECT_EQ(internal_path(p), p);
  EXPECT_STREQ(p, "a/b/c");
}

}  // namespace
