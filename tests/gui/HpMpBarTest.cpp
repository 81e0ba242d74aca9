// The stencil bar by pixels: rows of its content revealed from the bottom.
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "qzgui/value/QZHpMpBar.h"
#include "tests/gui/support/QZGuiTest.h"

using engine::Point;

namespace guitest {
namespace {

constexpr int kSide = 16, kX = 10, kY = 10;

// The pixel count must match the texture size: 16 x 16 pixels of four bytes are 1024 bytes.
engine::Sprite* solid(RGBA c) {
  std::vector<uint8_t> px;
  for (int i = 0; i < kSide * kSide; ++i)
    px.insert(px.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
  engine::Texture2D* t = rendertest::makeTexture(kSide, kSide, px);
  engine::Sprite* s = engine::Sprite::createWithTexture(t);
  return s;
}

class HpMpBarTest : public QZGuiTest {
 protected:
  // How many rows, from the bottom, show the colour (the others the black
  // of the cleared frame).
  int rowsShown(RGBA c) {
    // Doubles as the row expected next: if rows 0, 1 and 3 show the colour, rows is still 2 at y 3
    // and the gap is reported.
    int rows = 0;
    for (int y = 0; y < kSide; ++y) {
      // Only the middle column, x = 10 + 8 = 18, is sampled for each row.
      RGBA got = pixel(kX + kSide / 2, kY + y);
      if (near(got, c)) {
        EXPECT_EQ(rows, y) << "a gap below row " << y;
        ++rows;
      } else {
        EXPECT_TRUE(near(got, kBlack)) << "row " << y;
      }
    }
    // The columns just outside, x 9 and x 26, must stay black, checked at the bottom row.
    EXPECT_TRUE(near(pixel(kX - 1, kY), kBlack));
    EXPECT_TRUE(near(pixel(kX + kSide, kY), kBlack));
    return rows;
  }
};

TEST_F(HpMpBarTest, RowsRevealedFromTheBottom) {
  QZHpMpBar* bar = QZHpMpBar::create(solid(kRed));
  ASSERT_NE(bar, nullptr);
  bar->setPosition(Point(kX, kY));
  scene()->addChild(bar);
  EXPECT_EQ(bar->getContentSize(), engine::Size(kSide, kSide));
  frame();
  EXPECT_EQ(rowsShown(kRed), 0);  // nothing until a value is set
  struct Case {
    float value, maximum;
    int rows;
  } cases[] = {
      {30, 120, 4}, {0, 120, 0}, {120, 120, 16}, {500, 120, 16}, {-5, 120, 0},
      {60, 120, 8}, {5, 0, 16},  {0, 0, 0},      {5, -10, 16},   {-5, 0, 0},
  };
  // Rows are 16 * value / maximum, held to 0..16: 30 of 120 gives 4, 500 of 120 gives 16. With a
  // maximum of zero or less, a positive value shows all rows and any other none. One bar runs
  // through all cases, so it must shrink as well as grow.
  for (const Case& c : cases) {
    bar->setProgress(c.value, c.maximum);
    frame();
    EXPECT_EQ(rowsShown(kRed), c.rows) << c.value << "/" << c.maximum;
  }
  // Maximum and value set separately must give the same result as setProgress: 16 * 16 / 64 = 4.
  bar->setMax(64);
  bar->setValue(16);
  frame();
  EXPECT_EQ(rowsShown(kRed), 4);
}

TEST_F(HpMpBarTest, ContentReplacedTwiceInARow) {
  engine::Sprite* first = solid(kRed);
  // This reference keeps the sprite readable after the bar drops it; a count of 1 later means that
  // it is the only one left.
  first->retain();
  QZHpMpBar* bar = QZHpMpBar::create(first);
  bar->setPosition(Point(kX, kY));
  scene()->addChild(bar);
  bar->setContent(solid(kBlue));
  engine::Sprite* green = solid(kGreen);
  bar->setContent(green);
  bar->setContent(green);  // the one it holds: stays
  frame();                 // the autorelease pool drains
  EXPECT_EQ(first->retainCount(), 1u);
  EXPECT_EQ(first->getParent(), nullptr);
  first->release();
  // Half of 16 rows. rowsShown() also fails on any sampled row that is neither green nor black, so
  // leftover red or blue would be noticed.
  bar->setProgress(1, 2);
  frame();
  EXPECT_EQ(rowsShown(kGreen), 8);
  EXPECT_EQ(bar->getContent(), green);
  bar->setContent(nullptr);
  // Value 2 of maximum 2 would reveal all rows, so zero green rows can only mean that the content
  // is gone.
  bar->setValue(2);
  frame();
  EXPECT_EQ(rowsShown(kGreen), 0);
}

}  // namespace
}  // namespace guitest
