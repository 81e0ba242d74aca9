// The TTF label widget: auto size and boxed text, the outline stamped into
// a render texture, and the shared text format (fixed font metrics: an
// ASCII character is size/2 wide, a line size high, drawn as a block one
// pixel inside its cell).
#include <functional>

#include "platform/engine/Array.h"
#include "platform/render/Image.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/label/QZLabel.h"
#include "tests/gui/ControlTest.h"

using namespace engine;
using namespace QZGUI;
using guitest::kBlack;
using guitest::kWhite;
using guitest::near;

namespace {

class LabelTest : public controltest::QZControlTest {
 protected:
  // White "Arial" 20 with an outline of the size in red.
  QZTextFormat* format(int strokeSize) {
    return QZTextFormat::create("Arial", 20, 0xFFFFFF, Text_Format_ALIGN_LEFT, strokeSize,
                                0xFF0000);
  }
};

}  // namespace

TEST_F(LabelTest, AutoSizeTakesTheTextsSizeAndABoxWrapsAndAligns) {
  QZLabel* label = QZLabel::create("ab", format(0));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->getAutoSizeWithLabel());
  EXPECT_FLOAT_EQ(label->getContentSize().width, 20);
  EXPECT_FLOAT_EQ(label->getContentSize().height, 20);
  EXPECT_FLOAT_EQ(label->getContentLabel()->getPositionX(), 10);
  label->setContentSize(Size(60, 60));  // ignored while auto-sized
  EXPECT_FLOAT_EQ(label->getContentSize().width, 20);
  label->setString("abcd");
  EXPECT_FLOAT_EQ(label->getContentSize().width, 40);

  label->setAutoSizeWithLabel(false);
  label->setContentSize(Size(40, 70));
  label->setString("aa bb cc");  // three lines of 20 in the 40-wide box
  EXPECT_FLOAT_EQ(label->getContentSize().height, 70);
  EXPECT_FLOAT_EQ(label->getContentLabel()->getDimensions().width, 40);
  EXPECT_FLOAT_EQ(label->getContentLabel()->getPositionY(), 35);
  label->setPosition(Point(10, 10));
  scene()->addChild(label);
  struct Case {
    QZTextAlignment h;
    QZVerticalTextAlignment v;
    int textX, emptyX, textY, emptyY;  // scene points inside and outside the text
  } cases[] = {
      // Centred (the label's start): lines 20 wide from x 20, 60 high from y 15.
      {kQZTextAlignmentCenter, kQZVerticalTextAlignmentCenter, 22, 15, 17, 12},
      {kQZTextAlignmentLeft, kQZVerticalTextAlignmentTop, 12, 35, 76, 15},
      {kQZTextAlignmentRight, kQZVerticalTextAlignmentBottom, 47, 25, 12, 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textX);
    label->setHorizontalAlignment(c.h);
    label->setVerticalAlignment(c.v);
    EXPECT_EQ(label->getHorizontalAlignment(), c.h);
    EXPECT_EQ(label->getVerticalAlignment(), c.v);
    frame();
    EXPECT_TRUE(near(pixel(c.textX, c.textY), kWhite, 0));
    EXPECT_TRUE(near(pixel(c.emptyX, c.textY), kBlack, 0));
    EXPECT_TRUE(near(pixel(c.textX, c.emptyY), kBlack, 0));
  }
}

