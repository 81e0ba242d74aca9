// A node whose children show only where its stencil node draws (or, when
// inverted, only where it does not), through the stencil buffer. Clipping
// nodes nest: each level uses one stencil bit. With an alpha threshold
// below 1, stencil pixels whose texture alpha is not above it do not count.
#pragma once

#include "platform/engine/Node.h"
#include "platform/render/RenderDeps.h"

namespace engine {

class ClippingNode : public Node {
 public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);

  ClippingNode();
  ~ClippingNode() override;
  bool init() override;
  virtual bool init(Node* stencil);

  Node* getStencil() const { return m_pStencil; }
  // Retains the stencil; it is drawn in this node's space.
  void setStencil(Node* stencil);
  float getAlphaThreshold() const { return m_fAlphaThreshold; }
  void setAlphaThreshold(float threshold) { m_fAlphaThreshold = threshold; }
  bool isInverted() const { return m_bInverted; }
  void setInverted(bool inverted) { m_bInverted = inverted; }

  void visit() override;
  void enterScene() override;
  void exitScene() override;

 private:
  Node* m_pStencil;
  float m_fAlphaThreshold;
  bool m_bInverted;
};

}  // namespace engine
