/*
 * Checks that a log capture records priority, tag and text of the lines logged while it exists.
 */
#include "platform/log/SystemLog.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemLog, CaptureSeesPriorityTagAndPlainText) {
  QZLogCapture capture;
  // Text given to write is taken literally, so its percent signs survive; print formats its
  // arguments.
  SystemLog::write(SystemLog::PRIO_WARN, SystemLog::TAG_WARN, "100% plain %s");
  SystemLog::print(SystemLog::PRIO_DEBUG, SystemLog::TAG_DEBUG, "n=%d", 5);
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].priority, 5);
  EXPECT_EQ(lines[0].tag, "ANDROID_W");
  EXPECT_EQ(lines[0].text, "100% plain %s");
  EXPECT_EQ(lines[1].tag, "ANDROID_D");
  EXPECT_EQ(lines[1].text, "n=5");
  EXPECT_STREQ(SystemLog::tag_for(4), "ANDROID_I");
  EXPECT_STREQ(SystemLog::tag_for(6), "ANDROID_E");
}

}  // namespace
