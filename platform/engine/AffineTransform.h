// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#pragma once

#include "platform/engine/Geometry.h"

namespace engine {

struct AffineTransform {
  float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
  float tx = 0.f, ty = 0.f;

  AffineTransform() = default;
  AffineTransform(float pa, float pb, float pc, float pd, float ptx, float pty)
      : a(pa), b(pb), c(pc), d(pd), tx(ptx), ty(pty) {}

  static AffineTransform identity() { return AffineTransform(); }
  static AffineTransform translation(float x, float y) { return AffineTransform(1, 0, 0, 1, x, y); }
  static AffineTransform scaling(float sx, float sy) { return AffineTransform(sx, 0, 0, sy, 0, 0); }
  // Counter-clockwise by the angle in radians (y upward).
  static AffineTransform rotation(float radians);

  Point apply(const Point& p) const {
    return Point(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty);
  }
  Size apply(const Size& s) const {
    return Size(a * s.width + c * s.height, b * s.width + d * s.height);
  }
  // The axis-aligned bounds of the transformed rectangle.
  Rect apply(const Rect& r) const;

  // this, then other: result(p) = other(this(p)).
  AffineTransform concat(const AffineTransform& other) const;
  AffineTransform invert() const;
  bool equals(const AffineTransform& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
  }
  bool isIdentity() const { return equals(AffineTransform()); }
};

}  // namespace engine
