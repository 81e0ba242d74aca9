// The cell geometry of skill ranges, the attribute-type tables and the
// packed operand of condition rows: pure functions, checked as tables.
#include <gtest/gtest.h>

#include "qzgame/combat/CSkillAttrTables.h"
#include "qzgame/combat/CSkillCondition.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(SkillGeometry, DirectionsAndSteps) {
  // Directions count clockwise in eighths from 0, toward smaller y, and only the signs of the
  // differences matter: (7, 2) lies 2 right and 3 up of (5, 5) and is still the diagonal 1. The
  // same cell gives 4.
  struct D {
    int x2, y2, dir;
  } dirs[] = {{5, 2, 0}, {7, 2, 1}, {7, 5, 2}, {7, 9, 3}, {5, 9, 4},
              {2, 9, 5}, {2, 5, 6}, {2, 2, 7}, {5, 5, 4}};
  for (const D& d : dirs) EXPECT_EQ(CSkillSubSystem::GetDirection(5, 5, d.x2, d.y2), d.dir);

  int dx[] = {0, 3, 3, 3, 0, -3, -3, -3}, dy[] = {-3, -3, 0, 3, 3, 3, 0, -3};
  // Directions 8 to 15 must step like 0 to 7: 9 goes to (13, 7), just as 1 does. The rotation test
  // below passes sums up to 14 and relies on this.
  for (int dir = 0; dir < 16; ++dir) {
    int ox = 0, oy = 0;
    CSkillSubSystem::GetPosition(10, 10, dir, 3, ox, oy);
    EXPECT_EQ(ox, 10 + dx[dir & 7]) << dir;
    EXPECT_EQ(oy, 10 + dy[dir & 7]) << dir;
  }
}

TEST(SkillGeometry, RingRotation) {
  // One turn moves the point clockwise along its square ring by as many cells as its Chebyshev
  // distance from the centre. (2, 1) is at distance 2, so one turn goes over (2, 2) to (1, 2);
  // eight turns come full circle, and the centre itself stays put.
  struct R {
    int hx, hy, px, py, turns, ox, oy;
  } cases[] = {
      {0, 0, 2, 1, 1, 1, 2},    {0, 0, 1, 0, 2, 0, 1},    {3, 3, 5, 4, 8, 5, 4},
      {0, 0, 0, -2, 1, 2, -2},  {0, 0, 0, -2, 3, 2, 2},   {0, 0, 0, -2, 4, 0, 2},
      {0, 0, 0, -2, 7, -2, -2}, {0, 0, -1, -1, 1, 0, -1}, {0, 0, 0, 0, 3, 0, 0},
      {10, 10, 11, 9, 6, 9, 9},
  };
  for (const R& r : cases) {
    int ox = 0, oy = 0;
    CSkillSubSystem::PositionRotation(r.hx, r.hy, r.px, r.py, r.turns, ox, oy);
    EXPECT_EQ(ox, r.ox) << r.px << "," << r.py << " t" << r.turns;
    EXPECT_EQ(oy, r.oy) << r.px << "," << r.py << " t" << r.turns;
  }
  // Axis and diagonal points turn by exactly t eighths (direction + t at the
  // same Chebyshev distance), far out too, where a cell-by-cell walk would
  // take a billion steps.
  for (int dir = 0; dir < 8; ++dir) {
    for (int t = 0; t < 8; ++t) {
      // At the largest distance seven turns make 7000000000 cells, more than a 32-bit int holds.
      for (int dist : {1, 4, 1000000000}) {
        int px = 0, py = 0, ex = 0, ey = 0, ox = 0, oy = 0;
        CSkillSubSystem::GetPosition(0, 0, dir, dist, px, py);
        CSkillSubSystem::GetPosition(0, 0, dir + t, dist, ex, ey);
        CSkillSubSystem::PositionRotation(0, 0, px, py, t, ox, oy);
        EXPECT_EQ(ox, ex) << dir << " " << t << " " << dist;
        EXPECT_EQ(oy, ey) << dir << " " << t << " " << dist;
      }
    }
  }
}

