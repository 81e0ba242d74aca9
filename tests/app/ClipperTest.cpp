// The clippers and the guide mask on the headless view: the stencil
// polygons read back from their draw nodes, and what the mask leaves
// visible in pixels.
#include <cmath>
#include <vector>

#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "platform/render/LayerColor.h"
#include "platform/render/Sprite.h"
#include "qzgame/app/CircleClipper.h"
#include "qzgame/app/QZGuideClippingNode.h"
#include "qzgame/app/SquareClipper.h"
#include "tests/gui/support/QZGuiTest.h"

using engine::Point;

namespace {

// Holds the helpers that turn a stencil's triangles back into corners, so the tests can check its
// geometry apart from the pixels it leaves on screen.
class ClipperTest : public guitest::QZGuiTest {
 protected:
  // The polygon a draw node filled as a fan from its first corner.
  static std::vector<Point> polygonOf(engine::Node* node) {
    // A node of another kind, or null, gives an empty list. The corner count in expectPolygon then
    // fails, instead of a null pointer being read here.
    engine::DrawNode* draw = dynamic_cast<engine::DrawNode*>(node);
    std::vector<Point> points;
    if (draw == nullptr) return points;
    const auto& v = draw->getVertices();
    // A fan over n corners is stored as n - 2 triangles, (0, 1, 2), (0, 2, 3) and so on. The first
    // gives corners 0 and 1, and each one adds its last vertex. A rectangle has 6 vertices: i = 0
    // yields v[0], v[1], v[2] and i = 3 yields v[5], four corners in all.
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
      if (i == 0) {
        points.emplace_back(v[0].vertices.x, v[0].vertices.y);
        points.emplace_back(v[1].vertices.x, v[1].vertices.y);
      }
      points.emplace_back(v[i + 2].vertices.x, v[i + 2].vertices.y);
      EXPECT_EQ(v[i].colors.r, 255);
      EXPECT_EQ(v[i].colors.a, 255);
    }
    return points;
  }
  static void expectPolygon(const std::vector<Point>& got, const std::vector<Point>& expected) {
    // Stops the loop from indexing past the shorter list. The assertion leaves only this helper,
    // and the calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, expected[i].x, 1e-3) << i;
      EXPECT_NEAR(got[i].y, expected[i].y, 1e-3) << i;
    }
  }
  // A red sprite covering the box (0, 0)-(size, size).
  static engine::Sprite* redBox(float size) {
    engine::Sprite* s = guitest::atlasSprite("red");
    // The atlas sprite counts as 8 units wide, so a size of 60 gives a scale of 7.5.
    s->setScale(size / 8.0f);
    return s;
  }
};

TEST_F(ClipperTest, TheSquareAndTheCircleStencils) {
  SquareClipper* square = SquareClipper::create(30, 20);
  engine::ClippingNode* clip = square->getClipper();
  EXPECT_EQ(clip->getParent(), square);
  EXPECT_EQ(clip->getContentSize(), engine::Size(30, 20));
  EXPECT_EQ(clip->getAnchorPoint(), Point(0, 0));
  EXPECT_FALSE(clip->isInverted());
  expectPolygon(polygonOf(clip->getStencil()), {{0, 0}, {30, 0}, {30, 20}, {0, 20}});

  CircleClipper* circle = CircleClipper::create(100, 100, 50);
  std::vector<Point> ring;
  // The circle is a polygon of 40 corners, 9 degrees apart, counterclockwise from the rightmost
  // point: k = 0 is (100, 50) and k = 10 is (50, 100). The order matters, because expectPolygon
  // compares corner by corner.
  for (int k = 0; k < 40; ++k) {
    const double t = k * 3.14159265358979323846 / 20;
    ring.emplace_back(float(50 + 50 * std::cos(t)), float(50 + 50 * std::sin(t)));
  }
  expectPolygon(polygonOf(circle->getClipper()->getStencil()), ring);
}