TEST_F(LabelTest, OutlineIsStampedBehindTheTextAndRebuiltOnEveryChange) {
  QZLabel* label = QZLabel::create("ab", format(2));
  ASSERT_NE(label, nullptr);
  RenderTexture* outline = label->getOutlineTexture();
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->getTexture()->getPixelsWide(), 25u);  // 20 + 2.5 x 2
  EXPECT_EQ(outline->getTexture()->getPixelsHigh(), 25u);
  EXPECT_FLOAT_EQ(outline->getPositionX(), 10);  // at the centre of the text's box
  EXPECT_FLOAT_EQ(outline->getPositionY(), 10);
  // Text over outline: the content label is drawn after the outline.
  ASSERT_EQ(label->getChildrenCount(), 2u);
  EXPECT_EQ(label->getChildren()->objectAtIndex(0), outline);
  EXPECT_EQ(label->getChildren()->objectAtIndex(1), label->getContentLabel());
  EXPECT_TRUE(label->getContentLabel()->isVisible());
  EXPECT_EQ(label->getContentLabel()->getColor().g, 255);  // its own colour restored

  label->setPosition(Point(40, 40));  // the text covers 40..60 both ways
  scene()->addChild(label);
  frame();
  EXPECT_TRUE(near(pixel(43, 50), kWhite, 0));
  // Twelve additive red stamps two points around the text: red on every
  // side, nothing further out.
  for (auto p : {Point(40, 50), Point(59, 50), Point(45, 40), Point(45, 59)}) {
    SCOPED_TRACE(p.x * 100 + p.y);
    guitest::RGBA rim = pixel(int(p.x), int(p.y));
    EXPECT_GT(rim.r, 200);
    EXPECT_EQ(rim.g, 0);
  }
  EXPECT_TRUE(near(pixel(35, 50), kBlack, 0));
  EXPECT_TRUE(near(pixel(64, 50), kBlack, 0));

  // Text, format, alignment and size changes each make a new outline.
  struct Step {
    const char* what;
    std::function<void()> change;
    unsigned width;
  } steps[] = {
      {"text", [&] { label->setString("abcd"); }, 45},
      {"format", [&] { label->setLabelTextFormat(format(4)); }, 50},
      {"alignment", [&] { label->setHorizontalAlignment(kQZTextAlignmentRight); }, 50},
      {"size",
       [&] {
         label->setAutoSizeWithLabel(false);
         label->setContentSize(Size(60, 30));
       },
       70},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    RenderTexture* before = label->getOutlineTexture();
    before->retain();
    s.change();
    ASSERT_NE(label->getOutlineTexture(), nullptr);
    EXPECT_NE(label->getOutlineTexture(), before);
    EXPECT_EQ(before->getParent(), nullptr);
    EXPECT_EQ(label->getOutlineTexture()->getTexture()->getPixelsWide(), s.width);
    EXPECT_EQ(label->getChildrenCount(), 2u);
    before->release();
  }

  // A format without outline removes the old one: no outline of an old
  // text behind later ones.
  label->setLabelTextFormat(format(0));
  EXPECT_EQ(label->getOutlineTexture(), nullptr);
  EXPECT_EQ(label->getChildrenCount(), 1u);
  label->setAutoSizeWithLabel(true);
  frame();
  EXPECT_TRUE(near(pixel(40, 50), kBlack, 0));
  EXPECT_TRUE(near(pixel(43, 50), kWhite, 0));
}

TEST_F(LabelTest, OutlineTextureAddsTwelveStampsOfTheOutlineColour) {
  // A dim outline colour does not saturate: each stamp adds 10 to red.
  QZLabel* label = QZLabel::create(
      "ab", QZTextFormat::create("Arial", 20, 0xFFFFFF, Text_Format_ALIGN_LEFT, 2, 0x0A0000));
  ASSERT_NE(label->getOutlineTexture(), nullptr);
  Image* image = label->getOutlineTexture()->newImage();
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->getWidth(), 25);
  auto red = [&](int x, int y) { return int(image->getData()[(y * 25 + x) * 4]); };
  // Inside the first character's block every stamp lands: 12 x 10.
  EXPECT_NEAR(red(7, 12), 120, 3);
  // At its edge only the stamps shifted that way; far out none.
  EXPECT_GT(red(2, 12), 0);
  EXPECT_LT(red(2, 12), 100);
  EXPECT_EQ(red(0, 0), 0);
  EXPECT_EQ(int(image->getData()[(12 * 25 + 7) * 4 + 1]), 0);  // no green
  image->release();
}

TEST_F(LabelTest, TheFormatIsSharedAndMaySafelyBeSetAgain) {
  QZTextFormat* shared = format(0);
  shared->retain();
  QZLabel* label = QZLabel::create("ab", shared);
  label->setColor(Color3B(0x12, 0x34, 0x56));
  EXPECT_EQ(shared->m_nColor, 0x123456);
  EXPECT_EQ(label->getContentLabel()->getColor().b, 0x56);
  shared->release();

  // The label holds the only reference now; handing it back must not free it.
  label->retain();
  frame();  // the pool lets go of the factories' references
  label->setLabelTextFormat(label->getLabelTextFormat());
  EXPECT_EQ(label->getLabelTextFormat()->m_nFontSize, 20);
  EXPECT_STREQ(label->getString(), "ab");
  label->setString(nullptr);  // ignored
  label->setLabelTextFormat(nullptr);
  EXPECT_STREQ(label->getString(), "ab");

  // A format the engine cannot draw (size 0, as a layout without a font
  // size gives) shows nothing instead of the old text.
  label->setLabelTextFormat(QZTextFormat::create("Arial", 0, 0xFFFFFF, 0, 0, 0));
  EXPECT_EQ(label->getContentLabel()->getTexture(), nullptr);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 0);
  label->release();

  // The default format: a label without one uses a copy of it.
  QZLabel* plain = QZLabel::create();
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->getLabelTextFormat()->getFontNameText(), "Arial");
  EXPECT_EQ(plain->getLabelTextFormat()->m_nFontSize, 14);
  EXPECT_FLOAT_EQ(plain->getContentSize().width, 0);
}
