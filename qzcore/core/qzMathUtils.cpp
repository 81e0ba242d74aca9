/*
 * Turns points of the tile world into directions, angles and steps, and samples jumps and curves
 * as lists of points. The compass functions share one scheme: offsets along an axis are answered
 * first, the rest are sorted into a quadrant and passed to quadrantAngle. calcDirection rounds
 * such an angle to one of eight sectors, whereas calcForwardDirection looks at the signs of the
 * offsets alone. The one piece of shared state is the cell size reader, which calcDirection
 * consults on each call for distinct cells.
 */
#include "qzcore/core/qzMathUtils.h"

#include <cmath>
#include <cstdlib>

#include "common/log/QZLog.h"

namespace {

QZMathUtils::CellSizeReader s_pfnCellSize = nullptr;

// Both tables are indexed by direction and must stay in step: entry 1 is (1, -1), up-right with y
// growing down.
const int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Quadrant angle shared by both compass functions: q and the two deltas.
double quadrantAngle(int q, double dx, double dy) {
  double r;
  // Even quadrants measure from the vertical axis and odd ones from the horizontal, so the angle
  // grows clockwise within each quadrant and 90 * q can simply be added.
  if (q == 0 || q == 2)
    r = dx / (dy == 0 ? 1 : dy);
  else
    r = dy / (dx == 0 ? 1 : dx);
  // The divisor lies slightly below pi, so an exact diagonal comes out just above 45 and truncates
  // to 45, not 44.
  double deg = std::trunc(std::atan(r) / 3.1415926 * 180);
  return std::fabs(deg) + 90 * q;
}

// y growing downward, on 64-bit coordinates.
double angleDown(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  if (x2 < x1 && y2 == y1) return 270;
  if (x2 > x1 && y2 == y1) return 90;
  if (x2 == x1 && y2 > y1) return 180;
  // Two equal points also land here and give 0.
  if (x2 == x1 && y2 <= y1) return 0;
  int q;
  if (x2 > x1)
    q = y2 < y1 ? 0 : 1;
  else
    q = y2 > y1 ? 2 : 3;
  return quadrantAngle(q, static_cast<double>(x2 - x1), static_cast<double>(y2 - y1));
}

}  // namespace

void QZMathUtils::setCellSizeReader(CellSizeReader pfnReader) {
  s_pfnCellSize = pfnReader;
}

engine::Point QZMathUtils::calcForwardPosition(const engine::Point& pt, int nDir, int nStep) {
  // A direction outside 0 to 7 would index past the step tables; the point comes back unmoved.
  if (nDir < 0 || nDir > 7) {
    QZSingleton<QZLog>::get_instance().error(" ... QZMathUtils::calcForwardPosition err dir:%d",
                                             nDir);
    return pt;
  }
  return engine::Point(pt.x + static_cast<float>(kStepX[nDir] * nStep),
                       pt.y + static_cast<float>(kStepY[nDir] * nStep));
}

// In-place integer form of calcForwardPosition: (10, 10) with direction 1 and 3 steps becomes (13,
// 7). A bad direction leaves x and y alone, without a log line.
void QZMathUtils::NewPosition(int& x, int& y, int nDir, int nStep) {
  if (nDir < 0 || nDir > 7) return;
  x += kStepX[nDir] * nStep;
  y += kStepY[nDir] * nStep;
}

int QZMathUtils::calcForwardDirection(const engine::Point& from, const engine::Point& to) {
  // Equal points count as down (4), the same answer calcDirection gives.
  if (from.x == to.x) return from.y <= to.y ? 4 : 0;
  if (from.y == to.y) return from.x > to.x ? 6 : 2;
  if (to.x > from.x) return from.y > to.y ? 1 : 3;
  return from.y > to.y ? 7 : 5;
}

int QZMathUtils::GetDir(int x1, int y1, int x2, int y2) {
  return calcForwardDirection(engine::Point(static_cast<float>(x1), static_cast<float>(y1)),
                              engine::Point(static_cast<float>(x2), static_cast<float>(y2)));
}

