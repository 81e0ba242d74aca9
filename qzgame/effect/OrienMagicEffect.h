#pragma once
// A spell effect drawn for one of five directions (the frames hold five
// equal runs): its direction's frames play once, then it finishes.
#include "qzgame/effect/BaseMagicEffect.h"

class OrienMagicEffect : public BaseMagicEffect {
 public:
  static constexpr int kDirections = 5;  // up, up-right, right, down-right, down

  // Directions 0 to 4; callers mirror the left-hand ones.
  static OrienMagicEffect* createOrienEffect(int nEffectId, MDPFrameCache* pCache, int x, int y,
                                             uint32_t nDuration, uint8_t btDirection);
  void onLoadComplete() override {}
  void onTick(unsigned int now) override;
};
