// Plain geometry values: point, size and rectangle (all in points).
#pragma once

namespace engine {

// A position or an offset, depending on use; the operators return new values and leave their
// operands unchanged.
struct Point {
  float x = 0.f;
  float y = 0.f;
  Point() = default;
  Point(float px, float py) : x(px), y(py) {}

  Point operator+(const Point& o) const { return Point(x + o.x, y + o.y); }
  Point operator-(const Point& o) const { return Point(x - o.x, y - o.y); }
  Point operator-() const { return Point(-x, -y); }
  Point operator*(float f) const { return Point(x * f, y * f); }
  // No check for zero: under IEEE floats, dividing by 0 gives infinities or NaN.
  Point operator/(float f) const { return Point(x / f, y / f); }
  // Exact comparison without a tolerance, so results of different calculations that differ by
  // rounding count as unequal.
  bool equals(const Point& o) const { return x == o.x && y == o.y; }
  bool operator==(const Point& o) const { return equals(o); }
  bool operator!=(const Point& o) const { return !equals(o); }
  float getLength() const;
  // Length of the difference, so the order of the two points does not matter: (1, 1) and (4, 5)
  // are 5 apart.
  float getDistance(const Point& o) const { return (*this - o).getLength(); }
  float dot(const Point& o) const { return x * o.x + y * o.y; }
};

struct Size {
  float width = 0.f;
  float height = 0.f;
  Size() = default;
  Size(float w, float h) : width(w), height(h) {}
  bool equals(const Size& o) const { return width == o.width && height == o.height; }
  bool operator==(const Size& o) const { return equals(o); }
  bool operator!=(const Size& o) const { return !equals(o); }
};

// Stored as a corner and a size; the far edges are computed on demand. A negative size is not
// normalised, so getMaxX would then be less than getMinX and containsPoint would be false for
// ordinary points.
struct Rect {
  Point origin;
  Size size;
  Rect() = default;
  Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  Rect(const Point& o, const Size& s) : origin(o), size(s) {}

  float getMinX() const { return origin.x; }
  float getMidX() const { return origin.x + size.width / 2.f; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMidY() const { return origin.y + size.height / 2.f; }
  float getMaxY() const { return origin.y + size.height; }

  // The edges belong to the rectangle.
  bool containsPoint(const Point& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  bool intersectsRect(const Rect& r) const {
    // True unless one rectangle lies wholly beyond the other on some axis. Touching edges count: x
    // ranges 0 to 10 and 10 to 15 meet, since 10 < 10 is false.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  bool equals(const Rect& r) const { return origin.equals(r.origin) && size.equals(r.size); }
  bool operator==(const Rect& r) const { return equals(r); }
};

// Inline constants, so every source file that includes this header shares one object of each.
inline const Point kPointZero{};
inline const Size kSizeZero{};
inline const Rect kRectZero{};

}  // namespace engine
