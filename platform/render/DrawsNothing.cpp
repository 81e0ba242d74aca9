/*
 * Decides whether a quad can be skipped because drawing it would change nothing. The area test
 * comes first and holds everywhere; the colour test follows only when the colour multiplies the
 * texel and all corners agree. A depth counter shared by the program switches the colour test off
 * while a clipping stencil is drawn, so every begin needs its matching end.
 */
#include "platform/render/DrawsNothing.h"

#include "platform/render/GLHeaders.h"

namespace engine {

namespace {

int s_stencilDepth = 0;

bool sameColor(const Color4BVertex& a, const Color4BVertex& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Twice the signed area of the triangle.
float twiceArea(const Vertex3F& p, const Vertex3F& q, const Vertex3F& r) {
  return (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
}

}  // namespace

void beginStencilDrawing() {
  ++s_stencilDepth;
}

void endStencilDrawing() {
  if (s_stencilDepth > 0) --s_stencilDepth;
}

bool colorKeepsWhatIsBelow(const Color4BVertex& color, const BlendFunc& blend) {
  if (s_stencilDepth > 0) return false;
  if (blend.dst != GL_ONE_MINUS_SRC_ALPHA || color.a != 0) return false;
  if (blend.src == GL_SRC_ALPHA) return true;
  // With source factor one the colour is added in full, so it must be zero as well as the alpha.
  return blend.src == GL_ONE && color.r == 0 && color.g == 0 && color.b == 0;
}

bool quadCoversNothing(const V3F_C4B_T2F_Quad& quad, const AffineTransform& t) {
  // A zero determinant means the transform squeezes the plane to a line or point, as a scale of 0
  // in x does. The comparison is exact, so a tiny area still counts as drawn.
  if (t.a * t.d - t.b * t.c == 0.0f) return true;
  // Drawn as (tl, bl, tr) and (tr, bl, br).
  return twiceArea(quad.tl.vertices, quad.bl.vertices, quad.tr.vertices) == 0.0f &&
         twiceArea(quad.tr.vertices, quad.bl.vertices, quad.br.vertices) == 0.0f;
}

bool quadDrawsNothing(const V3F_C4B_T2F_Quad& quad, const AffineTransform& transform,
                      const BlendFunc& blend, bool colourMultipliesTexel) {
  if (quadCoversNothing(quad, transform)) return true;
  if (!colourMultipliesTexel) return false;
  const Color4BVertex& c = quad.tl.colors;
  return sameColor(c, quad.bl.colors) && sameColor(c, quad.tr.colors) &&
         sameColor(c, quad.br.colors) && colorKeepsWhatIsBelow(c, blend);
}

}  // namespace engine
