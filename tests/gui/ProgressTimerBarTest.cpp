// The animated timer bar on stepped frames: the percentages its actions
// pass through, and when its caption shows.
#include <string>
#include <vector>

#include "platform/render/LabelTTF.h"
#include "platform/render/ProgressTimer.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/value/QZProgressTimerBar.h"
#include "tests/gui/support/QZGuiTest.h"

using engine::Point;
using QZGUI::QZProgressTimerBar;

namespace guitest {
namespace {

// Every test drives time itself: make() gives a bar whose animation steps last 0.5 s whatever
// distance they cover, and sample() moves the frames on, so an expected percentage follows from
// the sample time alone.
class ProgressTimerBarTest : public QZGuiTest {
 protected:
  QZProgressTimerBar* make() {
    QZProgressTimerBar* bar = QZProgressTimerBar::create(
        QZGUI::QZ9SpriteInfo::create(frameName("box").c_str()), frameName("green").c_str());
    EXPECT_NE(bar, nullptr);
    bar->setContentSize(engine::Size(40, 10));
    scene()->addChild(bar);
    bar->setSpeed(2);  // 0.5 s per step
    return bar;
  }
  float percent(QZProgressTimerBar* bar) { return bar->getProgressTimer()->getPercentage(); }
  std::string text(QZProgressTimerBar* bar) { return bar->getTextLabel()->getString(); }
  bool textShown(QZProgressTimerBar* bar) { return bar->getTextLabel()->isVisible(); }
  // Starts the actions (a first frame of 0 s), then samples the percentage
  // and whether the caption shows at each of the times (s), on 50 ms frames.
  std::vector<float> sample(QZProgressTimerBar* bar, std::vector<float> times,
                            std::vector<bool>* shown = nullptr) {
    // An interval action spends its first tick on setting its elapsed time to 0. Using that tick
    // up here keeps the samples from lagging one frame behind.
    frame(0);
    std::vector<float> got;
    int elapsedMs = 0;
    for (float t : times) {
      // Rounded to whole milliseconds, since a float such as 0.6f is not exact and a plain cut
      // could miss by one. Times count from the start of this call and must ascend; 0.25 s is
      // reached after five frames.
      int until = static_cast<int>(t * 1000 + 0.5f);
      while (elapsedMs < until) {
        frame(50);
        elapsedMs += 50;
      }
      got.push_back(percent(bar));
      if (shown) shown->push_back(textShown(bar));
    }
    return got;
  }
};

TEST_F(ProgressTimerBarTest, TheBarIsATimerFillingFromTheLeft) {
  QZProgressTimerBar* bar = make();
  engine::ProgressTimer* timer = bar->getProgressTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->getType(), engine::kProgressTimerTypeBar);
  EXPECT_EQ(timer->getBarChangeRate(), Point(1, 0));
  EXPECT_EQ(timer->getMidpoint(), Point(0, 0));
  bar->setProgress(30, 60, 0);  // outside interval mode: at once
  EXPECT_FLOAT_EQ(percent(bar), 50);
  EXPECT_EQ(text(bar), "30/60");
  bar->setCurPosition(45);
  EXPECT_FLOAT_EQ(percent(bar), 75);
  bar->setPercent(150, 0);
  EXPECT_FLOAT_EQ(percent(bar), 100);
  // Here a negative percentage goes to 0, whereas the plain bar's setPercent drops the sign.
  bar->setPercent(-20, 0);
  EXPECT_FLOAT_EQ(percent(bar), 0);
  bar->setMax(120);  // the inherited setters do not move the timer
  EXPECT_FLOAT_EQ(percent(bar), 0);

