// Reveals a sprite by a percentage: as a bar growing from a midpoint along
// the axes of its change rate, or radially, clockwise from twelve o'clock
// around the midpoint. A bar is one quad and joins the quad batch of the
// sprites around it; a radial sweep makes its own draw.
#pragma once

#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/RGBAProtocol.h"
#include "platform/render/LabelProtocol.h"
#include "platform/render/RenderDeps.h"
#include "platform/render/VertexTypes.h"

namespace engine {

class Sprite;

enum ProgressTimerType {
  kProgressTimerTypeRadial = 0,
  kProgressTimerTypeBar = 1,
};

class ProgressTimer : public Node, public RGBAProtocol {
 public:
  static ProgressTimer* create(Sprite* sprite);

  ProgressTimer();
  ~ProgressTimer() override;
  bool initWithSprite(Sprite* sprite);

  void setType(ProgressTimerType type);
  ProgressTimerType getType() const { return m_eType; }
  // 0 to 100 (clamped).
  void setPercentage(float percentage);
  float getPercentage() const { return m_fPercentage; }
  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return m_pSprite; }
  // Fractions of the sprite: where the bar grows from, or the centre of
  // the sweep.
  void setMidpoint(const Point& midpoint);
  const Point& getMidpoint() const { return m_obMidpoint; }
  // For bars: 1 on an axis grows along it, 0 shows it whole.
  void setBarChangeRate(const Point& rate);
  const Point& getBarChangeRate() const { return m_obBarChangeRate; }
  void setReverseProgress(bool reverse);
  bool isReverseDirection() const { return m_bReverse; }

  void setColor(const Color3B& color) override;
  const Color3B& getColor() const override;
  void setOpacity(uint8_t opacity) override;
  uint8_t getOpacity() const override;
  void setOpacityModifyRGB(bool) override {}
  bool isOpacityModifyRGB() const override { return false; }

  void draw() override;

 private:
  void updateVertices();
  V3F_C4B_T2F vertexAt(float u, float v) const;

  ProgressTimerType m_eType;
  float m_fPercentage;
  Sprite* m_pSprite;
  Point m_obMidpoint;
  Point m_obBarChangeRate;
  bool m_bReverse;
  std::vector<V3F_C4B_T2F> m_vVertices;  // a triangle fan (radial) or triangles (bar)
};

}  // namespace engine
