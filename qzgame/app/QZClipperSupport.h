#pragma once
// What the clippers share: a clipping node of the size with a filled white
// stencil polygon, and the swap of the clipped sprite.
#include <vector>

#include "platform/engine/Geometry.h"

namespace engine {
class ClippingNode;
class Node;
class Sprite;
}  // namespace engine

namespace qzclip {

// A clipping node (anchor (0, 0), at (0, 0), content size as given) added
// to the parent, whose stencil is a draw node holding the polygon.
engine::ClippingNode* addClipper(engine::Node* parent, const engine::Size& size,
                                 const std::vector<engine::Point>& polygon);
// Removes the current sprite from the clipper (with clean-up) and adds the
// new one when it is not null; the slot takes the new one.
void swapSprite(engine::ClippingNode* clipper, engine::Sprite*& slot, engine::Sprite* sprite);

}  // namespace qzclip