  // Built by hand because create() would run init before a direction could be set; the vertical
  // change rate is expected right after init. The bar never joins the scene, so its own reference
  // is released below.
  QZProgressTimerBar* vertical = new QZProgressTimerBar();
  vertical->setDirection(QZGUI::PRO_BAr_VERTICAL);
  ASSERT_TRUE(vertical->init(QZGUI::QZ9SpriteInfo::create(frameName("box").c_str()),
                             frameName("green").c_str()));
  EXPECT_EQ(vertical->getProgressTimer()->getBarChangeRate(), Point(0, 1));
  vertical->release();
  EXPECT_EQ(QZProgressTimerBar::create(nullptr, "ui/test/nothing.png")->getProgressTimer(),
            nullptr);
}

TEST_F(ProgressTimerBarTest, AnimationsThroughWrapsOnSteppedFrames) {
  struct Case {
    const char* what;
    float from, to;
    int wraps;
    bool canReverse;
    std::vector<float> times, percents;
    bool textHiddenMeanwhile;
  } cases[] = {
      {"no wrap", 30, 80, 0, true, {0.25f, 0.5f, 0.6f}, {55, 80, 80}, false},
      {"reverse allowed", 80, 20, 0, true, {0.25f, 0.6f}, {50, 20}, false},
      {"reverse refused", 80, 20, 0, false, {0.25f, 0.6f}, {10, 20}, false},
      {"reverse refused, going up", 20, 80, 0, false, {0.25f, 0.6f}, {50, 80}, false},
      {"one wrap", 30, 20, 1, true, {0.25f, 0.75f, 1.1f}, {65, 10, 20}, true},
      {"three wraps",
       50,
       50,
       3,
       true,
       {0.25f, 0.75f, 1.25f, 1.75f, 2.1f},
       {75, 50, 50, 25, 50},
       true},
      {"negative wraps", 40, 90, -1, true, {0.25f, 1.0f}, {40, 40}, false},
  };
  // Steps of 0.5 s give the expected numbers. One wrap from 30 to 20 fills from 30 to 100, with 65
  // halfway, then runs from 0 to 20, with 10 halfway at 0.75 s. Three wraps make four steps, 2 s
  // in all. With reverse refused, 80 to 20 starts again from 0 and so stands at 10 after 0.25 s. A
  // negative count leaves the timer at 40 while the caption takes the new value.
  for (const Case& c : cases) {
    QZProgressTimerBar* bar = make();
    // The starting value has to be set before interval mode is turned on, or it would be animated
    // too instead of applying at once.
    bar->setProgress(c.from, 100, 0);
    bar->setIsInterval(true);
    bar->setCanReverse(c.canReverse);
    bar->setProgress(c.to, 100, c.wraps);
    // Wrapping hides the caption within setProgress itself, before any frame has run.
    EXPECT_EQ(textShown(bar), !c.textHiddenMeanwhile) << c.what;
    std::vector<bool> shown;
    std::vector<float> got = sample(bar, c.times, &shown);
    // The last sample is left out because it lies past the end of the animation, where the caption
    // is back; it is checked on its own below.
    for (size_t i = 0; i + 1 < shown.size(); ++i)
      EXPECT_EQ(shown[i], !c.textHiddenMeanwhile) << c.what << " at " << c.times[i] << " s";
    ASSERT_EQ(got.size(), c.percents.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.percents[i], 1.0) << c.what << " at " << c.times[i] << " s";
    // At the end the caption shows the new value.
    EXPECT_TRUE(textShown(bar)) << c.what;
    EXPECT_EQ(text(bar), std::to_string(int(c.to)) + "/100") << c.what;
    EXPECT_EQ(bar->getProgressTimer()->numberOfRunningActions(), 0u) << c.what;
    bar->removeFromParent();
  }
}

TEST_F(ProgressTimerBarTest, ANewValueStopsTheRunningAnimation) {
  QZProgressTimerBar* bar = make();
  bar->setIsInterval(true);
  bar->setProgress(100, 100, 2);
  sample(bar, {0.25f});
  bar->setProgress(10, 100, 0);  // from where it stands (about 50) down to 10
  // One action, not two: the old animation was stopped rather than left to fight over the
  // percentage with the new one.
  EXPECT_EQ(bar->getProgressTimer()->numberOfRunningActions(), 1u);
  std::vector<float> got = sample(bar, {0.25f, 0.6f});
  // Halfway from about 50 down to 10; the wider tolerance allows for where the first animation was
  // caught.
  EXPECT_NEAR(got[0], 30, 1.5);
  EXPECT_NEAR(got[1], 10, 1e-3);
}

TEST_F(ProgressTimerBarTest, AHiddenCaptionIsNotShownAfterwardsAndMaximumZeroIsEmpty) {
  QZProgressTimerBar* bar = make();
  bar->setShowText(false);
  bar->setIsInterval(true);
  bar->setProgress(60, 100, 1);
  // One wrap takes two steps, 1 s, so at 1.1 s the end of the animation has passed. It must not
  // bring back a caption that was switched off.
  sample(bar, {1.1f});
  EXPECT_FALSE(textShown(bar));
  EXPECT_NEAR(percent(bar), 60, 1e-3);

  bar->setIsInterval(false);
  bar->setShowText(true);
  bar->setProgress(5, 0, 0);  // the value is lowered to the maximum 0
  // 0 of 0 has to give an empty bar, not the NaN of a plain division.
  EXPECT_EQ(percent(bar), 0.f);
  EXPECT_EQ(text(bar), "0/0");
  bar->setMax(0);
  bar->setPercent(50, 0);
  EXPECT_EQ(percent(bar), 0.f);
}

}  // namespace
}  // namespace guitest
