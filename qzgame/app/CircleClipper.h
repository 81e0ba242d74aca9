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
  // leaves the clipper empty, the sprite shown already changes nothing.
  void setSprite(engine::Sprite* sprite);
  engine::Sprite* getSprite() const;
  engine::ClippingNode* getClipper() const { return m_pClipper; }

 private:
  CircleClipper() = default;

  // Both retained: a script may remove them from their parents.
  engine::ClippingNode* m_pClipper = nullptr;  // a child
  engine::Node* m_pSprite = nullptr;           // a sprite, a child of the clipper
};
