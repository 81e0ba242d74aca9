#pragma once
// One sprite cut to a circle of the radius around the middle of the
// (0, 0)-(width, height) box, a 40-point polygon as the stencil.
#include "platform/engine/Node.h"

namespace engine {
class ClippingNode;
class Sprite;
}  // namespace engine

class CircleClipper : public engine::Node {
 public:
  static constexpr int kStencilPoints = 40;

  static CircleClipper* create(float width, float height, float radius);
  ~CircleClipper() override;
  using engine::Node::init;
  bool init(float width, float height, float radius);

  // Replaces the clipped sprite (the old one removed with clean-up); null
  // leaves the clipper empty.
  void setSprite(engine::Sprite* sprite);
  engine::Sprite* getSprite() const { return m_pSprite; }
  engine::ClippingNode* getClipper() const { return m_pClipper; }

 private:
  CircleClipper() = default;

  engine::ClippingNode* m_pClipper = nullptr;  // a child
  engine::Sprite* m_pSprite = nullptr;         // a child of the clipper
};
