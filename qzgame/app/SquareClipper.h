#pragma once
// One sprite cut to a rectangle (0, 0)-(width, height) through a stencil
// clipping node; the sprite keeps its own position and anchor.
#include "platform/engine/Node.h"

namespace engine {
class ClippingNode;
class Sprite;
}  // namespace engine

class SquareClipper : public engine::Node {
 public:
  static SquareClipper* create(float width, float height);
  ~SquareClipper() override;
  using engine::Node::init;
  bool init(float width, float height);

  // Replaces the clipped sprite (the old one removed with clean-up); null
  // leaves the clipper empty, the sprite shown already changes nothing.
  void setSprite(engine::Sprite* sprite);
  engine::Sprite* getSprite() const;
  engine::ClippingNode* getClipper() const { return m_pClipper; }

 private:
  SquareClipper() = default;

  // Both retained: a script may remove them from their parents.
  engine::ClippingNode* m_pClipper = nullptr;  // a child
  engine::Node* m_pSprite = nullptr;           // a sprite, a child of the clipper
};
