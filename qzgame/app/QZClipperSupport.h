#pragma once
// What the clippers share: a clipping node of the size with a filled white
// stencil polygon, and the one child a node holds in a slot of its own
// (the clipped sprite, the image holder's content).
#include <vector>

#include "platform/engine/Geometry.h"

namespace engine {
class ClippingNode;
class Node;
}  // namespace engine

namespace qzclip {

// A clipping node (anchor (0, 0), at (0, 0), content size as given) added
// to the parent, whose stencil is a draw node holding the polygon.
engine::ClippingNode* addClipper(engine::Node* parent, const engine::Size& size,
                                 const std::vector<engine::Point>& polygon);

// The slot takes the node (null empties it) and retains it, so that a
// script removing it from the parent leaves no dangling slot. The node
// held before leaves the parent (with clean-up) when it is still its child;
// the new one is taken from another parent and added. The node held
// already, still a child, changes nothing. The new node is held before the
// old one goes (it may hang under it), and the parent across the move.
void holdChild(engine::Node* parent, engine::Node*& slot, engine::Node* node);

}  // namespace qzclip
