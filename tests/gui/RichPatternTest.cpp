// The markup's patterns: offsets and groups, the pruned searches against a
// plain PCRE2 search of the same pattern, and hostile texts that must end
// quickly (a limit reached is no match and one log line).
#include <random>
#include <string>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <gtest/gtest.h>
#include <pcre2.h>

#include "qzgui/richtext/QZRichPatterns.h"
#include "tests/support/LogCapture.h"

using QZGUI::QZRichMatch;
using QZGUI::QZRichRegex;
namespace P = QZGUI::QZRichPatterns;

namespace {

TEST(RichPatternTest, GroupsAndOffsets) {
  QZRichMatch m;
  const std::string text = "ab</font x='1'>c";
  ASSERT_TRUE(P::searchTag(text.data(), text.size(), 0, &m));
  EXPECT_EQ(m.start(0), 2);
  EXPECT_EQ(m.end(0), 15);
  EXPECT_EQ(m.length(1), 1);
  EXPECT_EQ(text.substr(m.start(2), m.length(2)), "font");
  EXPECT_EQ(text.substr(m.start(3), m.length(3)), " x='1'");
  EXPECT_FALSE(P::searchTag(text.data(), text.size(), 3, &m));

  const std::string attrs = " a = 'x y' b=\"z\"";
  ASSERT_TRUE(P::searchAttribute(attrs.data(), attrs.size(), 0, &m));
  EXPECT_EQ(attrs.substr(m.start(1), m.length(1)), "a");
  EXPECT_EQ(attrs.substr(m.start(2), m.length(2)), "x y");
  EXPECT_FALSE(m.has(3));
  EXPECT_EQ(m.start(4), -1);
  ASSERT_TRUE(P::searchAttribute(attrs.data(), attrs.size(), m.end(0), &m));
  EXPECT_FALSE(m.has(1));
  EXPECT_EQ(attrs.substr(m.start(3), m.length(3)), "b");
  EXPECT_EQ(attrs.substr(m.start(4), m.length(4)), "z");

  // The leftmost whole element: from the first FONT to the end.
  const std::string content = "<FONT a>x</FONT><FONT b>y</FONT>";
  ASSERT_TRUE(P::searchLastElement(content.data(), content.size(), &m));
  EXPECT_EQ(m.start(0), 0);
  EXPECT_EQ(m.end(0), static_cast<int>(content.size()));
  const std::string image = "ab<img imgfile='x'/>";
  ASSERT_TRUE(P::searchLastElement(image.data(), image.size(), &m));
  EXPECT_EQ(m.start(0), 2);
  EXPECT_TRUE(m.has(1));
  EXPECT_FALSE(P::searchLastElement("ab", 2, &m));
}

TEST(RichPatternTest, PcreTreatsLineFeedAsTheNewline) {
  uint32_t newline = 0;
  ASSERT_GE(pcre2_config(PCRE2_CONFIG_NEWLINE, &newline), 0);
  EXPECT_EQ(newline,
            static_cast<uint32_t>(PCRE2_NEWLINE_LF));  // "." and "$" as searchLastElement assumes
}

// The pruned searches answer exactly what a plain search of the pattern answers.
TEST(RichPatternTest, PrunedSearchesAgreeWithPlainSearches) {
  std::mt19937 random(7);
  const std::string alphabet = "<>/ab_9 ='\"\n|\tx";
  const std::string words[] = {"<a", "</a>", "<b>", "</b>", "a='", "b=\"", "/>", "<a x>", ">"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    int n = static_cast<int>(random() % 24);
    for (int i = 0; i < n; ++i) {
      if (random() % 3 == 0)
        text += words[random() % (sizeof(words) / sizeof(words[0]))];
      else
        text += alphabet[random() % alphabet.size()];
    }
    SCOPED_TRACE(text);
    for (size_t start = 0; start <= text.size(); start += 1 + text.size() / 3) {
      QZRichMatch pruned, plain;
      bool a = P::searchAttribute(text.data(), text.size(), start, &pruned);
      bool b = P::attributePattern().search(text.data(), text.size(), start, &plain);
      ASSERT_EQ(a, b);
      for (int g = 0; a && g < 5; ++g) {
        ASSERT_EQ(pruned.start(g), plain.start(g));
        ASSERT_EQ(pruned.end(g), plain.end(g));
      }
    }
    text += '>';
    QZRichMatch pruned, plain;
    bool a = P::searchLastElement(text.data(), text.size(), &pruned);
    bool b = P::lastElementPattern().search(text.data(), text.size(), 0, &plain);
    ASSERT_EQ(a, b);
    for (int g = 0; a && g < 8; ++g) {
      ASSERT_EQ(pruned.start(g), plain.start(g));
      ASSERT_EQ(pruned.end(g), plain.end(g));
    }
  }
}

std::string repeat(const std::string& piece, size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

// Texts that cost a plain search the square of their length, and texts
// that exhaust the match limit: each ends at once (no timing asserted; the
// suite's time-out is the bound).
TEST(RichPatternTest, HostileTextsEndQuickly) {
  const size_t n = 64 * 1024;
  QZRichMatch m;
  std::string lt = repeat("<a", n);
  EXPECT_FALSE(P::searchTag(lt.data(), lt.size(), 0, &m));
  std::string name = std::string(n, 'a');
  EXPECT_FALSE(P::searchAttribute(name.data(), name.size(), 0, &m));
  std::string open = repeat("<a x>", n) + "y>";
  EXPECT_FALSE(P::searchLastElement(open.data(), open.size(), &m));
  std::string other = repeat("<b>", n) + "</a>";
  EXPECT_FALSE(P::searchLastElement(other.data(), other.size(), &m));
  std::string fed = repeat("<a", n) + ">\n</a>";
  EXPECT_FALSE(P::searchLastElement(fed.data(), fed.size(), &m));

  // The backreference tries every length of a long name, each over a long
  // body: the match limit ends it as no match, with one log line.
  QZLogCapture log;
  unsigned long before = QZRichRegex::limitsReached();
  std::string names = "<" + std::string(n / 2, 'a') + ">" + std::string(n / 2, 'x') + "</a>";
  EXPECT_FALSE(P::searchLastElement(names.data(), names.size(), &m));
  EXPECT_EQ(QZRichRegex::limitsReached(), before + 1);
  EXPECT_EQ(log.count("", "reached the match limit"), 1);
}

}  // namespace
