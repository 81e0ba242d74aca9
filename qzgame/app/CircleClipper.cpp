/*
 * Builds a clipping node with a circular polygon as stencil and shows one sprite through it. The
 * clipper is made in init and must exist before a sprite is set.
 */
#include "qzgame/app/CircleClipper.h"

#include <cmath>
#include <vector>

#include "platform/render/ClippingNode.h"
#include "platform/render/Sprite.h"
#include "qzgame/app/QZClipperSupport.h"
#include "qzgui/base/QZHeldNode.h"

CircleClipper* CircleClipper::create(float width, float height, float radius) {
  CircleClipper* node = new CircleClipper();
  if (!node->init(width, height, radius)) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

CircleClipper::~CircleClipper() {
  engine::safeRelease(m_pSprite);
  engine::safeRelease(m_pClipper);
}

bool CircleClipper::init(float width, float height, float radius) {
  std::vector<engine::Point> polygon;
  polygon.reserve(kStencilPoints);
  const float pi = 3.14159265358979323846f;
  for (int k = 0; k < kStencilPoints; ++k) {
    // Forty steps of pi/20 make the full turn, so the divisor has to stay half of kStencilPoints.
    // In a box of 100 by 100 with radius 50, k = 0 gives (100, 50) and k = 10 gives (50, 100).
    const float theta = static_cast<float>(k) * pi / 20.0f;
    polygon.emplace_back(width / 2 + radius * std::cos(theta),
                         height / 2 + radius * std::sin(theta));
  }
  QZGUI::holdNode(m_pClipper, qzclip::addClipper(this, engine::Size(width, height), polygon));
  return true;
}

void CircleClipper::setSprite(engine::Sprite* sprite) {
  qzclip::holdChild(m_pClipper, m_pSprite, sprite);
}

engine::Sprite* CircleClipper::getSprite() const {
  // Only setSprite fills the member, so the cast down from Node is valid.
  return static_cast<engine::Sprite*>(m_pSprite);
}
