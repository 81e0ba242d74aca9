// The three-sprite slider dragged through the dispatcher, with a real Lua
// handler reading the value at each call.
extern "C" {
#include <lua.h>
}

#include <vector>

#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzgui/value/QZSliderLooks.h"
#include "qzgui/value/QZSpriteSlider.h"
#include "tests/gui/WidgetProbes.h"
#include "tests/gui/support/QZGuiTest.h"

using engine::Point;
using QZGUI::QZSpriteSlider;

namespace guitest {
namespace {

constexpr float kX = 20, kY = 40;  // the slider's place; its track is 64 wide
// A Lua C function gets no reference to the fixture, so the slider reaches it through this global;
// make() sets it and TearDown() clears it.
QZSpriteSlider* s_pSlider = nullptr;

// sliderValue() for the scripts: the value of the slider under test.
int luaSliderValue(lua_State* L) {
  lua_pushnumber(L, s_pSlider ? s_pSlider->getValue() : -1);
  return 1;
}

class SpriteSliderTest : public QZGuiTest {
 protected:
  QZSpriteSlider* make() {
    // The rect takes a 64 x 8 strip of the whole atlas texture instead of the 8-wide "red" frame,
    // which makes the track 64 points long.
    engine::Sprite* background = engine::Sprite::createWithTexture(atlasFrame("red")->getTexture(),
                                                                   engine::Rect(0, 0, 64, 8));
    QZSpriteSlider* s =
        QZSpriteSlider::create(background, atlasSprite("white"), atlasSprite("green"));
    EXPECT_NE(s, nullptr);
    // With the anchor at the lower left, a touch at kX + n lies n points along the track.
    s->setAnchorPoint(Point(0, 0));
    s->setPosition(Point(kX, kY));
    scene()->addChild(s);
    s_pSlider = s;
    lua_register(L(), "sliderValue", luaSliderValue);
    luaSetObject("slider", s, "Object");
    // Each call appends the current value and a semicolon. Once `same` is false it stays false, so
    // a single wrong sender shows at the end; unset, it is nil and counts as not false.
    s->registerScriptTapHandler(
        luaHandler("function(sender) values = (values or '') .. sliderValue() .. ';'"
                   " same = (same ~= false) and sender == slider end"));
    s->setTarget(&recorder, recorder.handler());
    return s;
  }
  void TearDown() override {
    // Cleared before the base teardown, so a sliderValue() call from then on gives -1 instead of
    // reading the slider.
    s_pSlider = nullptr;
    QZGuiTest::TearDown();
  }
  // Progress shows as the width of the sprite's texture rect, so this equals the thumb's x while
  // the two agree.
  float progressWidth(QZSpriteSlider* s) {
    return s->getProgressSprite()->getTextureRect().size.width;
  }

