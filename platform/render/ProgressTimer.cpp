/*
 * Draws the part of a sprite that a percentage reveals, as a bar or as a clockwise sweep. The
 * sprite is held only as a source of quad, texture, shader, blend function and colour; the timer
 * draws in its own place with its own transform. Setters store a value and call updateVertices,
 * which rebuilds the triangles through vertexAt, and draw sends the stored triangles to the quad
 * batch or straight to GL. An empty vertex list means that there is nothing to draw.
 */
#include "platform/render/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/render/DrawsNothing.h"
#include "platform/render/GLState.h"
#include "platform/render/QuadBatch.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

namespace engine {

namespace {
const float kTwoPi = 6.28318530717959f;
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  ProgressTimer* timer = new ProgressTimer();
  if (!timer->initWithSprite(sprite)) {
    timer->release();
    return nullptr;
  }
  timer->autorelease();
  return timer;
}

ProgressTimer::ProgressTimer()
    : m_eType(kProgressTimerTypeRadial),
      m_fPercentage(0),
      m_pSprite(nullptr),
      m_obMidpoint(0.5f, 0.5f),
      m_obBarChangeRate(1, 1),
      m_bReverse(false) {}

ProgressTimer::~ProgressTimer() {
  if (m_pSprite) m_pSprite->release();
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
  if (!sprite) return false;
  m_fPercentage = 0;
  setAnchorPoint(Point(0.5f, 0.5f));
  m_eType = kProgressTimerTypeRadial;
  m_bReverse = false;
  m_obMidpoint = Point(0.5f, 0.5f);
  m_obBarChangeRate = Point(1, 1);
  // Comes last because setSprite builds the vertices from the settings above.
  setSprite(sprite);
  return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
  if (sprite == m_pSprite) return;
  // Retaining the new sprite first keeps it alive even if the old one held the last reference to
  // it.
  if (sprite) sprite->retain();
  if (m_pSprite) m_pSprite->release();
  m_pSprite = sprite;
  setContentSize(sprite ? sprite->getContentSize() : Size(0, 0));
  updateVertices();
}

void ProgressTimer::setType(ProgressTimerType type) {
  m_eType = type;
  updateVertices();
}

void ProgressTimer::setPercentage(float percentage) {
  m_fPercentage = std::min(100.0f, std::max(0.0f, percentage));
  updateVertices();
}

void ProgressTimer::setMidpoint(const Point& midpoint) {
  // The midpoint must lie within the unit square, because the radial sweep measures from it
  // outwards to the edges.
  m_obMidpoint =
      Point(std::min(1.0f, std::max(0.0f, midpoint.x)), std::min(1.0f, std::max(0.0f, midpoint.y)));
  updateVertices();
}

void ProgressTimer::setBarChangeRate(const Point& rate) {
  m_obBarChangeRate = rate;
  updateVertices();
}

void ProgressTimer::setReverseProgress(bool reverse) {
  m_bReverse = reverse;
  updateVertices();
}

void ProgressTimer::setColor(const Color3B& color) {
  if (m_pSprite) m_pSprite->setColor(color);
  updateVertices();
}

const Color3B& ProgressTimer::getColor() const {
  // Static, because a reference to it is returned.
  static const Color3B white(255, 255, 255);
  return m_pSprite ? m_pSprite->getColor() : white;
}

void ProgressTimer::setOpacity(uint8_t opacity) {
  if (m_pSprite) m_pSprite->setOpacity(opacity);
  updateVertices();
}

uint8_t ProgressTimer::getOpacity() const {
  return m_pSprite ? m_pSprite->getOpacity() : 255;
}

// A point of the sprite given as fractions (u right, v up) of its quad.
V3F_C4B_T2F ProgressTimer::vertexAt(float u, float v) const {
  // Starts at the bottom-left corner and adds a share of the bottom edge and of the left edge, so
  // texture coordinates come out right even where the picture lies turned in its texture. The
  // top-right corner is not read: the quad is taken to be a parallelogram. Needs a sprite.
  const V3F_C4B_T2F_Quad& q = m_pSprite->getQuad();
  V3F_C4B_T2F out;
  out.vertices.x = q.bl.vertices.x + (q.br.vertices.x - q.bl.vertices.x) * u +
                   (q.tl.vertices.x - q.bl.vertices.x) * v;
  out.vertices.y = q.bl.vertices.y + (q.br.vertices.y - q.bl.vertices.y) * u +
                   (q.tl.vertices.y - q.bl.vertices.y) * v;
  out.vertices.z = 0;
  out.texCoords.u = q.bl.texCoords.u + (q.br.texCoords.u - q.bl.texCoords.u) * u +
                    (q.tl.texCoords.u - q.bl.texCoords.u) * v;
  out.texCoords.v = q.bl.texCoords.v + (q.br.texCoords.v - q.bl.texCoords.v) * u +
                    (q.tl.texCoords.v - q.bl.texCoords.v) * v;
  out.colors = q.bl.colors;
  return out;
}

void ProgressTimer::updateVertices() {
  m_vVertices.clear();
  if (!m_pSprite) return;
  float alpha = m_fPercentage / 100.0f;
  // Reversing changes how much is shown, not the direction: 30 percent reveals 0.7 of the sprite,
  // still clockwise for a radial timer.
  if (m_bReverse) alpha = 1.0f - alpha;
  if (alpha <= 0.0f) return;
  if (m_eType == kProgressTimerTypeBar) {
    // On each axis the revealed length is 1 - rate * (1 - alpha), placed
    // so that the midpoint stays where it is.
    float lengths[2], starts[2];
    // setBarChangeRate stores the rate as given, so it is limited here. At 25 percent with
    // midpoint 0.5, rate 1 gives length 1 - 0.75 = 0.25 and start 0.375, revealing 0.375 to 0.625;
    // rate 0 gives the full length from 0.
    const float rate[2] = {std::min(1.0f, std::max(0.0f, m_obBarChangeRate.x)),
                           std::min(1.0f, std::max(0.0f, m_obBarChangeRate.y))};
    const float mid[2] = {m_obMidpoint.x, m_obMidpoint.y};
    for (int axis = 0; axis < 2; ++axis) {
      lengths[axis] = 1.0f - rate[axis] * (1.0f - alpha);
      starts[axis] = mid[axis] * (1.0f - lengths[axis]);
    }
    float u0 = starts[0], u1 = starts[0] + lengths[0], v0 = starts[1], v1 = starts[1] + lengths[1];
    V3F_C4B_T2F bl = vertexAt(u0, v0), br = vertexAt(u1, v0), tl = vertexAt(u0, v1),
                tr = vertexAt(u1, v1);
    // draw picks the four corners out of this list as entries 0, 1, 2 and 5, so the order must
    // stay.
    m_vVertices = {bl, br, tl, tl, br, tr};
    return;
  }
  // Radial: a fan from the midpoint, from twelve o'clock clockwise.
  float angle = kTwoPi * alpha;
  Point m = m_obMidpoint;
  auto angleOf = [&](float u, float v) {
    // Passing the horizontal distance first puts zero straight up and makes angles grow clockwise;
    // the negative left half is moved up to between pi and two pi.
    float a = std::atan2(u - m.x, v - m.y);
    return a < 0 ? a + kTwoPi : a;
  };
  m_vVertices.push_back(vertexAt(m.x, m.y));
  m_vVertices.push_back(vertexAt(m.x, 1.0f));
  // Listed clockwise from the top right, so the fan's outline stays in order for a midpoint inside
  // the square.
  const float corners[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
  for (const auto& c : corners) {
    float a = angleOf(c[0], c[1]);
    if (a <= 0.0f) a = kTwoPi;  // a corner straight above counts as the end
    if (a < angle) m_vVertices.push_back(vertexAt(c[0], c[1]));
  }
  // Where the ray at the angle leaves the unit square.
  float dx = std::sin(angle), dy = std::cos(angle);
  // Each test gives the distance to the edge the ray is heading for, and the smallest is where it
  // leaves. At 25 percent from the centre the ray points right, t is 0.5 and the fan ends at (1,
  // 0.5), after the corner (1, 1). The 1e-6 limits skip edges that the ray runs parallel to.
  float t = 1e9f;
  if (dx > 1e-6f) t = std::min(t, (1.0f - m.x) / dx);
  if (dx < -1e-6f) t = std::min(t, -m.x / dx);
  if (dy > 1e-6f) t = std::min(t, (1.0f - m.y) / dy);
  if (dy < -1e-6f) t = std::min(t, -m.y / dy);
  if (t > 1e8f) t = 0;
  m_vVertices.push_back(vertexAt(std::min(1.0f, std::max(0.0f, m.x + t * dx)),
                                 std::min(1.0f, std::max(0.0f, m.y + t * dy))));
}

void ProgressTimer::draw() {
  if (!m_pSprite || m_vVertices.empty() || !m_pSprite->getTexture()) return;
  ShaderProgram* program = m_pSprite->getShaderProgram();
  if (!program) return;
  if (quadDrawsNothing(m_pSprite->getQuad(), currentVisitTransform(), m_pSprite->getBlendFunc(),
                       program->isColourTimesTexel()))
    return;
  // The colour may have changed on the sprite directly.
  const Color4BVertex color = m_pSprite->getQuad().bl.colors;
  // Only colour is refreshed here; positions and texture coordinates are those of the last
  // updateVertices.
  for (V3F_C4B_T2F& v : m_vVertices) v.colors = color;
  const BlendFunc& blend = m_pSprite->getBlendFunc();
  const GLuint texture = m_pSprite->getTexture()->getName();
  if (m_eType == kProgressTimerTypeBar && QuadBatch::isEnabled()) {
    // The bar's two triangles (bl, br, tl) and (tl, br, tr) as the quad
    // whose (tl, bl, tr) and (tr, bl, br) they are: the same corners in
    // the same order, so the same pixels, in the batch of its neighbours.
    const V3F_C4B_T2F_Quad quad{m_vVertices[0], m_vVertices[1], m_vVertices[2], m_vVertices[5]};
    // When the batch does not take the quad, the direct drawing below does the work.
    if (QuadBatch::add(&quad, 1, currentVisitTransform(), program, texture, blend)) return;
  }
  program->use();
  program->setUniformsForBuiltins();
  GLState::blendFunc(blend.src, blend.dst);
  GLState::bindTexture2D(texture);
  GLState::enableVertexAttribs(kVertexAttribFlag_PosColorTex);
  GLState::bindArrayBuffer(0);
  // With no buffer bound, the attribute pointers are real addresses into the vector, which must
  // not change before the draw call.
  const char* base = reinterpret_cast<const char*>(m_vVertices.data());
  const GLsizei stride = sizeof(V3F_C4B_T2F);
  glVertexAttribPointer(kVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(V3F_C4B_T2F, vertices));
  glVertexAttribPointer(kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        base + offsetof(V3F_C4B_T2F, colors));
  glVertexAttribPointer(kVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(V3F_C4B_T2F, texCoords));
  GLState::drawArrays(m_eType == kProgressTimerTypeBar ? GL_TRIANGLES : GL_TRIANGLE_FAN, 0,
                      static_cast<GLsizei>(m_vVertices.size()));
}

}  // namespace engine
