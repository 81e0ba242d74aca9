#pragma once
// The health bar over an actor's head, made of three frames of the UI
// atlases: the frame behind, the fill (a progress timer growing from the
// left) and a lost segment that covers the part a decrease took away and
// shrinks to nothing in 0.7 s. A frame missing from the atlases leaves its
// part out; values and label work all the same.
#include "platform/engine/Node.h"

namespace engine {
class LabelTTF;
class ProgressTimer;
class Sprite;
}  // namespace engine

class QZProgressHPMPBar : public engine::Node {
 public:
  // Frame names as "ui/common_x_new/actorborder.png".
  static QZProgressHPMPBar* create(const char* szFrame, const char* szBar, const char* szLost,
                                   bool bLabelVisible);
  QZProgressHPMPBar();
  ~QZProgressHPMPBar() override = default;

  bool init() override;
  void initBar(const char* szFrame, const char* szBar, const char* szLost);
  // Each replaces one image.
  void setBorder(const char* szName);
  void setBar(const char* szName);
  void setBtmBar(const char* szName);

  // Value changes are ignored while the node is hidden.
  void setMax(float fMax);
  void setValue(float fValue);
  void setProgress(float fValue, float fMax);
  void setPercent(float fPercent);
  float getPercent() const;
  float getMax() const { return m_fMax; }
  float getValue() const { return m_fValue; }
  void setLabelVisible(bool bVisible);

  void updataLabel();
  void updateBar();

  engine::Sprite* getLostSprite() const { return m_pLostSprite; }
  engine::ProgressTimer* getBar() const { return m_pBar; }
  engine::Sprite* getFrameSprite() const { return m_pFrame; }
  engine::LabelTTF* getLabel() const { return m_pLabel; }
  float getLostOrigin() const { return m_fLostOrigin; }

 private:
  // A sprite of the UI frame, or null (with a log line) when it is missing.
  static engine::Sprite* frameSprite(const char* szName);
  engine::Point centre() const;

  engine::Sprite* m_pLostSprite;
  engine::ProgressTimer* m_pBar;
  engine::Sprite* m_pFrame;
  engine::LabelTTF* m_pLabel;
  float m_fMax;
  float m_fValue;
  float m_fLostOrigin;
};
