/*
 * Moves one still frame in a straight line between two cells. The cells are stored before
 * initEffect() because that calls initial(), which derives direction, velocity and end time from
 * them. onTick() then shifts the sprite by the time elapsed since its last move.
 */
#include "qzgame/effect/FlyMagicEffect.h"

#include "qzcore/core/qzMathUtils.h"
#include "qzgame/map/GameMap.h"

FlyMagicEffect* FlyMagicEffect::createMagicEffect(MDPFrameCache* pCache, int nFromX, int nFromY,
                                                  int nToX, int nToY, uint32_t nDuration) {
  FlyMagicEffect* p = new FlyMagicEffect();
  p->m_nFromX = nFromX;
  p->m_nFromY = nFromY;
  p->m_nTargetX = nToX;
  p->m_nTargetY = nToY;
  if (!p->initEffect(0, pCache, nFromX, nFromY, nDuration)) {
    p->release();
    return nullptr;
  }
  p->autorelease();
  return p;
}

FlyMagicEffect::FlyMagicEffect()
    : m_nFromX(0),
      m_nFromY(0),
      m_nTargetX(0),
      m_nTargetY(0),
      m_fVelocityX(0),
      m_fVelocityY(0),
      m_dwLastMoveTime(0) {}

void FlyMagicEffect::initial(uint32_t nDuration) {
  GameMap* pMap = GameMap::shareInstance();
  const int cw = pMap->getMapCellWidth(), ch = pMap->getMapCellHeight();
  const double angle =
      QZMathUtils::calcAngle(m_nFromX * cw, m_nFromY * ch, m_nTargetX * cw, m_nTargetY * ch);
  // Sectors 22 wide, with 11 added to centre them: angle 90 gives 4, and 350 gives 16, which the
  // mask wraps to 0.
  int sprite = int((float(angle) + 11.0f) / 22.0f) & 15;
  if (nDuration != 0) {
    m_fVelocityX = float((m_nTargetX - m_nFromX) * cw) / float(nDuration);
    m_fVelocityY = float((m_nTargetY - m_nFromY) * ch) / float(nDuration);
  }
  if (sprite > 8) {
    setScaleX(-1);
    // Sector 12 becomes frame 4, drawn mirrored.
    sprite = 16 - sprite;
  }
  m_nFrameStart = m_nFrameEnd = m_nFrameIndex = sprite;
  m_uInterval = kDefaultInterval;
  m_dwLastMoveTime = getTime();
  m_dwEndTime = m_dwLastMoveTime + nDuration;
}

void FlyMagicEffect::onTick(unsigned int now) {
  const uint32_t dt = now - m_dwLastMoveTime;
  // Start and end frame are equal, so looping stays on that frame; the call is still needed to
  // show it and to end the flight.
  stepFrames(now, true);
  if (isFinished() || dt == 0) return;
  m_dwLastMoveTime = now;
  const engine::Point& p = getPosition();
  setPosition(engine::Point(p.x + m_fVelocityX * float(dt), p.y - m_fVelocityY * float(dt)));
}
