#pragma once
// The tutorial mask: a layer of one colour over the whole window with at
// most one rectangular hole, through an inverted stencil clipping node.
// The hole's rectangle is in this node's space (the window's when the node
// sits at the origin of a full-window layer).
//
//   QZGuideClippingNode* mask = QZGuideClippingNode::create(Color4B(0, 0, 0, 160));
//   mask->setVisRect(Rect(100, 50, 80, 40), 1);   // 0: no hole
#include "platform/engine/Geometry.h"
#include "platform/engine/Node.h"
#include "platform/engine/Types.h"

namespace engine {
class ClippingNode;
class DrawNode;
}  // namespace engine

class QZGuideClippingNode : public engine::Node {
 public:
  static QZGuideClippingNode* create(const engine::Color4B& color);
  QZGuideClippingNode() = default;
  ~QZGuideClippingNode() override;
  bool initClipper(const engine::Color4B& color);

  // Replaces the hole; open other than 1 leaves none. A node never
  // initialised has no mask and ignores it.
  void setVisRect(const engine::Rect& rect, int open);

  engine::ClippingNode* getClipper() const { return m_pClipper; }
  engine::DrawNode* getStencil() const { return m_pStencil; }

 private:
  // Both retained: a script may remove the clipper from this node.
  engine::ClippingNode* m_pClipper = nullptr;  // a child
  engine::DrawNode* m_pStencil = nullptr;      // the clipper's stencil
};
