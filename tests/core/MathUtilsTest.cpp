// Direction, angle and curve helpers as tables of cases.
#include <gtest/gtest.h>

#include <cmath>

#include "qzcore/core/qzMathUtils.h"

namespace {

// A scene map with fixed cell sizes, installed as the helpers' cell reader.
struct FixedCellMap {
  // Static because the reader is a plain function pointer and has no object to take the sizes
  // from. Only one map can therefore be in effect at a time.
  static int16_t s_w, s_h;
  static void read(int16_t* w, int16_t* h) {
    *w = s_w;
    *h = s_h;
  }
  FixedCellMap(int16_t w, int16_t h) {
    s_w = w;
    s_h = h;
    QZMathUtils::setCellSizeReader(&FixedCellMap::read);
  }
  // Removes the reader at the end of the scope, so the next block or test doesn't go on with these
  // sizes.
  ~FixedCellMap() { QZMathUtils::setCellSizeReader(nullptr); }
};
int16_t FixedCellMap::s_w = 1;
int16_t FixedCellMap::s_h = 1;

TEST(MathUtils, StepsByDirection) {
  // Directions run clockwise from 0, which is up, and y grows downwards. Direction 1 with 2 steps
  // takes (3, 3) to (5, 1).
  struct Case {
    int dir, dx, dy;
  } cases[] = {
      {0, 0, -2}, {1, 2, -2}, {2, 2, 0}, {3, 2, 2}, {4, 0, 2}, {5, -2, 2}, {6, -2, 0}, {7, -2, -2},
  };
  for (const Case& c : cases) {
    engine::Point p = QZMathUtils::calcForwardPosition(engine::Point(3, 3), c.dir, 2);
    EXPECT_EQ(p.x, 3 + c.dx) << c.dir;
    EXPECT_EQ(p.y, 3 + c.dy) << c.dir;
    int x = 3, y = 3;
    QZMathUtils::NewPosition(x, y, c.dir, 2);
    EXPECT_EQ(x, 3 + c.dx) << c.dir;
    EXPECT_EQ(y, 3 + c.dy) << c.dir;
  }
  // A direction outside 0 to 7 leaves the position as it was.
  for (int bad : {-1, 8, 9}) {
    engine::Point p = QZMathUtils::calcForwardPosition(engine::Point(3, 3), bad, 1);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 3);
    int x = 3, y = 3;
    QZMathUtils::NewPosition(x, y, bad, 1);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
  }
}

TEST(MathUtils, ForwardDirectionComparesCoordinates) {
  // Only the signs of the two differences count, not the angle. From (10, 10) to (10.5, 0) is
  // almost straight up but still gives 1, because x grew at all. Two equal points give 4.
  struct Case {
    float x1, y1, x2, y2;
    int dir;
  } cases[] = {
      {10, 10, 10, 10, 4}, {10, 10, 10, 20, 4},      {10, 10, 10, 0, 0},  {10, 10, 0, 10, 6},
      {10, 10, 20, 10, 2}, {10, 10, 10.5f, 0, 1},    {10, 10, 20, 20, 3}, {10, 10, 0, 0, 7},
      {10, 10, 0, 20, 5},  {10, 10, 11, 10.001f, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        QZMathUtils::calcForwardDirection(engine::Point(c.x1, c.y1), engine::Point(c.x2, c.y2)),
        c.dir)
        << c.x2 << "," << c.y2;
  }
  EXPECT_EQ(QZMathUtils::GetDir(1, 1, 2, 0), 1);
  EXPECT_EQ(QZMathUtils::GetDir(1, 1, 1, 1), 4);
}

TEST(MathUtils, CompassAngles) {
  // Both angles are clockwise from up and cut to whole degrees, but down takes y as growing
  // downwards and up takes it as growing upwards. For (48, 32) the slope is 33.69 degrees, so down
  // is 90 + 33.69, cut to 123, and up is 90 - 33.69, cut to 56. In the last case the x difference
  // is 4,000,000,000, which doesn't fit in an int.
  struct Case {
    int x1, y1, x2, y2;
    double down, up;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},         {0, 0, -10, 0, 270, 270}, {0, 0, 10, 0, 90, 90},
      {0, 0, 0, 10, 180, 0},      {0, 0, 0, -10, 0, 180},   {0, 0, 10, -10, 45, 135},
      {0, 0, -10, -10, 315, 225}, {0, 0, 10, 10, 135, 45},  {0, 0, -10, 10, 225, 315},
      {0, 0, 48, 32, 123, 56},    {0, 0, 1, -1000, 0, 179}, {-2000000000, 0, 2000000000, 1, 90, 90},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QZMathUtils::calcAngle(c.x1, c.y1, c.x2, c.y2), c.down) << c.x2 << "," << c.y2;
    EXPECT_EQ(QZMathUtils::calcAngleByPos(c.x1, c.y1, c.x2, c.y2), c.up) << c.x2 << "," << c.y2;
  }
  EXPECT_FLOAT_EQ(QZMathUtils::angleToRadian(180), 3.14159265f);
}

