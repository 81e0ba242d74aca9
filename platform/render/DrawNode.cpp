#include "platform/render/DrawNode.h"

#include <cmath>
#include <cstddef>

#include "platform/render/GLState.h"
#include "platform/render/ShaderCache.h"

namespace engine {

namespace {

const int kCircleSegments = 32;
const float kPi = 3.14159265358979f;

Color4BVertex toBytes(const Color4F& c) {
  auto clamp = [](float v) {
    return static_cast<uint8_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f));
  };
  return Color4BVertex{clamp(c.r), clamp(c.g), clamp(c.b), clamp(c.a)};
}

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
  if (radius <= 0.0f) return;
  for (int i = 0; i < kCircleSegments; ++i) {
    float a0 = 2.0f * kPi * static_cast<float>(i) / kCircleSegments;
    float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kCircleSegments;
    addTriangle(
        position, Point(position.x + radius * std::cos(a0), position.y + radius * std::sin(a0)),
        Point(position.x + radius * std::cos(a1), position.y + radius * std::sin(a1)), color);
  }
}

void DrawNode::drawSegment(const Point& from, const Point& to, float radius, const Color4F& color) {
  if (radius <= 0.0f) return;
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
  if (fillColor.a > 0.0f)
    for (unsigned int i = 1; i + 1 < count; ++i)
      addTriangle(vertices[0], vertices[i], vertices[i + 1], fillColor);
  if (borderWidth <= 0.0f || borderColor.a <= 0.0f) return;
  // Mitred offsets at each corner, so the band's pieces meet.
  std::vector<Point> offsets(count);
  for (unsigned int i = 0; i < count; ++i) {
    const Point& prev = vertices[(i + count - 1) % count];
    const Point& cur = vertices[i];
    const Point& next = vertices[(i + 1) % count];
    Point n1 = normalOf(prev, cur), n2 = normalOf(cur, next);
    Point sum = n1 + n2;
    float length = sum.getLength();
    if (length < 1e-4f) {
      offsets[i] = n2 * borderWidth;
      continue;
    }
    Point miter = sum / length;
    float cosine = miter.dot(n2);
    offsets[i] = miter * (borderWidth / std::fmax(cosine, 0.25f));
  }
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
  GLState::bindArrayBuffer(0);
  const char* base = reinterpret_cast<const char*>(m_vVertices.data());
  glVertexAttribPointer(kVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B),
                        base + offsetof(V2F_C4B, vertices));
  glVertexAttribPointer(kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V2F_C4B),
                        base + offsetof(V2F_C4B, colors));
  GLState::drawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_vVertices.size()));
}

}  // namespace engine
