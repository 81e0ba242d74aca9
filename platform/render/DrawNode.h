// A node that keeps filled shapes (dots, segments, polygons with borders)
// as triangles and draws them in one call; also the stencil of clipping
// nodes.
#pragma once

#include <vector>

#include "platform/engine/Node.h"
#include "platform/render/RenderDeps.h"
#include "platform/render/VertexTypes.h"

namespace engine {

class DrawNode : public Node {
 public:
  static DrawNode* create();
  DrawNode();

  static constexpr int kFewestDotSegments = 3;
  static constexpr int kMostDotSegments = 64;

  // A filled circle: a fan of 32 triangles around the centre.
  void drawDot(const Point& position, float radius, const Color4F& color);
  // The same with the number of triangles (3 to 64): fewer for dots so
  // small that they cover the same pixels.
  void drawDot(const Point& position, float radius, const Color4F& color, int segments);
  // A band of half-width `radius` with round ends.
  void drawSegment(const Point& from, const Point& to, float radius, const Color4F& color);
  // A convex polygon filled with the fill colour; a border of the width on
  // each side of the outline when the width is above 0.
  void drawPolygon(const Point* vertices, unsigned int count, const Color4F& fillColor,
                   float borderWidth, const Color4F& borderColor);
  void clear();

  void setBlendFunc(const BlendFunc& blendFunc) { m_sBlendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const { return m_sBlendFunc; }
  size_t getTriangleCount() const { return m_vVertices.size() / 3; }
  // The triangles' corners, three per triangle, in drawing order.
  const std::vector<V2F_C4B>& getVertices() const { return m_vVertices; }

  void draw() override;

 private:
  void addTriangle(const Point& a, const Point& b, const Point& c, const Color4F& color);

  std::vector<V2F_C4B> m_vVertices;
  BlendFunc m_sBlendFunc;
};

}  // namespace engine
