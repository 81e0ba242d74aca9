#pragma once
// A progress bar drawn from filled rectangles: the bar in its colour over a
// lost segment that shrinks after a decrease, a border on top, and an
// optional "value/maximum" label above. Redraws only the part whose input
// changed; the lost segment runs on the scheduler every 0.01 s while it is
// visible and unschedules itself.
#include "platform/engine/Node.h"
#include "platform/engine/Types.h"

namespace engine {
class DrawNode;
class LabelTTF;
}  // namespace engine

class QZProgressColorBar : public engine::Node {
 public:
  static QZProgressColorBar* create(const engine::Size& size, float fBorderWidth,
                                    const engine::Color4F& barColor,
                                    const engine::Color4F& borderColor, bool bLabelVisible);
  QZProgressColorBar();
  ~QZProgressColorBar() override;

  bool init() override;
  void initBar(const engine::Size& size, float fBorderWidth, const engine::Color4F& barColor,
               const engine::Color4F& borderColor);
  // Sizes the node, places the label on its top edge, redraws border and bar.
  void setContentSize(const engine::Size& size) override;
  // Also ends a running lost segment (the scheduler holds the bar while it
  // runs).
  void cleanup() override;

  // Value changes are ignored while the node is hidden.
  void setMax(float fMax);
  void setValue(float fValue);
  void setProgress(float fValue, float fMax);
  // 0 to 100 of the maximum (clamped).
  void setPercent(float fPercent);
  // |value / maximum|, 0 for a maximum of 0.
  float getPercent() const;
  float getMax() const { return m_fMax; }
  float getValue() const { return m_fValue; }

  void setBorderCol(const engine::Color4F& color);
  void setBarCol(const engine::Color4F& color);
  // Used at the next border redraw.
  void setBorderWidth(float fWidth) { m_fBorderWidth = fWidth; }
  void setLabelVisible(bool bVisible);

  void updataLabel();
  void updataBorder();
  void updateBar();
  // One step of the lost segment (scheduled every 0.01 s while animating).
  void updateBottomBar(float fDelta);

  bool isAnimating() const { return m_bAnimating; }
  float getLostValue() const { return m_fLostValue; }
  engine::LabelTTF* getLabel() const { return m_pLabel; }
  engine::DrawNode* getLostNode() const { return m_pLostNode; }
  engine::DrawNode* getBarNode() const { return m_pBarNode; }

 private:
  void stopLostSegment();

  bool m_bAnimating;
  engine::Color4F m_borderColor;
  engine::Color4F m_barColor;
  engine::Color4F m_lostColor;
  engine::DrawNode* m_pLostNode;
  engine::DrawNode* m_pBarNode;
  engine::DrawNode* m_pBorderNode;
  engine::LabelTTF* m_pLabel;
  float m_fMax;
  float m_fValue;
  float m_fBorderWidth;
  float m_fLostValue;
};
