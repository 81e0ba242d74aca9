/*
 * Checks the base64 and URL codecs against fixed text pairs and by decoding what was just encoded.
 * The base64 tests encode through enc() and call the decoder directly. Malformed input has
 * expected values too: base64 decoding keeps what came before the first foreign character, and URL
 * decoding leaves a broken escape in place.
 */
#include "common/encrypt/QZBase64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string enc(const std::string& s) {
  return QZBase64::base64_encode(reinterpret_cast<const unsigned char*>(s.data()),
                                 static_cast<unsigned>(s.size()));
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(enc(c.first), c.second);
    EXPECT_EQ(QZBase64::base64_decode(c.second), c.first);
  }
}

TEST(Base64, EveryLengthUpTo300RoundTrips) {
  std::string data;
  for (int len = 0; len <= 300; ++len) {
    const std::string text = enc(data);
    // Each started group of three bytes gives four characters, padding included: 4 bytes give (4 +
    // 2) / 3 * 4 = 8.
    ASSERT_EQ(text.size(), static_cast<size_t>((len + 2) / 3 * 4));
    ASSERT_EQ(text.find_first_of("\r\n"), std::string::npos);
    ASSERT_EQ(QZBase64::base64_decode(text), data) << "length " << len;
    // The byte is added after the checks, so each pass tests exactly len bytes, starting with
    // none.
    data.push_back(static_cast<char>((len * 37 + 11) & 0xFF));  // NUL and high bytes included
  }
}

TEST(Base64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet) {
  EXPECT_EQ(QZBase64::base64_decode("Zm9v Zm9v"), "foo");
  // Two characters carry 12 bits, enough for one whole byte; a lone character with its 6 bits
  // gives none.
  EXPECT_EQ(QZBase64::base64_decode("Zm 9v"), "f");
  EXPECT_EQ(QZBase64::base64_decode("Zg==Zm9v"), "f");
  EXPECT_EQ(QZBase64::base64_decode("Z"), "");
  EXPECT_EQ(QZBase64::base64_decode("\xC3\xA4Zm9v"), "");
  EXPECT_TRUE(QZBase64::is_base64_code('+'));
  EXPECT_TRUE(QZBase64::is_base64_code('/'));
  EXPECT_FALSE(QZBase64::is_base64_code('='));
  EXPECT_FALSE(QZBase64::is_base64_code(0xE4));
}

TEST(UrlCodec, EncodeAndDecode) {
  EXPECT_EQ(QZBase64::url_encode("aZ09-_.~"), "aZ09-_.~");
  EXPECT_EQ(QZBase64::url_encode("a b&c"), "a+b%26c");
  EXPECT_EQ(QZBase64::url_encode("\xE4/"), "%E4%2F");

  EXPECT_EQ(QZBase64::url_decode("%e4"), "\xE4");
  EXPECT_EQ(QZBase64::url_decode("%E4"), "\xE4");
  EXPECT_EQ(QZBase64::url_decode("a+b%26c"), "a b&c");
  // The explicit length keeps the NUL, which would otherwise end the expected string before its
  // first character.
  EXPECT_EQ(QZBase64::url_decode(std::string("%00x", 4)), std::string("\0x", 2));
  // A "%" without two hexadecimal digits stays as it is, with nothing read past the end.
  EXPECT_EQ(QZBase64::url_decode("100%"), "100%");
  EXPECT_EQ(QZBase64::url_decode("%4"), "%4");
  EXPECT_EQ(QZBase64::url_decode("%zz%41"), "%zzA");

  const std::string all = [] {
    std::string s;
    for (int c = 0; c < 256; ++c) s += char(c);
    return s;
  }();
  EXPECT_EQ(QZBase64::url_decode(QZBase64::url_encode(all)), all);
}

TEST(UrlCodec, HexDigits) {
  EXPECT_EQ(QZBase64::to_hexx(11), 'B');
  EXPECT_EQ(QZBase64::to_hexx(0), '0');
  EXPECT_EQ(QZBase64::to_hexx(15), 'F');
  EXPECT_EQ(QZBase64::from_hex('b'), 11);
  EXPECT_EQ(QZBase64::from_hex('B'), 11);
  EXPECT_EQ(QZBase64::from_hex('9'), 9);
  // A non-digit gives the same 0 as '0', so the result alone cannot show bad input.
  EXPECT_EQ(QZBase64::from_hex('g'), 0);
}

}  // namespace