TEST_F(ClipperTest, SpritesAreSwappedAndCutToTheCircle) {
  // Placed at (10, 10), the circle has its centre at (40, 40) and a radius of 30. Pixel (15, 45)
  // is about 25.5 from the centre and shows the sprite; (13, 13) and (67, 67) are about 38.2 away
  // and are cut.
  CircleClipper* circle = CircleClipper::create(60, 60, 30);
  circle->setPosition(10, 10);
  scene()->addChild(circle);
  engine::Sprite* first = redBox(60);
  circle->setSprite(first);
  EXPECT_EQ(first->getParent(), circle->getClipper());
  frame();
  EXPECT_TRUE(near(pixel(40, 40), guitest::kRed));   // the middle
  EXPECT_TRUE(near(pixel(15, 45), guitest::kRed));   // inside, near the left
  EXPECT_FALSE(near(pixel(13, 13), guitest::kRed));  // the box's corner
  EXPECT_FALSE(near(pixel(67, 67), guitest::kRed));

  engine::Sprite* second = redBox(60);
  // The extra reference keeps the first sprite alive through the swap, so its parent can still be
  // read afterwards.
  first->retain();
  circle->setSprite(second);
  EXPECT_EQ(first->getParent(), nullptr);
  first->release();
  circle->setSprite(nullptr);
  EXPECT_EQ(circle->getSprite(), nullptr);
  EXPECT_EQ(circle->getClipper()->getChildrenCount(), 0u);
  frame();
  EXPECT_FALSE(near(pixel(40, 40), guitest::kRed));

  // The square covers x 80 to 100 and y 10 to 20, while its sprite would reach (120, 50). The
  // pixels at (90, 25) and (105, 15) lie on the sprite but outside the square, so only the
  // clipping can hide them.
  SquareClipper* square = SquareClipper::create(20, 10);
  square->setPosition(80, 10);
  scene()->addChild(square);
  square->setSprite(redBox(40));
  frame();
  EXPECT_TRUE(near(pixel(90, 15), guitest::kRed));
  EXPECT_FALSE(near(pixel(90, 25), guitest::kRed));  // above the square
  EXPECT_FALSE(near(pixel(105, 15), guitest::kRed));
}

TEST_F(ClipperTest, TheGuideMaskDarkensAllButItsHole) {
  scene()->addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)));
  QZGuideClippingNode* mask = QZGuideClippingNode::create(engine::Color4B(0, 0, 0, 160));
  scene()->addChild(mask);
  EXPECT_TRUE(mask->getClipper()->isInverted());
  // An inverted clipper with an empty stencil hides nothing, so the mask first darkens the whole
  // view.
  EXPECT_EQ(mask->getStencil()->getTriangleCount(), 0u);
  frame();
  // Each colour is 255 * (255 - 160) / 255 = 95. Alpha is blended the same way: 160 * 160 / 255 +
  // 95 gives about 195.
  const guitest::RGBA dark{95, 95, 95, 195};  // white under black at 160
  EXPECT_TRUE(near(pixel(50, 40), dark, 3)) << pixel(50, 40).r;

  mask->setVisRect(engine::Rect(30, 20, 40, 25), 1);
  // The polygon starts at (0, 0) and the stencil's position carries the offset, so the hole spans
  // x 30 to 70 and y 20 to 45.
  expectPolygon(polygonOf(mask->getStencil()), {{0, 0}, {40, 0}, {40, 25}, {0, 25}});
  EXPECT_EQ(mask->getStencil()->getPosition(), Point(30, 20));
  frame();
  EXPECT_TRUE(near(pixel(50, 30), guitest::kWhite));
  EXPECT_TRUE(near(pixel(31, 21), guitest::kWhite));
  EXPECT_TRUE(near(pixel(68, 43), guitest::kWhite));
  // The first four points lie about two pixels outside the left, right, lower and upper edges; the
  // last is far from the hole.
  for (Point p : {Point(28, 30), Point(72, 30), Point(50, 18), Point(50, 47), Point(5, 90)})
    EXPECT_TRUE(near(pixel(int(p.x), int(p.y)), dark, 3)) << p.x << "," << p.y;

  // A second hole replaces the first; 0 removes it.
  mask->setVisRect(engine::Rect(90, 60, 10, 10), 1);
  frame();
  EXPECT_TRUE(near(pixel(50, 30), dark, 3));
  EXPECT_TRUE(near(pixel(95, 65), guitest::kWhite));
  mask->setVisRect(engine::Rect(90, 60, 10, 10), 0);
  frame();
  EXPECT_TRUE(near(pixel(95, 65), dark, 3));
  EXPECT_EQ(mask->getStencil()->getTriangleCount(), 0u);
}

}  // namespace
