/*
 * Builds, combines and inverts 2D transforms as values; no method changes the object it is called
 * on.
 */
#include "platform/engine/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

AffineTransform AffineTransform::rotation(float radians) {
  float s = std::sin(radians), co = std::cos(radians);
  return AffineTransform(co, s, -s, co, 0, 0);
}

Rect AffineTransform::apply(const Rect& r) const {
  // All four corners are needed, as a rotation can make any of them the extreme: a 2 by 1
  // rectangle at the origin turned a quarter gets x from -1 to 0 and y from 0 to 2.
  Point p[4] = {apply(Point(r.getMinX(), r.getMinY())), apply(Point(r.getMaxX(), r.getMinY())),
                apply(Point(r.getMinX(), r.getMaxY())), apply(Point(r.getMaxX(), r.getMaxY()))};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, p[i].x);
    maxX = std::max(maxX, p[i].x);
    minY = std::min(minY, p[i].y);
    maxY = std::max(maxY, p[i].y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Order matters: translation(10, 0) then scaling(2, 2) gives tx = 20, the reverse gives 10.
AffineTransform AffineTransform::concat(const AffineTransform& o) const {
  return AffineTransform(a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
                         tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty);
}

AffineTransform AffineTransform::invert() const {
  float det = a * d - b * c;
  if (det == 0.f) return *this;  // not invertible: left as it is
  float inv = 1.f / det;
  return AffineTransform(inv * d, -inv * b, -inv * c, inv * a, inv * (c * ty - d * tx),
                         inv * (b * tx - a * ty));
}

}  // namespace engine
