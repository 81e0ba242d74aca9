// A layout screen drawn on the headless view and touched through the real
// dispatcher: the button's face and its pressed look, the check box before
// and after a tap, the slider's thumb at its value.
#include <string>

#include "platform/render/Sprite.h"
#include "qzgui/button/QZCustomCheckBox.h"
#include "qzgui/button/QZScale9Button.h"
#include "qzgui/value/QZSpriteSlider.h"
#include "tests/gui/LayoutTest.h"

using namespace engine;
using namespace QZGUI;
using controltest::controlFrame;
using guitest::kBlue;
using guitest::kGreen;
using guitest::kRed;
using guitest::kWhite;
using guitest::near;
using layouttest::document;
using layouttest::image;
using layouttest::node;

namespace {

class LayoutScreenTest : public layouttest::QZLayoutTest {};

std::string atlas(const char* name) {
  return controlFrame(name);
}

}  // namespace

TEST_F(LayoutScreenTest, ButtonCheckBoxAndSliderDrawAndAnswerTouches) {
  const std::string screen = document(node(
      "Panel", "\"name\":\"screen\",\"width\":128,\"height\":96",
      node("Button", "\"name\":\"ok\",\"touchAble\":true,\"x\":4,\"y\":60," +
                         image("normalData", 1, atlas("button")) + "," +
                         image("pressedData", 1, atlas("pressed")) +
                         ",\"scale9Width\":40,\"scale9Height\":20") +
          "," +
          node("CheckBox", "\"name\":\"tick\",\"touchAble\":true,\"x\":60,\"y\":60," +
                               image("backGroundBoxData", 1, atlas("check_box")) + "," +
                               image("frontCrossData", 1, atlas("check_mark"))) +
          "," +
          node("Slider", "\"name\":\"volume\",\"x\":10,\"y\":10,\"barFileName\":\"bar\"," +
                             image("barFileNameData", 1, atlas("pressed")) + "," +
                             image("progressBarData", 1, atlas("selected")) + "," +
                             image("ballNormalData", 1, atlas("check_box")) + ",\"percent\":75")));
  QZWidget* root = read("screen.json", screen);
  ASSERT_NE(root, nullptr);
  scene()->addChild(root);
  frame();

  // The button's face, then its pressed look while the finger stays.
  EXPECT_TRUE(near(pixel(10, 70), kGreen, 0));
  EXPECT_TRUE(near(pixel(40, 76), kGreen, 0));
  touchBegin(10, 70);
  frame();
  EXPECT_TRUE(near(pixel(10, 70), kBlue, 0));
  touchEnd(10, 70);
  frame();
  EXPECT_TRUE(near(pixel(10, 70), kGreen, 0));

  // The check box: the red box, then the white mark over it after a tap.
  QZCustomCheckBox* tick = dynamic_cast<QZCustomCheckBox*>(root->getChildWithName("tick"));
  ASSERT_NE(tick, nullptr);
  const Point box = tick->getBoxImage()->convertToWorldSpace(Point(12, 12));
  EXPECT_TRUE(near(pixel(int(box.x), int(box.y)), kRed, 0));
  tap(box.x, box.y);
  frame();
  EXPECT_TRUE(tick->getSelected());
  EXPECT_TRUE(near(pixel(int(box.x), int(box.y)), kWhite, 0));

  // The slider's thumb (red) at three quarters of the blue bar.
  QZSpriteSlider* volume = dynamic_cast<QZSpriteSlider*>(root->getChildWithName("volume"));
  ASSERT_NE(volume, nullptr);
  EXPECT_FLOAT_EQ(volume->getValue(), 0.75f);
  Sprite* bar = volume->getBackgroundSprite();
  const Point barStart = bar->convertToWorldSpace(Point(0, 5));
  const Point thumb = volume->getThumbSprite()->convertToWorldSpace(Point(12, 12));
  // 0.75 of the 20-wide bar from the slider's origin.
  EXPECT_NEAR(thumb.x, volume->convertToWorldSpace(Point(15, 0)).x, 0.5f);
  EXPECT_TRUE(near(pixel(int(thumb.x), int(thumb.y)), kRed, 0));
  EXPECT_TRUE(near(pixel(int(barStart.x) + 1, int(barStart.y)), kRed, 0));  // progress
}
