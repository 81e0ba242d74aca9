/*
 * Turns shapes into coloured triangles when they are added and keeps them in one vertex list until
 * it is cleared. Segments are built from two triangles and two dots, polygons from a fan and a
 * band along the outline. Colours become bytes on the way in, so drawing only sets the GL state
 * and hands the whole list over in one call. Triangles appear in the order they were added, later
 * ones over earlier ones.
 */
#include "platform/render/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/render/GLState.h"
#include "platform/render/ShaderCache.h"

namespace engine {

namespace {

const int kCircleSegments = 32;
const float kPi = 3.14159265358979f;

// Each channel clamped to 0..1 and rounded to a byte, halves away from
// zero as lround does (x - (int)x is exact below 256); NaN as it always was.
uint8_t toByte(float v) {
  // Only NaN differs from itself; fmax then returns its other operand, 0, so the byte is 0.
  if (v != v)
    return static_cast<uint8_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f));
  // For 0.5 this gives 127.5; the whole part is 127 and the remainder reaches one half, so the
  // byte is 128.
  const float x = (v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f) * 255.0f;
  const int whole = static_cast<int>(x);
  return static_cast<uint8_t>(x - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole);
}

Color4BVertex toBytes(const Color4F& c) {
  return Color4BVertex{toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

// The rim of the unit circle at the ends of equal segments, made once per
// count: each angle as a dot's corner was placed at when it was computed
// per dot, the last a full turn.
const Vertex2F* unitCircle(int segments) {
  static std::vector<Vertex2F> tables[DrawNode::kMostDotSegments + 1];
  std::vector<Vertex2F>& table = tables[segments];
  if (table.empty()) {
    // One entry more than the segments, so the last triangle finds its closing corner without
    // wrapping the index.
    table.resize(static_cast<size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
      const float angle = 2.0f * kPi * static_cast<float>(i) / segments;
      table[static_cast<size_t>(i)] = Vertex2F{std::cos(angle), std::sin(angle)};
    }
  }
  return table.data();
}

// The unit vector a quarter turn counterclockwise from a to b: from (0,0) to (4,0) it is (0,1).
// Coinciding points give (0,0) instead of a division by zero.
Point normalOf(const Point& a, const Point& b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float length = std::sqrt(dx * dx + dy * dy);
  if (length <= 0.0f) return Point(0, 0);
  return Point(-dy / length, dx / length);
}

}  // namespace

DrawNode* DrawNode::create() {
  DrawNode* node = new DrawNode();
  if (!node->init()) {
    node->release();
    return nullptr;
  }
  node->autorelease();
  return node;
}

DrawNode::DrawNode() : m_sBlendFunc(kBlendFuncAlphaNonPremultiplied) {}

void DrawNode::addTriangle(const Point& a, const Point& b, const Point& c, const Color4F& color) {
  Color4BVertex bytes = toBytes(color);
  m_vVertices.push_back(V2F_C4B{Vertex2F{a.x, a.y}, bytes});
  m_vVertices.push_back(V2F_C4B{Vertex2F{b.x, b.y}, bytes});
  m_vVertices.push_back(V2F_C4B{Vertex2F{c.x, c.y}, bytes});
}

void DrawNode::drawDot(const Point& position, float radius, const Color4F& color) {
  drawDot(position, radius, color, kCircleSegments);
}

void DrawNode::drawDot(const Point& position, float radius, const Color4F& color, int segments) {
  if (radius <= 0.0f) return;
  // Keeps the count within both the circle tables and the fixed array below, which holds 3 * 64 =
  // 192 corners.
  segments = std::min(kMostDotSegments, std::max(kFewestDotSegments, segments));
  const Vertex2F* circle = unitCircle(segments);
  const Color4BVertex bytes = toBytes(color);
  // The fan around the centre, built here and appended at once.
  V2F_C4B fan[3 * kMostDotSegments];
  V2F_C4B* out = fan;
  const Vertex2F centre{position.x, position.y};
  Vertex2F rim{position.x + radius * circle[0].x, position.y + radius * circle[0].y};
  for (int i = 1; i <= segments; ++i) {
    const Vertex2F next{position.x + radius * circle[i].x, position.y + radius * circle[i].y};
    *out++ = V2F_C4B{centre, bytes};
    *out++ = V2F_C4B{rim, bytes};
    *out++ = V2F_C4B{next, bytes};
    // The next triangle starts at exactly the corner where this one ended, so no gap opens between
    // them.
    rim = next;
  }
  m_vVertices.insert(m_vVertices.end(), fan, out);
}

void DrawNode::drawSegment(const Point& from, const Point& to, float radius, const Color4F& color) {
  if (radius <= 0.0f) return;
  // From (0,0) to (10,0) with radius 2 the offset is (0,2), and the band's corners are (0,2),
  // (0,-2), (10,2) and (10,-2). When both ends coincide the offset is zero, the band is flat and
  // the dots alone show.
  Point n = normalOf(from, to) * radius;
  Point a = from + n, b = from - n, c = to + n, d = to - n;
  addTriangle(a, b, c, color);
  addTriangle(c, b, d, color);
  drawDot(from, radius, color);
  drawDot(to, radius, color);
}

void DrawNode::drawPolygon(const Point* vertices, unsigned int count, const Color4F& fillColor,
                           float borderWidth, const Color4F& borderColor) {
  if (!vertices || count < 3) return;
  // A fan from the first corner, which is why the polygon has to be convex: four corners give
  // (0,1,2) and (0,2,3). A fill of alpha 0 adds nothing, but the border may still follow.
  if (fillColor.a > 0.0f)
    for (unsigned int i = 1; i + 1 < count; ++i)
      addTriangle(vertices[0], vertices[i], vertices[i + 1], fillColor);
  if (borderWidth <= 0.0f || borderColor.a <= 0.0f) return;
  // Mitred offsets at each corner, so the band's pieces meet.
  std::vector<Point> offsets(count);
  for (unsigned int i = 0; i < count; ++i) {
    // Adding the count first keeps the unsigned index from going below zero: corner 0 of 4 has
    // corner 3 before it.
    const Point& prev = vertices[(i + count - 1) % count];
    const Point& cur = vertices[i];
    const Point& next = vertices[(i + 1) % count];
    Point n1 = normalOf(prev, cur), n2 = normalOf(cur, next);
    Point sum = n1 + n2;
    float length = sum.getLength();
    // The normals cancel where the outline doubles back on itself, and are both zero where points
    // coincide; there is no direction to normalize then, so the next edge's normal is used.
    if (length < 1e-4f) {
      offsets[i] = n2 * borderWidth;
      continue;
    }
    Point miter = sum / length;
    float cosine = miter.dot(n2);
    // Dividing by the cosine keeps the band's width along the edges: at a right angle it is about
    // 0.707, so the offset is about 1.41 widths. The floor of 0.25 holds sharp corners to 4
    // widths.
    offsets[i] = miter * (borderWidth / std::fmax(cosine, 0.25f));
  }
  // Each edge gets two triangles between its inner and outer offsets, and the last edge joins back
  // to corner 0.
  for (unsigned int i = 0; i < count; ++i) {
    unsigned int j = (i + 1) % count;
    Point innerA = vertices[i] - offsets[i], outerA = vertices[i] + offsets[i];
    Point innerB = vertices[j] - offsets[j], outerB = vertices[j] + offsets[j];
    addTriangle(innerA, outerA, innerB, borderColor);
    addTriangle(innerB, outerA, outerB, borderColor);
  }
}

void DrawNode::clear() {
  m_vVertices.clear();
}

void DrawNode::draw() {
  if (m_vVertices.empty()) return;
  ShaderProgram* program = ShaderCache::sharedShaderCache()->programForKey(kShader_PositionColor);
  if (!program) return;
  program->use();
  program->setUniformsForBuiltins();
  GLState::blendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
  GLState::enableVertexAttribs(kVertexAttribFlag_Position | kVertexAttribFlag_Color);
  // The vertices lie in client memory, so no buffer may be bound when the pointers below are set.
  GLState::bindArrayBuffer(0);
  const char* base = reinterpret_cast<const char*>(m_vVertices.data());
  glVertexAttribPointer(kVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B),
                        base + offsetof(V2F_C4B, vertices));
  // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
  glVertexAttribPointer(kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V2F_C4B),
                        base + offsetof(V2F_C4B, colors));
  GLState::drawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_vVertices.size()));
}

}  // namespace engine
