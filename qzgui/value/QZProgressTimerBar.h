#pragma once
// A captioned progress bar whose bar is the engine's progress timer (a
// sprite revealed by a percentage), filling from the left or from the
// bottom. In interval mode a new value is animated, also through several
// full wraps, each step lasting 1 / speed seconds; the caption is hidden
// while wraps run and shows the new value when the animation ends. The
// direction must be set before the bar path.
//
// The operations inherited from the progress bar that end in updateBar
// (setMax, setPercent (percent), setProgress (current, maximum),
// setBarSpaces) change the stored values and the bar's place, not what the
// timer shows.
#include "qzgui/value/QZCustomProgressBar.h"

namespace engine {
class ProgressTimer;
}

namespace QZGUI {

class QZProgressTimerBar : public QZCustomProgressBar {
 public:
  static QZProgressTimerBar* create(QZ9SpriteInfo* background, const char* barPath);

  QZProgressTimerBar();
  ~QZProgressTimerBar() override;
  bool init(QZ9SpriteInfo* background, const char* barPath);
  using QZCustomProgressBar::init;

  // A frame of the UI sprite-frame cache in a bar-type progress timer;
  // nothing for null or a missing frame.
  void setBarDisplayPath(const char* path) override;
  void setCurPosition(int position) override;
  // The timer shows the value; nothing to scale.
  void updateBar() override {}

  virtual float getSpeed() { return m_fSpeed; }
  virtual void setSpeed(float speed) { m_fSpeed = speed; }
  virtual bool getCanReverse() { return m_bCanReverse; }
  virtual void setCanReverse(bool canReverse) { m_bCanReverse = canReverse; }
  virtual bool getIsInterval() { return m_bIsInterval; }
  virtual void setIsInterval(bool isInterval) { m_bIsInterval = isInterval; }
  // The caption with the current value, made visible.
  virtual void showTextAfterAction();

  // Wraps: 0 animates straight to the value, n > 0 fills the bar n times
  // first, below 0 animates nothing. Without reversing, a lower value
  // animates up from empty. A maximum of 0 or less shows 100 % for a
  // positive value and 0 % otherwise.
  void setProgress(double current, double maximum, int wraps);
  using QZCustomProgressBar::setProgress;
  // The percent clamped to 0 ... 100.
  void setPercent(int percent, int wraps);
  using QZCustomProgressBar::setPercent;
  void setMidpoint(const engine::Point& midpoint);
  engine::ProgressTimer* getProgressTimer() const;

 private:
  float m_fSpeed;
  bool m_bCanReverse;
  bool m_bIsInterval;
};

}  // namespace QZGUI
