/*
 * Shows one direction's half of the frames at the offset passed to onSetFrameIndex(), with no
 * stepping of its own. The range is laid out on creation, or on a later offset if the frames were
 * not there yet; -1 in m_nFirstFrame marks that pending state.
 */
#include "qzgame/effect/ChopMagicEffect.h"

#include "platform/render/SpriteFrame.h"

ChopMagicEffect* ChopMagicEffect::createChopEffect(MDPFrameCache* pCache, uint8_t btDirection,
                                                   uint32_t nDuration) {
  ChopMagicEffect* p = new ChopMagicEffect();
  if (!p->initAnimation(true)) {
    p->release();
    return nullptr;
  }
  p->setAsyncMovie(pCache);
  p->m_btDirection = btDirection;
  p->m_nLastFrameIndex = 0;
  p->m_dwDuration = nDuration;
  p->layoutFrames();
  p->m_dwEndTime = getTime() + nDuration - 1;
  p->autorelease();
  return p;
}

ChopMagicEffect::ChopMagicEffect()
    : m_dwEndTime(0), m_nFirstFrame(-1), m_btDirection(0), m_nLastFrameIndex(0), m_dwDuration(0) {}

void ChopMagicEffect::layoutFrames() {
  const int n = getFrameCount();
  if (n == 0) {
    m_nFirstFrame = m_nFrameStart = m_nFrameEnd = -1;
    m_uInterval = 0;
    return;
  }
  const int k = n / 2;
  // With 12 frames each run has 6, so direction 1 covers frames 6 to 11.
  m_nFirstFrame = m_btDirection * k;
  m_nFrameStart = m_nFirstFrame;
  m_nFrameEnd = m_nFirstFrame + k - 1;
  m_uInterval = k != 0 ? m_dwDuration / uint32_t(k) : m_dwDuration;
}

void ChopMagicEffect::onSetFrameIndex(int index) {
  if (index < m_nLastFrameIndex) return;
  // Stored before the frame check, so offsets passed while loading still count as the last one.
  m_nLastFrameIndex = index;
  const int n = getFrameCount();
  if (n == 0) return;
  if (m_nFirstFrame == -1) layoutFrames();  // the frames arrived late
  const int64_t frame = int64_t(m_nFirstFrame) + index;
  if (frame < 0 || frame >= n) return;
  m_nFrameIndex = int(frame);
  setDisplayFrame(static_cast<engine::SpriteFrame*>(m_pFrames->objectAtIndex(unsigned(frame))));
}