TEST(SkillGeometry, AccurateRotation) {
  // The point's length, cut to a whole number, is laid along (ax, ay), and each coordinate is cut
  // toward zero. (2, 2) is 2.83 long, taken as 2; along (3, 4) that gives 1.2 and 1.6, so (1, 1).
  // A zero direction leaves the point as it is.
  struct A {
    int ax, ay, px, py, ox, oy;
  } cases[] = {{3, 4, 2, 2, 1, 1}, {0, -5, 2, 2, 0, -2}, {0, 0, 2, 3, 2, 3},
               {0, 7, 3, 4, 0, 5}, {-4, 0, 3, 4, -5, 0}, {-1, -1, 3, 0, -2, -2}};
  for (const A& a : cases) {
    int ox = 0, oy = 0;
    CSkillSubSystem::AccurateRotation(a.ax, a.ay, a.px, a.py, ox, oy);
    EXPECT_EQ(ox, a.ox) << a.ax << "," << a.ay << " " << a.px << "," << a.py;
    EXPECT_EQ(oy, a.oy) << a.ax << "," << a.ay << " " << a.px << "," << a.py;
  }
}

TEST(SkillTables, AttributeTypes) {
  int floats = 0, periodic = 0;
  for (int t = 0; t < CSkillAttrTables::kTypeCount; ++t) {
    int32_t k = CSkillAttrTables::AttrDataType(t);
    ASSERT_TRUE(k == 5 || k == 7) << t;
    floats += k == 7;
    periodic += CSkillAttrTables::AttrNeedCalc(t) == 0;
  }
  // The totals catch a changed entry that the samples below don't name, though not two opposite
  // changes.
  EXPECT_EQ(floats, 71);
  EXPECT_EQ(periodic, 49);
  for (int t : {2, 32, 44, 58, 69, 96, 111, 137, 146, 149, 173})
    EXPECT_TRUE(CSkillAttrTables::isFloatType(t)) << t;
  for (int t : {0, 1, 31, 45, 59, 112, 175}) EXPECT_FALSE(CSkillAttrTables::isFloatType(t)) << t;
  for (int t : {0, 4, 59, 68, 86, 95, 150, 160, 170, 174})
    EXPECT_EQ(CSkillAttrTables::AttrNeedCalc(t), 0) << t;
  for (int t : {5, 58, 69, 90, 94, 151, 171, 175})
    EXPECT_EQ(CSkillAttrTables::AttrNeedCalc(t), 1) << t;

  // Out of range, the data type is 0, which is neither valid kind, while AttrNeedCalc falls back
  // to 1, the same answer as for a non-periodic type.
  QZLogCapture log;
  EXPECT_EQ(CSkillAttrTables::AttrDataType(176), 0);
  EXPECT_EQ(CSkillAttrTables::AttrDataType(-1), 0);
  EXPECT_EQ(CSkillAttrTables::AttrNeedCalc(1000000), 1);
  EXPECT_EQ(log.count("ANDROID_E", " ... AttrDataTypes type 176 out of range"), 1);
  EXPECT_EQ(log.count("ANDROID_E", " ... AttrNeedCalc type 1000000 out of range"), 1);
}

TEST(SkillConditionOperand, PackedAndSplit) {
  // With param 0 the value stays unshifted, so 5 reads back as high 0 and low 5. Otherwise the low
  // 16 bits of value and param fill the two halves.
  struct P {
    int32_t value, param, packed, high, low;
  } cases[] = {
      {5, 0, 5, 0, 5},
      {5, 3, 5 * 65536 + 3, 5, 3},
      {0, -1, 65535, 0, 65535},
      {-1, 2, int32_t(0xFFFF0002u), -1, 2},          // a negative value packs as unsigned
      {-300000, 7, int32_t(0x6C200007u), 27680, 7},  // bits beyond 16 drop out
      {7, 0x12345, 7 * 65536 + 0x2345, 7, 0x2345},
  };
  for (const P& p : cases) {
    int32_t packed = CSkillCondition::PackOperand(p.value, p.param);
    EXPECT_EQ(packed, p.packed) << p.value << " " << p.param;
    // The high half is read as signed and the low half as unsigned: 0xFFFF is -1 above but 65535
    // below, so a negative param does not come back as it went in.
    EXPECT_EQ(CSkillCondition::HighHalf(packed), p.high) << p.value << " " << p.param;
    EXPECT_EQ(CSkillCondition::LowHalf(packed), p.low) << p.value << " " << p.param;
  }
}

}  // namespace
