#include "qzgame/app/QZClipperSupport.h"

#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "platform/render/Sprite.h"

namespace qzclip {

engine::ClippingNode* addClipper(engine::Node* parent, const engine::Size& size,
                                 const std::vector<engine::Point>& polygon) {
  engine::ClippingNode* clipper = engine::ClippingNode::create();
  clipper->setContentSize(size);
  clipper->setAnchorPoint(engine::Point(0, 0));
  clipper->setPosition(0, 0);
  parent->addChild(clipper);
  engine::DrawNode* stencil = engine::DrawNode::create();
  const engine::Color4F white(1, 1, 1, 1);
  stencil->drawPolygon(polygon.data(), static_cast<unsigned int>(polygon.size()), white, 0, white);
  clipper->setStencil(stencil);
  return clipper;
}

void swapSprite(engine::ClippingNode* clipper, engine::Sprite*& slot, engine::Sprite* sprite) {
  if (slot != nullptr) clipper->removeChild(slot, true);
  slot = sprite;
  if (sprite != nullptr) clipper->addChild(sprite);
}

}  // namespace qzclip
