// The frame clock under a stepped clock.
#include <gtest/gtest.h>

#include "qzcore/core/qzTimeSystem.h"

namespace {

uint32_t s_now = 0;
time_t s_wall = 0;
uint32_t steppedClock() {
  return s_now;
}
time_t steppedWall() {
  return s_wall;
}

class TimeSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both clocks and their start values are in place before initial(), which takes the baseline
    // reading; the first test expects 1000000 from it.
    QZTimeSystem::setClockForTest(steppedClock);
    QZTimeSystem::setWallClockForTest(steppedWall);
    s_now = 1000000;
    s_wall = 1700000000;
    ts.initial();
  }
  void TearDown() override {
    // The hooks are set through the class, not through ts, so they would stay in force after this
    // fixture is gone.
    QZTimeSystem::setClockForTest(nullptr);
    QZTimeSystem::setWallClockForTest(nullptr);
  }
  void step(uint32_t ms) {
    s_now += ms;
    ts.tick();
  }
  QZTimeSystem ts;
};

TEST(TimeSpan, WrapAware) {
  EXPECT_EQ(QZTimeSystem::calcTimeSpan(5, 5), 0u);
  EXPECT_EQ(QZTimeSystem::calcTimeSpan(3, 10), 7u);
  // Past the wrap the span is counted as (0xFFFFFFFF - from) + to: here 15 + 16 = 31, and 0 + 0 =
  // 0 in the next line.
  EXPECT_EQ(QZTimeSystem::calcTimeSpan(0xFFFFFFF0u, 16), 31u);
  EXPECT_EQ(QZTimeSystem::calcTimeSpan(0xFFFFFFFFu, 0), 0u);
}

TEST_F(TimeSystemTest, FirstFrameMeasuresFromInitial) {
  EXPECT_EQ(ts.getTickCount(), 0u);
  EXPECT_EQ(ts.getNowTime(), 1000000u);
  step(16);
  EXPECT_EQ(ts.getTickCount(), 1u);
  EXPECT_EQ(ts.getNowTime(), 1000016u);
  EXPECT_EQ(ts.getLastFrameSpan(), 16.0f);
}

TEST_F(TimeSystemTest, WindowsAtSteadySixteenMs) {
  step(16);
  EXPECT_EQ(ts.getAverageFrameTime(), 0.0f);  // 16 ms: the frame window is still open
  step(16);
  // 32 ms is above 20 ms, so the window closes: 32 ms over 2 frames gives 0.016 s.
  EXPECT_FLOAT_EQ(ts.getAverageFrameTime(), 0.016f);
  EXPECT_FLOAT_EQ(ts.getRunningTotal(), 0.016f);
  for (int i = 3; i <= 62; ++i) step(16);
  EXPECT_EQ(ts.getFramesPerSecond(), 0.0f);  // 992 ms
  step(16);                                  // 63rd frame: 1008 ms
  // 63 frames in 1.008 s.
  EXPECT_FLOAT_EQ(ts.getFramesPerSecond(), 62.5f);
  EXPECT_EQ(ts.getTickCount(), 63u);
}

TEST_F(TimeSystemTest, WindowsCloseOnlyAboveTheirSpan) {
  step(10);
  step(10);  // exactly 20 ms: stays open
  EXPECT_EQ(ts.getAverageFrameTime(), 0.0f);
  step(10);
  EXPECT_FLOAT_EQ(ts.getAverageFrameTime(), 0.010f);

  QZTimeSystem rate;
  rate.initial();
  s_now += 500;
  rate.tick();
  s_now += 500;
  rate.tick();  // exactly 1000 ms
  EXPECT_EQ(rate.getFramesPerSecond(), 0.0f);
  s_now += 1;
  rate.tick();
  EXPECT_FLOAT_EQ(rate.getFramesPerSecond(), 3000.0f / 1001.0f);
}

TEST_F(TimeSystemTest, ClockWrapBetweenFrames) {
  s_now = 0xFFFFFFF0u;
  ts.initial();
  step(32);  // reads 16 after the wrap
  EXPECT_EQ(ts.getNowTime(), 16u);
  EXPECT_EQ(ts.getLastFrameSpan(), 31.0f);
}

TEST_F(TimeSystemTest, ServerTime) {
  EXPECT_EQ(ts.getServerTime(), 0);
  ts.setServerTime(0);
  EXPECT_EQ(ts.getServerTime(), 0);
  // Zero and negative values do not start the server time: it stays 0 even as the wall clock moves
  // on by 100 s.
  ts.setServerTime(-5);
  s_wall += 100;
  EXPECT_EQ(ts.getServerTime(), 0);
  ts.setServerTime(1000);
  // Only the wall clock moves here, so the 5 s come from it and not from tick().
  s_wall += 5;
  EXPECT_EQ(ts.getServerTime(), 1005);
}

}  // namespace
