// The progress-bar slider dragged through the dispatcher, with a real Lua
// handler.
#include "platform/render/Sprite.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/value/QZScale9Slider.h"
#include "qzgui/value/QZSliderLooks.h"
#include "tests/gui/WidgetProbes.h"
#include "tests/gui/support/QZGuiTest.h"

using engine::Point;
using engine::Rect;
using engine::Size;
using QZGUI::QZScale9Slider;

namespace guitest {
namespace {

constexpr float kX = 4, kY = 30;  // 120 x 20 at (4, 30)

class Scale9SliderTest : public QZGuiTest {
 protected:
  // Leaves the bar spaces unset, so a test that wants a usable track calls setBarSpaces itself.
  // The recorder stores the percent during the call, which gives the order of reports as well as
  // their values.
  QZScale9Slider* make() {
    QZScale9Slider* s = QZScale9Slider::create(
        QZGUI::QZ9SpriteInfo::create(frameName("box").c_str(), Rect(), Rect(4, 4, 4, 4)),
        frameName("green").c_str(), frameName("red").c_str());
    EXPECT_NE(s, nullptr);
    s->setPosition(Point(kX, kY));
    s->setContentSize(Size(120, 20));
    scene()->addChild(s);
    // The Lua handler looks up the global "slider" when it runs, so the name must be set before
    // the first touch.
    luaSetObject("slider", s, "Object");
    s->registerScriptTapHandler(
        luaHandler("function(sender) calls = (calls or 0) + 1; same = sender == slider end"));
    s->setTarget(&recorder, recorder.handler());
    recorder.onCall = [this, s](engine::Object*) { percents.push_back(s->getPercent()); };
    return s;
  }

  ClickRecorder recorder;
  std::vector<int> percents;
};

TEST_F(Scale9SliderTest, BeforeSetBarSpacesEveryTouchGivesTheMinimum) {
  QZScale9Slider* s = make();
  EXPECT_EQ(s->getBarLength(), 0.f);
  s->setMinimumAllowedValue(5);
  touchBegin(kX + 60, kY + 10);
  touchEnd(kX + 60, kY + 10);
  // The press and the release report separately, and with no track length both give the minimum,
  // wherever the finger is.
  EXPECT_EQ(percents, (std::vector<int>{5, 5}));
}

TEST_F(Scale9SliderTest, ADragFollowsTheFingerAlongTheTrack) {
  QZScale9Slider* s = make();
  // 10 are taken off at the left and right, so the track is 120 - 20 = 100 long and one point is
  // one percent.
  s->setBarSpaces(10, 4, 10, 4);
  EXPECT_EQ(s->getBarLength(), 100.f);
  // 60 into the slider is 50 along the track, as it starts at 10.
  touchBegin(kX + 60, kY + 10);
  EXPECT_EQ(s->getPercent(), 50);
  EXPECT_FLOAT_EQ(s->getThumbSprite()->getPositionX(), 60);
  EXPECT_NEAR(s->getBarDisplay()->boundingBox().size.width, 50, 1e-3);  // half of 100
  EXPECT_EQ(s->getThumbSprite()->getColor(), QZGUI::kSliderThumbPressedColor);
  // A drag keeps hold of the slider outside its bounds. The thumb stops at the track's end, 10 +
  // 100 = 110.
  touchMove(kX + 300, kY + 60);  // beyond the end and off the slider
  EXPECT_EQ(s->getPercent(), 100);
  EXPECT_FLOAT_EQ(s->getThumbSprite()->getPositionX(), 110);
  touchMove(kX - 50, kY + 10);
  EXPECT_EQ(s->getPercent(), 0);
  touchMove(kX + 35, kY + 10);
  touchEnd(kX + 35, kY + 10);
  // One press, three moves and one release; the release repeats the last value.
  EXPECT_EQ(percents, (std::vector<int>{50, 100, 0, 25, 25}));
  EXPECT_EQ(luaNumber("calls"), 5);
  EXPECT_EQ(s->getThumbSprite()->getColor(), QZGUI::kSliderThumbColor);

  // The allowed range clamps the result: the touch at 100 would give 90 and becomes 70, and the
  // one at 15 would give 5 and becomes 20.
  s->setMaximumAllowedValue(70);
  s->setMinimumAllowedValue(20);
  touchBegin(kX + 100, kY + 10);
  EXPECT_EQ(s->getPercent(), 70);
  touchMove(kX + 15, kY + 10);
  EXPECT_EQ(s->getPercent(), 20);
  touchEnd(kX + 15, kY + 10);
  // A new maximum also resets the allowed maximum, which was 70.
  s->setMax(80);
  EXPECT_EQ(s->getMaximumAllowedValue(), 80.f);
}

TEST_F(Scale9SliderTest, DisabledAndCancelled) {
  QZScale9Slider* s = make();
  s->setBarSpaces(10, 4, 10, 4);
  TouchCatcher* below = TouchCatcher::create();
  // Below the slider in z order, so it sees a touch if the slider declines it.
  scene()->addChild(below, -1);
  s->setEnabled(false);
  EXPECT_EQ(s->getThumbSprite()->getOpacity(), QZGUI::kSliderThumbDisabledOpacity);
  tap(kX + 60, kY + 10);
  EXPECT_EQ(below->began, 1);
  EXPECT_TRUE(percents.empty());
  s->setEnabled(true);
  EXPECT_EQ(s->getThumbSprite()->getOpacity(), 255);

  touchBegin(kX + 30, kY + 10);
  touchMove(kX + 40, kY + 10);
  touchCancel(kX + 40, kY + 10);
  // The press gives 20 and the move 30. A cancel adds no report, unlike a release, yet the thumb
  // still gets its normal colour back.
  EXPECT_EQ(percents, (std::vector<int>{20, 30}));
  EXPECT_EQ(s->getThumbSprite()->getColor(), QZGUI::kSliderThumbColor);
  // A missing background or a missing image makes the creation fail with null.
  EXPECT_EQ(QZScale9Slider::create(nullptr, frameName("green").c_str(), frameName("red").c_str()),
            nullptr);
  EXPECT_EQ(QZScale9Slider::create(QZGUI::QZ9SpriteInfo::create(frameName("box").c_str()),
                                   frameName("green").c_str(), "ui/test/nothing.png"),
            nullptr);
}

}  // namespace
}  // namespace guitest
