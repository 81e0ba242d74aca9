// The bridge's text conversion as pure functions: standard and modified
// UTF-8 to UTF-16 and back, invalid input as U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "platform/jni/JniText.h"

using namespace engine::jnitext;

namespace {

std::u16string u16(const std::string& s) {
  return utf8ToUtf16(s.data(), s.size());
}

}  // namespace

TEST(JniText, ValidUtf8RoundTripsThroughUtf16) {
  const std::string aTexts[] = {"",
                                "plain",
                                std::string("nul\0inside", 10),
                                "h\xC3\xA9llo",
                                "\xE4\xB8\xAD\xE6\x96\x87",
                                "\xF0\x9F\x98\x80 smile",
                                "\xF4\x8F\xBF\xBF"};
  for (const std::string& s : aTexts) {
    const std::u16string w = u16(s);
    EXPECT_EQ(utf16ToUtf8(w.data(), w.size()), s);
  }
  EXPECT_EQ(u16("\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));
  EXPECT_EQ(u16("\xF0\x9F\x98\x80").size(), 2u);
}

TEST(JniText, EachIllFormedSequenceIsOneReplacement) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  const Case aCases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\x80"
       "b",
       u"a\uFFFDb"},                                      // stray continuation
      {"\xC3", u"\uFFFD"},                                // cut at the end
      {"\xE4\xB8", u"\uFFFD"},                            // cut three-byte
      {"\xE4\xB8z", u"\uFFFDz"},                          // cut, then ASCII
      {"\xC0\x80", u"\uFFFD\uFFFD"},                      // overlong NUL (standard)
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF0\x9F\x98", u"\uFFFD"},                        // cut four-byte
  };
  for (const Case& c : aCases) EXPECT_EQ(u16(c.in), c.out) << testing::PrintToString(c.in);
  const char16_t aLone[] = {u'a', 0xD800, u'b', 0xDC00};
  EXPECT_EQ(utf16ToUtf8(aLone, 4),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(JniText, ModifiedUtf8IsJavasForm) {
  const std::u16string w(u"a\0\U0001F600", 4);
  const std::string m = utf16ToModifiedUtf8(w.data(), w.size());
  EXPECT_EQ(m, "a\xC0\x80\xED\xA0\xBD\xED\xB8\x80");
  EXPECT_EQ(modifiedUtf8ToUtf16(m.data(), m.size()), w);
  // Standard four-byte forms are not modified UTF-8.
  EXPECT_EQ(modifiedUtf8ToUtf16("\xF0\x9F\x98\x80", 4), u"\uFFFD\uFFFD\uFFFD\uFFFD");
  EXPECT_TRUE(utf8ToUtf16(nullptr, 5).empty());
  EXPECT_TRUE(utf16ToUtf8(nullptr, 5).empty());
}