int QZMathUtils::calcDirection(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return 4;
  int16_t w = 1, h = 1;
  if (s_pfnCellSize != nullptr) s_pfnCellSize(&w, &h);
  // Scaling to pixels can change the sector. An offset of (2, -1) is 63 degrees in square cells,
  // up-right, but with 64 by 32 cells it is (128, -32), 75 degrees, and so right.
  double angle = angleDown(static_cast<int64_t>(x1) * w, static_cast<int64_t>(y1) * h,
                           static_cast<int64_t>(x2) * w, static_cast<int64_t>(y2) * h);
  // Adding 23 centres the sectors: 22 to 66 degrees give 1. From 337 on the division yields 8,
  // which the mask folds back to 0.
  return ((static_cast<int>(angle) + 23) / 45) & 7;
}

double QZMathUtils::calcAngle(int x1, int y1, int x2, int y2) {
  return angleDown(x1, y1, x2, y2);
}

// Mirror of angleDown with the y comparisons reversed; the quadrant numbers keep their meaning, so
// quadrantAngle serves both.
double QZMathUtils::calcAngleByPos(int x1, int y1, int x2, int y2) {
  if (x2 < x1 && y2 == y1) return 270;
  if (x2 > x1 && y2 == y1) return 90;
  if (x2 == x1 && y2 < y1) return 180;
  if (x2 == x1 && y2 >= y1) return 0;
  int q;
  if (x2 > x1)
    q = y2 > y1 ? 0 : 1;
  else
    q = y2 < y1 ? 2 : 3;
  return quadrantAngle(q, static_cast<double>(static_cast<int64_t>(x2) - x1),
                       static_cast<double>(static_cast<int64_t>(y2) - y1));
}

float QZMathUtils::angleToRadian(float fDegrees) {
  return static_cast<float>(static_cast<double>(fDegrees) * 3.141592653589793 / 180);
}

std::vector<engine::Point> QZMathUtils::makeParabolaPoints(float x0, float y0, float x1, float y1,
                                                           int nTime, int nCount, float g) {
  std::vector<engine::Point> vPoints;
  if (nCount <= 0) return vPoints;
  if (g == 0) g = 9.8f;
  if (nTime == 0) nTime = 1;  // a jump takes at least 1 ms
  const float T = static_cast<float>(nTime);
  // Squared in 64 bits, because an int would overflow from 46341 ms on.
  const float TT = static_cast<float>(static_cast<int64_t>(nTime) * nTime);
  const float vx = (x1 - x0) / T;
  // This launch speed cancels the fall over the whole time, so the curve meets y1 at t = T. From
  // (0, 0) to (100, 0) in 10 ms with g 9.8, vy is 49; two points give (50, 122.5) and (100, 0).
  const float vy = (y1 - y0 + TT * g / 2) / T;
  const float dt = T / static_cast<float>(nCount);
  vPoints.reserve(static_cast<size_t>(nCount));
  float t = 0;
  for (int k = 1; k <= nCount; ++k) {
    t += dt;
    vPoints.emplace_back(vx * t + x0, vy * t - t * t * g / 2 + y0);
  }
  return vPoints;
}

std::vector<engine::Point> QZMathUtils::makeBezierPoints(const engine::Point& start,
                                                         const engine::Point& end,
                                                         const engine::Point& control, int nCount) {
  std::vector<engine::Point> vPoints;
  if (nCount <= 0) return vPoints;
  vPoints.reserve(static_cast<size_t>(nCount));
  const float dt = 1.0f / static_cast<float>(nCount);
  float t = 0;
  // t runs from 0 to (nCount - 1) / nCount: with two points they are the start and the curve's
  // middle.
  for (int k = 0; k < nCount; ++k) {
    const float u = 1 - t;
    vPoints.emplace_back(u * u * start.x + 2 * t * u * control.x + t * t * end.x,
                         u * u * start.y + 2 * t * u * control.y + t * t * end.y);
    t += dt;
  }
  return vPoints;
}
