/*
 * Builds a clipping node with its stencil and swaps the child a node keeps in a slot. holdChild
 * balances its retains so that script calls during the move cannot free the parent or the new
 * node.
 */
#include "qzgame/app/QZClipperSupport.h"

#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"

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

void holdChild(engine::Node* parent, engine::Node*& slot, engine::Node* node) {
  if (node == slot && (node == nullptr || node->getParent() == parent)) return;
  parent->retain();
  if (node != nullptr) node->retain();
  engine::Node* old = slot;
  slot = node;
  if (old != nullptr) {
    // When the slot's own node had merely left the parent, old equals node: nothing is removed
    // here, the extra retain is given back, and the node is added again below.
    if (old != node && old->getParent() == parent) parent->removeChild(old, true);
    old->release();
  }
  if (node != nullptr && node->getParent() != parent) {
    // Leaving its parent may call the scripts (a dynamic layer's data event).
    node->retain();
    if (node->getParent() != nullptr) node->removeFromParent();
    // Tested anew, since scripts called by the removal may have given the node another parent.
    if (node->getParent() == nullptr) parent->addChild(node);
    node->release();
  }
  parent->release();
}

}  // namespace qzclip
