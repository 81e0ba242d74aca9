#pragma once
// A spell effect flying from one cell to another over its duration, shown
// as one sprite frame of 16 directions (frames 0 to 8 from up through right
// to down; the left-hand side is drawn mirrored).
#include "qzgame/effect/BaseMagicEffect.h"

class FlyMagicEffect : public BaseMagicEffect {
 public:
  static FlyMagicEffect* createMagicEffect(MDPFrameCache* pCache, int nFromX, int nFromY, int nToX,
                                           int nToY, uint32_t nDuration);
  FlyMagicEffect();

  void onLoadComplete() override {}
  void onTick(unsigned int now) override;
  // Picks the direction's sprite frame (mirrored for the left-hand side),
  // the velocity and the end time.
  void initial(uint32_t nDuration) override;

  int getTargetX() const { return m_nTargetX; }
  int getTargetY() const { return m_nTargetY; }
  float getVelocityX() const { return m_fVelocityX; }
  float getVelocityY() const { return m_fVelocityY; }

 private:
  int m_nFromX;
  int m_nFromY;
  int m_nTargetX;
  int m_nTargetY;
  float m_fVelocityX;
  float m_fVelocityY;
  uint32_t m_dwLastMoveTime;
};
