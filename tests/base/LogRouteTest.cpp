#include "common/log/QZLog.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Without init() the logger still routes to the system log (lines for the
// file are dropped).
TEST(QZLogRoutes, LevelsReachTheSystemLogUnderTheirTags) {
  QZLogCapture capture;
  QZLog& log = QZSingleton<QZLog>::get_instance();
  log.trace("t %d", 1);
  log.debug("d %d", 2);
  log.info("i %d", 3);
  log.warn("w %d", 4);
  log.error("e %d", 5);
  log.info_str("100% literal %s");
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].tag, "ANDROID_D");
  EXPECT_EQ(lines[0].priority, 3);
  EXPECT_EQ(lines[1].tag, "ANDROID_I");
  EXPECT_EQ(lines[2].tag, "ANDROID_W");
  EXPECT_EQ(lines[3].tag, "ANDROID_E");
  EXPECT_EQ(lines[3].priority, 6);
  EXPECT_NE(lines[1].text.find(",INFO]i 3"), std::string::npos);
  EXPECT_NE(lines[4].text.find(",INFO] 100% literal %s"), std::string::npos);
  // DEBUG lines carry the time without the date.
  EXPECT_EQ(lines[0].text.find(", "), std::string::npos);
  EXPECT_EQ(lines[1].text[4], '-');
}

}  // namespace
