/*
 * Checks the string helpers on literal inputs: trimming and splitting, searches in both
 * directions, prefix and suffix tests, replacement, and taking paths apart. The searches run from
 * tables whose rows give text, pattern, start index, case flag and expected index, with -1 for no
 * match. The path cases work on names as plain text, and the tests create no such files.
 */
#include "common/utils/QZStringUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using S = QZStringUtil;

TEST(QZStringUtil, TrimSplitCount) {
  EXPECT_EQ(S::trim("  a b\t"), "a b");
  // A string of nothing but blanks comes back as it was, unlike text that has blanks at its ends.
  EXPECT_EQ(S::trim("   "), "   ");
  EXPECT_EQ(S::trim(""), "");
  EXPECT_EQ(S::WhiteSpace(), std::string("\t\n\v\f\r "));
  EXPECT_EQ(S::WhiteSpace(L' ').size(), 6u);

  // The entry put in first shows that splitting appends to the vector instead of clearing it. The
  // empty pieces around the commas are dropped, so ",a,,b," adds just a and b.
  std::vector<std::string> parts{"kept"};
  S::split_string(parts, ",a,,b,", ',');
  EXPECT_EQ(parts, (std::vector<std::string>{"kept", "a", "b"}));
  S::split_string(parts, nullptr, ',');
  EXPECT_EQ(parts.size(), 3u);
  std::string t = "a;b;c";
  // This counts separators, not pieces: "a;b;c" gives 2. The free function get_token_count from
  // util.h gives 3 for the same shape of text.
  EXPECT_EQ(S::get_token_count(t, ';'), 2);
}

TEST(QZStringUtil, Searches) {
  struct Case {
    const char* text;
    const char* pattern;
    unsigned from;
    bool cs;
    int at;
  };
  // "aaab" with "aab" needs a restart inside a partial match: the try at 0 fails on its third
  // character and the match begins at 1. An empty pattern gives the text length, and null text or
  // a start past the end gives -1.
  const Case finds[] = {
      {"Hello", "lo", 0, true, 3}, {"Hello", "LL", 0, false, 2}, {"Hello", "LL", 0, true, -1},
      {"aaab", "aab", 0, true, 1}, {"abc", "abcd", 0, true, -1}, {"abcabc", "abc", 1, true, 3},
      {"abc", "", 0, true, 3},     {nullptr, "a", 0, true, -1},  {"abc", "c", 9, true, -1}};
  for (const Case& c : finds)
    EXPECT_EQ(S::find(c.text, c.pattern, c.from, c.cs), c.at)
        << (c.text ? c.text : "null") << "/" << c.pattern;

  // The start index is the last place where a match may begin. With 2, the copy at 3 in "abcabc"
  // is out of reach and 0 is found; 100 is beyond the end and acts like the last position.
  const Case lasts[] = {{"abcabc", "abc", 100, true, 3},  {"abcabc", "abc", 2, true, 0},
                        {"abcABC", "abc", 100, false, 3}, {"", "a", 0, true, -1},
                        {"ab", "abc", 5, true, -1},       {"xyz", "q", 5, true, -1}};
  for (const Case& c : lasts)
    EXPECT_EQ(S::find_from_last(c.text, c.pattern, c.from, c.cs), c.at)
        << c.text << "/" << c.pattern;

  EXPECT_EQ(S::find_char("abcb", 'b', 2, true), 3);
  EXPECT_EQ(S::find_char("ABC", 'b', 0, false), 1);
  EXPECT_EQ(S::find_char(nullptr, 'b', 0, true), -1);
  EXPECT_EQ(S::find_from_last("abcb", 'b', 2, true), 1);
  EXPECT_EQ(S::find_from_last("abcb", 'b', 99, true), 3);
  EXPECT_EQ(S::find_from_last("", 'b', 0, true), -1);
}

TEST(QZStringUtil, PrefixSuffixReplace) {
  EXPECT_TRUE(S::starts_with("http://x", "http"));
  EXPECT_TRUE(S::starts_with("abc", ""));
  EXPECT_FALSE(S::starts_with("ab", "abc"));
  std::string url = "HTTP://host";
  EXPECT_TRUE(S::starts_with(url, "http", false));
  EXPECT_FALSE(S::starts_with(url, "http", true));
  std::string image = "image.PNG";
  EXPECT_TRUE(S::ends_with(image, ".png", false));
  EXPECT_FALSE(S::ends_with(image, ".png", true));
  std::string shortText = "ng";
  EXPECT_FALSE(S::ends_with(shortText, ".png", false));
  // Inserted text is not searched again, so three characters become six and the replacement ends.
  EXPECT_EQ(S::replace_string("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(S::replace_string("abc", "", "x"), "abc");
  EXPECT_EQ(S::replace_string("a.b.c", ".", ""), "abc");
}

TEST(QZStringUtil, PathParts) {
  // A dot in a directory name does not count as an extension, and "file.tar.gz" loses just its
  // last one.
  EXPECT_EQ(S::basename("dir.v2/file"), "dir.v2/file");
  EXPECT_EQ(S::basename("dir/file.tar.gz"), "dir/file.tar");
  EXPECT_EQ(S::filename("a/b/c.png"), "c.png");
  EXPECT_EQ(S::filename("c.png"), "c.png");
  EXPECT_EQ(S::parentdir("a/b/c.png"), "a/b");
  EXPECT_EQ(S::parentdir("c.png"), "");
  EXPECT_EQ(S::rootdir("ui/icons/a.png", '/'), "ui");
  EXPECT_EQ(S::rootdir("a.png", '/'), "/");
  EXPECT_EQ(S::relativepath("base/sub/x", "base"), "sub/x");
  EXPECT_EQ(S::relativepath("base/", "base"), "");
  EXPECT_EQ(S::relativepath("x", ""), "x");
  EXPECT_EQ(S::internalpath("a\\b\\c"), "a/b/c");
  EXPECT_EQ(S::nativepath("a/b"), "a/b");
  EXPECT_EQ(S::file_extension("C:file.txt"), ".txt");
  EXPECT_EQ(S::file_extension("dir/.profile"), "");
  EXPECT_EQ(S::file_extension("dir/name"), "");
  EXPECT_EQ(S::file_extension("a.b/c.PNG"), ".PNG");

  // The same three strings serve the three calls, so a part that is absent must be cleared: ".map"
  // has to give way to an empty extension.
  std::string dir = "x", name = "x", ext = "x";
  S::split_path("Data\\Maps\\Town.MAP", dir, name, ext, true);
  EXPECT_EQ(dir, "Data/Maps/");
  EXPECT_EQ(name, "Town");
  EXPECT_EQ(ext, ".map");
  S::split_path("v1.2/readme", dir, name, ext, false);
  EXPECT_EQ(dir, "v1.2/");
  EXPECT_EQ(name, "readme");
  EXPECT_EQ(ext, "");
  S::split_path("plain", dir, name, ext, false);
  EXPECT_EQ(dir, "");
  EXPECT_EQ(name, "plain");
}

}  // namespace
