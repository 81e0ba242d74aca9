// The caption format of progress bars: what scripts may give and what it
// prints.
#include <string>

#include "qzgui/value/QZOutputFormat.h"
#include "tests/support/LogCapture.h"
#include "tests/gui/support/QZGuiTest.h"

using QZGUI::QZOutputFormat;

namespace guitest {
namespace {

// The buffer starts out empty, so a print that writes nothing yields "". size is the room print is
// told about, not the real 300 bytes, and must not exceed them; the default 50 leaves 49
// characters and the terminator.
std::string printed(const QZOutputFormat& f, double value, double maximum, size_t size = 50) {
  char buffer[300] = "";
  f.print(buffer, size, value, maximum);
  return buffer;
}

TEST(OutputFormatTest, AcceptedFormatsPrintTheValueThenTheMaximum) {
  struct Case {
    const char* format;
    double value, maximum;
    std::string text;
  } cases[] = {
      {"%d/%d", 37.9, 100, "37/100"},
      {"HP", 1, 2, "HP"},
      {"", 1, 2, ""},
      {"%d%%", 42, 100, "42%"},
      {"100%%", 1, 2, "100%"},
      {"%u of %i", 3, 4, "3 of 4"},
      {"[%5d|%-4u]", 12, 7, "[   12|7   ]"},
      {"%03d", 7, 0, "007"},
      {"%+d", 5, 0, "+5"},
      {"%d/%d", -3, -1e30, "0/0"},                   // negative values saturate to 0
      {"%d/%u", 3e9, 5e9, "2147483647/4294967295"},  // and large ones to the top
      {"%d", 0.0 / 0.0, 0, "0"},                     // NaN
      {"%999d", 1, 0, std::string(49, ' ')},         // cut to the buffer
  };
  for (const Case& c : cases) {
    QZOutputFormat f;
    ASSERT_TRUE(f.assign(c.format)) << c.format;
    EXPECT_STREQ(f.c_str(), c.format);
    EXPECT_EQ(printed(f, c.value, c.maximum), c.text) << c.format;
  }
  QZOutputFormat f;
  EXPECT_EQ(printed(f, 37.9, 100), "37/100");  // the default
  // Two characters short of the limit, so that with "%d" the format is exactly kMaxLength long and
  // must still be accepted.
  std::string longest(QZOutputFormat::kMaxLength - 2, 'x');
  EXPECT_TRUE(f.assign((longest + "%d").c_str()));
  EXPECT_EQ(printed(f, 5, 0, 300), longest + "5");
}

TEST(OutputFormatTest, RefusedFormatsKeepThePreviousOne) {
  // One character past the limit and free of any conversion, so its length alone is the ground for
  // refusal.
  std::string overLong(QZOutputFormat::kMaxLength + 1, 'x');
  const char* refused[] = {
      "%d/%d/%d", "%s", "%n",   "%*d", "%.2d",   "%ld",   "%hd",
      "%x",       "%f", "%p",   "%d%", "%",      "%5%",   "%1000d",
      "%#d",      "%c", "%1$d", "%qd", "%d%d%d", nullptr, overLong.c_str(),
      "%d %s %d",
  };
  for (const char* text : refused) {
    QZOutputFormat f;
    // Differs from the default on purpose: 9 of 10 must print "9 HP", while a fall back to the
    // default would print "9/10".
    ASSERT_TRUE(f.assign("%d HP"));
    QZLogCapture log;
    EXPECT_FALSE(f.assign(text)) << (text ? text : "null");
    EXPECT_STREQ(f.c_str(), "%d HP");
    EXPECT_EQ(printed(f, 9, 10), "9 HP");
    // The null row is checked for the refusal and the kept format, not for the log entry.
    if (text) {
      EXPECT_TRUE(log.contains("", "output format refused")) << text;
    }
  }
}

}  // namespace
}  // namespace guitest
