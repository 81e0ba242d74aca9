// Cell geometry of skill ranges: eight-way directions, stepping from a cell,
// turning a box by eighths along square rings, and projecting a cell onto
// the ray toward an aimed cell.
#include <cmath>
#include <cstdlib>

#include "qzgame/actor/QZTableNumber.h"
#include "qzgame/combat/CSkillSubSystem.h"

namespace {

int64_t abs64(int64_t v) {
  return v < 0 ? -v : v;
}

int clampInt(int64_t v) {
  if (v < INT32_MIN) return INT32_MIN;
  if (v > INT32_MAX) return INT32_MAX;
  return int(v);
}

}  // namespace

int CSkillSubSystem::GetDirection(int x1, int y1, int x2, int y2) {
  if (x2 < x1) return y2 < y1 ? 7 : (y2 == y1 ? 6 : 5);
  if (x2 == x1) return y2 < y1 ? 0 : 4;
  return y2 < y1 ? 1 : (y2 == y1 ? 2 : 3);
}

void CSkillSubSystem::GetPosition(int x, int y, int nDir, int nDist, int& ox, int& oy) {
  static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  int d = nDir & 7;
  ox = clampInt(int64_t(x) + int64_t(kDx[d]) * nDist);
  oy = clampInt(int64_t(y) + int64_t(kDy[d]) * nDist);
}

void CSkillSubSystem::PositionRotation(int hx, int hy, int px, int py, int nTurns, int& ox,
                                       int& oy) {
  const int64_t dx = int64_t(px) - hx, dy = int64_t(py) - hy;
  const int64_t r = abs64(dx) > abs64(dy) ? abs64(dx) : abs64(dy);
  const int t = nTurns & 7;
  ox = px;
  oy = py;
  if (r == 0 || t == 0) return;
  // Places on the ring, clockwise from its top-left corner: the top side
  // going right, the right side going down, the bottom going left, the left
  // side going up; 2r cells each.
  int64_t k;
  if (dy == -r && dx < r)
    k = dx + r;
  else if (dx == r && dy < r)
    k = 2 * r + (dy + r);
  else if (dy == r && dx > -r)
    k = 4 * r + (r - dx);
  else
    k = 6 * r + (r - dy);
  k = (k + r * t) % (8 * r);
  int64_t qx, qy;
  if (k < 2 * r) {
    qx = k - r;
    qy = -r;
  } else if (k < 4 * r) {
    qx = r;
    qy = k - 2 * r - r;
  } else if (k < 6 * r) {
    qx = r - (k - 4 * r);
    qy = r;
  } else {
    qx = -r;
    qy = r - (k - 6 * r);
  }
  ox = clampInt(hx + qx);
  oy = clampInt(hy + qy);
}

void CSkillSubSystem::AccurateRotation(int ax, int ay, int px, int py, int& ox, int& oy) {
  const double s = double(int64_t(px) * px + int64_t(py) * py);
  if (ax == 0) {
    if (ay == 0) {
      ox = px;
      oy = py;
      return;
    }
    int32_t n = qzTrunc<int32_t>(std::sqrt(s));
    ox = 0;
    oy = ay > 0 ? n : -n;
    return;
  }
  const double k = (double(ay) * ay) / (double(ax) * ax);
  int32_t n = qzTrunc<int32_t>(std::sqrt(s / (k + 1)));
  ox = ax < 0 ? -n : n;
  oy = qzTrunc<int32_t>(double(ay) / double(ax) * ox);
}