  ClickRecorder recorder;
};

TEST_F(SpriteSliderTest, ADragSetsValuesWithinTheTrackAndFiresAtEachStep) {
  QZSpriteSlider* s = make();
  EXPECT_EQ(s->getContentSize().width, 64.f);
  s->setMinimumValue(0);
  s->setMaximumValue(10);
  // 16 of 64 points is a quarter of the range 0..10, hence 2.5.
  touchBegin(kX + 16, kY + 4);
  EXPECT_FLOAT_EQ(s->getValue(), 2.5f);
  EXPECT_FLOAT_EQ(s->getThumbSprite()->getPositionX(), 16);
  EXPECT_FLOAT_EQ(progressWidth(s), 16);
  EXPECT_EQ(s->getThumbSprite()->getColor(), QZGUI::kSliderThumbPressedColor);
  touchMove(kX + 32, kY + 30);  // off the slider: still dragging
  EXPECT_FLOAT_EQ(s->getValue(), 5);
  touchMove(kX + 100, kY + 4);  // beyond the end: the location is limited to the track
  EXPECT_FLOAT_EQ(s->getValue(), 10);
  EXPECT_FLOAT_EQ(s->getThumbSprite()->getPositionX(), 64);
  touchEnd(kX + 100, kY + 4);
  EXPECT_FLOAT_EQ(s->getValue(), 10);
  EXPECT_EQ(s->getThumbSprite()->getColor(), QZGUI::kSliderThumbColor);
  // The release fires again although the value is still 10: one begin, two moves and one end make
  // four calls.
  EXPECT_EQ(luaString("values"), "2.5;5;10;10;");
  EXPECT_EQ(recorder.senders.size(), 4u);
  lua_getglobal(L(), "same");
  EXPECT_TRUE(lua_toboolean(L(), -1));
  lua_pop(L(), 1);
}

TEST_F(SpriteSliderTest, TheAllowedRangeLimitsWhatATouchProduces) {
  QZSpriteSlider* s = make();
  s->setMinimumValue(0);
  s->setMaximumValue(10);
  s->setMaximumAllowedValue(5);
  s->setMinimumAllowedValue(1);
  // 57.6 / 64 is 0.9, or 9 in the range, cut to the allowed 5. The thumb follows the limited
  // value, 5 / 10 x 64 = 32, and not the finger.
  touchBegin(kX + 57.6f, kY + 4);
  EXPECT_FLOAT_EQ(s->getValue(), 5);
  EXPECT_FLOAT_EQ(s->getThumbSprite()->getPositionX(), 32);
  touchMove(kX, kY + 4);
  EXPECT_FLOAT_EQ(s->getValue(), 1);
  touchEnd(kX, kY + 4);
  // The allowed range binds touches only, so 9 passes above the allowed 5. The call adds nothing
  // to the Lua record checked below.
  s->setValue(9);  // the range itself still holds
  EXPECT_FLOAT_EQ(s->getValue(), 9);
  EXPECT_EQ(luaString("values"), "5;1;1;");
}

TEST_F(SpriteSliderTest, AFreshSliderGivesZeroAndRangeSettersKeepARange) {
  QZSpriteSlider* s = make();
  EXPECT_EQ(s->getMaximumValue(), 1.f);
  // 48 / 64 would give 0.75 in the range 0..1, yet the value stays 0 until setMaximumValue() has
  // been called, as the other drag tests do first.
  touchBegin(kX + 48, kY + 4);
  EXPECT_EQ(s->getValue(), 0.f);
  touchEnd(kX + 48, kY + 4);
  EXPECT_EQ(luaString("values"), "0;0;");

  s->setMaximumValue(3);
  // A minimum at or above the maximum pushes the maximum to minimum + 1 (5 gives 6), and the value
  // rises to 5. Below, a maximum of 2 likewise pulls the minimum down to 1 and the value to 2.
  s->setMinimumValue(5);
  EXPECT_EQ(s->getMinimumValue(), 5.f);
  EXPECT_EQ(s->getMaximumValue(), 6.f);
  EXPECT_EQ(s->getValue(), 5.f);
  s->setMaximumValue(2);
  EXPECT_EQ(s->getMinimumValue(), 1.f);
  EXPECT_EQ(s->getValue(), 2.f);
}

TEST_F(SpriteSliderTest, AnEmptyRangeOrTrackStaysAtTheStart) {
  QZSpriteSlider* s = make();
  s->setMinimumValue(1e8f);  // the maximum 1e8 + 1 is 1e8 in floats
  ASSERT_EQ(s->getMinimumValue(), s->getMaximumValue());
  // The value's share of this range would be 0 / 0, so thumb and progress have to come out as 0
  // rather than NaN.
  s->setValue(1e8f);
  EXPECT_EQ(s->getThumbSprite()->getPositionX(), 0.f);
  EXPECT_EQ(progressWidth(s), 0.f);

  QZSpriteSlider* empty = QZSpriteSlider::create();
  ASSERT_NE(empty, nullptr);
  empty->setMinimumAllowedValue(-3);
  EXPECT_EQ(empty->valueForLocation(Point(10, 0)), -3.f);  // no track width
  EXPECT_EQ(empty->getContentSize().width, float(kWidth));
  EXPECT_EQ(QZSpriteSlider::create(frameName("red").c_str(), "nothing", frameName("red").c_str()),
            nullptr);
  QZSpriteSlider* named = QZSpriteSlider::create(
      frameName("red").c_str(), frameName("white").c_str(), frameName("green").c_str());
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->getContentSize().width, 8.f);
}

TEST_F(SpriteSliderTest, ADisabledSliderIgnoresTouchesAndDimsItsThumb) {
  QZSpriteSlider* s = make();
  // With this range an accepted touch at 32 would give 5, so the 0 below shows that it was
  // ignored.
  s->setMaximumValue(10);
  s->setEnabled(false);
  EXPECT_EQ(s->getThumbSprite()->getOpacity(), QZGUI::kSliderThumbDisabledOpacity);
  touchBegin(kX + 32, kY + 4);
  touchEnd(kX + 32, kY + 4);
  EXPECT_EQ(s->getValue(), 0.f);
  EXPECT_TRUE(recorder.senders.empty());
  s->setEnabled(true);
  EXPECT_EQ(s->getThumbSprite()->getOpacity(), 255);
}

TEST_F(SpriteSliderTest, ACancelledDragRestoresTheThumbWithoutFiring) {
  QZSpriteSlider* s = make();
  s->setMaximumValue(10);
  touchBegin(kX + 16, kY + 4);
  touchMove(kX + 32, kY + 4);
  touchCancel(kX + 32, kY + 4);
  EXPECT_EQ(s->getThumbSprite()->getColor(), QZGUI::kSliderThumbColor);
  // Begin and move fired once each; a release would have added a third call. The value stays at
  // the last dragged 5 and does not return to the 0 from before the drag.
  EXPECT_EQ(recorder.senders.size(), 2u);
  EXPECT_FLOAT_EQ(s->getValue(), 5);
}

}  // namespace
}  // namespace guitest