TEST(MathUtils, CellDirectionUsesPixelAngles) {
  {
    // Cell differences are scaled to pixels before the angle is taken. One cell right and one down
    // is (48, 32) pixels, 123 degrees, which falls to direction 3.
    FixedCellMap map(48, 32);
    struct Case {
      int x1, y1, x2, y2, dir;
    } cases[] = {
        {5, 5, 5, 5, 4},  {0, 0, 1, 1, 3},   {0, 0, 0, -1, 0}, {0, 0, 1, 0, 2},
        {0, 0, -1, 1, 5}, {0, 0, -1, -1, 7}, {0, 0, 1, -1, 1}, {0, 0, -1, 0, 6},
    };
    for (const Case& c : cases)
      EXPECT_EQ(QZMathUtils::calcDirection(c.x1, c.y1, c.x2, c.y2), c.dir) << c.x2 << "," << c.y2;
  }
  {
    // Tall cells: one cell right and one up is steeper than 45 degrees in
    // pixels, so it is still "up" (angle 18).
    FixedCellMap map(10, 30);
    // The pixel offset is (10, -30), and its angle of 18 degrees is nearer to up than to the
    // diagonal at 45.
    EXPECT_EQ(QZMathUtils::calcDirection(0, 0, 1, -1), 0);
  }
  {
    // 337 degrees turns over to direction 0; 336 is still up-left.
    FixedCellMap map(1, 1);
    // The offset leans 22.62 degrees left of up, so 360 - 22.62 is cut to 337. The second offset
    // leans 23.27 degrees, which gives 336.
    EXPECT_EQ(QZMathUtils::calcAngle(0, 0, -10, -24), 337);
    EXPECT_EQ(QZMathUtils::calcDirection(0, 0, -10, -24), 0);
    EXPECT_EQ(QZMathUtils::calcAngle(0, 0, -43, -100), 336);
    EXPECT_EQ(QZMathUtils::calcDirection(0, 0, -43, -100), 7);
  }
}

TEST(MathUtils, ParabolaAndBezierPoints) {
  // The start point is not in the result and the last point is the target. The heights follow 4.9
  // * t * (10 - t), so a last argument of 0 acts here like a gravity of 9.8. The first point has t
  // = 2 and a height of 4.9 * 2 * 8 = 78.4.
  auto p = QZMathUtils::makeParabolaPoints(0, 0, 100, 0, 10, 5, 0);
  const float expect[5][2] = {{20, 78.4f}, {40, 117.6f}, {60, 117.6f}, {80, 78.4f}, {100, 0}};
  ASSERT_EQ(p.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(p[i].x, expect[i][0], 1e-3) << i;
    EXPECT_NEAR(p[i].y, expect[i][1], 1e-3) << i;
  }
  // A time of 0 counts as 1 ms; a long time does not overflow the square.
  auto zero = QZMathUtils::makeParabolaPoints(0, 0, 10, 5, 0, 2, 1);
  ASSERT_EQ(zero.size(), 2u);
  EXPECT_NEAR(zero[1].x, 10, 1e-4);
  EXPECT_NEAR(zero[1].y, 5, 1e-4);
  auto longJump = QZMathUtils::makeParabolaPoints(0, 0, 100, 0, 100000, 4, 9.8f);
  ASSERT_EQ(longJump.size(), 4u);
  EXPECT_GT(longJump[1].y, 0);
  EXPECT_NEAR(longJump[3].x, 100, 1e-2);
  EXPECT_TRUE(QZMathUtils::makeParabolaPoints(0, 0, 1, 1, 10, 0, 0).empty());

  // The end point comes before the control point in the arguments. With 4 points t is 0, 0.25, 0.5
  // and 0.75, so the start is included and the end is not. At t = 0.5 the height is 2 * 0.5 * 0.5
  // * 4 = 2.
  auto b = QZMathUtils::makeBezierPoints(engine::Point(0, 0), engine::Point(4, 0),
                                         engine::Point(2, 4), 4);
  const float bz[4][2] = {{0, 0}, {1, 1.5f}, {2, 2}, {3, 1.5f}};
  ASSERT_EQ(b.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(b[i].x, bz[i][0], 1e-5) << i;
    EXPECT_NEAR(b[i].y, bz[i][1], 1e-5) << i;
  }
  EXPECT_TRUE(
      QZMathUtils::makeBezierPoints(engine::Point(), engine::Point(), engine::Point(), 0).empty());
}

}  // namespace
