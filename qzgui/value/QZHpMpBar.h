#pragma once
// A health or mana picture revealed from its bottom edge up to
// value / maximum of its height, through a clipping node whose stencil is
// one filled rectangle.
#include "platform/engine/Node.h"

namespace engine {
class ClippingNode;
class DrawNode;
}  // namespace engine

class QZHpMpBar : public engine::Node {
 public:
  // Autoreleased; the content may be null.
  static QZHpMpBar* create(engine::Node* content);

  QZHpMpBar();
  ~QZHpMpBar() override;

  // Retains the node and puts it in the clipper (anchor (0, 0)); the bar
  // and the clipper take its size. The stencil is not redrawn: nothing of
  // the new content shows until a value or maximum is set. Null removes
  // the content.
  void setContent(engine::Node* content);
  engine::Node* getContent() const { return m_pContent; }
  void setValue(float value);
  void setMax(float maximum);
  void setProgress(float value, float maximum);
  float getValue() const { return m_fValue; }
  float getMax() const { return m_fMax; }
  // Redraws the stencil for the value and maximum.
  void updataClip();

  engine::ClippingNode* getClipper() const { return m_pClipper; }

 private:
  engine::ClippingNode* m_pClipper;  // a child, also retained
  engine::DrawNode* m_pStencil;      // held by the clipper
  engine::Node* m_pContent;          // retained
  float m_fMax;
  float m_fValue;
};
