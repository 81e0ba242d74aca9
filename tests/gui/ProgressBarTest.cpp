// Plain and captioned progress bars: the bar scaled inside its spaces (by
// numbers and by pixels) and the caption's text.
#include <climits>
#include <string>

#include "platform/render/LabelTTF.h"
#include "platform/render/Sprite.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/value/QZCustomProgressBar.h"
#include "tests/gui/support/QZGuiTest.h"

using engine::Point;
using engine::Rect;
using engine::Size;
using QZGUI::QZCustomProgressBar;
using QZGUI::QZProgressBar;

namespace guitest {
namespace {

// The box draws blue along its edge and red inside, which lets the pixel test tell border,
// uncovered room and green bar apart.
QZGUI::QZ9SpriteInfo* boxInfo() {
  return QZGUI::QZ9SpriteInfo::create(frameName("box").c_str(), Rect(), Rect(4, 4, 4, 4));
}

class ProgressBarTest : public QZGuiTest {
 protected:
  // 120 x 20 at (4, 10), spaces (5, 4, 5, 4): the inner room is 110 x 12.
  template <typename Bar>
  Bar* make() {
    Bar* bar = Bar::create(boxInfo(), frameName("green").c_str());
    // A non-fatal check, because ASSERT_NE returns without a value and cannot stand in a function
    // that returns a pointer.
    EXPECT_NE(bar, nullptr);
    bar->setPosition(Point(4, 10));
    bar->setContentSize(Size(120, 20));
    bar->setBarSpaces(5, 4, 5, 4);
    scene()->addChild(bar);
    return bar;
  }
  // The bounding box takes the scale into account, so this is the size the bar is shown at; its
  // content size would stay that of the sprite.
  static Size shown(QZProgressBar* bar) { return bar->getBarDisplay()->boundingBox().size; }
};

TEST_F(ProgressBarTest, TheBarIsScaledToTheValueInsideTheSpaces) {
  QZProgressBar* bar = make<QZProgressBar>();
  EXPECT_EQ(bar->getBarDisplay()->getPosition(), Point(5, 4));
  struct Step {
    const char* what;
    void (*apply)(QZProgressBar*);
    double position, maximum;
    Size bar;
  } steps[] = {
      {"empty at first", [](QZProgressBar*) {}, 0, 100, Size(0, 12)},
      {"half", [](QZProgressBar* b) { b->setCurPosition(50); }, 50, 100, Size(55, 12)},
      {"above the maximum", [](QZProgressBar* b) { b->setCurPosition(150); }, 100, 100,
       Size(110, 12)},
      {"a lower maximum keeps the position", [](QZProgressBar* b) { b->setMax(50); }, 100, 50,
       Size(110, 12)},
      {"percent sign dropped", [](QZProgressBar* b) { b->setPercent(-30); }, 15, 50, Size(33, 12)},
      {"percent limited", [](QZProgressBar* b) { b->setPercent(250); }, 50, 50, Size(110, 12)},
      {"most negative percent", [](QZProgressBar* b) { b->setPercent(INT_MIN); }, 50, 50,
       Size(110, 12)},
      {"progress", [](QZProgressBar* b) { b->setProgress(37.9, 100); }, 37.9, 100, Size(41, 12)},
      {"progress above", [](QZProgressBar* b) { b->setProgress(300, 200); }, 200, 200,
       Size(110, 12)},
      {"maximum 0, positive value", [](QZProgressBar* b) { b->setMax(0); }, 200, 0, Size(110, 12)},
      {"maximum 0, no value", [](QZProgressBar* b) { b->setProgress(0, 0); }, 0, 0, Size(0, 12)},
      {"negative maximum", [](QZProgressBar* b) { b->setProgress(-5, -1); }, -5, -1, Size(0, 12)},
  };
  // All steps act on one bar, each starting from the state the step before left. The -30 percent
  // row needs the maximum 50 set just above it: 30 % of 50 is 15, and 30 % of 110 is 33 wide.
  // Likewise "maximum 0, positive value" needs the 200 of the step before. Moving a row changes
  // what the later ones must expect.
  for (const Step& s : steps) {
    s.apply(bar);
    EXPECT_DOUBLE_EQ(bar->getCurPosition(), s.position) << s.what;
    EXPECT_DOUBLE_EQ(bar->getMax(), s.maximum) << s.what;
    // Widths come out whole: 37.9 of 100 would be 110 * 0.379 = 41.69 and 41 is expected. The
    // tolerance therefore only absorbs the float error of dividing into a scale and multiplying
    // back.
    EXPECT_NEAR(shown(bar).width, s.bar.width, 1e-3) << s.what;
    EXPECT_NEAR(shown(bar).height, s.bar.height, 1e-3) << s.what;
  }
  // The percentage is cut, not rounded, and a maximum of 0 gives 0 instead of a division. It is
  // not limited to 100 either: -150 is below the maximum -100, so it is kept, and the quotient 1.5
  // reads as 150.
  bar->setProgress(37.9, 100);
  EXPECT_EQ(bar->getPercent(), 37);
  bar->setProgress(10, 0);
  EXPECT_EQ(bar->getPercent(), 0);
  bar->setProgress(-150, -100);
  EXPECT_EQ(bar->getPercent(), 150);
}

TEST_F(ProgressBarTest, ByPixelsTheBarCoversItsShareOfTheRoom) {
  QZProgressBar* bar = make<QZProgressBar>();
  bar->setCurPosition(50);
  frame();
  // Inside the box's blue border: green from x 9 to 64, red beyond.
  EXPECT_TRUE(near(pixel(10, 20), kGreen));
  // Vertically the bar runs from 10 + 4 = 14 up to 26, so y 25 is just inside it and y 27 already
  // in the border.
  EXPECT_TRUE(near(pixel(63, 25), kGreen));
  EXPECT_TRUE(near(pixel(66, 20), kRed));
  EXPECT_TRUE(near(pixel(10, 27), kBlue));  // the border above the top space
  EXPECT_TRUE(near(pixel(5, 20), kBlue));
}

TEST_F(ProgressBarTest, DirectionSwapsTheSizeAndScalesTheHeight) {
  QZProgressBar* bar = make<QZProgressBar>();
  bar->setCurPosition(25);
  // The position set before the turn still counts: the 25 % now applies to the height, with the
  // width filling its room.
  bar->setDirection(QZGUI::PRO_BAr_VERTICAL);
  EXPECT_EQ(bar->getContentSize(), Size(20, 120));
  EXPECT_NEAR(shown(bar).width, 10, 1e-3);     // 20 - 5 - 5
  EXPECT_NEAR(shown(bar).height, 28, 1e-3);    // 25 % of 112
  // Setting the same direction again must not swap the sizes a second time, which would bring back
  // 120 x 20.
  bar->setDirection(QZGUI::PRO_BAr_VERTICAL);  // unchanged
  EXPECT_EQ(bar->getContentSize(), Size(20, 120));
}

TEST_F(ProgressBarTest, ABarWithoutSizeKeepsItsScales) {
  QZProgressBar* bar = make<QZProgressBar>();
  // A plain node is 0 x 0, and a scale is the wanted size divided by the node's own, so there is
  // nothing to divide by and both scales stay at 1.
  engine::Node* empty = engine::Node::create();
  bar->setBarDisplaySprite(empty);
  bar->setCurPosition(40);
  EXPECT_EQ(empty->getScaleX(), 1.f);
  EXPECT_EQ(empty->getScaleY(), 1.f);
  engine::Sprite* eight = atlasSprite("green");
  bar->setBarDisplaySprite(eight);
  EXPECT_EQ(eight->getPosition(), Point(0, 0));  // placed by setBarSpaces only
  // The position 40 was set while the empty node was the bar, and it carries over: 40 % of 110 is
  // 44, shown by a sprite 8 wide. No further setter call is needed to scale the new bar.
  EXPECT_FLOAT_EQ(eight->getScaleX(), 44 / 8.f);
  EXPECT_FLOAT_EQ(eight->getScaleY(), 12 / 8.f);
  EXPECT_EQ(empty->getParent(), nullptr);
  // A null path leaves the present bar in place rather than removing it.
  bar->setBarDisplayPath(nullptr);
  EXPECT_EQ(bar->getBarDisplay(), eight);
}

TEST_F(ProgressBarTest, TheCaptionPrintsTruncatedValues) {
  QZCustomProgressBar* bar = make<QZCustomProgressBar>();
  engine::LabelTTF* label = bar->getTextLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(bar->getShowText());
  // The caption is centred in the 120 x 20 bar.
  EXPECT_EQ(label->getPosition(), Point(60, 10));
  struct Case {
    double value, maximum;
    const char* text;
  } cases[] = {
      {37.9, 100, "37/100"},
      {0.99, 1.5, "0/1"},
      {-5, 100, "0/100"},
      {-5, -2, "0/0"},
      {1e12, 1e13, "2147483647/2147483647"},
  };
  for (const Case& c : cases) {
    // Value and maximum are cut separately, so 0.99 of 1.5 prints "0/1", and each saturates on its
    // own at 0 and at the largest int.
    bar->setProgress(c.value, c.maximum);
    EXPECT_STREQ(label->getString(), c.text) << c.value;
  }
  bar->setProgress(42, 100);
  // A new format prints the current value again at once, without waiting for the next progress.
  bar->setOutputFormat("%d%%");
  EXPECT_STREQ(label->getString(), "42%");
  bar->setOutputFormat("%s");  // refused: the previous format stays
  bar->setProgress(43, 100);
  EXPECT_STREQ(label->getString(), "43%");
  EXPECT_STREQ(bar->getOutputFormat(), "%d%%");

  bar->setShowText(false);
  EXPECT_FALSE(label->isVisible());
  // While hidden the caption is not rewritten and keeps "43%"; showing it again has to bring it up
  // to date with the 44 set meanwhile.
  bar->setProgress(44, 100);
  EXPECT_STREQ(label->getString(), "43%");
  bar->setShowText(true);
  EXPECT_TRUE(label->isVisible());
  EXPECT_STREQ(label->getString(), "44%");
}

TEST_F(ProgressBarTest, TheCaptionTakesATextFormatAndIgnoresNull) {
  QZCustomProgressBar* bar = make<QZCustomProgressBar>();
  QZGUI::QZTextFormat* format =
      QZGUI::QZTextFormat::create("Arial", 22, 0x123456, QZGUI::Text_Format_ALIGN_LEFT, 0, 0);
  bar->setTextFormat(format);
  bar->setTextFormat(nullptr);
  EXPECT_EQ(bar->getTextFormat(), format);
  // Passing back the format the bar already holds must not free it, as could happen if the setter
  // let go of the old one before keeping the new. The size and colour below are read after this
  // call.
  bar->setTextFormat(bar->getTextFormat());  // the one it holds
  EXPECT_EQ(bar->getTextLabel()->getFontSize(), 22.f);
  // The format's colour is 0xRRGGBB: 0x123456 splits into red 0x12, green 0x34 and blue 0x56.
  EXPECT_EQ(bar->getTextLabel()->getColor(), engine::Color3B(0x12, 0x34, 0x56));
  bar->setContentSize(Size(100, 30));
  EXPECT_EQ(bar->getTextLabel()->getPosition(), Point(50, 15));
}

TEST_F(ProgressBarTest, AMissingBackgroundOrBarLeavesThemOut) {
  // With neither background nor bar, the value is still kept and the setters still work: 50 of the
  // initial maximum 100 is 50 percent.
  QZProgressBar* bar = QZProgressBar::create(nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getBarDisplay(), nullptr);
  bar->setCurPosition(50);
  bar->setBarSpaces(1, 1, 1, 1);
  EXPECT_EQ(bar->getPercent(), 50);
  // A frame that cannot be found must not stop the creation, and the caption still follows the
  // value.
  QZCustomProgressBar* custom = QZCustomProgressBar::create(boxInfo(), "ui/test/nothing.png");
  ASSERT_NE(custom, nullptr);
  custom->setCurPosition(10);
  EXPECT_STREQ(custom->getTextLabel()->getString(), "10/100");
}

}  // namespace
}  // namespace guitest
