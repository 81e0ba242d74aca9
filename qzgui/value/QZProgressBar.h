#pragma once
// A bar showing a value between 0 and a maximum: a nine-slice background
// with a bar picture on it, stretched along one direction to value /
// maximum of the room inside four inner spaces. The bar grows from its
// bottom-left corner, which setBarSpaces puts at (left, bottom).
#include "qzgui/base/QZScale9Sprite.h"

namespace QZGUI {

class QZ9SpriteInfo;

enum {
  PRO_BAR_HORIZONTAL = 0,
  PRO_BAr_VERTICAL = 1,
};

class QZProgressBar : public QZScale9Sprite {
 public:
  static constexpr int kBarZOrder = 1;

  // Null when initialisation fails.
  static QZProgressBar* create(QZ9SpriteInfo* background, const char* barPath);

  QZProgressBar();
  ~QZProgressBar() override;
  // Window-sized, the background's frame, the bar of the path (a nine-slice
  // sprite of that frame).
  bool initProgressBar(QZ9SpriteInfo* background, const char* barPath);

  // Places the bar at (left, bottom).
  virtual void setBarSpaces(int left, int top, int right, int bottom);
  virtual void setBackgroundDisplay(QZ9SpriteInfo* background);
  // Anchor (0, 0), z 1; the bar keeps the place it had.
  virtual void setBarDisplaySprite(engine::Node* bar);
  // Null changes nothing.
  virtual void setBarDisplayPath(const char* path);
  // The position is not lowered to a new maximum.
  virtual void setMax(int maximum);
  // Lowered to the maximum.
  virtual void setCurPosition(int position);
  // |value * 100 / maximum| truncated; 0 without a positive or negative maximum.
  virtual int getPercent();
  // min(|percent|, 100) % of the maximum.
  virtual void setPercent(int percent);
  virtual void setProgress(double current, double maximum);
  virtual engine::Node* getBarDisplay() { return m_pBarDisplay; }
  virtual int getLeftSpace() { return m_nLeftSpace; }
  virtual int getTopSpace() { return m_nTopSpace; }
  virtual int getRightSpace() { return m_nRightSpace; }
  virtual int getBottomSpace() { return m_nBottomSpace; }
  virtual int getDirection() { return m_nDirection; }
  virtual double getMax() { return m_dMax; }
  virtual double getCurPosition() { return m_dCurPosition; }
  // Scales the bar to the value's share of the inner room.
  virtual void updateBar();

  void setContentSize(const engine::Size& size) override;
  // A new direction swaps the width and the height.
  void setDirection(int direction);

 protected:
  engine::Node* m_pBarDisplay;  // a child, also retained
  int m_nLeftSpace;
  int m_nTopSpace;
  int m_nRightSpace;
  int m_nBottomSpace;
  int m_nDirection;
  double m_dMax;
  double m_dCurPosition;
};

}  // namespace QZGUI
