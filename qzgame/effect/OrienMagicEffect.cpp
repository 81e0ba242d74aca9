/*
 * Plays one fifth of the frames, chosen by direction, and ends without looping.
 */
#include "qzgame/effect/OrienMagicEffect.h"

OrienMagicEffect* OrienMagicEffect::createOrienEffect(int nEffectId, MDPFrameCache* pCache, int x,
                                                      int y, uint32_t nDuration,
                                                      uint8_t btDirection) {
  OrienMagicEffect* p = new OrienMagicEffect();
  if (!p->initEffect(nEffectId, pCache, x, y, nDuration)) {
    p->release();
    return nullptr;
  }
  const int k = p->getFrameCount() / kDirections;
  // Follows initEffect(), which sets the range to all frames. With 40 frames, direction 2 starts
  // at frame 16 and has 8.
  p->setFrameRange(btDirection * k, k);
  p->setFrameIndex(btDirection * k);
  p->placeOnCell(x, y);
  p->autorelease();
  return p;
}

void OrienMagicEffect::onTick(unsigned int now) {
  stepFrames(now, false);
}
